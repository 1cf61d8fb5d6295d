/*
 * Lays out an order dialog as a bold title above a tab control holding entry pages and three
 * message pages: waiting, done and failed. Show hides every tab but the shown page, or but the
 * entry pages when an entry page is shown. It also remembers the entry page an order left from, so
 * the failed page's button can return to it. AddResultPages must run before any Show call that
 * uses the result pages.
 */
#include "client/desk/orders/UOrderPages.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "client/desk/base/UDeskUtils.h"
#include "client/desk/orders/UOrderDlgParts.h"

TOrderPages::TOrderPages(QDialog* Dialog) : Dialog_(Dialog) {
  auto* Layout = new QVBoxLayout(Dialog);
  Title_ = NewLabel(Dialog, "Label1");
  QFont Font = Title_->font();
  Font.setBold(true);
  Font.setPointSize(Font.pointSize() + 3);
  Title_->setFont(Font);
  Layout->addWidget(Title_);
  Control_ = new QTabWidget(Dialog);
  Control_->setObjectName("PageControl1");
  Layout->addWidget(Control_);
}

void TOrderPages::SetTitle(const QString& Text) { Title_->setText(Text); }

// Only pages added here count as entry pages for IsEntry, Show and SentFrom_.
void TOrderPages::AddEntryPage(QWidget* Page, const char* Caption) {
  Entries_.push_back(Page);
  Control_->addTab(Page, QString::fromUtf8(Caption));
}

QWidget* TOrderPages::AddMessagePage(const char* Name, const char* Caption, const char* LabelName,
                                     const char* ButtonName, const char* ButtonCaption, QLabel*& Label,
                                     QPushButton*& Button) {
  auto* Page = new QWidget(Control_);
  Page->setObjectName(Name);
  auto* Layout = new QVBoxLayout(Page);
  Label = NewLabel(Page, LabelName);
  Label->setAlignment(Qt::AlignCenter);
  Label->setWordWrap(true);
  Button = new QPushButton(QString::fromUtf8(ButtonCaption), Page);
  Button->setObjectName(ButtonName);
  Layout->addStretch();
  Layout->addWidget(Label);
  Layout->addStretch();
  Layout->addWidget(Button, 0, Qt::AlignCenter);
  Control_->addTab(Page, QString::fromUtf8(Caption));
  return Page;
}

void TOrderPages::AddResultPages(const TNames& Names, const QString& LeaveQuestion) {
  QLabel* WaitText = nullptr;
  QPushButton* LeaveButton = nullptr;
  // The leave button and the waiting text are kept only in these locals. The leave button is wired
  // up below.
  WaitingPage_ = AddMessagePage("tbsWaiting", "等待", "Label24", Names.WaitingButton, "取消操作", WaitText, LeaveButton);
  WaitText->setText(QString::fromUtf8("请等待,订单正在处理...\n\n请等待系统回应,可能需要等一会"));
  DonePage_ = AddMessagePage("tbsOK", "确定", Names.DoneText, Names.DoneButton, "确定", DoneText_, DoneButton_);
  FailedPage_ = AddMessagePage("tbsFailed", Names.FailedCaption, Names.FailedText, Names.FailedButton, "确定",
                               FailedText_, FailedButton_);
  // The order goes on at the server whether the dialog stays or goes.
  QObject::connect(LeaveButton, &QPushButton::clicked, Dialog_, [this, LeaveQuestion] {
    // Rejects the dialog only if the trader confirms LeaveQuestion.
    if (AskYesNo(Dialog_, LeaveQuestion)) Dialog_->done(QDialog::Rejected);
  });
  QObject::connect(DoneButton_, &QPushButton::clicked, Dialog_, &QDialog::accept);
  // Returns to the entry page the failed order was sent from, with all entry tabs visible again.
  QObject::connect(FailedButton_, &QPushButton::clicked, Dialog_, [this] { ShowEntry(SentFrom_); });
}

QWidget* TOrderPages::Current() const { return Control_->currentWidget(); }

bool TOrderPages::Waiting() const { return Current() == WaitingPage_; }

bool TOrderPages::IsEntry(const QWidget* Page) const {
  return std::find(Entries_.begin(), Entries_.end(), Page) != Entries_.end();
}

void TOrderPages::Show(QWidget* Page) {
  const bool Entry = IsEntry(Page);
  // Records the page only when moving from an entry page to a message page. Going on from waiting
  // to done or failed keeps the page the order was sent from.
  if (!Entry && IsEntry(Current())) SentFrom_ = Current();
  for (int Index = 0; Index < Control_->count(); ++Index) {
    const QWidget* Each = Control_->widget(Index);
    // An entry page brings back every entry tab. A message page is the only tab left visible.
    Control_->setTabVisible(Index, Entry ? IsEntry(Each) : Each == Page);
  }
  Control_->setCurrentWidget(Page);
}

void TOrderPages::ShowEntry(QWidget* Page) { Show(Page); }

void TOrderPages::ShowWaiting() { Show(WaitingPage_); }

// The dialog's default button takes Enter, the button with the focus Space.
void TOrderPages::ShowResult(QWidget* Page, QPushButton* Ok) {
  Show(Page);
  Ok->setDefault(true);
  Ok->setFocus();
}

void TOrderPages::ShowDone(const QString& Sentence) {
  DoneText_->setText(Sentence);
  ShowResult(DonePage_, DoneButton_);
}

void TOrderPages::ShowFailed(const QString& Reason) {
  FailedText_->setText(Reason);
  ShowResult(FailedPage_, FailedButton_);
}
