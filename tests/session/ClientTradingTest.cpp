// The trading operations against a scripted peer: reply codes, failure texts, the push table.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "FakeTradingServer.h"
#include "client/model/UClientConfig.h"
#include "client/model/USYSResources.h"
#include "client/model/UTickContainer.h"
#include "client/session/UClientTrading.h"
#include "client/transport/UIPClientTrading.h"
#include "client/session/UOrderResult.h"
#include "client/session/USessionData.h"

namespace {

using Answer = FakeTradingServer::Answer;

// Drives TClientTrading, wired to a session, config, resource table and quote container, against a
// FakeTradingServer that answers scripted reply codes per command or pushes frames unasked.
// Synchronous calls are checked for their result, the text they leave in ErrorText and the bytes
// they sent. Pushes, sent once SendStartCommand has reached the server, are checked for how they
// change the session lists and which change signals fire. Push tests end with a 108 push and wait
// for OnServerExit, relying on frames arriving in order. ResultRecord builds the 24-byte order
// result: bill id from byte 0, price at 12, code at 20, message id at 22.
std::string ResultRecord(const char* BillId, double Price, int16_t Code, uint16_t MsgId) {
  std::string R(24, '\0');
  R.replace(0, std::strlen(BillId), BillId);
  std::memcpy(R.data() + 12, &Price, 8);
  std::memcpy(R.data() + 20, &Code, 2);
  std::memcpy(R.data() + 22, &MsgId, 2);
  return R;
}

// Serializes one model item through its own WriteToStream, so a scripted reply or push carries the
// bytes the client decodes for that type.
template <class T>
std::string Record(const T& Item) {
  std::string S;
  Item.WriteToStream(S);
  return S;
}

// Every bill belongs to customer 8001, the fixture's account. The tests use State 1 for positions,
// 2 for pending orders and 3 for a closed bill that leaves the list.
TCustBillItem Bill(const char* BillId, int State, const char* Symbol = "EURUSD") {
  TCustBillItem B;
  B.BillId = BillId;
  B.State = State;
  B.Symbol = Symbol;
  B.CustId = "8001";
  return B;
}

// Turns the Qt event loop in 20 ms slices until Done holds or Millis have passed; Done is asked
// once more at the end, so a condition met right at the deadline still counts.
bool WaitUntil(const std::function<bool()>& Done, int Millis = 5000) {
  QDeadlineTimer Deadline(Millis);
  while (!Done() && !Deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return Done();
}

// Counts the emissions of one signal.
struct Spy {
  int Calls = 0;
  template <class Signal>
  Spy(TClientTrading* Sender, Signal S) {
    // The lambda captures this, so a Spy must stay where it was built for as long as the signal
    // can fire.
    QObject::connect(Sender, S, [this] { ++Calls; });
  }
  int count() const { return Calls; }
};

// Records how many results arrived and keeps a copy of the last one.
struct Receiver : TOrderResultReceiver {
  int Calls = 0;
  TOrderResult Last;
  void DoOrderResult(const TOrderResult& R) override {
    ++Calls;
    Last = R;
  }
};

class ClientTrading : public ::testing::Test {
 protected:
  // Points the trading channel at the fake and allows 2 s for each reply unless a test lowers it.
  void SetUp() override {
    Customer.CustId = "8001";
    Trading.Channel().Endpoint.Host = "127.0.0.1";
    Trading.Channel().Endpoint.Port = Server.Port();
    Trading.Channel().ReplyTimeout = 2000;
  }

  // Expected texts come from the fixture's resource table in the default language; an unknown id
  // gives "?".
  std::string Text(int Id) { return Resources.GetTextById("", Id, "?"); }

  FakeTradingServer Server;
  TSYSResources Resources;
  TClientConfig Config;
  TTickContainer Quotes;
  TSessionData Session;
  // References into Session, so tests seed and read the very lists TClientTrading fills.
  TCustomerItem& Customer = Session.Customer;
  TProducts& Products = Session.Products;
  TCustBills& Bills = Session.Bills;
  TCustBills& PendBills = Session.PendBills;
  // Declared last because members are built in declaration order: the session, config, resources
  // and quotes it is given must exist first.
  TClientTrading Trading{Session, Config, Resources, Quotes};
};

TEST_F(ClientTrading, SynchronousOrderRepliesAndTheirTexts) {
  struct Case {
    uint16_t ReplyCode;
    std::string Payload;
    bool Ok;
    int TextId;  // 0: no text expected
  };
  // Trace: a 101 reply carrying code 5001 succeeds and leaves the text alone. With code 5002 and
  // message id 20003 it fails with that text. A 101 reply too short for a 24-byte record gives
  // 30000. A 3000 reply with a whole record uses its message id 30008; with only 4 bytes it gives
  // 30000.
  const Case Cases[] = {
      {101, ResultRecord("P1", 1.2, 5001, 0), true, 0},
      {101, ResultRecord("P1", 0, 5002, 20003), false, 20003},
      {101, std::string(10, '\0'), false, 30000},
      {3000, ResultRecord("", 0, 5002, 30008), false, 30008},
      {3000, FakeTradingServer::Int32(30008), false, 30000},
  };
  for (const Case& C : Cases) {
    // The same answer is scripted for both commands, so cancel and modify are held to one rule.
    for (uint16_t Cmd : {uint16_t(5203), uint16_t(5205)})
      Server.On(Cmd, [&C](uint16_t, const std::string&) { return Answer{true, C.ReplyCode, C.Payload}; });
    // "unchanged" shows whether a call wrote ErrorText at all.
    std::string CancelText = "unchanged", ModifyText = "unchanged";
    EXPECT_EQ(Trading.CancelPendingOrder(Bill("P1", 2), CancelText), C.Ok);
    EXPECT_EQ(Trading.ModifyOrder(Bill("P1", 2), ModifyText), C.Ok);
    const std::string Expected = C.TextId ? Text(C.TextId) : "unchanged";
    EXPECT_EQ(CancelText, Expected) << C.ReplyCode;
    EXPECT_EQ(ModifyText, Expected) << C.ReplyCode;
  }
}

TEST_F(ClientTrading, LoginRepeatsOnlyWhenUnanswered) {
  // 300 ms per try keeps the three unanswered tries short.
  Trading.Channel().ReplyTimeout = 300;
  Server.On(306, FakeTradingServer::Always(FakeTradingServer::Silent()));
  int Code = 0;
  EXPECT_FALSE(Trading.Login(Customer, Code));
  // Unanswered tries end with code 10002 after three requests, and LoggedIn stays 0.
  EXPECT_EQ(Code, 10002);
  // The last unanswered request may still be on its way to the server.
  ASSERT_TRUE(WaitUntil([this] { return Server.Count(306) >= 3; }));
  EXPECT_EQ(Server.Count(306), 3);
  EXPECT_EQ(Trading.LoggedIn, 0);

  // A refusal is an answer, so it is not repeated: only one more request (count 4), and its id
  // 20003 becomes the code.
  Server.On(306, [](uint16_t, const std::string&) {
    return Answer{true, 200, FakeTradingServer::Int32(20003)};
  });
  EXPECT_FALSE(Trading.Login(Customer, Code));
  EXPECT_EQ(Code, 20003);
  EXPECT_EQ(Server.Count(306), 4);

  // 103 accepts the login, which sets bOnline on the customer and LoggedIn on the trading object.
  Server.On(306, FakeTradingServer::Always(FakeTradingServer::Reply(103)));
  EXPECT_TRUE(Trading.Login(Customer, Code));
  EXPECT_EQ(Customer.bOnline, 1);
  EXPECT_EQ(Trading.LoggedIn, 1);
}

TEST_F(ClientTrading, RefusalsWithoutTextLeaveErrorTextAlone) {
  // Reply code 101 is not the 2001 the company request expects, so GetCompany fails. It writes no
  // text and sends the company id as the whole payload.
  Server.On(2001, [](uint16_t, const std::string&) { return Answer{true, 101, FakeTradingServer::Int32(20003)}; });
  TCompanyItem Company;
  std::string ErrorText = "unchanged";
  EXPECT_FALSE(Trading.GetCompany("root", Company, ErrorText));
  EXPECT_EQ(ErrorText, "unchanged");
  EXPECT_EQ(Server.LastPayload(2001), "root");
}

// The download steps word their own failures: a refusal by a fixed message or not at all, an
// accepted reply that does not decode always as the unknown error.
TEST_F(ClientTrading, DownloadFailuresAreWordedByTheirCommand) {
  TCompanyItem Company;
  TSYSParams Params;
  struct Case {
    uint16_t Cmd;
    std::function<bool(std::string&)> Run;
    int RefusedId;  // 0: a refusal leaves the text alone
  };
  // 301 and 2012 word a refusal as 10001, while 2001 and 2041 leave the text alone. For all four,
  // a reply with the right code but a one-byte payload gives 10001.
  const Case Cases[] = {
      {301, [&](std::string& E) { return Trading.GetCustomer("8001", Customer, E); }, 10001},
      {2001, [&](std::string& E) { return Trading.GetCompany("root", Company, E); }, 0},
      {2012, [&](std::string& E) { return Trading.GetProducts(Products, E); }, 10001},
      {2041, [&](std::string& E) { return Trading.GetParams(Params, E); }, 0},
  };
  for (const Case& C : Cases) {
    // A 200 refusal carrying text id 20006.
    Server.On(C.Cmd, FakeTradingServer::Always(FakeTradingServer::Reply(200, FakeTradingServer::Int32(20006))));
    std::string Refused = "unchanged";
    EXPECT_FALSE(C.Run(Refused));
    EXPECT_EQ(Refused, C.RefusedId ? Text(C.RefusedId) : "unchanged") << C.Cmd;
    Server.On(C.Cmd, FakeTradingServer::Always(FakeTradingServer::Reply(C.Cmd, std::string("\x05", 1))));
    std::string Undecoded;
    EXPECT_FALSE(C.Run(Undecoded));
    EXPECT_EQ(Undecoded, Text(10001)) << C.Cmd;
  }
}

TEST_F(ClientTrading, RefusalTextComesFromTheIdAtThePayloadStart) {
  struct Case {
    std::string Payload;
    int TextId;
  };
  // Trace: the id is read from the first 4 bytes of the payload, so trailing bytes are ignored; a
  // payload of 2 bytes, or none, falls back to 10001.
  const Case Cases[] = {
      {FakeTradingServer::Int32(20006), 20006},
      {FakeTradingServer::Int32(20005) + "trailing", 20005},
      {std::string("\x01\x02", 2), 10001},  // too short to hold an id
      {"", 10001},
  };
  for (const Case& C : Cases) {
    Server.On(20, FakeTradingServer::Always(FakeTradingServer::Reply(200, C.Payload)));
    std::string ErrorText;
    EXPECT_FALSE(Trading.ChangePassword("8001", 0, "0123456789abcdef", ErrorText));
    EXPECT_EQ(ErrorText, Text(C.TextId)) << C.TextId;
  }
}

TEST_F(ClientTrading, QueryRepliesAcceptedCodes) {
  struct Case {
    uint16_t ReplyCode;
    std::string Payload;
    bool Ok;
    int Count;
  };
  const std::string Two = Record(Bill("A", 1)) + Record(Bill("B", 1));
  // The query accepts replies 6021, 6030 and 6031 with records, and 106 as an empty list; 101
  // fails. A Count of -1 skips the list check.
  const Case Cases[] = {
      {6021, Two, true, 2},
      {106, "", true, 0},
      {6030, Two, true, 2},
      {6031, Record(Bill("A", 1)), true, 1},
      {101, Two, false, -1},
  };
  for (const Case& C : Cases) {
    Server.On(6021, [&C](uint16_t, const std::string&) { return Answer{true, C.ReplyCode, C.Payload}; });
    TCustBills List(false);
    // A stale item is placed in the list first. The counts of 2, 0 and 1 then show that a reply
    // replaces the list rather than adding to it.
    List.AddItem()->BillId = "stale";
    std::string ErrorText;
    EXPECT_EQ(Trading.QueryBillsOfState("8001", 1, ErrorText, List), C.Ok) << C.ReplyCode;
    if (C.Count >= 0) {
      EXPECT_EQ(List.Count(), C.Count) << C.ReplyCode;
    }
  }
}

TEST_F(ClientTrading, LateProductReplyStillReplacesTheList) {
  TProductItem P;
  P.Symbol = "XAUUSD";
  P.dUnit = 0.01;
  // The product reply comes 800 ms late, past the 300 ms timeout set below.
  Server.On(2012, [&P](uint16_t, const std::string&) { return Answer{true, 2012, Record(P), 800}; });
  Trading.Channel().ReplyTimeout = 300;
  Spy Changed(&Trading, &TClientTrading::OnProductsChanged);
  std::string ErrorText;
  // The call gives up with 10002, yet the late reply still replaces Products and fires
  // OnProductsChanged once.
  EXPECT_FALSE(Trading.GetProducts(Products, ErrorText));
  EXPECT_EQ(ErrorText, Text(10002));
  ASSERT_TRUE(WaitUntil([this] { return Products.Count() == 1; }));
  EXPECT_EQ(Products.Items(0)->Symbol, "XAUUSD");
  EXPECT_EQ(Changed.count(), 1);
}

TEST_F(ClientTrading, OrderResultsReachTheReceiverTheirOrderWasSentFor) {
  // Pushes are sent only after this start command has reached the server as 6501.
  ASSERT_TRUE(Trading.SendStartCommand());
  ASSERT_TRUE(WaitUntil([this] { return Server.Count(6501) == 1; }));
  Receiver Early, Late;
  int Received = 0;  // frames the channel handed on, whatever became of them
  QObject Counting;
  QObject::connect(&Trading.Channel(), &TIPClientTrading::OnTradingRecvData, &Counting,
                   [&Received] { ++Received; });
  std::string ErrorText;
  // Registered, but no order sent yet: a result belongs to nobody, as does a pending fill.
  Trading.OrderResultReceiver = &Early;
  Server.Push(5302, ResultRecord("X1", 1.5, 5001, 0));
  Server.Push(5306, ResultRecord("X2", 1.5, 5001, 0));
  // Waits on frames handed on rather than on Early, since Early's count must stay at zero.
  ASSERT_TRUE(WaitUntil([&Received] { return Received == 2; }));
  EXPECT_EQ(Early.Calls, 0);

  // The early receiver leaves before its answer comes; a later one sends and is answered second.
  ASSERT_TRUE(Trading.PlaceOrder(Bill("", 1), ErrorText));
  Trading.ReleaseOrderResults(&Early);
  EXPECT_EQ(Trading.OrderResultReceiver, nullptr);
  Trading.OrderResultReceiver = &Late;
  ASSERT_TRUE(Trading.CloseOrder(Bill("", 1), ErrorText));
  ASSERT_TRUE(Trading.PlaceOrder(Bill("", 2), ErrorText));
  // Waits until the server holds both placed orders and the close, so every pushed result follows
  // the orders it could answer.
  ASSERT_TRUE(WaitUntil([this] { return Server.Count(5301) == 2 && Server.Count(5304) == 1; }));
  // Of these four results only X5 may reach Late: X3 answers the order sent for the released
  // Early, X4 is cut to 23 bytes and cannot be read, and X6 finds no order left.
  Server.Push(5302, ResultRecord("X3", 1.5, 5001, 0));
  Server.Push(5305, ResultRecord("X4", 1.5, 5001, 0).substr(0, 23));  // answers, but unreadable
  Server.Push(5303, ResultRecord("X5", 2.25, 5001, 0));
  Server.Push(5303, ResultRecord("X6", 2.5, 5001, 0));  // answers no order
  // Six frames in all, so the wait proves every push was processed before the counts are read.
  ASSERT_TRUE(WaitUntil([&Received] { return Received == 6; }));
  EXPECT_EQ(Early.Calls, 0);
  EXPECT_EQ(Late.Calls, 1);
  EXPECT_EQ(Late.Last.BillId, "X5");
  EXPECT_EQ(Late.Last.Price, 2.25);
  // Releases Late so no receiver is left registered.
  Trading.ReleaseOrderResults(&Late);
}

TEST_F(ClientTrading, PositionPushesMergeReplaceAndSignal) {
  ASSERT_TRUE(Trading.SendStartCommand());
  ASSERT_TRUE(WaitUntil([this] { return Server.Count(6501) == 1; }));
  Spy BillsChanged(&Trading, &TClientTrading::OnBillsChanged);
  Spy PendChanged(&Trading, &TClientTrading::OnPendBillsChanged);
  Spy Exit(&Trading, &TClientTrading::OnServerExit);

  // 5105 merges records into Bills: A and B are both added.
  Server.Push(5105, Record(Bill("A", 1)) + Record(Bill("B", 1)));
  ASSERT_TRUE(WaitUntil([&] { return BillsChanged.count() == 1; }));
  EXPECT_EQ(Bills.Count(), 2);
  Server.Push(5105, Record(Bill("A", 3)));  // closed: leaves the list
  ASSERT_TRUE(WaitUntil([&] { return BillsChanged.count() == 2; }));
  ASSERT_EQ(Bills.Count(), 1);
  EXPECT_EQ(Bills.Items(0)->BillId, "B");
  // A push cut to 10 bytes is dropped whole. 6030 then replaces the list with D alone, so the
  // third change event can only come from 6030.
  Server.Push(5105, Record(Bill("C", 1)).substr(0, 10));  // cut short: no merge, no event
  Server.Push(6030, Record(Bill("D", 1)));
  ASSERT_TRUE(WaitUntil([&] { return BillsChanged.count() == 3; }));
  ASSERT_EQ(Bills.Count(), 1);
  EXPECT_EQ(Bills.Items(0)->BillId, "D");

  // An existing pending entry that the 6031 push must replace.
  PendBills.AddItem()->BillId = "old";
  Server.Push(6031, Record(Bill("E", 2)));
  ASSERT_TRUE(WaitUntil([&] { return PendChanged.count() == 1; }));
  ASSERT_EQ(PendBills.Count(), 1);
  EXPECT_EQ(PendBills.Items(0)->BillId, "E");

  // 108 ends the test through OnServerExit.
  Server.Push(108, "");
  ASSERT_TRUE(WaitUntil([&] { return Exit.count() == 1; }));
}

// Numbers that no price or sum can be are not shown: a pushed record carrying one is dropped,
// its good neighbours are kept.
TEST_F(ClientTrading, PushedRecordsWithNumbersThatAreNoPricesAreDropped) {
  ASSERT_TRUE(Trading.SendStartCommand());
  ASSERT_TRUE(WaitUntil([this] { return Server.Count(6501) == 1; }));
  Spy Exit(&Trading, &TClientTrading::OnServerExit);
  // NaN, both infinities and 1e308 are each placed in a position's stop, a pending order's close
  // price and a history's Netpl; -49000.5 shows that an ordinary negative sum is kept.
  const double Bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), 1e308};
  for (const double Value : Bad) {
    SCOPED_TRACE(Value);
    // The lists are cleared each round, so the counts reflect only this round's pushes.
    Bills.Clear();
    PendBills.Clear();
    Session.Historys.Clear();
    TCustBillItem Position = Bill("P1", 1);
    Position.Stop = Value;
    TCustBillItem Pending = Bill("Q1", 2);
    Pending.ClosePrice = Value;
    TCustHistoryItem Closed;
    Closed.CLOSEBILLID = "H1";
    Closed.Netpl = Value;
    TCustHistoryItem Fine;
    Fine.CLOSEBILLID = "H2";
    Fine.Netpl = -49000.5;
    const int ExitsBefore = Exit.count();
    Server.Push(5105, Record(Position) + Record(Bill("P2", 1)));
    Server.Push(5106, Record(Pending) + Record(Bill("Q2", 2)));
    Server.Push(5108, Record(Closed) + Record(Fine));
    Server.Push(108, "");  // pushes arrive in order: once this one is seen, so were those
    ASSERT_TRUE(WaitUntil([&] { return Exit.count() == ExitsBefore + 1; }));
    // Only the good neighbour of each bad record survives: P2, Q2 and H2.
    ASSERT_EQ(Bills.Count(), 1);
    EXPECT_EQ(Bills.Items(0)->BillId, "P2");
    ASSERT_EQ(PendBills.Count(), 1);
    EXPECT_EQ(PendBills.Items(0)->BillId, "Q2");
    ASSERT_EQ(Session.Historys.Count(), 1);
    EXPECT_EQ(Session.Historys.Items(0)->CLOSEBILLID, "H2");
  }
}

