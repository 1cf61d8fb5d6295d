// The main window over a logged-in account of the dealer simulator.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTabWidget>
#include <QTimeZone>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>
#include <vector>
#include <ctime>
#include <string>
#include <unistd.h>

#include "DeskSim.h"
#include "Public/SoftDistribution.h"
#include "client/chart/UQVChartXMng.h"
#include "client/chart/UfrmStockChart.h"
#include "client/desk/base/UDeskLaunch.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/news/UFormNewsDetail.h"
#include "client/desk/grids/UQVHistOrderGrid.h"
#include "client/desk/grids/UQVOrderGridS.h"
#include "client/desk/grids/UQVPendOrderGridS.h"
#include "client/desk/quotes/UQVRateGrid.h"
#include "client/desk/quotes/UQVRatePanel.h"
#include "client/desk/quotes/UQVTickControl.h"
#include "client/desk/reports/UReportEngine.h"
#include "client/desk/reports/UReportPreview.h"
#include "client/desk/reports/UfrmAccountRpt.h"
#include "client/desk/main/UfrmBroadcastDlg.h"
#include "client/desk/account/UfrmCustFundInOut.h"
#include "client/desk/login/UfrmCustRegister.h"
#include "client/desk/main/UDeskAccountTabs.h"
#include "client/desk/main/UDeskJournal.h"
#include "client/desk/main/UDeskQuoteArea.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/desk/login/UfrmWarningDlg.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/model/USYSParams.h"
#include "client/model/URoundTo.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"
#include "client/session/UClientTrading.h"
#include "client/session/UOrderEntry.h"

namespace {

// The process's local time zone, a POSIX TZ text, for the life of the object.
class TLocalZone {
 public:
  explicit TLocalZone(const std::string& Tz) : Had_(qEnvironmentVariableIsSet("TZ")), Old_(qgetenv("TZ")) {
    qputenv("TZ", Tz.c_str());
    tzset();
  }
  ~TLocalZone() {
    if (Had_)
      qputenv("TZ", Old_);
    else
      qunsetenv("TZ");
    tzset();
  }

 private:
  bool Had_;
  QByteArray Old_;
};

// A practice account that may look but not trade.
constexpr const char* kViewerSeed =
    "[Customer]\nCustId=100003\npassword=demo1234\nitype=0\nCompId=DEMO\nFirstName=Viewer\n"
    "Currency=USD\nBalance=10000\nLeverage=100\nUnitSize=100000\nDefaultQty=1\nState=1\n"
    "bCanTrade=0\nbCanFund=0\n";

// A practice account of its own for what changes between the download and the start of pushes.
constexpr const char* kLateSeed =
    "[Customer]\nCustId=100004\npassword=demo1234\nitype=0\nCompId=DEMO\nFirstName=Late\n"
    "Currency=USD\nBalance=10000\nLeverage=100\nUnitSize=100000\nDefaultQty=1\nState=1\n"
    "bCanTrade=1\nbCanFund=0\n";

class MainWindow : public TDealerSimSuite {
 protected:
  static void SetUpTestSuite() { StartDealer(std::string(kViewerSeed) + "\n" + kLateSeed); }

  void TearDown() override {
    Window_.reset();
    DM_.reset();
  }

  // Logs Account in and opens the main window past its first idle tick; Meanwhile runs between
  // the download and that tick.
  void Open(const char* Account = kDemoAccount, int AccountType = 0, const std::function<void()>& Meanwhile = {}) {
    DM_ = std::make_unique<TAppDM>(Folder_->Path(), false);
    DM_->DataModuleCreate();
    ASSERT_TRUE(LoginAndDownload(*DM_, Account, AccountType == 0 ? kDemoPassword : "live1234", AccountType));
    if (Meanwhile) Meanwhile();
    Window_ = ShowDesk(*DM_);
    Grid_ = Window_->findChild<TQVRateGrid*>();
    ASSERT_NE(Grid_, nullptr);
  }

  double GridBid(const char* Symbol) const {
    const int Row = Grid_->IndexOfSymbol(Symbol);
    return Row < 0 ? 0 : Grid_->GetDataCell(TQVRateGrid::colBid, Row).toDouble();
  }

  // Sets the dealer's bid and waits until the quote list shows it.
  bool Quote(const char* Symbol, double Bid) {
    EXPECT_EQ(Sim_->Admin("price " + std::string(Symbol) + " " + std::to_string(Bid)).rfind("ok", 0), 0u);
    return WaitFor([&] { return std::abs(GridBid(Symbol) - Bid) < 1e-9; });
  }

  bool Buy(const char* Symbol, int Qty, double Stop = 0) {
    const TProductItem* Product = DM_->Session->Products.FindItem(Symbol);
    const TCustomerItem& C = DM_->Session->Customer;
    TCustBillItem Bill;
    Bill.CustId = C.CustId;
    Bill.CompId = C.CompId;
    Bill.Leverage = C.Leverage;
    Bill.Symbol = Product->Symbol;
    Bill.itype = 1;
    Bill.dUnit = Product->dUnit;
    Bill.UnitSize = int32_t(C.LotFactor() * Product->DAmount);
    Bill.Qty = Qty;
    Bill.Amount = Bill.Qty * Bill.UnitSize;
    Bill.Price = Bill.OpenPrice = Product->Ask;
    Bill.ClosePrice = Product->Bid;
    Bill.Stop = Stop;
    Bill.stype = "MO";
    Bill.State = 1;
    std::string ErrorText;
    return DM_->Trading->PlaceOrder(Bill, ErrorText);
  }

  // Opens a position through the dealer's admin control, not through the window's connection.
  bool AdminBuy(const char* Symbol, int Lots) {
    // The window's start request travels ahead of this round trip on its trading connection, so
    // once it is answered the dealer pushes the account's changes to the window.
    TCustomerItem Account;
    std::string ErrorText;
    if (!DM_->Trading->GetCustomer(kDemoAccount, Account, ErrorText)) return false;
    const std::string Answer =
        Sim_->Admin(std::string("open ") + kDemoAccount + " " + Symbol + " buy " + std::to_string(Lots));
    EXPECT_EQ(Answer.rfind("ok ", 0), 0u) << Answer;
    return Answer.rfind("ok ", 0) == 0;
  }

  QAction* Action(const char* Name) const { return Window_->findChild<QAction*>(Name); }
  QString StatusLine() const { return Window_->findChild<QLabel*>("lblCustInfo")->text(); }

