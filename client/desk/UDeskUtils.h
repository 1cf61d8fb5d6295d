// Small helpers the desk's forms share: the message boxes, opening links, and the bridge between
// the system's GBK byte strings and the widgets' QStrings.
#pragma once

#include <QString>
#include <string>

class QWidget;

QString GbkToQString(const std::string& Gbk);
std::string QStringToGbk(const QString& Text);

void ShowInfo(QWidget* Owner, const QString& Text);
bool AskYesNo(QWidget* Owner, const QString& Text);
void OpenUrl(const QString& Url);
