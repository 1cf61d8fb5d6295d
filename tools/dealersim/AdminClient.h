// "dealersim admin PORT COMMAND...": one command to the admin control of a simulator on this
// machine, from a script or a shell without a line tool such as nc.
#pragma once

#include <QStringList>

namespace dealersim {

// Exit codes of the admin client.
constexpr int kAdminAnsweredOk = 0;
constexpr int kAdminAnsweredError = 1;
constexpr int kAdminNoAnswer = 2;  // a bad call, nothing listening, or no answer line

// Args are the port and the command's words, joined by blanks into the one line sent to
// 127.0.0.1:PORT. The answer line goes to stdout, a failure to stderr.
int RunAdminClient(const QStringList& Args);

}  // namespace dealersim