  std::unique_ptr<TAppDM> DM_;
  std::unique_ptr<TfrmExplorer> Window_;
  TQVRateGrid* Grid_ = nullptr;
};

TEST_F(MainWindow, QuotesReachTheListTheTilesAndTheTradeButtons) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.0850));
  auto* Tiles = Window_->findChild<TQVRatePanel*>();
  const int Tile = Tiles->IndexOfSymbol("EURUSD");
  ASSERT_GE(Tile, 0);
  EXPECT_DOUBLE_EQ(Tiles->Tile(Tile)->CurrentTick.Bid, 1.0850);

  // The trade buttons follow the chart area's product, the first of the list.
  const std::string First = DM_->Session->Products.Items(0)->Symbol;
  auto* Sell = Window_->findChild<QPushButton*>("btnSell");
  ASSERT_TRUE(Quote(First.c_str(), First == "EURUSD" ? 1.0870 : 1.2345));
  EXPECT_TRUE(Sell->text().endsWith(Grid_->GetDataCell(TQVRateGrid::colBid, Grid_->IndexOfSymbol(First))))
      << Sell->text().toStdString();
  const QString Before = Sell->text();
  ASSERT_TRUE(Quote("USDJPY", 151.25));
  EXPECT_EQ(Sell->text(), Before);
}

// The corner box of a quote tile opens its product's chart, as the list's chart column does.
TEST_F(MainWindow, TileChartBoxOpensTheProductsChart) {
  Open();
  auto* Tiles = Window_->findChild<TQVRatePanel*>();
  TQVTickControl* Tile = Tiles->Tile(Tiles->IndexOfSymbol("GBPUSD"));
  QTest::mouseClick(Tile, Qt::LeftButton, {}, QPoint(Tile->width() - 10, 10));
  EXPECT_EQ(Window_->ChartMng()->ActiveChart()->Symbol, "GBPUSD");
}

TEST_F(MainWindow, OpenPositionAppearsAndRevaluesWithTheQuotes) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.1000));
  auto* Positions = Window_->findChild<TQVOrderGridS*>();
  ASSERT_TRUE(AdminBuy("EURUSD", 1));
  ASSERT_TRUE(WaitFor([&] { return Positions->DataRowCount() == 1; }));
  const QString Profit = Positions->GetDataCell(TQVBillGrid::colMTMpl, 0);
  const QString Status = StatusLine();

  ASSERT_TRUE(Quote("EURUSD", 1.1100));
  EXPECT_TRUE(WaitFor([&] { return Positions->GetDataCell(TQVBillGrid::colMTMpl, 0) != Profit; }));
  EXPECT_GT(DM_->Session->Customer.MTMpl, 0);
  EXPECT_NE(StatusLine(), Status);
  EXPECT_TRUE(StatusLine().contains(Positions->GetDataCell(TQVBillGrid::colMTMpl, 0)))
      << StatusLine().toStdString();
}

TEST_F(MainWindow, CloseAllAsksFirstAndClosesOnlyOnYes) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.1000));
  auto* Positions = Window_->findChild<TQVOrderGridS*>();
  const int Held = Positions->DataRowCount() + 1;  // the shared account may hold earlier tests' positions
  ASSERT_TRUE(AdminBuy("EURUSD", 1));
  ASSERT_TRUE(WaitFor([&] { return Positions->DataRowCount() == Held; }));
  auto* CloseAll = Window_->findChild<QAction*>("actTrade_CloseALL");
  ASSERT_NE(CloseAll, nullptr);
  {
    TModalAnswerer No(QMessageBox::No);
    CloseAll->trigger();
    EXPECT_EQ(No.Texts.size(), 1);
    WaitFor([] { return false; }, 500);  // time for a close that must not come
    EXPECT_EQ(Positions->DataRowCount(), Held);
  }
  TModalAnswerer Yes(QMessageBox::Yes);
  CloseAll->trigger();
  EXPECT_EQ(Yes.Texts.size(), 1);
  EXPECT_TRUE(WaitFor([&] { return Positions->DataRowCount() == 0; }));
}

TEST_F(MainWindow, StatusLineTurnsRedBelowTheForcedSaleLevelPlusTwenty) {
  Open();
  // The simulator's "Account_ForceSell" is 70: the warning starts below a risk ratio of 90.
  struct Case {
    double Equity;
    double UsedMargin;
    bool Red;
    const char* Risk;  // as the account grid writes it
  };
  const Case Cases[] = {{89.99, 100, true, "89.99%"},
                        {90, 100, false, "90.00%"},
                        {5000, 100, false, "5,000.00%"},
                        {0, 0, false, "0.00%"},
                        {10, 100, true, "10.00%"}};
  for (const Case& C : Cases) {
    DM_->Session->Customer.Equity = C.Equity;
    DM_->Session->Customer.usedMrg = C.UsedMargin;
    Window_->RefreshStatus();
    EXPECT_EQ(StatusLine().startsWith("<font color=\"#FF0000\">"), C.Red) << C.Equity << " / " << C.UsedMargin;
    EXPECT_TRUE(StatusLine().contains(QStringLiteral("风险率 <B>%1</B>").arg(C.Risk))) << StatusLine().toStdString();
  }
}

