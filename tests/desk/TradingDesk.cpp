/*
 * Implements the fixture the trading tests share. Each test first clears the trading files of the
 * demo account and of "100002". Open then builds a data module over the test's folder, optionally
 * loads a language file, logs in and shows the main window. The helpers drive the dealer simulator
 * with admin text commands whose answers should begin with "ok", and use WaitFor to poll the
 * session's products and bills until the window's data catches up. TearDown drops the window
 * before the data module it was shown over and restores the built-in language.
 */
#include "TradingDesk.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTreeWidget>
#include <cmath>

#include "Public/AnsiCodec.h"
#include "client/desk/base/UDeskLanguage.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/model/UAccountFiles.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/model/USYSResources.h"
#include "client/model/UTradingSettings.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"

namespace {

// The account text must parse as an integer, since std::stoi throws on text that does not begin
// with digits.
QString TradingPath(const std::string& Account) {
  return TAccountFiles(TAccountFiles::DefaultRoot(), std::stoi(Account)).PathOf(TTradingSettings::FileName);
}

}  // namespace

void TTradingDesk::SetUp() {
  TDealerSimSuite::SetUp();
  for (const char* Account : {kDemoAccount, "100002"}) ForgetTradingFile(Account);
}

void TTradingDesk::ForgetTradingFile(const std::string& Account) { QFile::remove(TradingPath(Account)); }

void TTradingDesk::TearDown() {
  Window_.reset();
  DM_.reset();
  // The next test speaks the built-in language again.
  SetQtLanguage("Simplified");
  SetMessageTitles(QStringLiteral("信息"), QStringLiteral("询问"));
}

void TTradingDesk::Open(const char* Account, const char* Language) {
  Account_ = Account;
  DM_ = std::make_unique<TAppDM>(Folder_->Path(), false);
  DM_->DataModuleCreate();
  if (Language) {
    const QString Name = QString::fromUtf8(Language) + ".lng";
    const QString Shipped = QFileInfo(QStringLiteral(QMXPRO_EXE)).absolutePath() + "/" + Name;
    const QString Here = QString::fromStdString(Folder_->File(Name.toUtf8()));
    // The shipped file is copied only when the test folder lacks it, so a second Open reuses the
    // copy; if the copy fails, the test stops here with the file's name.
    ASSERT_TRUE(QFile::exists(Here) || QFile::copy(Shipped, Here)) << Name.toStdString();
    DM_->Resources->FileName = Here.toStdString();
    ASSERT_TRUE(DM_->Resources->LoadFromFile());
    SetQtLanguage(Language);
    // The message box titles come from the loaded resources' MessageInfo and MessageQuestion
    // texts, decoded from GBK.
    SetMessageTitles(GbkToQString(DM_->Resources->GetText("", "MessageInfo", "")),
                     GbkToQString(DM_->Resources->GetText("", "MessageQuestion", "")));
  }
  ASSERT_TRUE(LoginAndDownload(*DM_, Account, kDemoPassword));
  Window_ = ShowDesk(*DM_);
}

void TTradingDesk::Reopen() {
  Window_.reset();
  Window_ = ShowDesk(*DM_);
}

bool TTradingDesk::Quote(const char* Symbol, double Bid) {
  EXPECT_EQ(Sim_->Admin("price " + std::string(Symbol) + " " + std::to_string(Bid)).rfind("ok", 0), 0u);
  // The bid is compared within 1e-9 rather than exactly, since it reaches the session from a
  // decimal string.
  return WaitFor([&] { return std::abs(DM_->Session->Products.FindItem(Symbol)->Bid - Bid) < 1e-9; });
}

std::string TTradingDesk::AdminOpen(const char* Symbol, const char* Side, int Lots) {
  // The window's start request travels ahead of this round trip on its trading connection, so
  // once it is answered the dealer pushes the account's changes to the window.
  TCustomerItem Probe;
  std::string ErrorText;
  EXPECT_TRUE(DM_->Trading->GetCustomer(Account_, Probe, ErrorText));
  const std::string Answer =
      Sim_->Admin("open " + Account_ + " " + Symbol + " " + Side + " " + std::to_string(Lots));
  EXPECT_EQ(Answer.rfind("ok ", 0), 0u) << Answer;
  // An answer of "ok 123456 more" gives "123456". With no space after the ticket, find returns
  // npos and substr takes the rest of the answer.
  const std::string Ticket = Answer.substr(3, Answer.find(' ', 3) - 3);
  EXPECT_TRUE(WaitFor([&] { return Position(Ticket) != nullptr; }));
  return Ticket;
}

TCustBillItem* TTradingDesk::Position(const std::string& Ticket) const {
  TCustBillItem* Found = nullptr;
  return DM_->Session->Bills.FindBill(Ticket, Found) ? Found : nullptr;
}

int TTradingDesk::PositionCount() const { return DM_->Session->Bills.Count(); }

QAction* TTradingDesk::Action(const char* Name) const { return Window_->findChild<QAction*>(Name); }

QStringList TTradingDesk::Journal() const {
  QStringList Lines;
  auto* List = Window_->findChild<QTreeWidget*>("JournalList");
  // Each top-level row's column 1 is read as that journal line's text.
  for (int I = 0; I < List->topLevelItemCount(); ++I) Lines << List->topLevelItem(I)->text(1);
  return Lines;
}

QString TTradingDesk::Notice() const {
  auto* Label = Window_->findChild<QLabel*>("lblNotice");
  // An absent or hidden label yields an empty string, not stale text.
  return Label && Label->isVisible() ? Label->text() : QString();
}

QJsonObject TTradingDesk::TradingFile() const {
  QString Complaint;
  return TAccountFiles(TAccountFiles::DefaultRoot(), std::stoi(Account_))
      .ReadObject(TTradingSettings::FileName, TTradingSettings::MaxFileBytes, Complaint);
}

std::shared_ptr<void> TTradingDesk::LoseSession() {
  EXPECT_EQ(Sim_->Admin("refuse on").rfind("ok", 0), 0u);
  EXPECT_EQ(Sim_->Admin("drop " + Account_).rfind("ok", 0), 0u);
  // Waits up to 15000 ms for the trading link to report itself logged out.
  EXPECT_TRUE(WaitFor([&] { return DM_->Trading->LinkState() == TClientTrading::TLinkState::LoggedOut; }, 15000));
  TDealerSimProcess* Sim = Sim_;
  // The guard owns no object. Its deleter still runs with the null pointer once the last copy
  // goes, and only sends "refuse off" through the simulator pointer copied here.
  return std::shared_ptr<void>(nullptr, [Sim](void*) { Sim->Admin("refuse off"); });
}
