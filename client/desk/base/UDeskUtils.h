// Small helpers the desk's forms share: the message boxes, opening links, showing the main window
// over the screen, and the bridge between the system's GBK byte strings and the widgets' QStrings.
#pragma once

#include <QString>
#include <string>

class QWidget;

QString GbkToQString(const std::string& Gbk);
std::string QStringToGbk(const QString& Text);

// The titles of ShowInfo's and AskYesNo's boxes follow the language picked at login.
void SetMessageTitles(const QString& Info, const QString& Question);
void ShowInfo(QWidget* Owner, const QString& Text);
bool AskYesNo(QWidget* Owner, const QString& Text);
void OpenUrl(const QString& Url);

// Shows Window maximized. Maximizing is a request to the window manager; where none honours it
// (a bare X server), the window takes its screen's working area itself once it is on screen.
void ShowMaximized(QWidget& Window);
// Gives a shown Window its screen's working area unless its frame already covers it.
void CoverAvailableGeometry(QWidget& Window);