TEST_F(MainWindow, ServerEndMessageEndsTheRun) {
  Open();
  // The pushes start once the window's start request has left, which a quote round trip proves.
  ASSERT_TRUE(Quote("EURUSD", 1.0900));
  QTimer::singleShot(0, [] { EXPECT_EQ(Sim_->Admin(std::string("quit ") + kDemoAccount).rfind("ok", 0), 0u); });
  // A guard in case the message never comes: the run then ends with another code.
  QTimer Guard;
  Guard.setSingleShot(true);
  QObject::connect(&Guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
  Guard.start(15000);

  EXPECT_EQ(QApplication::exec(), 0);
}

// Turns the dealer's login refusal off again however the test ends.
struct TRefusingLogins {
  explicit TRefusingLogins(TDealerSimProcess& Sim) : Sim_(Sim) { EXPECT_EQ(Sim_.Admin("refuse on").rfind("ok", 0), 0u); }
  ~TRefusingLogins() { Sim_.Admin("refuse off"); }
  TDealerSimProcess& Sim_;
};

QString LabelText(QWidget* Window, const char* Name) { return Window->findChild<QLabel*>(Name)->text(); }

bool JournalHas(QWidget* Window, const QString& A, const QString& B = {}) {
  auto* Journal = Window->findChild<QTreeWidget*>("JournalList");
  for (int I = 0; I < Journal->topLevelItemCount(); ++I) {
    const QString Line = Journal->topLevelItem(I)->text(1);
    if (Line.contains(A) && Line.contains(B)) return true;
  }
  return false;
}

TEST_F(MainWindow, DroppedTradingLinkReconnectsAndReadsWhatChangedMeanwhile) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.0900));
  EXPECT_TRUE(LabelText(Window_.get(), "lblTradeLink").contains("已连接"));
  EXPECT_TRUE(LabelText(Window_.get(), "lblQuoteLink").contains("最新报价"));
  const double Balance = DM_->Session->Customer.Balance;

  ASSERT_EQ(Sim_->Admin(std::string("drop ") + kDemoAccount).rfind("ok", 0), 0u);
  ASSERT_TRUE(WaitFor([&] { return LabelText(Window_.get(), "lblTradeLink").contains("重新连接中"); }));
  // Made while the link is down: its push reaches no one.
  ASSERT_EQ(Sim_->Admin(std::string("deposit ") + kDemoAccount + " 1234.56").rfind("ok", 0), 0u);
  EXPECT_FALSE(Window_->findChild<QPushButton*>("btnSell")->isEnabled());
  EXPECT_FALSE(Action("actTrade_New")->isEnabled());
  EXPECT_TRUE(StatusLine().contains("数据未更新"));
  SaveScreenshot(Window_.get(), "main-reconnecting");

  ASSERT_TRUE(WaitFor([&] { return LabelText(Window_.get(), "lblTradeLink").contains("已连接"); }, 15000));
  EXPECT_NEAR(DM_->Session->Customer.Balance, Balance + 1234.56, 0.001);
  EXPECT_TRUE(Window_->findChild<QPushButton*>("btnSell")->isEnabled());
  EXPECT_TRUE(Action("actTrade_New")->isEnabled());
  EXPECT_FALSE(StatusLine().contains("数据未更新"));
  EXPECT_TRUE(JournalHas(Window_.get(), "入金", "1,234.56"));
  EXPECT_TRUE(JournalHas(Window_.get(), "交易连接已恢复"));
}

// The dealer pushes only once the window has started; what happened since the download is read.
TEST_F(MainWindow, WhatChangedBeforeThePushesStartedIsReadAtTheStart) {
  std::string Opened;
  Open("100004", 0, [&] {
    ASSERT_EQ(Sim_->Admin("deposit 100004 250.25").rfind("ok", 0), 0u);
    Opened = Sim_->Admin("open 100004 EURUSD buy 1");
    ASSERT_EQ(Opened.rfind("ok", 0), 0u);
  });
  const std::string Ticket = QString::fromStdString(Opened).section(' ', 1, 1).toStdString();
  EXPECT_NEAR(DM_->Session->Customer.Balance, 10000 + 250.25, 0.001);
  bool Found = false;
  for (int I = 0; I < DM_->Session->Bills.Count(); ++I) Found |= DM_->Session->Bills.Items(I)->BillId == Ticket;
  EXPECT_TRUE(Found) << Ticket;
}

// The journal keeps the newest lines, the oldest going first, so that a long day stays bounded.
TEST_F(MainWindow, JournalKeepsTheNewestLines) {
  Open();
  TDeskJournal& Journal = Window_->findChild<TDeskAccountTabs*>()->Journal();
  for (int I = 0; I < TDeskJournal::kMaxLines + 5; ++I) Journal.Add(QStringLiteral("line %1").arg(I));
  ASSERT_EQ(Journal.topLevelItemCount(), TDeskJournal::kMaxLines);
  EXPECT_EQ(Journal.topLevelItem(0)->text(1), QStringLiteral("line %1").arg(TDeskJournal::kMaxLines + 4));
  EXPECT_EQ(Journal.topLevelItem(TDeskJournal::kMaxLines - 1)->text(1), "line 5");
}

// One clock on the desk, the dealer's (UTC+8 at the simulator), whatever the machine's zone: the
// journal, the last quote's time, the tiles' quote times, with the zone said once.
TEST_F(MainWindow, EveryTimeOnTheDeskIsTheDealers) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.0850));
  const QDateTime Dealer = QDateTime::currentDateTimeUtc().addSecs(8 * 3600);
  const auto Near = [&](const QDateTime& At) { return std::abs(At.secsTo(Dealer)) < 120; };
  // A time of day alone is near when it is within two minutes either way, across midnight too.
  const auto NearTime = [&](const QString& Text) {
    const int Off = QTime::fromString(Text, "HH:mm:ss").secsTo(Dealer.time());
    return std::abs((Off + 86400 + 43200) % 86400 - 43200) < 120;
  };
  const auto Read = [](const QString& Text, const char* Format) {
    QDateTime At = QDateTime::fromString(Text, Format);
    At.setTimeZone(QTimeZone::utc());
    return At;
  };

  Window_->findChild<TDeskAccountTabs*>()->Journal().Add("probe");
  auto* Journal = Window_->findChild<QTreeWidget*>("JournalList");
  const QString Stamp = Journal->topLevelItem(0)->text(0);
  EXPECT_TRUE(Near(Read(Stamp, "yyyy-MM-dd HH:mm:ss"))) << Stamp.toStdString();
  const QString Last = LabelText(Window_.get(), "lblQuoteLink").section(' ', -1);
  EXPECT_TRUE(NearTime(Last)) << Last.toStdString();
  auto* Tiles = Window_->findChild<TQVRatePanel*>();
  const QString TileTime = Tiles->Tile(Tiles->IndexOfSymbol("EURUSD"))->TimeText();
  EXPECT_TRUE(NearTime(TileTime)) << TileTime.toStdString();
  // The chart's bars too: the active chart's last bar (30 minutes) began within the last half hour
  // of the dealer's clock.
  const QRegularExpression BarTime("(\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d)");
  QRegularExpressionMatch Bar;
  ASSERT_TRUE(WaitFor([&] {
    Bar = BarTime.match(LabelText(Window_.get(), "lblChartKHint"));
    return Bar.hasMatch();
  }));
  const QDateTime BarStart = Read(Bar.captured(1), "yyyy.MM.dd hh:mm");
  EXPECT_GE(BarStart.secsTo(Dealer), -120) << Bar.captured(1).toStdString();
  EXPECT_LT(BarStart.secsTo(Dealer), 1800 + 120) << Bar.captured(1).toStdString();
  auto* Zone = Window_->findChild<QLabel*>("lblClockZone");
  EXPECT_EQ(Zone->text(), "UTC+8");
  EXPECT_TRUE(Zone->toolTip().contains("交易商时间")) << Zone->toolTip().toStdString();
}