// The record with the length of its Marker string raised to almost 2 GiB.
std::string WithHugeString(std::string Rec, const std::string& Marker) {
  // The 4 bytes before the marker text are taken as its length prefix and set to 0x7fffff00; the
  // marker must start at byte 4 or later for that to fit inside the record.
  const size_t At = Rec.find(Marker);
  EXPECT_GE(At, 4u);
  Rec.replace(At - 4, 4, FakeTradingServer::Int32(0x7fffff00));
  return Rec;
}

// A pushed list that does not decode whole leaves the list and its records as they were and
// tells nobody: widgets may hold its records.
TEST_F(ClientTrading, PushedListsThatDoNotDecodeChangeNothing) {
  ASSERT_TRUE(Trading.SendStartCommand());
  ASSERT_TRUE(WaitUntil([this] { return Server.Count(6501) == 1; }));
  TProductItem Product;
  Product.Symbol = "MARKER";
  TSYSParamItem Param;
  Param.ParamId = "MARKER";
  TCustHistoryItem Closed;
  Closed.CLOSEBILLID = "MARKER";
  TMailItem Mail;
  Mail.content = "MARKER";
  Spy Exit(&Trading, &TClientTrading::OnServerExit);
  const Spy ProductsChanged(&Trading, &TClientTrading::OnProductsChanged);
  const Spy HistorysChanged(&Trading, &TClientTrading::OnHistorysChanged);
  const Spy BillsChanged(&Trading, &TClientTrading::OnBillsChanged);
  const Spy PendChanged(&Trading, &TClientTrading::OnPendBillsChanged);
  const Spy MailsChanged(&Trading, &TClientTrading::OnMailsChanged);
  struct Case {
    uint16_t Code;
    TCollectionEx& List;
    std::string Good;  // one whole record with "MARKER" in a string
    const Spy* Changed;  // none: the list has no change event
  };
  const Case Cases[] = {
      {2012, Products, Record(Product), &ProductsChanged},
      {2041, Session.Params, Record(Param), nullptr},
      {5108, Session.Historys, Record(Closed), &HistorysChanged},
      {6022, Session.Historys, Record(Closed), &HistorysChanged},
      {6030, Bills, Record(Bill("MARKER", 1)), &BillsChanged},
      {6031, PendBills, Record(Bill("MARKER", 2)), &PendChanged},
      {6514, Session.Mails, Record(Mail), &MailsChanged},
  };
  for (const Case& C : Cases) {
    // Each case starts from one added item, whose address is kept to show it was neither replaced
    // nor freed.
    C.List.Clear();
    const TCollectionItemEx* Kept = C.List.Add();
    const int ExitsBefore = Exit.count();
    // A whole record followed by the same record with the oversized string, so the list decodes
    // only in part and nothing may change.
    Server.Push(C.Code, C.Good + WithHugeString(C.Good, "MARKER"));
    // Then a 2-byte frame, too short for any record.
    Server.Push(C.Code, std::string("\x01\x02", 2));
    Server.Push(108, "");  // pushes arrive in order: once this one is seen, so were those
    ASSERT_TRUE(WaitUntil([&] { return Exit.count() == ExitsBefore + 1; })) << C.Code;
    ASSERT_EQ(C.List.Count(), 1) << C.Code;
    // The very same item object, not just the same count.
    EXPECT_EQ(C.List.Item(0), Kept) << C.Code;
    // Params has no change signal; for every other list, none may fire.
    if (C.Changed) EXPECT_EQ(C.Changed->count(), 0) << C.Code;
  }
}

