// "dealersim admin [--host ADDR] [--secret FILE] PORT COMMAND...": one command to the admin
// control of a simulator, from a script or a shell without a line tool such as nc.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace dealersim {

// Exit codes of the admin client.
constexpr int kAdminAnsweredOk = 0;
constexpr int kAdminAnsweredError = 1;
constexpr int kAdminNoAnswer = 2;  // a bad call, nothing listening, or no answer line

// Args are the options, the port and the command's words, joined by blanks into the one line
// sent to ADDR:PORT (127.0.0.1 unless --host says otherwise), after the secret's line when
// --secret names its file. The answer line goes to stdout, a failure to stderr.
int RunAdminClient(const QStringList& Args);

// The admin secret: the first line of the file at Path without its line end. False with Error
// (to follow the file's name) when the file cannot be read or that line is empty or too long.
bool ReadAdminSecret(const QString& Path, std::string& Secret, QString& Error);

}  // namespace dealersim