TEST_F(MainWindow, RefusedLoginAgainIsToldOnceAndStopsTradingUntilTheSessionIsBack) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.0900));
  {
    TRefusingLogins Refusing(*Sim_);
    ASSERT_EQ(Sim_->Admin(std::string("drop ") + kDemoAccount).rfind("ok", 0), 0u);
    ASSERT_TRUE(WaitFor([&] { return LabelText(Window_.get(), "lblTradeLink").contains("已登出"); }, 15000));
    // Past one more refused attempt: still one message.
    WaitFor([] { return false; }, 6000);
    const QList<QMessageBox*> Boxes = Window_->findChildren<QMessageBox*>("LinkLostBox");
    ASSERT_EQ(Boxes.size(), 1);
    // Why, in the server's words, and when the terminal asks again.
    EXPECT_TRUE(Boxes[0]->text().contains("帐号被禁用或过期")) << Boxes[0]->text().toStdString();
    EXPECT_TRUE(Boxes[0]->text().contains(QRegularExpression("下次尝试: \\d\\d:\\d\\d:\\d\\d")))
        << Boxes[0]->text().toStdString();
    EXPECT_TRUE(JournalHas(Window_.get(), "重新登录失败", "帐号被禁用或过期"));
    EXPECT_FALSE(Window_->findChild<QPushButton*>("btnSell")->isEnabled());
    EXPECT_FALSE(Action("actTrade_Close")->isEnabled());
    EXPECT_TRUE(StatusLine().contains("数据未更新"));
    SaveScreenshot(Window_.get(), "main-logged-out");
  }
  ASSERT_TRUE(WaitFor([&] { return LabelText(Window_.get(), "lblTradeLink").contains("已连接"); }, 15000));
  EXPECT_TRUE(Window_->findChild<QPushButton*>("btnSell")->isEnabled());
  EXPECT_TRUE(Action("actTrade_Close")->isEnabled());
  EXPECT_FALSE(StatusLine().contains("数据未更新"));
}

// Below the warning line the trader is told once; when the dealer liquidates, one notice says at
// what level and how many positions went, and the journal marks each of those closes as forced.
TEST_F(MainWindow, MarginCallAndStopOutAreTold) {
  Open("100002");  // a small account: 5,000 dollars, lots of 10,000
  ASSERT_TRUE(Quote("EURUSD", 1.1000));
  ASSERT_TRUE(Buy("EURUSD", 20));
  ASSERT_TRUE(Buy("EURUSD", 20));
  TSessionData& S = *DM_->Session;
  ASSERT_TRUE(WaitFor([&] { return S.Bills.Count() == 2 && S.Customer.usedMrg > 0; }));
  // The bid that puts the margin level at Level percent: 400,000 dollars move a dollar a pip.
  const auto BidAtLevel = [&](double Level) {
    return S.Products.FindItem("EURUSD")->Bid - (S.Customer.Equity - Level / 100 * S.Customer.usedMrg) / 400000;
  };
  ASSERT_TRUE(Quote("EURUSD", RoundTo(BidAtLevel(80), 4)));
  ASSERT_TRUE(WaitFor([&] { return JournalHas(Window_.get(), "追加保证金通知"); }));
  auto* Notice = Window_->findChild<QLabel*>("lblNotice");
  ASSERT_NE(Notice, nullptr);
  EXPECT_TRUE(Notice->text().contains("低于警戒线 90.00%")) << Notice->text().toStdString();

  ASSERT_TRUE(Quote("EURUSD", RoundTo(BidAtLevel(50), 4)));
  ASSERT_TRUE(WaitFor([&] { return JournalHas(Window_.get(), "2 个持仓被平仓"); }));
  EXPECT_TRUE(Notice->text().contains("2 个持仓被平仓")) << Notice->text().toStdString();
  EXPECT_TRUE(JournalHas(Window_.get(), "强制平仓 #"));
  EXPECT_EQ(S.Bills.Count(), 0);
}

TEST_F(MainWindow, TriggeredStopLossAppearsInTheJournalWithItsTicket) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.1000));
  auto* Positions = Window_->findChild<TQVOrderGridS*>();
  const int Before = Positions->DataRowCount();
  ASSERT_TRUE(Buy("EURUSD", 1, 1.0950));
  ASSERT_TRUE(WaitFor([&] { return Positions->DataRowCount() == Before + 1; }));
  std::string Ticket;
  for (int I = 0; I < DM_->Session->Bills.Count(); ++I)
    if (DM_->Session->Bills.Items(I)->Stop == 1.0950) Ticket = DM_->Session->Bills.Items(I)->BillId;
  ASSERT_FALSE(Ticket.empty());

  ASSERT_TRUE(Quote("EURUSD", 1.0900));
  ASSERT_TRUE(WaitFor([&] { return JournalHas(Window_.get(), "止损触发", "#" + QString::fromStdString(Ticket)); }));
  auto* Notice = Window_->findChild<QLabel*>("lblNotice");
  ASSERT_NE(Notice, nullptr);
  EXPECT_TRUE(Notice->isVisible());
  EXPECT_TRUE(Notice->text().contains(QString::fromStdString(Ticket)));
  // The closing price reads as the grids show it, to the product's four decimals.
  EXPECT_TRUE(Notice->text().contains(QStringLiteral("价格 1.0900"))) << Notice->text().toStdString();
  Window_->findChild<QTabWidget*>("PageControl1")->setCurrentWidget(Window_->findChild<QTreeWidget*>("JournalList"));
  SaveScreenshot(Window_.get(), "main-journal-stop-notice");
}

TEST_F(MainWindow, NoToTheExitQuestionKeepsTheSessionRunning) {
  Open();
  TModalAnswerer Answerer(QMessageBox::No);
  EXPECT_FALSE(Window_->close());
  ASSERT_EQ(Answerer.Texts.size(), 1);
  EXPECT_TRUE(Answerer.Texts[0].contains(QCoreApplication::applicationName())) << Answerer.Texts[0].toStdString();
  EXPECT_TRUE(Window_->isVisible());
  EXPECT_TRUE(DM_->Trading->Connected());
  EXPECT_TRUE(Quote("GBPUSD", 1.2600));
}

