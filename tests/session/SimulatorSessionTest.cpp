// The controller and the trading operations against the dealer simulator: login, download,
// orders and their pushes, reconnect, late replies, the end of a run, and the console client.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DealerSim.h"
#include "Public/AnsiCodec.h"
#include "Public/SoftDistribution.h"
#include "client/model/UClientConfig.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UCustomer.h"
#include "client/model/UMails.h"
#include "client/model/UProducts.h"
#include "client/model/URoundTo.h"
#include "client/model/USYSParams.h"
#include "client/model/USYSResources.h"
#include "client/model/UTickContainer.h"
#include "client/model/UTickUpdateObserver.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"
#include "client/session/UClientTrading.h"
#include "client/transport/UIPClientTrading.h"
#include "client/session/UOrderResult.h"
#include "client/session/UReportData.h"

namespace {

// Runs the Qt event loop in 20 ms slices until Done holds or the deadline passes, then tests Done
// once more, so a condition met just at the deadline still counts. Waiting here, rather than
// sleeping, lets socket events and timers be processed.
bool WaitUntil(const std::function<bool()>& Done, int Millis = 8000) {
  QDeadlineTimer Deadline(Millis);
  while (!Done() && !Deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return Done();
}

// Place compares Calls before and after a send to detect a new result. Last holds the newest one.
struct Results : TOrderResultReceiver {
  int Calls = 0;
  TOrderResult Last;
  void DoOrderResult(const TOrderResult& R) override {
    ++Calls;
    Last = R;
  }
};

class Simulator : public ::testing::Test {
 protected:
  // Every test starts with a fresh simulator and client. DownloadFiltersProductsByTheCompany calls
  // Start again with its own arguments.
  void SetUp() override { Start({}); }

  void TearDown() override {
    // Detaches Orders from the trading object before the fixture's members are destroyed.
    if (DM) DM->Trading->ReleaseOrderResults(&Orders);
  }

  void Start(const QStringList& SimArgs) {
    // The client is destroyed first, and then replacing Sim kills the old process, so the client
    // never outlives the server it was pointed at.
    DM.reset();
    Sim = std::make_unique<DealerSim>(SimArgs);
    ASSERT_TRUE(Sim->Started());
    DM = std::make_unique<TAppDM>(Dir.path().toStdString(), true);
    DM->DataModuleCreate();
    DM->Config->QMX_Host = "127.0.0.1";
    DM->Config->Trade_Port = Sim->TradePort;
    DM->Config->Tick_Port = Sim->QuotePort;
    // Set after DataModuleCreate, so order-result pushes reach Orders.
    DM->Trading->OrderResultReceiver = &Orders;
  }

  bool LogIn(const std::string& Account, const std::string& Password, std::string& ErrorText,
             int Type = 0) {
    int ServerIndex = 0, NetLine = 0;
    return DM->Login(Account, Password, ErrorText, ServerIndex, NetLine, Type);
  }

  // Logged in, downloaded, quotes streaming and pushes started, as the main window leaves it.
  void Open(const std::string& Account = "100001") {
    // Each step stops the test on failure and reports the server's text, converted from GBK for
    // display.
    std::string ErrorText;
    ASSERT_TRUE(LogIn(Account, "demo1234", ErrorText)) << GbkToUtf8(ErrorText);
    ASSERT_TRUE(DM->DownloadAccount(ErrorText)) << GbkToUtf8(ErrorText);
    // Frames of one connection arrive in order: once the account is read again, the server has
    // seen the start command too.
    ASSERT_TRUE(DM->StartSession(nullptr, ErrorText)) << GbkToUtf8(ErrorText);
  }

  // Builds a market order at the current quotes: a buy at the ask, a sell at the bid. UnitSize is
  // the customer's lot factor times the product's DAmount, and Amount is Qty times UnitSize. For
  // example, 2 lots of a 100000 unit give 200000. The symbol must be among the downloaded
  // products, because P is used without a null check.
  TCustBillItem Order(const char* Symbol, int Qty, bool Buy) {
    const TProductItem* P = DM->Session->Products.FindItem(Symbol);
    TCustBillItem B;
    B.CustId = DM->Session->Customer.CustId;
    B.CompId = DM->Session->Customer.CompId;
    B.Leverage = DM->Session->Customer.Leverage;
    B.Symbol = Symbol;
    B.itype = Buy ? 1 : 0;
    B.stype = "MO";
    B.State = 1;
    B.dUnit = P->dUnit;
    B.UnitSize = int32_t(DM->Session->Customer.LotFactor() * P->DAmount);
    B.Qty = Qty;
    B.Amount = Qty * B.UnitSize;
    B.OpenPrice = B.Price = Buy ? P->Ask : P->Bid;
    return B;
  }

  // Sends an order and waits for its result push.
  TOrderResult Place(const TCustBillItem& Bill, bool Closing = false) {
    // Calls is read before sending, so a result that arrives during the send is still counted. If
    // the wait times out, the failure is recorded and the previous Last is returned.
    const int Before = Orders.Calls;
    std::string ErrorText;
    const bool Sent = Closing ? DM->Trading->CloseOrder(Bill, ErrorText) : DM->Trading->PlaceOrder(Bill, ErrorText);
    EXPECT_TRUE(Sent) << GbkToUtf8(ErrorText);
    EXPECT_TRUE(WaitUntil([&] { return Orders.Calls > Before; }));
    return Orders.Last;
  }

  // Returns null while the bill is absent. Callers wait on that in both directions.
  TCustBillItem* Find(TCustBills& List, const std::string& BillId) {
    TCustBillItem* Bill = nullptr;
    return List.FindBill(BillId, Bill) ? Bill : nullptr;
  }

  // Looks up the resource text for a message id, falling back to "?". Error texts are compared
  // against it.
  std::string Text(int Id) { return DM->Resources->GetTextById("", Id, "?"); }

  QTemporaryDir Dir;
  std::unique_ptr<DealerSim> Sim;
  std::unique_ptr<TAppDM> DM;
  Results Orders;
};

TEST_F(Simulator, LoginAndItsRefusals) {
  struct Case {
    std::string Account;
    std::string Password;
    int Type;
    int RefusalId;  // 0: logs in
  };
  // Every row logs in on the same client. A refused row expects the resource text for its refusal
  // id. The second row passes only because the password is trimmed and compared without regard to
  // case.
  const Case Cases[] = {
      {"100001", "demo1234", 0, 0},
      {"100001", " DEMO1234 ", 0, 0},  // the digest trims and ignores letter case
      {"100001", "wrong", 0, 20005},
      {"999999", "demo1234", 0, 20003},
      {"100009", "demo1234", 0, 20004},
  };
  for (const Case& C : Cases) {
    std::string ErrorText;
    EXPECT_EQ(LogIn(C.Account, C.Password, ErrorText, C.Type), C.RefusalId == 0) << C.Account;
    if (C.RefusalId) {
      EXPECT_EQ(ErrorText, Text(C.RefusalId)) << C.Account;
    } else {
      EXPECT_EQ(DM->Session->Customer.bOnline, 1);
      EXPECT_EQ(DM->Trading->LoggedIn, 1);
    }
  }
}

// A company that may not trade one product, and no entry at all for another.
TEST_F(Simulator, DownloadFiltersProductsByTheCompany) {
  // Each seed line is asserted before it is edited, so a changed seed file fails here instead of
  // leaving the filter untested. GBPUSD is switched to not tradeable, and the DEMO entry for
  // AUDUSD is removed.
  QFile Seed(QStringLiteral(QMX_SOURCE_DIR) + "/tools/dealersim/dealersim.seed");
  ASSERT_TRUE(Seed.open(QIODevice::ReadOnly));
  QString Text = QString::fromUtf8(Seed.readAll());
  ASSERT_TRUE(Text.contains("Symbol=GBPUSD\nCanTrade=1"));
  ASSERT_TRUE(Text.contains("[CompParam]\nCompId=DEMO\nSymbol=AUDUSD\nCanTrade=1\n"));
  Text.replace("Symbol=GBPUSD\nCanTrade=1", "Symbol=GBPUSD\nCanTrade=0");
  Text.remove("[CompParam]\nCompId=DEMO\nSymbol=AUDUSD\nCanTrade=1\n");
  QFile Changed(Dir.filePath("filtered.seed"));
  ASSERT_TRUE(Changed.open(QIODevice::WriteOnly));
  Changed.write(Text.toUtf8());
  Changed.close();
  // Restarts the simulator on the edited seed, together with a fresh client.
  Start({"--seed", Changed.fileName()});

  std::string ErrorText;
  ASSERT_TRUE(LogIn("100001", "demo1234", ErrorText)) << GbkToUtf8(ErrorText);
  std::vector<int> Steps;
  bool Done = false;
  // The step callback runs once per download step, nine in all, and the second callback marks
  // completion.
  ASSERT_TRUE(DM->DownloadAccount(ErrorText, [&](int S) { Steps.push_back(S); }, [&] { Done = true; }));
  EXPECT_EQ(Steps.size(), 9u);
  EXPECT_TRUE(Done);
  EXPECT_EQ(DM->Session->Customer.CustId, "100001");
  EXPECT_GT(DM->Session->Customer.Balance, 0);
  // An untradeable product is dropped, but a product with no company entry is kept.
  EXPECT_EQ(DM->Session->Products.FindItem("GBPUSD"), nullptr);
  EXPECT_NE(DM->Session->Products.FindItem("AUDUSD"), nullptr);
  EXPECT_NE(DM->Session->Products.FindItem("EURUSD"), nullptr);
}

TEST_F(Simulator, MarketOrderRevaluedThenClosed) {
  Open();
  const TOrderResult Opened = Place(Order("EURUSD", 1, true));
  ASSERT_EQ(Opened.Code, TOrderResult::Success);
  ASSERT_TRUE(WaitUntil([&] { return Find(DM->Session->Bills, Opened.BillId) != nullptr; }));

  // Pausing stops the quote walk, so the price set next stays in place until the client shows it
  // as the position's ClosePrice.
  ASSERT_EQ(Sim->Admin("pause").substr(0, 2), "ok");
  ASSERT_EQ(Sim->Admin("price EURUSD 1.2000").substr(0, 2), "ok");
  ASSERT_TRUE(WaitUntil([&] { return Find(DM->Session->Bills, Opened.BillId)->ClosePrice == 1.2; }));
  const TCustBillItem& Position = *Find(DM->Session->Bills, Opened.BillId);
  // Open units are Amount minus CloseAmount. For a buy opened at 1.2003, the pips are (1.2 −
  // 1.2003) / 0.0001 = −3.
  const double Open = Position.Amount - Position.CloseAmount;
  EXPECT_NEAR(Position.MTMpl, Open * (1.2 - Position.OpenPrice), 1e-6);
  EXPECT_EQ(Position.pips, int(std::lround((1.2 - Position.OpenPrice) / Position.dUnit)));

  TCustBillItem Close;
  // The close is a new record: FId 0 and no BillId. It has kind CT, the opposite side, and
  // RefBillId pointing at the position.
  Close.Assign(Position);
  Close.FId = 0;
  Close.BillId.clear();
  Close.stype = "CT";
  Close.itype = 0;
  Close.RefBillId = Position.BillId;
  const int HistoryBefore = DM->Session->Historys.Count();
  EXPECT_EQ(Place(Close, true).Code, TOrderResult::Success);
  // A completed close both removes the position and adds a history row.
  EXPECT_TRUE(WaitUntil([&] { return Find(DM->Session->Bills, Opened.BillId) == nullptr; }));
  EXPECT_TRUE(WaitUntil([&] { return DM->Session->Historys.Count() > HistoryBefore; }));
}

// With the quote walk running between steps, the client's figures and the dealer's books agree
// to the cent for a product of every conversion class: at prices held still, interest charged
// at a rollover appears once in equity and not in the balance, and closing part or all of a
// position moves its floating result into the balance without changing equity.
TEST_F(Simulator, BooksEqualTheClientsFiguresToTheCent) {
  Open();
  TCustomerItem& Account = DM->Session->Customer;
  // Totals are recalculated before reading, so balance and equity reflect the latest prices.
  const auto Figures = [&] {
    Account.RecalcTotals(false);
    return std::make_pair(Account.Balance, Account.Equity);
  };
  // Holds prices still and lets every tick and push already under way arrive.
  const auto Settle = [&](const std::function<bool()>& Done) {
    // After Done holds, a fixed 300 ms with a condition that is never true lets any tick or push
    // already on its way arrive.
    EXPECT_TRUE(WaitUntil(Done)) << "push not seen";
    WaitUntil([] { return false; }, 300);
  };
  for (const char* Symbol : {"EURUSD", "XAUUSD", "USDJPY", "EURJPY", "EURGBP"}) {
    SCOPED_TRACE(Symbol);
    // Each pass starts by resuming, because the previous pass left the walk paused.
    ASSERT_EQ(Sim->Admin("resume").substr(0, 2), "ok");
    const TOrderResult Opened = Place(Order(Symbol, 2, true));
    ASSERT_EQ(Opened.Code, TOrderResult::Success);
    const auto Position = [&] { return Find(DM->Session->Bills, Opened.BillId); };
    ASSERT_TRUE(WaitUntil([&] { return Position() != nullptr; }));
    WaitUntil([] { return false; }, 500);  // the walk moves every price, references included
    ASSERT_EQ(Sim->Admin("pause").substr(0, 2), "ok");
    // With a condition that is true at once, Settle only drains the events in flight.
    Settle([] { return true; });

    // Rollover: the interest waits on the position; equity takes it once.
    const auto [BalanceBefore, EquityBefore] = Figures();
    const double PrmsBefore = Position()->Prms;
    ASSERT_EQ(Sim->Admin("rollover").substr(0, 2), "ok");
    // The change in Prms is the signal that the rollover push was applied.
    Settle([&] { return Position()->Prms != PrmsBefore; });
    const auto [BalanceRolled, EquityRolled] = Figures();
    EXPECT_NEAR(BalanceRolled, BalanceBefore, 0.001);
    // Expected equity is the previous equity plus the change in Prms, rounded to cents. Balance
    // must not move.
    EXPECT_NEAR(EquityRolled, RoundTo(EquityBefore + Position()->Prms - PrmsBefore, 2), 0.001);

    // Closing one lot of two and then the rest, at the same prices: what the dealer realises is
    // what the client showed as floating, and equity stays where it was.
    for (const int Lots : {1, 1}) {
      // Looked up again on each pass, because the first close changes the position's open
      // quantity.
      const TCustBillItem& Held = *Position();
      // The fraction of the open lots kept after this close: the first pass closes 1 of 2, so 0.5;
      // the second closes 1 of 1, so 0.
      const double Kept = 1 - double(Lots) / double(Held.Qty - Held.CloseQty);
      // The share realised is the rounded float minus the rounded float kept. For example, an
      // MTMpl of 12.345 gives 12.35 − 6.17 = 6.18. Rounding both parts the same way makes the two
      // closes add up to the whole rounded float.
      const double Floating = RoundTo(RoundTo(Held.MTMpl, 2) - RoundTo(Held.MTMpl * Kept, 2), 2);
      const auto [BalanceOpen, EquityOpen] = Figures();
      TCustBillItem Close;
      Close.Assign(Held);
      Close.FId = 0;
      Close.BillId.clear();
      Close.stype = "CT";
      Close.itype = 0;
      Close.RefBillId = Held.BillId;
      Close.Qty = Lots;
      // The close carries only the lots being closed, with its own close counters zeroed.
      Close.CloseQty = 0;
      Close.Amount = Lots * Held.UnitSize;
      Close.CloseAmount = 0;
      const int HistoryBefore = DM->Session->Historys.Count();
      ASSERT_EQ(Place(Close, true).Code, TOrderResult::Success);
      // Waits for both the history row and the balance change, since they may arrive in separate
      // pushes.
      Settle([&] { return DM->Session->Historys.Count() > HistoryBefore && Account.Balance != BalanceOpen; });
      const TCustHistoryItem* Realised = nullptr;
      // Keeps the last history row whose opening bill is this position.
      for (int i = 0; i < DM->Session->Historys.Count(); ++i)
        if (DM->Session->Historys.Items(i)->OPENBILLID == Opened.BillId) Realised = DM->Session->Historys.Items(i);
      ASSERT_NE(Realised, nullptr);
      EXPECT_NEAR(Realised->MTMPL, Floating, 0.001);
      const auto [BalanceClosed, EquityClosed] = Figures();
      // Equity must stay put. The balance change is printed only to help diagnose a failure.
      EXPECT_NEAR(EquityClosed, EquityOpen, 0.001) << "balance " << BalanceOpen << " -> " << BalanceClosed;
    }
    EXPECT_EQ(Position(), nullptr);
  }
}

// A position holds the margin of its opening, at the dealer as on the client: a stop moved later,
// at another price, leaves the position's margin and the account's used margin as they were.
TEST_F(Simulator, PositionKeepsItsOpeningMarginWhenItsStopMoves) {
  Open();
  ASSERT_EQ(Sim->Admin("pause").substr(0, 2), "ok");
  // Pausing first keeps the walk from moving gold before the client sees the price that was set.
  ASSERT_EQ(Sim->Admin("price XAUUSD 2036.17").substr(0, 2), "ok");
  const auto BidIs = [&](double Bid) {
    return WaitUntil([&] { return std::abs(DM->Session->Products.FindItem("XAUUSD")->Bid - Bid) < 0.001; });
  };
  ASSERT_TRUE(BidIs(2036.17));
  const TOrderResult Opened = Place(Order("XAUUSD", 1, true));
  ASSERT_EQ(Opened.Code, TOrderResult::Success);
  const auto Position = [&] { return Find(DM->Session->Bills, Opened.BillId); };
  ASSERT_TRUE(WaitUntil([&] { return Position() != nullptr; }));
  // The margin taken at the opening price is the reference for the check after the move.
  const double Margin = Position()->usedMrg;
  ASSERT_GT(Margin, 0);

  // The price is moved before the stop is changed, so margin worked out again at the current price
  // would differ from the reference.
  ASSERT_EQ(Sim->Admin("price XAUUSD 2032.62").substr(0, 2), "ok");
  ASSERT_TRUE(BidIs(2032.62));
  TCustBillItem Changed;
  Changed.Assign(*Position());
  Changed.Stop = 2000;
  std::string ErrorText;
  ASSERT_TRUE(DM->Trading->ModifyOrder(Changed, ErrorText)) << GbkToUtf8(ErrorText);
  ASSERT_TRUE(WaitUntil([&] { return Position()->Stop == 2000; }));
  EXPECT_DOUBLE_EQ(Position()->usedMrg, Margin);

  // The dealer's books hold what the client's positions add up to.
  double Held = 0;
  // Sums the used margin over every position and compares it with the server's own customer
  // record, to within half a cent.
  for (int I = 0; I < DM->Session->Bills.Count(); ++I) Held += DM->Session->Bills.Items(I)->usedMrg;
  TCustomerItem Books;
  ASSERT_TRUE(DM->Trading->GetCustomer(DM->Session->Customer.CustId, Books, ErrorText)) << GbkToUtf8(ErrorText);
  EXPECT_NEAR(Books.usedMrg, Held, 0.005);
}

TEST_F(Simulator, PendingOrderModifiedAndCancelled) {
  Open();
  TCustBillItem Bill = Order("EURUSD", 1, true);
  Bill.stype = "EL";
  Bill.State = 2;
  // Fills in the order as a pending buy limit: kind EL and State 2.
  Bill.OpenPrice = Bill.Price - 0.05;  // a buy limit well below the market
  const TOrderResult Placed = Place(Bill);
  ASSERT_EQ(Placed.Code, TOrderResult::Success);
  ASSERT_TRUE(WaitUntil([&] { return Find(DM->Session->PendBills, Placed.BillId) != nullptr; }));

  TCustBillItem Change;
  Change.Assign(*Find(DM->Session->PendBills, Placed.BillId));
  // A stop one cent below the entry price.
  Change.Stop = Change.OpenPrice - 0.01;
  std::string ErrorText;
  ASSERT_TRUE(DM->Trading->ModifyOrder(Change, ErrorText)) << GbkToUtf8(ErrorText);
  // Change keeps the entry's BillId, so the same record can be passed to the cancel call.
  EXPECT_TRUE(WaitUntil([&] { return Find(DM->Session->PendBills, Placed.BillId)->Stop == Change.Stop; }));

  ASSERT_TRUE(DM->Trading->CancelPendingOrder(Change, ErrorText)) << GbkToUtf8(ErrorText);
  EXPECT_TRUE(WaitUntil([&] { return Find(DM->Session->PendBills, Placed.BillId) == nullptr; }));
  // A second cancel of the same order is refused with the server's reason.
  EXPECT_FALSE(DM->Trading->CancelPendingOrder(Change, ErrorText));
  EXPECT_FALSE(ErrorText.empty());
}

TEST_F(Simulator, RefusedOrderCarriesTheServersReason) {
  Open("100002");  // a small account
  // A quantity far beyond what the small account allows.
  const TOrderResult Refused = Place(Order("EURUSD", 5000, true));
  EXPECT_NE(Refused.Code, TOrderResult::Success);
  EXPECT_EQ(Refused.MsgId, 30008);
  // TextById on the client gives the same resource text as the fixture's lookup.
  EXPECT_EQ(DM->Trading->TextById(Refused.MsgId), Text(30008));
  EXPECT_EQ(DM->Session->Bills.Count(), 0);
}

TEST_F(Simulator, CloseAllEmptiesThePositions) {
  Open();
  ASSERT_EQ(Place(Order("EURUSD", 1, true)).Code, TOrderResult::Success);
  ASSERT_EQ(Place(Order("GBPUSD", 1, false)).Code, TOrderResult::Success);
  ASSERT_TRUE(WaitUntil([&] { return DM->Session->Bills.Count() == 2; }));
  // CloseAll takes only the customer id and is expected to close positions on both sides and both
  // symbols.
  ASSERT_TRUE(DM->Trading->CloseAll(DM->Session->Customer.CustId));
  EXPECT_TRUE(WaitUntil([&] { return DM->Session->Bills.Count() == 0; }));
}

TEST_F(Simulator, DroppedConnectionReconnectsAndLogsInAgain) {
  Open();
  // A short keep-alive lets the client notice the dropped connection quickly.
  DM->Trading->Channel().SetKeepAliveInterval(200);
  ASSERT_EQ(Sim->Admin("drop 100001").substr(0, 2), "ok");
  // Waits for the disconnect, then for the reconnect.
  ASSERT_TRUE(WaitUntil([&] { return !DM->Trading->Connected(); }));
  ASSERT_TRUE(WaitUntil([&] { return DM->Trading->Connected(); }));
  // Orders need a logged-in session: this one works only after the automatic relogin.
  const TOrderResult Opened = Place(Order("EURUSD", 1, true));
  EXPECT_EQ(Opened.Code, TOrderResult::Success);
  std::string ErrorText;
  TCustBills Positions(false);
  // State 1 is the state Order() gives market orders. The server's list must hold exactly the one
  // position made after the relogin.
  EXPECT_TRUE(DM->Trading->QueryBillsOfState("100001", 1, ErrorText, Positions));
  EXPECT_EQ(Positions.Count(), 1);
}

TEST_F(Simulator, LateReplyArrivesAsAPushAndIsApplied) {
  Open();
  // The reply timeout of 400 ms is shorter than the 1200 ms delay set next, so GetProducts fails
  // with the timeout text.
  DM->Trading->Channel().ReplyTimeout = 400;
  ASSERT_EQ(Sim->Admin("delay 1200").substr(0, 2), "ok");
  const int Count = DM->Session->Products.Count();
  // The list is emptied so that only the late reply, applied as a push, can bring it back to its
  // earlier count.
  DM->Session->Products.Clear();
  std::string ErrorText;
  EXPECT_FALSE(DM->Trading->GetProducts(DM->Session->Products, ErrorText));
  EXPECT_EQ(ErrorText, Text(10002));
  EXPECT_TRUE(WaitUntil([&] { return DM->Session->Products.Count() == Count; }));
  // Resets the delay so the fixture's teardown is not slowed.
  Sim->Admin("delay 0");
}

TEST_F(Simulator, RefreshedAccountAndMailsArriveAsPushes) {
  Open();
  int CustomerEvents = 0, MailEvents = 0;
  QObject::connect(DM->Trading.get(), &TClientTrading::OnCustomerChanged, [&] { ++CustomerEvents; });
  QObject::connect(DM->Trading.get(), &TClientTrading::OnMailsChanged, [&] { ++MailEvents; });
  const double Balance = DM->Session->Customer.Balance;
  ASSERT_EQ(Sim->Admin("deposit 100001 500").substr(0, 2), "ok");
  // RefreshAccount only asks for the update. The new balance arrives as a push, which is why the
  // test waits.
  ASSERT_TRUE(DM->RefreshAccount());
  EXPECT_TRUE(WaitUntil([&] { return DM->Session->Customer.Balance == Balance + 500; }));
  // At least one, not exactly one, since the count checks only that the signal fired.
  EXPECT_GE(CustomerEvents, 1);
  EXPECT_EQ(DM->Session->Customer.bOnline, 1);

  const int Mails = DM->Session->Mails.Count();
  // The admin mail line carries the subject and body separated by '|'. The newest mail is expected
  // last in the list.
  ASSERT_EQ(Sim->Admin("mail 100001 Notice|Markets close early").substr(0, 2), "ok");
  EXPECT_TRUE(WaitUntil([&] { return DM->Session->Mails.Count() > Mails; }));
  EXPECT_GE(MailEvents, 1);
  EXPECT_EQ(DM->Session->Mails.Items(DM->Session->Mails.Count() - 1)->subject, "Notice");
}

TEST_F(Simulator, SessionStartStreamsQuotesAndSeesWhatChangedSinceTheDownload) {
  std::string ErrorText;
  ASSERT_TRUE(LogIn("100001", "demo1234", ErrorText)) << GbkToUtf8(ErrorText);
  ASSERT_TRUE(DM->DownloadAccount(ErrorText)) << GbkToUtf8(ErrorText);
  const double Balance = DM->Session->Customer.Balance;
  // The deposit lands after the download, so only StartSession can bring it in. The check after it
  // does not wait, so the balance must be updated by the time StartSession returns.
  ASSERT_EQ(Sim->Admin("deposit 100001 250").substr(0, 2), "ok");
  TTickUpdateObserver Viewer;
  int Ticks = 0;
  Viewer.OnTickUpdate = [&](TTickUpdateObserver*, const TTick&) { ++Ticks; };

  ASSERT_TRUE(DM->StartSession(&Viewer, ErrorText)) << GbkToUtf8(ErrorText);
  EXPECT_EQ(DM->Session->Customer.Balance, Balance + 250);
  EXPECT_TRUE(WaitUntil([&] { return Ticks > 0; }));
  // The observer is removed before it goes out of scope at the end of the test.
  DM->TickContainer->RemoveObserver(&Viewer);
}

TEST_F(Simulator, ServerExitEndsAHeadlessRun) {
  Open();
  QEventLoop Loop;
  // The loop exits with 0 on OnServerExit, or with 1 after 8 seconds.
  QObject::connect(DM.get(), &TAppDM::OnServerExit, &Loop, [&Loop] { Loop.exit(0); });
  QTimer::singleShot(8000, &Loop, [&Loop] { Loop.exit(1); });
  ASSERT_EQ(Sim->Admin("quit 100001").substr(0, 2), "ok");
  EXPECT_EQ(Loop.exec(), 0);
}

TEST_F(Simulator, StatementDataCarriesNamesLotsAndPeriod) {
  Open();
  // Sets up one position that stays open, one that is closed below and one pending entry.
  const TOrderResult Kept = Place(Order("EURUSD", 2, true));
  const TOrderResult Closed = Place(Order("GBPUSD", 1, false));
  TCustBillItem Entry = Order("EURUSD", 3, true);
  Entry.stype = "EL";
  Entry.State = 2;
  Entry.OpenPrice = Entry.Price - 0.05;
  const TOrderResult Pending = Place(Entry);
  for (const TOrderResult* R : {&Kept, &Closed, &Pending}) ASSERT_EQ(R->Code, TOrderResult::Success);
  ASSERT_TRUE(WaitUntil([&] { return Find(DM->Session->Bills, Closed.BillId) && Find(DM->Session->PendBills, Pending.BillId); }));
  TCustBillItem Close;
  Close.Assign(*Find(DM->Session->Bills, Closed.BillId));
  Close.BillId.clear();
  Close.stype = "CT";
  // Closing a sell uses side 1.
  Close.itype = 1;
  Close.RefBillId = Closed.BillId;
  ASSERT_EQ(Place(Close, true).Code, TOrderResult::Success);
  ASSERT_TRUE(WaitUntil([&] { return Find(DM->Session->Bills, Closed.BillId) == nullptr; }));
  // The times are passed as End then Start. The report must keep them as given.
  const TDateTime Start = 40000, End = 60000;
  const std::string EurName = DM->Session->Products.FindItem("EURUSD")->sName;
  const std::string GbpName = DM->Session->Products.FindItem("GBPUSD")->sName;

  TReportData Report;
  PrepareCustomerReport(*DM->Trading, *DM->Session, End, Start, Report);
  EXPECT_EQ(Report.LayoutName, "qmx_RptCustSingle");
  EXPECT_EQ(Report.StartDt, Start);
  EXPECT_EQ(Report.EndDt, End);
  std::vector<std::string> Names;
  for (const auto& Dataset : Report.Datasets) Names.push_back(Dataset.first);
  // The order of the datasets is checked as well.
  EXPECT_EQ(Names, (std::vector<std::string>{"DBCompany", "DBCustomer", "DBFundSummary", "DBHistoryList",
                                             "DBCustBills", "DBCustPendBills"}));
  EXPECT_EQ(Report.Dataset("DBCompany")->AsString(0, "CompId"), "root");
  EXPECT_EQ(Report.Dataset("DBCustomer")->AsString(0, "CustId"), "100001");
  EXPECT_EQ(Report.Dataset("DBFundSummary")->RecordCount(), 1);

  const TDataTable& Open = *Report.Dataset("DBCustBills");
  ASSERT_EQ(Open.RecordCount(), 1);
  EXPECT_EQ(Open.AsString(0, "BillId"), Kept.BillId);
  // The Symbol column holds the product's name, not its code.
  EXPECT_EQ(Open.AsString(0, "Symbol"), EurName);
  EXPECT_DOUBLE_EQ(Open.AsFloat(0, "TradeNum"), 2.0);

  const TDataTable& Entries = *Report.Dataset("DBCustPendBills");
  ASSERT_EQ(Entries.RecordCount(), 1);
  EXPECT_EQ(Entries.AsString(0, "Symbol"), EurName);
  EXPECT_DOUBLE_EQ(Entries.AsFloat(0, "TradeNum"), 3.0);

  const TDataTable& History = *Report.Dataset("DBHistoryList");
  int Row = 0;
  while (Row < History.RecordCount() && History.AsString(Row, "OPENBILLID") != Closed.BillId) ++Row;
  // The closed position's row is found by its opening bill id.
  ASSERT_LT(Row, History.RecordCount());
  EXPECT_EQ(History.AsString(Row, "Symbol"), GbpName);
  EXPECT_DOUBLE_EQ(History.AsFloat(Row, "TradeNum"), 1.0);
  // History rows run by close time, ascending.
  for (int R = 1; R < History.RecordCount(); ++R)
    EXPECT_LE(History.AsFloat(R - 1, "CLOSEDT"), History.AsFloat(R, "CLOSEDT"));

  TReportData Activity;
  PrepareActivityReport(*DM->Trading, *DM->Session, End, Start, Activity);
  EXPECT_EQ(Activity.LayoutName, "qmx_RptCustTrade");
  ASSERT_NE(Activity.Dataset("DBFundList"), nullptr);
  const TDataTable& Funds = *Activity.Dataset("DBFundList");
  EXPECT_GE(Funds.RecordCount(), 1);
  for (int R = 0; R < Funds.RecordCount(); ++R) {
    EXPECT_NE(Funds.AsString(R, "Symbol"), "GBPUSD");  // shown by its name
    if (R > 0) {
      EXPECT_LE(Funds.AsFloat(R - 1, "dtLog"), Funds.AsFloat(R, "dtLog"));
    }
  }
}

// Each command runs qmxcli as a separate process. Passwords go through the environment. Only the
// last line of standard output is parsed as JSON, and the exit code and standard error are kept.
class ConsoleClient : public Simulator {
 protected:
  struct Run {
    int Exit;
    QJsonDocument Json;
    QString Err;
  };

  // Through the manifest's servers when Manifest is given, else straight to the simulator.
  Run Cli(const QStringList& Command, const char* Password = "demo1234", const char* Account = "100002",
          const char* NewPassword = "", const QString& Manifest = {}) {
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("QMX_PASSWORD", Password);
    Env.insert("QMX_NEW_PASSWORD", NewPassword);
    P.setProcessEnvironment(Env);
    const QStringList Server =
        Manifest.isEmpty() ? QStringList{"--host", "127.0.0.1", "--port", QString::number(Sim->TradePort),
                                         "--tick-port", QString::number(Sim->QuotePort)}
                           : QStringList{"--manifest", Manifest};
    P.start(QStringLiteral(QMX_BINARY_DIR) + "/tools/qmxcli/qmxcli",
            Server + QStringList{"--account", Account, "--json"} + Command);
    // A hung client fails the expectation after 30 seconds instead of blocking the run.
    EXPECT_TRUE(P.waitForFinished(30000));
    const QByteArray Out = P.readAllStandardOutput();
    // Output is trimmed first, so a trailing newline does not leave an empty last line.
    return {P.exitCode(), QJsonDocument::fromJson(Out.trimmed().split('\n').last()),
            QString::fromUtf8(P.readAllStandardError())};
  }
};

TEST_F(ConsoleClient, ScriptedSession) {
  const Run Bought = Cli({"buy", "EURUSD", "0.2"});
  ASSERT_EQ(Bought.Exit, 0) << Bought.Err.toStdString();
  // The ticket returned by the buy is used by every later step.
  const QString Ticket = Bought.Json.object()["ticket"].toString();
  ASSERT_FALSE(Ticket.isEmpty());

  const Run Positions = Cli({"positions"});
  ASSERT_EQ(Positions.Exit, 0);
  ASSERT_EQ(Positions.Json.array().size(), 1);
  const QJsonObject Position = Positions.Json.array()[0].toObject();
  EXPECT_EQ(Position["ticket"].toString(), Ticket);
  EXPECT_EQ(Position["side"].toString(), "buy");
  EXPECT_DOUBLE_EQ(Position["lots"].toDouble(), 0.2);
  // Scripts read money to the cent and prices to the product's decimals, without binary noise.
  int Digits = -1;
  for (const QJsonValue& Product : Cli({"products"}).Json.array())
    if (Product.toObject()["symbol"].toString() == "EURUSD") Digits = Product.toObject()["digits"].toInt();
  ASSERT_GE(Digits, 0);
  // Each price must equal itself rounded to the product's digits.
  for (const char* Price : {"open", "price"})
    EXPECT_EQ(Position[Price].toDouble(), RoundTo(Position[Price].toDouble(), Digits)) << Price;
  EXPECT_EQ(Position["profit"].toDouble(), RoundTo(Position["profit"].toDouble(), 2));

  const Run Closed = Cli({"close", Ticket});
  ASSERT_EQ(Closed.Exit, 0) << Closed.Err.toStdString();
  EXPECT_EQ(Closed.Json.object()["result"].toString(), "closed");
  EXPECT_EQ(Cli({"positions"}).Json.array().size(), 0);

  // The history window runs from the day before today to the day after.
  const QDate Today = QDate::currentDate();
  const Run History = Cli({"history", "--from", Today.addDays(-1).toString(Qt::ISODate), "--to",
                           Today.addDays(1).toString(Qt::ISODate)});
  ASSERT_EQ(History.Exit, 0);
  bool Found = false;
  for (const QJsonValue& Row : History.Json.array())
    Found = Found || Row.toObject()["open_ticket"].toString() == Ticket;
  EXPECT_TRUE(Found);

  const Run Refused = Cli({"account"}, "wrong");
  EXPECT_NE(Refused.Exit, 0);
  // The error text must equal the resource text for the refusal, converted to UTF-8.
  EXPECT_EQ(Refused.Json.object()["error"].toString().toStdString(), GbkToUtf8(Text(20005)));
}

// The account record comes before its positions; the account line still counts them.
TEST_F(ConsoleClient, AccountLineCountsTheOpenPositions) {
  ASSERT_EQ(Cli({"buy", "EURUSD", "1"}).Exit, 0);
  const Run Account = Cli({"account"});
  ASSERT_EQ(Account.Exit, 0) << Account.Err.toStdString();
  const QJsonObject Line = Account.Json.object();
  EXPECT_EQ(Line["positions"].toInt(), 1);
  EXPECT_GT(Line["margin"].toDouble(), 0);
  // With prices in motion the profit could also differ from the spread, so only a non-zero value
  // is required.
  EXPECT_NE(Line["profit"].toDouble(), 0) << "a position opened at the ask is worth the spread less";
  // Allows for each figure having been rounded to the cent.
  EXPECT_NEAR(Line["equity"].toDouble(), Line["balance"].toDouble() + Line["profit"].toDouble(), 0.011);
}

TEST_F(ConsoleClient, PricesInJsonHaveTheProductsDecimals) {
  const QJsonArray Products = Cli({"products"}).Json.array();
  ASSERT_FALSE(Products.isEmpty());
  for (const QJsonValue& Value : Products) {
    const QJsonObject Product = Value.toObject();
    for (const char* Price : {"bid", "ask"}) {
      const double X = Product[Price].toDouble();
      EXPECT_EQ(X, RoundTo(X, Product["digits"].toInt())) << Product["symbol"].toString().toStdString() << " " << Price;
    }
  }
}

TEST_F(ConsoleClient, PendingOrdersAndCloseAll) {
  double Ask = 0;
  for (const QJsonValue& Row : Cli({"products"}).Json.array())
    if (Row.toObject()["symbol"].toString() == "EURUSD") Ask = Row.toObject()["ask"].toDouble();
  ASSERT_GT(Ask, 0);
  // The entry is 0.05 below the ask, written with four decimals.
  const QString Entry = QString::number(Ask - 0.05, 'f', 4);
  // Above the ask a buy waits for a break-out: it is a stop entry, and nothing is sent.
  EXPECT_EQ(Cli({"pending", "buy", "el", "EURUSD", "1", QString::number(Ask + 0.05, 'f', 4)}).Exit, 1);
  // Kind "el" below the ask is accepted as a buy limit.
  const Run Placed = Cli({"pending", "buy", "el", "EURUSD", "1", Entry});
  ASSERT_EQ(Placed.Exit, 0) << Placed.Err.toStdString();
  const QString Ticket = Placed.Json.object()["ticket"].toString();
  const QJsonArray Orders = Cli({"orders"}).Json.array();
  ASSERT_EQ(Orders.size(), 1);
  EXPECT_EQ(Orders[0].toObject()["ticket"].toString(), Ticket);
  EXPECT_EQ(Orders[0].toObject()["kind"].toString(), "EL");

  // A stop 0.07 below the ask, two cents under the entry.
  const QString Stop = QString::number(Ask - 0.07, 'f', 4);
  const Run Modified = Cli({"modify", Ticket, "--stop", Stop});
  ASSERT_EQ(Modified.Exit, 0) << Modified.Err.toStdString();
  EXPECT_DOUBLE_EQ(Cli({"orders"}).Json.array()[0].toObject()["stop"].toDouble(), Stop.toDouble());
  ASSERT_EQ(Cli({"cancel", Ticket}).Exit, 0);
  EXPECT_EQ(Cli({"orders"}).Json.array().size(), 0);
  // The second cancel of the same ticket must fail.
  EXPECT_NE(Cli({"cancel", Ticket}).Exit, 0);

  ASSERT_EQ(Cli({"buy", "EURUSD", "0.1"}).Exit, 0);
  ASSERT_EQ(Cli({"sell", "GBPUSD", "0.1"}).Exit, 0);
  EXPECT_EQ(Cli({"positions"}).Json.array().size(), 2);
  const Run All = Cli({"closeall"});
  EXPECT_EQ(All.Exit, 0);
  // closeall reports the number of positions left, which must be 0.
  EXPECT_EQ(All.Json.object()["positions"].toInt(), 0);
}

// How a new user checks that the servers of a manifest are reachable.
TEST_F(ConsoleClient, ReachesTheServersOfAManifest) {
  struct Case {
    bool Listening;
    int Exit;
  };
  // Opens and closes a listener to get a loopback port with no listener behind it.
  QTcpServer Closed;
  Closed.listen(QHostAddress::LocalHost, 0);
  const int ClosedPort = Closed.serverPort();
  Closed.close();
  for (const Case& C : {Case{true, 0}, Case{false, 1}}) {
    TSoftDistribution Manifest;
    // Both trade hosts point to loopback. Only the trade port varies between the cases.
    Manifest.TradeHost = Manifest.TradeHostB = "127.0.0.1";
    Manifest.TradePort = C.Listening ? Sim->TradePort : ClosedPort;
    Manifest.TickPort = Sim->QuotePort;
    std::string Bytes;
    Manifest.WriteToStream(Bytes);
    Bytes.append(8, '\0');  // no pictures
    QFile File(Dir.filePath("Distribution.dst"));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(QByteArray::fromStdString(Bytes));
    File.close();
    // The account goes through the manifest, not through direct host and port arguments.
    const Run Account = Cli({"account"}, "demo1234", "100002", "", File.fileName());
    EXPECT_EQ(Account.Exit, C.Exit);
    if (C.Listening) {
      EXPECT_EQ(Account.Json.object()["account"].toString(), "100002");
    } else {
      // An unreachable server gives exit code 1 and the resource text for message id 10002.
      EXPECT_EQ(Account.Json.object()["error"].toString().toStdString(), GbkToUtf8(Text(10002)));
    }
  }
}

TEST_F(ConsoleClient, RegisterThenChangeThePassword) {
  // Registers with an empty password and an empty account. The result gives a new account whose
  // password equals its account id.
  const Run Registered = Cli({"register", "--name", "Practice"}, "", "");
  ASSERT_EQ(Registered.Exit, 0) << Registered.Err.toStdString();
  const QByteArray Account = Registered.Json.object()["account"].toString().toUtf8();
  ASSERT_FALSE(Account.isEmpty());
  EXPECT_EQ(Registered.Json.object()["password"].toString().toUtf8(), Account);

  ASSERT_EQ(Cli({"account"}, Account.constData(), Account.constData()).Exit, 0);
  // The new password goes in through QMX_NEW_PASSWORD. The login for this step still uses the old
  // one.
  const Run Changed = Cli({"passwd"}, Account.constData(), Account.constData(), "second-pass");
  ASSERT_EQ(Changed.Exit, 0) << Changed.Err.toStdString();
  // After the change, the old password must be refused and the new one accepted for the same
  // account.
  EXPECT_NE(Cli({"account"}, Account.constData(), Account.constData()).Exit, 0);
  const Run Again = Cli({"account"}, "second-pass", Account.constData());
  ASSERT_EQ(Again.Exit, 0);
  EXPECT_EQ(Again.Json.object()["account"].toString().toUtf8(), Account);
}

}  // namespace
