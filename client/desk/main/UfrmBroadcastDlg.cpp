/*
 * A non-modal dialog that stays on top and shows the broadcast mails of the shared TMails list one
 * at a time. ItemIndex_ holds the mail on display, and ShowMail is the only place that changes it.
 * Every read of the list is made under TListLock, because the list is shared with the controller.
 * ShowLatest and showEvent both select the newest mail; the arrow buttons step by one, and the
 * exit button only hides the window.
 */
#include "client/desk/main/UfrmBroadcastDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "client/desk/base/UDeskUtils.h"
#include "client/model/UMails.h"

TfrmBroadcastDlg::TfrmBroadcastDlg(TAppDM& DM, TMails& Mails, QWidget* Parent)
    : TfrmBaseDlgEx(DM, Parent), Mails_(Mails) {
  setObjectName("frmBroadcastDlg");
  setWindowTitle(QStringLiteral("系统广播"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setModal(false);
  resize(714, 436);

  auto* Grid = new QGridLayout(this);
  auto* lblSubject = new QLabel(QStringLiteral("主题"), this);
  lblSubject->setObjectName("lblSubject");
  edtSubject = new QLineEdit(this);
  edtSubject->setObjectName("edtSubject");
  auto* lblFrom = new QLabel(QStringLiteral("发送人"), this);
  lblFrom->setObjectName("lblFrom");
  edtFrom = new QLineEdit(this);
  edtFrom->setObjectName("edtFrom");
  memContent = new QPlainTextEdit(this);
  memContent->setObjectName("memContent");
  // All the fields are read-only; the dialog only displays mail.
  for (QLineEdit* Edit : {edtSubject, edtFrom}) Edit->setReadOnly(true);
  memContent->setReadOnly(true);
  Grid->addWidget(lblSubject, 0, 0);
  Grid->addWidget(edtSubject, 0, 1);
  Grid->addWidget(lblFrom, 1, 0);
  Grid->addWidget(edtFrom, 1, 1);
  Grid->addWidget(memContent, 2, 0, 1, 2);
  Grid->setRowStretch(2, 1);

  btnPrev = new QPushButton(QStringLiteral("<<"), this);
  btnPrev->setObjectName("btnPrev");
  btnNext = new QPushButton(QStringLiteral(">>"), this);
  btnNext->setObjectName("btnNext");
  btnExit = new QPushButton(QStringLiteral("退出"), this);
  btnExit->setObjectName("btnExit");
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  for (QPushButton* Button : {btnPrev, btnNext, btnExit}) {
    // With autoDefault off, none of the buttons becomes a default button that Enter would press.
    Button->setAutoDefault(false);
    Buttons->addWidget(Button);
  }
  // Both arrows stay disabled until ShowMail finds a mail.
  btnPrev->setEnabled(false);
  btnNext->setEnabled(false);
  Grid->addLayout(Buttons, 3, 0, 1, 2);
  connect(btnPrev, &QPushButton::clicked, this, [this] { ShowMail(ItemIndex_ - 1); });
  connect(btnNext, &QPushButton::clicked, this, [this] { ShowMail(ItemIndex_ + 1); });
  // Hiding keeps the dialog and ItemIndex_, so the next showing returns to the same mail if the
  // list still holds it.
  connect(btnExit, &QPushButton::clicked, this, &QWidget::hide);

  FormCreate();
}

void TfrmBroadcastDlg::ShowLatest() {
  int Count = 0;
  {
    // The lock is held only while the count is read; ShowMail takes its own lock.
    TListLock Lock(Mails_);
    Count = Mails_.Count();
  }
  ShowMail(Count - 1);
  // show() runs showEvent, and by then the index already points at a valid mail.
  show();
  raise();
}

// Opened from the menu before any mail was shown, or after the list shrank: the newest.
void TfrmBroadcastDlg::showEvent(QShowEvent* Event) {
  TfrmBaseDlgEx::showEvent(Event);
  TListLock Lock(Mails_);
  // With an empty list the count is 0, so ShowMail(-1) changes nothing and the fields keep their
  // text.
  if (ItemIndex_ < 0 || ItemIndex_ >= Mails_.Count()) ShowMail(Mails_.Count() - 1);
}

void TfrmBroadcastDlg::ShowMail(int Index) {
  TListLock Lock(Mails_);
  const int Count = Mails_.Count();
  // An out-of-range index, such as the one from the arrows at either end or from an empty list,
  // leaves the display as it is.
  if (Index < 0 || Index >= Count) return;
  ItemIndex_ = Index;
  const TMailItem& Mail = *Mails_.Items(Index);
  edtSubject->setText(GbkToQString(Mail.subject));
  edtFrom->setText(GbkToQString(Mail.mailfrom));
  // CRLF and bare CR line breaks are turned into LF, so every line break shows the same way in the
  // text box.
  const QStringList Lines = GbkToQString(Mail.content).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  memContent->setPlainText(Lines.join(u'\n'));
  btnPrev->setEnabled(Index > 0);
  // For example, with 3 mails on index 2, "<<" is enabled and ">>" is disabled.
  btnNext->setEnabled(Index < Count - 1);
}