TEST_F(MainWindow, TradeRightDecidesTheTradeActionsAndDoubleClicks) {
  struct Case {
    const char* Account;
    bool CanTrade;
  };
  for (const Case C : {Case{kDemoAccount, true}, Case{"100003", false}}) {
    SCOPED_TRACE(C.Account);
    Open(C.Account);
    ASSERT_EQ(DM_->Session->Customer.bCanTrade, C.CanTrade ? 1 : 0);
    for (const char* Name :
         {"actTrade_New", "actTradePend_New", "actTrade_Close", "actTrade_Sell", "actTrade_Buy", "actTrade_StopLimitDel"})
      EXPECT_EQ(Action(Name)->isEnabled(), C.CanTrade) << Name;
    // Only an account that may trade has its views' trade requests bound.
    auto* Quotes = Window_->findChild<TDeskQuoteArea*>();
    auto* Tabs = Window_->findChild<TDeskAccountTabs*>();
    EXPECT_EQ(QObject::disconnect(Grid_, &TQVRateGrid::OnSymbolTrade, Quotes, nullptr), C.CanTrade);
    auto* Tiles = Window_->findChild<TQVRatePanel*>();
    EXPECT_EQ(QObject::disconnect(Tiles, &TQVRatePanel::OnSymbolTrade, Quotes, nullptr), C.CanTrade);
    auto* Positions = Window_->findChild<TQVOrderGridS*>();
    EXPECT_EQ(QObject::disconnect(Positions, &TQVOrderGridS::OnBillCloseTradeEvent, Tabs, nullptr), C.CanTrade);
    EXPECT_EQ(QObject::disconnect(Positions, &TQVOrderGridS::OnBillStopLimit, Tabs, nullptr), C.CanTrade);
    auto* Pending = Window_->findChild<TQVPendOrderGridS*>();
    EXPECT_EQ(QObject::disconnect(Pending, &TQVPendOrderGridS::OnBillPendViewEvent, Tabs, nullptr), C.CanTrade);
    // Refreshing the account and leaving stay available to every account.
    EXPECT_TRUE(Action("actAccountRefresh")->isEnabled());
    EXPECT_TRUE(Action("actSysExit")->isEnabled());
    Window_.reset();
    DM_.reset();
  }
}

TEST_F(MainWindow, FundingEntriesServeLiveAccountsThatMayFund) {
  struct Case {
    const char* Account;
    int Type;
    const char* CustodyAddress;  // the manifest's TradeHost5B
    bool Enabled;
  };
  const Case Cases[] = {{kDemoAccount, 0, "", false}, {"200001", 1, "", true}, {"200001", 1, "www.example.com/%s", true},
                        {"100003", 0, "www.example.com", false}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Account);
    Folder_ = std::make_unique<TProgramFolder>(*Sim_, C.CustodyAddress);
    Open(C.Account, C.Type);
    auto* Transfer = Window_->findChild<QAction*>("mnuFundTransfer");
    auto* Custody = Window_->findChild<QAction*>("mnuFundCustody");
    // An account that may not fund does not see the entries; the custody entry needs its address too.
    EXPECT_EQ(Transfer->isVisible(), C.Enabled);
    EXPECT_EQ(Custody->isVisible(), C.Enabled && *C.CustodyAddress != 0);
    // The menu is never empty: an account that may not fund reads why, on an entry that does nothing.
    auto* None = Window_->findChild<QAction*>("mnuFundNone");
    EXPECT_EQ(None->isVisible(), !C.Enabled);
    EXPECT_FALSE(None->isEnabled());
    Window_.reset();
    DM_.reset();
  }
}

// A tool or a page with nothing behind it says so instead of doing nothing or showing a blank page.
TEST_F(MainWindow, MissingProgramsAndPaymentAddressAreToldNotIgnored) {
  Open("200001", 1);  // a live account that may fund; the test manifest has no payment address
  const QByteArray Path = qgetenv("PATH");
  qputenv("PATH", QByteArray(Folder_->File("").c_str()));
  struct Case {
    const char* Action;
    const char* Told;
  };
  for (const Case C : {Case{"mnuCalc", "没有安装计算器"}, Case{"mnuNotepad", "没有安装记事本"},
                       Case{"mnuFundTransfer", "没有设置入金和出金的地址"}}) {
    TModalAnswerer Ok(QMessageBox::Ok);
    Window_->findChild<QAction*>(C.Action)->trigger();
    ASSERT_EQ(Ok.Texts.size(), 1) << C.Action;
    EXPECT_TRUE(Ok.Texts[0].contains(C.Told)) << Ok.Texts[0].toStdString();
  }
  qputenv("PATH", Path);
}

// A payment address that is no web page is refused with a message, never opened in the window.
TEST_F(MainWindow, PaymentAddressOtherThanAWebPageIsRefused) {
  Folder_ = std::make_unique<TProgramFolder>(*Sim_, "", "file:///etc/passwd");
  Open("200001", 1);
  TModalAnswerer Ok(QMessageBox::Ok);
  Window_->findChild<QAction*>("mnuFundTransfer")->trigger();
  ASSERT_EQ(Ok.Texts.size(), 1);
  EXPECT_TRUE(Ok.Texts[0].contains("不是网页地址")) << Ok.Texts[0].toStdString();
  EXPECT_EQ(Window_->findChild<QDialog*>("frmCustFundInOut"), nullptr);
}

TEST_F(MainWindow, ClosedTradeSearchCoversTheChosenPeriod) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.1000));
  auto* Positions = Window_->findChild<TQVOrderGridS*>();
  const int Open = Positions->DataRowCount();
  ASSERT_TRUE(Buy("EURUSD", 1, 1.0950));
  ASSERT_TRUE(WaitFor([&] { return Positions->DataRowCount() == Open + 1; }));
  // The stop closes the position at the dealer.
  ASSERT_TRUE(Quote("EURUSD", 1.0900));
  ASSERT_TRUE(WaitFor([&] { return Positions->DataRowCount() == Open; }));

  struct Case {
    int FromDays;  // relative to today; the dealer's clock may be a day ahead of ours
    int ToDays;
    bool Found;
  };
  auto* Grid = Window_->findChild<TQVHistOrderGrid*>();
  for (const Case C : {Case{-10, -5, false}, Case{-1, 1, true}}) {
    SCOPED_TRACE(C.FromDays);
    Window_->findChild<QDateEdit*>("dtHistStartDate")->setDate(QDate::currentDate().addDays(C.FromDays));
    Window_->findChild<QDateEdit*>("dtHistEndDate")->setDate(QDate::currentDate().addDays(C.ToDays));
    Window_->findChild<QPushButton*>("btnHistSearch")->click();
    EXPECT_EQ(Grid->DataRowCount() > 0, C.Found);
  }
}

