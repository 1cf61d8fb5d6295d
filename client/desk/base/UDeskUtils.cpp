#include "client/desk/base/UDeskUtils.h"

#include <QDesktopServices>
#include <QEvent>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include "Public/AnsiCodec.h"

QString GbkToQString(const std::string& Gbk) { return QString::fromStdString(GbkToUtf8(Gbk)); }

std::string QStringToGbk(const QString& Text) { return Utf8ToGbk(Text.toStdString()); }

namespace {

QString& InfoTitle() {
  static QString Title = QStringLiteral("信息");
  return Title;
}

QString& QuestionTitle() {
  static QString Title = QStringLiteral("询问");
  return Title;
}

}  // namespace

void SetMessageTitles(const QString& Info, const QString& Question) {
  InfoTitle() = Info;
  QuestionTitle() = Question;
}

void ShowInfo(QWidget* Owner, const QString& Text) { QMessageBox::information(Owner, InfoTitle(), Text); }

bool AskYesNo(QWidget* Owner, const QString& Text) {
  return QMessageBox::question(Owner, QuestionTitle(), Text,
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void OpenUrl(const QString& Url) { QDesktopServices::openUrl(QUrl::fromUserInput(Url)); }

namespace {

// Waits for the first exposure of a window: by then a window manager has applied the maximized
// state it was asked for, so a window that is still small was left as it is.
class TCoverOnExpose : public QObject {
 public:
  // Owned by the window's handle, which the widget owns: the widget outlives the filter.
  TCoverOnExpose(QWidget& Window, QWindow& Handle) : QObject(&Handle), Window_(Window) {
    Handle.installEventFilter(this);
  }

  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Expose && static_cast<QWindow*>(Watched)->isExposed()) {
      CoverAvailableGeometry(Window_);
      Watched->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }

 private:
  QWidget& Window_;
};

}  // namespace

void ShowMaximized(QWidget& Window) {
  Window.showMaximized();
  if (QWindow* Handle = Window.windowHandle()) new TCoverOnExpose(Window, *Handle);
}

void CoverAvailableGeometry(QWidget& Window) {
  const QWindow* Handle = Window.windowHandle();
  const QScreen* Screen = Window.screen();
  if (!Handle || !Screen) return;
  const QRect Area = Screen->availableGeometry();
  if (Window.frameGeometry().contains(Area)) return;
  Window.setGeometry(Area - Handle->frameMargins());
}