TEST_F(ClientTrading, ReconnectLogsInAgainWithTheStoredAccount) {
  Server.On(306, FakeTradingServer::Always(FakeTradingServer::Reply(103)));
  Server.On(307, FakeTradingServer::Always(FakeTradingServer::Reply(103)));
  // Keep-alives every 200 ms let the client notice the dropped connection soon.
  Trading.Channel().SetKeepAliveInterval(200);
  Customer.password = "0123456789abcdef";
  int Code = 0;
  ASSERT_TRUE(Trading.Login(Customer, Code));
  const int Before = Server.Count(307);
  // After the drop the client reconnects and sends 307 with the stored customer; the payload is
  // decoded to check the id and password.
  Server.Drop();
  ASSERT_TRUE(WaitUntil([&] { return Server.Count(307) > Before; }));
  TCustomerItem Sent;
  int64_t Consumed = 0;
  const std::string Payload = Server.LastPayload(307);
  ASSERT_TRUE(Sent.ReadObjectFromBuf(reinterpret_cast<const uint8_t*>(Payload.data()),
                                     int64_t(Payload.size()), Consumed));
  EXPECT_EQ(Sent.CustId, "8001");
  EXPECT_EQ(Sent.password, "0123456789abcdef");

  // A server record with Balance 5000, which GetCustomer must bring into Customer.
  Server.On(301, [](uint16_t, const std::string&) {
    TCustomerItem C;
    C.CustId = "8001";
    C.Balance = 5000;
    return Answer{true, 301, Record(C)};
  });
  std::string ErrorText;
  ASSERT_TRUE(Trading.GetCustomer("8001", Customer, ErrorText));
  EXPECT_EQ(Customer.Balance, 5000);
  EXPECT_EQ(Customer.bOnline, 1);  // the client's own flag survives the server's record
}

TEST_F(ClientTrading, PasswordChangeTravelsAs41Bytes) {
  Server.On(20, FakeTradingServer::Always(FakeTradingServer::Reply(101)));
  std::string ErrorText;
  ASSERT_TRUE(Trading.ChangePassword("8001", 0, "0123456789abcdef", ErrorText));
  const std::string Sent = Server.LastPayload(20);
  // 41 bytes: the customer id, null-terminated, from byte 0, and the password from byte 21.
  ASSERT_EQ(Sent.size(), 41u);
  EXPECT_EQ(std::string(Sent.c_str()), "8001");
  EXPECT_EQ(std::string(Sent.c_str() + 21), "0123456789abcdef");

  // A 20-character id is refused by ChangePassword itself; the count staying at 1 shows that
  // nothing went out.
  EXPECT_FALSE(Trading.ChangePassword(std::string(20, '1'), 0, "0123456789abcdef", ErrorText));
  EXPECT_EQ(Server.Count(20), 1);  // refused before anything was sent
}

}  // namespace