// Trades carry the dealer's clock: the search's first period is the dealer's today, also where
// the date here is still yesterday.
TEST_F(MainWindow, FirstSearchPeriodIsTheDealersToday) {
  Open();
  const int DealerZone = DM_->Session->Params.ServerTimeZone();
  Window_.reset();
  DM_.reset();
  const QDateTime DealerNow = QDateTime::currentDateTimeUtc().addSecs(DealerZone * 3600);
  // Here it is between 22:00 and 23:00 of the dealer's yesterday.
  const int Zone = DealerZone - DealerNow.time().hour() - 2;
  TLocalZone Here("QMX" + std::string(Zone > 0 ? "-" : "+") + std::to_string(std::abs(Zone)));
  ASSERT_EQ(QDate::currentDate().addDays(1), DealerNow.date());
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.1000));
  auto* Positions = Window_->findChild<TQVOrderGridS*>();
  const int Open = Positions->DataRowCount();
  ASSERT_TRUE(Buy("EURUSD", 1, 1.0950));
  ASSERT_TRUE(WaitFor([&] { return Positions->DataRowCount() == Open + 1; }));
  ASSERT_TRUE(Quote("EURUSD", 1.0900));
  ASSERT_TRUE(WaitFor([&] { return Positions->DataRowCount() == Open; }));
  Window_->findChild<QPushButton*>("btnHistSearch")->click();
  EXPECT_GT(Window_->findChild<TQVHistOrderGrid*>()->DataRowCount(), 0);
}

TEST_F(MainWindow, ExternalProgramsFillAtMostFourEntries) {
  struct Case {
    int Sections;  // -1: no "game.ini"
    int Shown;
  };
  for (const Case C : {Case{-1, 0}, Case{0, 0}, Case{2, 2}, Case{5, 4}}) {
    SCOPED_TRACE(C.Sections);
    std::string Ini;
    for (int I = 1; I <= C.Sections; ++I)
      Ini += "[Game" + std::to_string(I) + "]\nname=Game " + std::to_string(I) + "\nruns=2\nexec=www.example.com\n";
    std::remove(Folder_->File("game.ini").c_str());
    if (C.Sections >= 0) Folder_->Write("game.ini", Ini);
    Open();
    auto* Menu = Window_->findChild<QMenu*>("mnuGames");
    EXPECT_EQ(Menu->menuAction()->isVisible(), C.Shown > 0);
    for (int I = 1; I <= 4; ++I) {
      QAction* Entry = Window_->findChild<QAction*>(QStringLiteral("mnuGame%1").arg(I));
      EXPECT_EQ(Entry->isVisible(), I <= C.Shown) << I;
      if (I <= C.Shown) {
        EXPECT_EQ(Entry->text(), QStringLiteral("Game %1").arg(I));
      }
    }
    Window_.reset();
    DM_.reset();
  }
}

TEST_F(MainWindow, QuoteAreaKeepsItsWidthBetweenListAndTiles) {
  Open();
  auto* Splitter = Window_->findChild<QSplitter*>("UpperSplitter");
  auto* ListType = Window_->findChild<QComboBox*>("cmbProListType");
  const int Total = Splitter->sizes().value(0) + Splitter->sizes().value(1);
  for (const int Width : {300, 520}) {
    Splitter->setSizes({Width, Total - Width});
    for (const int View : {1, 0, 1, 0}) {
      ListType->setCurrentIndex(View);
      emit ListType->activated(View);
      QApplication::processEvents();
      EXPECT_EQ(Splitter->sizes().value(0), Width) << "view " << View;
    }
  }
}

TEST_F(MainWindow, Screenshots) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.0850));
  auto* Positions = Window_->findChild<TQVOrderGridS*>();
  const int Before = Positions->DataRowCount();
  ASSERT_TRUE(Buy("EURUSD", 2));
  ASSERT_TRUE(Buy("XAUUSD", 1));
  ASSERT_TRUE(WaitFor([&] { return Positions->DataRowCount() == Before + 2; }));
  for (int Step = 0; Step < 3; ++Step) {
    Sim_->Admin("step");
    QTest::qWait(100);
  }
  Window_->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
  SaveScreenshot(Window_.get(), "main-window");

  auto* ListType = Window_->findChild<QComboBox*>("cmbProListType");
  ListType->setCurrentIndex(1);
  emit ListType->activated(1);
  Sim_->Admin("step");
  QTest::qWait(200);
  SaveScreenshot(Window_.get(), "main-window-tiles");
  EXPECT_TRUE(Window_->findChild<TQVRatePanel*>()->isVisible());
  EXPECT_FALSE(Grid_->isVisible());
}

TEST(DeskLaunch, ExternalProgramsStartAsTheirKindSays) {
  QTemporaryDir Root;
  const QString Dir = Root.filePath("program");
  ASSERT_TRUE(QDir().mkpath(Dir + "/sub"));
  for (const QString& File : {Dir + "/tool.sh", Root.filePath("outside.sh")}) {
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  }
  using K = TLaunchTarget;
  struct Case {
    int Runs;
    const char* Exec;
    TLaunchTarget Expected;
  };
  const Case Cases[] = {
      {0, "xcalc -a \"b c\"", {K::Program, "xcalc", {"-a", "b c"}}},
      {0, "  ", {}},
      {1, "tool.sh", {K::Program, Dir + "/tool.sh", {}}},
      {1, "missing.sh", {}},
      {1, "sub", {}},
      {1, "../outside.sh", {}},
      {2, "www.example.com", {K::Browser, "www.example.com", {}}},
      {3, "tool.sh", {}},
  };
  for (const Case& C : Cases) {
    const TLaunchTarget Got = GameTarget({"Game", C.Runs, C.Exec}, Dir.toStdString());
    EXPECT_EQ(Got, C.Expected) << C.Runs << " " << C.Exec << " -> " << Got.Kind << " " << Got.Target.toStdString();
  }
}

TEST(DeskLaunch, FundingAddressesCarryTheAccountNumber) {
  using K = TLaunchTarget;
  struct Case {
    int CustPayType;
    const char* TradeHost4B;
    const char* TradeHost5;
    TLaunchTarget Transfer;
    TLaunchTarget Custody;
  };
  const QString Pay = "http://pay.example.com/?id=";
  const QString Bank = "http://bank.example.com/";
  const Case Cases[] = {
      {0, "0", "", {K::Browser, Pay + "AB12", {}}, {K::Browser, Bank + "%s", {}}},
      {1, "", "1", {K::Browser, Pay + "AB12", {}}, {K::Browser, Bank + "AB12", {}}},
      {2, "1", "2", {K::Shell, Pay + "AB12", {}}, {K::Shell, Bank + "%s", {}}},
      {2, "", "", {K::Shell, Pay + "AB12", {}}, {}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.CustPayType);
    TSoftDistribution Manifest;
    Manifest.CustPayType = C.CustPayType;
    Manifest.CustPayUrl = "http://pay.example.com/?id=%s";
    Manifest.TradeHost4B = C.TradeHost4B;
    Manifest.TradeHost5 = C.TradeHost5;
    Manifest.TradeHost5B = "http://bank.example.com/%s";
    EXPECT_EQ(FundTransferTarget(Manifest, "ab12"), C.Transfer);
    EXPECT_EQ(FundCustodyTarget(Manifest, "ab12"), C.Custody);
  }
}

