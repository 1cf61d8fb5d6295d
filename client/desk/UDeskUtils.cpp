/*
 * Converts between GBK byte strings and QString through UTF-8, and wraps the message boxes and the
 * link opening that the forms use.
 */
#include "client/desk/UDeskUtils.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "Public/AnsiCodec.h"

QString GbkToQString(const std::string& Gbk) { return QString::fromStdString(GbkToUtf8(Gbk)); }

std::string QStringToGbk(const QString& Text) { return Utf8ToGbk(Text.toStdString()); }

void ShowInfo(QWidget* Owner, const QString& Text) {
  QMessageBox::information(Owner, QStringLiteral("信息"), Text);
}

bool AskYesNo(QWidget* Owner, const QString& Text) {
  return QMessageBox::question(Owner, QStringLiteral("询问"), Text,
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// QUrl::fromUserInput also accepts text typed without a scheme.
void OpenUrl(const QString& Url) { QDesktopServices::openUrl(QUrl::fromUserInput(Url)); }
