#include "client/desk/account/UfrmCustFundInOut.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "client/desk/base/ULocalizeForm.h"

TfrmCustFundInOut::TfrmCustFundInOut(TSYSResources& Resources, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("frmCustFundInOut");
  setWindowTitle(QStringLiteral("客户出入金"));
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Browser_ = new QWebEngineView(this);
  Browser_->setObjectName("WebBrowser1");
  Layout->addWidget(Browser_);
  // The page keeps the keys it is given, Escape among them: the window takes it first, so that
  // the page closes like every other dialog.
  new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QDialog::reject);
  resize(1049, 606);
  if (QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());
  LocalizeForm(this, Resources);
}

bool TfrmCustFundInOut::IsWebAddress(const QString& Address) {
  const QString Scheme = QUrl::fromUserInput(Address).scheme();
  return Scheme == QLatin1String("http") || Scheme == QLatin1String("https");
}

void TfrmCustFundInOut::Navigate(const QString& Address) {
  if (IsWebAddress(Address)) Browser_->load(QUrl::fromUserInput(Address));
}