TEST(DeskLaunch, DesktopToolIsTheFirstInstalledName) {
  const TLaunchTarget Shell = FirstInstalled({"qmx-no-such-program", "sh"});
  EXPECT_EQ(Shell.Kind, TLaunchTarget::Program);
  EXPECT_TRUE(Shell.Target.endsWith("/sh")) << Shell.Target.toStdString();
  EXPECT_EQ(FirstInstalled({"qmx-no-such-program"}), TLaunchTarget{});
}

}  // namespace

TEST(Qmxpro, EndsAtOnceWithoutItsSwitch) {
  struct Case {
    QStringList Args;
  };
  const Case Cases[] = {{{}}, {{"QMXUM"}}, {{"-other", "--qmxum"}}};
  for (const Case& C : Cases) {
    QProcess Program;
    Program.start(QMXPRO_EXE, C.Args);
    ASSERT_TRUE(Program.waitForFinished(15000)) << C.Args.join(' ').toStdString();
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Program.exitCode(), 0);
  }
}

TEST_F(MainWindow, StatementActionsAskForThePeriodAndShowThePreview) {
  Open();
  struct Case {
    const char* Action;
    const char* Dataset;  // a table only this statement has
  };
  for (const Case C : {Case{"actAccountRpt1", "DBCustBills"}, Case{"actAccountRpt2", "DBFundList"}}) {
    SCOPED_TRACE(C.Action);
    bool Asked = false;
    int Tables = -1;
    QTimer Driver;
    QObject::connect(&Driver, &QTimer::timeout, [&] {
      for (QWidget* W : QApplication::topLevelWidgets()) {
        if (auto* Period = qobject_cast<TfrmAccountRpt*>(W); Period && Period->isVisible()) {
          Asked = true;
          Period->findChild<QPushButton*>("btnSubmit")->click();
        } else if (auto* Preview = qobject_cast<TfrmReportPreview*>(W); Preview && Preview->isVisible()) {
          Tables = 0;
          for (const TReportBlock& B : Preview->Pages().Output().Blocks)
            Tables += B.Kind == TReportBlock::TKind::Table;
          Preview->SetZoom(2.0);
          Preview->ShowPage(99);
          EXPECT_EQ(Preview->Page(), Preview->Pages().PageCount() - 1);
          Preview->close();
        }
      }
    });
    Driver.start(50);
    Action(C.Action)->trigger();
    EXPECT_TRUE(Asked);
    EXPECT_EQ(Tables, std::string(C.Dataset) == "DBCustBills" ? 2 : 1);
  }
}

namespace {

// The classes of the modal windows that received a key, and of those still up when the keys
// were spent.
struct TPlayed {
  QStringList Keyed;
  QStringList Left;
};

// Runs Open, which runs modal windows, and plays Keys to them one after another: each key goes
// to the modal window in front when its turn comes, as a person would type it. The windows still
// up once the keys are spent are closed, in the order they came up.
TPlayed PlayKeys(const std::function<void()>& Open, const std::vector<QKeyCombination>& Keys) {
  TPlayed Played;
  size_t Next = 0;
  QTimer Player;
  Player.setInterval(100);
  QObject::connect(&Player, &QTimer::timeout, [&] {
    QWidget* Front = QApplication::activeModalWidget();
    if (!Front) return;
    const QString Class = Front->metaObject()->className();
    if (Next < Keys.size()) {
      Played.Keyed << Class;
      QWidget* Target = Front->focusWidget() ? Front->focusWidget() : Front;
      const QKeyCombination Key = Keys[Next++];
      // Typed from the event loop, not from inside this slot: a window the key opens runs its
      // own loop, during which this timer must go on.
      QMetaObject::invokeMethod(Target, [Target, Key] { QTest::keyClick(Target, Key.key(), Key.keyboardModifiers()); },
                                Qt::QueuedConnection);
      return;
    }
    Played.Left << Class;
    Front->close();
  });
  Player.start();
  Open();
  return Played;
}

TEST_F(MainWindow, EscapeClosesEveryDialog) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.1000));
  ASSERT_TRUE(AdminBuy("EURUSD", 1));
  ASSERT_TRUE(WaitFor([&] { return DM_->Session->Bills.Count() > 0; }));
  emit Grid_->OnSymbolSelected(Grid_, "EURUSD");
  auto Trigger = [this](const char* Name) { return [this, Name] { Action(Name)->trigger(); }; };
  struct Case {
    std::function<void()> Open;
    const char* Dialog;
  };
  const Case Cases[] = {
      {Trigger("actAccountInfo"), "TfrmAccountDlgX"},
      {Trigger("actAccountPwd"), "TfrmAccountPwd"},
      {Trigger("actAccountRpt1"), "TfrmAccountRpt"},
      {Trigger("actAccountRpt3"), "TfrmAccountDV"},
      {Trigger("actSysAbout"), "TfrmAbout"},
      {Trigger("actTrade_New"), "TfrmOrderNewDlgEx"},
      {Trigger("actTrade_Close"), "TfrmOrderSellDlgEx"},
      {[this] { ShowCustomerReport(*DM_, DM_->Session->Params.ServerNow(), 0, Window_.get()); }, "TfrmReportPreview"},
      {[this] { TfrmCustRegister(*DM_, Window_.get()).exec(); }, "TfrmCustRegister"},
      {[this] { TfrmWarningDlg(*DM_, Window_.get()).exec(); }, "TfrmWarningDlg"},
      {[this] {
         // The browser engine refuses to start its sandbox as root, which test machines often are.
         if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
         TfrmCustFundInOut(*DM_->Resources, Window_.get()).exec();
       },
       "TfrmCustFundInOut"},
  };
  for (const Case& C : Cases) {
    const TPlayed Played = PlayKeys(C.Open, {Qt::Key_Escape});
    EXPECT_EQ(Played.Keyed, QStringList{C.Dialog});
    EXPECT_EQ(Played.Left, QStringList()) << C.Dialog;
  }

  // The windows that stay beside the desk without holding it.
  Action("actSysMessages")->trigger();
  auto* Broadcasts = Window_->findChild<TfrmBroadcastDlg*>();
  TFormNewsDetail News(Window_.get());
  News.ShowNews("2026-12-12", "Title", "<p>Text</p>");
  for (QWidget* Beside : std::initializer_list<QWidget*>{Broadcasts, &News}) {
    ASSERT_TRUE(Beside->isVisible());
    Beside->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Beside));
    QWidget* Target = Beside->focusWidget() ? Beside->focusWidget() : Beside;
    QTest::keyClick(Target, Qt::Key_Escape);
    EXPECT_FALSE(Beside->isVisible()) << Beside->metaObject()->className();
  }
}

TEST_F(MainWindow, F9OpensTheMarketOrderWhereTradingIsAllowed) {
  struct Case {
    const char* Account;
    QStringList Opened;
  };
  for (const Case& C : {Case{kDemoAccount, {"TfrmOrderNewDlgEx"}}, Case{"100003", {}}}) {
    SCOPED_TRACE(C.Account);
    Open(C.Account);
    emit Grid_->OnSymbolSelected(Grid_, "EURUSD");
    Window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window_.get()));
    EXPECT_EQ(PlayKeys([this] { QTest::keyClick(Grid_, Qt::Key_F9); }, {}).Left, C.Opened);
    Window_.reset();
    DM_.reset();
  }
}

// The product name in the title of the order dialog that Open brings up, the dialog closed
// again; empty when none comes up.
QString OrderDialogProduct(const std::function<void()>& Open) {
  QString Name;
  QTimer Watch;
  Watch.setInterval(50);
  QObject::connect(&Watch, &QTimer::timeout, [&] {
    auto* Front = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!Front) return;
    if (auto* Title = Front->findChild<QLabel*>("Label1")) Name = Title->text();
    Front->reject();
  });
  Watch.start();
  Open();
  return Name;
}

// The product the trade keys act on is the one marked in the view in sight: the list's
// selected row and the framed tile are always the same product.
TEST_F(MainWindow, ChosenProductIsMarkedInBothViewsAndIsWhatF9Trades) {
  Open();
  auto* Tiles = Window_->findChild<TQVRatePanel*>();
  auto* ListType = Window_->findChild<QComboBox*>("cmbProListType");
  const auto Name = [this](const std::string& Symbol) {
    return GbkToQString(DM_->Session->Products.FindItem(Symbol)->sName);
  };
  const auto SelectedRows = [this] {
    std::vector<int> Rows;
    for (const QModelIndex& I : Grid_->selectionModel()->selectedRows()) Rows.push_back(I.row());
    return Rows;
  };
  const auto F9 = [this] {
    Window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Window_.get()));
    return OrderDialogProduct([this] { QTest::keyClick(Window_.get(), Qt::Key_F9); });
  };
  const auto Marked = [&](const std::string& Symbol) {
    EXPECT_EQ(SelectedRows(), std::vector<int>{Grid_->IndexOfSymbol(Symbol)}) << Symbol;
    EXPECT_EQ(Tiles->CurrentSymbol(), Symbol);
    EXPECT_TRUE(Tiles->Tile(Tiles->IndexOfSymbol(Symbol))->Chosen) << Symbol;
  };
  const std::string First = Grid_->CurrentSymbol();  // chosen by the list itself
  Marked(First);
  EXPECT_EQ(F9(), Name(First));

  ListType->setCurrentIndex(1);
  emit ListType->activated(1);
  QApplication::processEvents();
  QTest::mouseClick(Tiles->Tile(2), Qt::LeftButton, {}, {40, 10});
  const std::string OnTile = Tiles->Tile(2)->Symbol();
  Marked(OnTile);
  EXPECT_EQ(F9(), Name(OnTile));

  ListType->setCurrentIndex(0);
  emit ListType->activated(0);
  Grid_->selectRow(3);
  const std::string InList = Grid_->CurrentSymbol();
  ASSERT_NE(InList, OnTile);
  Marked(InList);
  EXPECT_EQ(F9(), Name(InList));
}

// A pending order shows the price it waits for, quote by quote: a sell's bid.
TEST_F(MainWindow, PendingOrdersShowTheirMarketPrice) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.0850));
  auto* Pending = Window_->findChild<TQVPendOrderGridS*>();
  const TProductItem& Product = *DM_->Session->Products.FindItem("EURUSD");
  TOrderInput Input;
  Input.Side = 0;
  Input.Pending = true;
  Input.Lots = 1;
  Input.EntryPrice = 1.2000;  // a sell limit far above the market
  TCustBillItem Order;
  BuildOrder(Input, Product, DM_->Session->Customer, Order);
  std::string ErrorText;
  ASSERT_TRUE(DM_->Trading->PlaceOrder(Order, ErrorText)) << ErrorText;
  const TCustBills& Orders = DM_->Session->PendBills;
  int Row = -1;
  ASSERT_TRUE(WaitFor([&] {
    for (Row = Orders.Count() - 1; Row >= 0; --Row)
      if (Orders.Items(Row)->itype == 0 && std::abs(Orders.Items(Row)->OpenPrice - 1.2) < 1e-9) break;
    return Row >= 0 && Row < Pending->DataRowCount();
  }));
  EXPECT_EQ(Pending->GetDataCell(TQVPendOrderGridS::colClosePrice, Row), PriceText(1.0850, Product.Digit));
  ASSERT_TRUE(Quote("EURUSD", 1.0912));
  EXPECT_TRUE(WaitFor([&] {
    return Pending->GetDataCell(TQVPendOrderGridS::colClosePrice, Row) == PriceText(1.0912, Product.Digit);
  })) << Pending->GetDataCell(TQVPendOrderGridS::colClosePrice, Row).toStdString();
  DM_->Trading->CancelPendingOrder(*DM_->Session->PendBills.Items(Row), ErrorText);
}

TEST_F(MainWindow, CtrlPPrintsTheStatementPreview) {
  Open();
  const TPlayed Played = PlayKeys(
      [this] { ShowCustomerReport(*DM_, DM_->Session->Params.ServerNow(), 0, Window_.get()); },
      {QKeyCombination(Qt::ControlModifier, Qt::Key_P)});
  EXPECT_EQ(Played.Keyed, QStringList{"TfrmReportPreview"});
  EXPECT_EQ(Played.Left, (QStringList{"QPrintDialog", "TfrmReportPreview"}));
}

}  // namespace
