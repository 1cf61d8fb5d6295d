// Protocol-level tests: a real simulator on loopback ports, driven by a minimal client.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <set>
#include <sstream>

#include "TestPeer.h"
#include "client/model/UCompanys.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustFunds.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UCustomer.h"
#include "client/model/UMails.h"
#include "client/model/UProducts.h"
#include "client/model/USYSParams.h"
#include "client/model/UTick.h"
#include "tools/dealersim/DealerServer.h"
#include "tools/dealersim/FrameDecoder.h"

using namespace dealersim;

namespace {

constexpr const char* kDemo = "100001";
constexpr const char* kDemoPassword = "demo1234";

// Holds the four fields of an order result; DecodeResult fills them, and a default TResult (Code
// 0, MsgId 0) stands for a result that never came or had the wrong size.
struct TResult {
  std::string BillId;
  double Price = 0;
  int16_t Code = 0;
  uint16_t MsgId = 0;
};

// Reads a fixed 24-byte layout in host byte order: bytes 0 to 11 hold the bill id padded with
// NULs, 12 to 19 a double price, 20 to 21 the int16 code and 22 to 23 the uint16 message id. A
// payload of any other size records a nonfatal failure and returns the default, so the caller's
// comparisons fail instead of reading past the end.
TResult DecodeResult(const std::string& Payload) {
  EXPECT_EQ(Payload.size(), 24u);
  TResult r;
  if (Payload.size() != 24) return r;
  // strnlen stops at the first NUL or at 12 bytes, so an id that fills all 12 bytes with no
  // terminator is still read without running into the price.
  r.BillId = std::string(Payload.data(), strnlen(Payload.data(), 12));
  std::memcpy(&r.Price, Payload.data() + 12, 8);
  std::memcpy(&r.Code, Payload.data() + 20, 2);
  std::memcpy(&r.MsgId, Payload.data() + 22, 2);
  return r;
}

// A refusal carries its message id as the first four bytes. A shorter payload gives 0, which no
// case expects, so the comparison fails.
int32_t RefusalId(const TPeerFrame& Frame) {
  int32_t id = 0;
  if (Frame.Payload.size() >= 4) std::memcpy(&id, Frame.Payload.data(), 4);
  return id;
}

// Serializes a record into a fresh string so that it can be sent as a request payload.
std::string Encode(const TCollectionItemEx& Record) {
  std::string out;
  Record.WriteToStream(out);
  return out;
}

// Walks a block of records laid end to end. Each ReadObjectFromBuf reports how many bytes it took,
// and decoding goes on from there. A record that does not decode, or that takes zero bytes (which
// would loop forever), adds a failure and stops, keeping the items read so far. An empty block
// gives an empty vector with no failure, which is what the empty() checks on bill and history
// queries rely on.
template <class T>
std::vector<T> DecodeBlock(const std::string& Block) {
  std::vector<T> items;
  int64_t pos = 0;
  while (pos < int64_t(Block.size())) {
    T item;
    int64_t used = 0;
    if (!item.ReadObjectFromBuf(reinterpret_cast<const uint8_t*>(Block.data()) + pos, int64_t(Block.size()) - pos,
                                used) ||
        used <= 0) {
      ADD_FAILURE() << "block does not decode at " << pos;
      break;
    }
    items.push_back(item);
    pos += used;
  }
  return items;
}

// Builds a login record. The password travels as Digest(Password), never as written. Type defaults
// to 0; the cases pair type 1 with account 200001, and type 1 on 100001 is refused.
TCustomerItem Account(const std::string& CustId, const std::string& Password, int32_t Type = 0) {
  TCustomerItem account;
  account.CustId = CustId;
  account.password = Digest(Password);
  account.itype = Type;
  return account;
}

// Side goes into itype: 1 buys and opens at the ask, 0 sells and opens at the bid. Kind goes into
// stype: "MO" for market orders, "EL"/"ES" for entries, "CT" for closes. A price of 0 means none.
// Every order is made for kDemo unless the caller replaces CustId.
TCustBillItem Order(const std::string& Symbol, int32_t Side, const std::string& Kind, int32_t Qty,
                    double OpenPrice = 0, double Stop = 0, double Limit = 0) {
  TCustBillItem bill;
  bill.CustId = kDemo;
  bill.Symbol = Symbol;
  bill.itype = Side;
  bill.stype = Kind;
  bill.Qty = Qty;
  bill.OpenPrice = OpenPrice;
  bill.Stop = Stop;
  bill.Limit = Limit;
  return bill;
}

// State 1 asks for open positions and 2 for pending orders; the history request 6022 is sent with
// -1.
TCustBill_Query BillQuery(int32_t State) {
  TCustBill_Query query;
  query.CustId = kDemo;
  query.BillState = State;
  query.CustiType = -1;
  query.subCust = 1;
  return query;
}

// Serves both the fund summary (6001) and the fund movements (6003) of kDemo.
TCustFund_Query FundQuery() {
  TCustFund_Query query;
  query.CustId = kDemo;
  query.SubCust = 1;
  return query;
}

// Sent at once to an admin port; the answer lines, until Count came or the control closed the
// connection.
struct TAdminExchange {
  // One entry per line received, split at '\n'; a trailing line without a newline is kept too.
  std::vector<std::string> Answers;
  // True when the socket was found unconnected at the last check, which the secret test reads as
  // the control having closed the connection.
  bool Closed = false;
};

// Writes before the connection is up; Qt holds the bytes until it connects. Pumping stops when
// Count newlines have arrived or the socket is unconnected. The result of PumpUntil is not
// checked, so a timeout still returns whatever lines came in, and the caller's comparison of
// Answers reports it.
TAdminExchange AdminOverPort(uint16_t Port, const std::string& Sent, std::size_t Count) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, Port);
  socket.write(Sent.data(), qint64(Sent.size()));
  TAdminExchange exchange;
  std::string received;
  PumpUntil([&] {
    received += socket.readAll().toStdString();
    exchange.Closed = socket.state() == QAbstractSocket::UnconnectedState;
    // Newlines are counted over everything received so far, so an answer split across reads is
    // counted once it is complete.
    return exchange.Closed || std::size_t(std::count(received.begin(), received.end(), '\n')) >= Count;
  });
  std::istringstream lines(received);
  for (std::string line; std::getline(lines, line);) exchange.Answers.push_back(line);
  return exchange;
}

// Passed as a WaitPush filter, so pushes about other bills, or about this bill in another state,
// are skipped until the one wanted arrives.
bool IsBill(const TPeerFrame& Frame, const std::string& BillId, int32_t State) {
  for (const TCustBillItem& b : DecodeBlock<TCustBillItem>(Frame.Payload))
    if (b.BillId == BillId && b.State == State) return true;
  return false;
}

class DealerServerTest : public ::testing::Test {
 protected:
  // Makes one QCoreApplication for the whole process, only if none exists, and never deletes it.
  // argc and argv are static because QCoreApplication keeps references to them after its
  // constructor returns.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test_dealersim";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }

  // Every test starts on a fresh in-memory database. Tests that need other options or a file call
  // StartServer again, which replaces this server.
  void SetUp() override { StartServer(":memory:"); }

  // All four ports are 0, so the system picks free ones and the tests read them back through
  // TradePort() and its siblings. Adjust runs last, so its settings win over these defaults.
  void StartServer(const std::string& Db, const std::function<void(TDealerOptions&)>& Adjust = {}) {
    TDealerOptions options;
    options.TradePort = options.QuotePort = options.ChartPort = options.AdminPort = 0;
    options.DbPath = Db;
    options.SeedPath = DEALERSIM_SEED;
    options.TickMs = 0;  // quotes move only when a test says so
    if (Adjust) Adjust(options);
    // The old server is destroyed before the new one is built, so its ports and its database are
    // closed first. The restart test depends on this, since both servers open the same file.
    Server.reset();
    Server = std::make_unique<TDealerServer>(options);
    std::string error;
    ASSERT_TRUE(Server->Start(error)) << error;
  }

  // Returns a connection that has not logged in. A failed connect is a nonfatal failure, and the
  // peer is still returned, so later requests on it fail on their own.
  std::unique_ptr<TTestPeer> Peer(uint16_t Port) {
    auto peer = std::make_unique<TTestPeer>();
    EXPECT_TRUE(peer->Connect(Port));
    return peer;
  }

  // A logged-in trading connection that receives pushes.
  std::unique_ptr<TTestPeer> Trader(const std::string& CustId = kDemo, const std::string& Password = kDemoPassword) {
    // Logs in with 306 and expects 103, then sends 6501 with no payload and does not wait for an
    // answer. ReloginAfterADrop shows that a second login on a new connection gets pushes without
    // 6501.
    auto peer = Peer(Server->TradePort());
    const auto reply = peer->Request(306, Encode(Account(CustId, Password)));
    EXPECT_TRUE(reply && reply->Code == 103);
    peer->Send(0, 6501, {});
    return peer;
  }

  // Asks for the whole product list each time, so prices moved by the admin's "price" are seen. An
  // unknown symbol records a failure and returns a default product.
  TProductItem Product(TTestPeer& Peer, const std::string& Symbol) {
    const auto reply = Peer.Request(2012);
    EXPECT_TRUE(reply && reply->Code == 2012);
    for (const TProductItem& p : DecodeBlock<TProductItem>(reply ? reply->Payload : ""))
      if (p.Symbol == Symbol) return p;
    ADD_FAILURE() << "no product " << Symbol;
    return {};
  }

  // Always asks for kDemo, so it only fits a peer logged in as kDemo; a request for another
  // account is refused with 30006.
  TCustomerItem Customer(TTestPeer& Peer) {
    const auto reply = Peer.Request(301, kDemo);
    EXPECT_TRUE(reply && reply->Code == 301);
    const auto items = DecodeBlock<TCustomerItem>(reply ? reply->Payload : "");
    return items.empty() ? TCustomerItem() : items.front();
  }

  // Orders go out with Send, not Request: their answer comes as a push with ResultCode, 5302 for
  // market orders and 5303 for entries in these tests. Without the push, the default TResult makes
  // the caller's Code check fail.
  TResult Place(TTestPeer& Peer, const TCustBillItem& Bill, uint16_t ResultCode) {
    Peer.Send(0, 5301, Encode(Bill));
    const auto push = Peer.WaitPush(ResultCode);
    EXPECT_TRUE(push) << "no order result " << ResultCode;
    return push ? DecodeResult(push->Payload) : TResult();
  }

  // A figure of the admin's status line ("connections", "anonymous"); -1 when it has none.
  int Status(const std::string& Name) {
    const std::string status = Server->Admin("status");
    const std::size_t at = status.find(" " + Name + "=");
    // The search includes the leading space, so the name must start a word. For "ok connections=5
    // anonymous=2" and "connections", at is 2 and the digits start at 2 + 11 + 2 = 15, where atoi
    // reads 5.
    return at == std::string::npos ? -1 : std::atoi(status.c_str() + at + Name.size() + 2);
  }

  // Pending orders and positions are told apart only by State; see BillQuery.
  std::vector<TCustBillItem> Bills(TTestPeer& Peer, int32_t State) {
    const auto reply = Peer.Request(6021, Encode(BillQuery(State)));
    EXPECT_TRUE(reply && reply->Code == 6021);
    return DecodeBlock<TCustBillItem>(reply ? reply->Payload : "");
  }

  // Reset and rebuilt by StartServer; tests that start their own TDealerServer leave this one
  // running, which is safe because all ports are picked by the system.
  std::unique_ptr<TDealerServer> Server;
};

}  // namespace

// Each case is sent as both 306 and 307 and must be answered the same way. Each case sets "refuse
// on" or "refuse off" first, so an earlier case's setting never carries over.
TEST_F(DealerServerTest, LoginAnswersByAccountAndPassword) {
  struct Case {
    const char* Name;
    TCustomerItem Request;
    bool RefuseAll;
    uint16_t Code;
    int32_t MsgId;
  };
  // The second case digests " DEMO1234 " and is still accepted, so letter case and surrounding
  // spaces do not matter. The last case shows the admin's refusal wins over a correct password,
  // with the same id as a disabled account.
  const Case cases[] = {
      {"practice account", Account("100001", "demo1234"), false, 103, 0},
      {"password in other letter case", Account("100001", " DEMO1234 "), false, 103, 0},
      {"live account", Account("200001", "live1234", 1), false, 103, 0},
      {"unknown account", Account("999999", "demo1234"), false, 104, 20003},
      {"wrong account type", Account("100001", "demo1234", 1), false, 104, 20003},
      {"disabled account", Account("100009", "demo1234"), false, 104, 20004},
      {"wrong password", Account("100001", "nope"), false, 104, 20005},
      {"logins refused by the admin", Account("100001", "demo1234"), true, 104, 20004},
  };
  for (const Case& c : cases) {
    Server->Admin(c.RefuseAll ? "refuse on" : "refuse off");
    auto peer = Peer(Server->TradePort());
    for (uint16_t code : {306, 307}) {
      const auto reply = peer->Request(code, Encode(c.Request));
      ASSERT_TRUE(reply) << c.Name;
      EXPECT_EQ(reply->Code, c.Code) << c.Name << " " << code;
      // Accepted logins carry no refusal id, so only refusals have their id checked.
      if (c.MsgId) {
        EXPECT_EQ(RefusalId(*reply), c.MsgId) << c.Name << " " << code;
      }
    }
  }
}

// The probe is answered before any login, even with a 1024-byte payload.
TEST_F(DealerServerTest, ProbeEchoesItsTagBeforeLogin) {
  auto peer = Peer(Server->TradePort());
  const auto reply = peer->Request(65535, std::string(1024, 'x'));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Code, 65535);
}

// Every download in this test is answered with the same code it was asked with, taken straight
// from the seed.
TEST_F(DealerServerTest, DownloadCommandsAnswerWithTheSeedRecords) {
  auto peer = Trader();
  const auto params = peer->Request(2041);
  ASSERT_TRUE(params && params->Code == 2041);
  std::set<std::string> paramIds;
  for (const TSYSParamItem& p : DecodeBlock<TSYSParamItem>(params->Payload)) paramIds.insert(p.ParamId);
  // The system parameters the seed must provide; only their presence is checked, not their values.
  for (const char* id : {"ServerTimeZone", "PendBillUseMrg", "BatchCloseAll", "DisablePendBill", "Account_ForceSell",
                         "SYSBalancePF"})
    EXPECT_TRUE(paramIds.count(id)) << id;

  const TCustomerItem customer = Customer(*peer);
  EXPECT_EQ(customer.CustId, kDemo);
  EXPECT_GT(customer.Balance, 0);
  // A fresh account holds no positions, so its equity equals its balance.
  EXPECT_DOUBLE_EQ(customer.Equity, customer.Balance);

  // The root company and the account's own company can both be read, each as a single record whose
  // CompId matches the request.
  for (const std::string& company : {std::string("root"), customer.CompId}) {
    const auto reply = peer->Request(2001, company);
    ASSERT_TRUE(reply && reply->Code == 2001) << company;
    const auto items = DecodeBlock<TCompanyItem>(reply->Payload);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].CompId, company);
  }

  const auto products = peer->Request(2012);
  ASSERT_TRUE(products && products->Code == 2012);
  std::set<int32_t> classes;
  for (const TProductItem& p : DecodeBlock<TProductItem>(products->Payload)) {
    classes.insert(p.itype);
    EXPECT_GT(p.Bid, 0) << p.Symbol;
    EXPECT_GT(p.Ask, p.Bid) << p.Symbol;
  }
  // The seed's products span exactly the four classes 1 to 4, and each has a positive bid under
  // its ask.
  EXPECT_EQ(classes, (std::set<int32_t>{1, 2, 3, 4}));

  const auto compParams = peer->Request(2501, customer.CompId);
  ASSERT_TRUE(compParams && compParams->Code == 2501);
  for (const TCompParamItem& p : DecodeBlock<TCompParamItem>(compParams->Payload)) EXPECT_EQ(p.CompId, customer.CompId);
  // A fresh database holds neither positions nor pending orders for kDemo.
  EXPECT_TRUE(Bills(*peer, 1).empty());
  EXPECT_TRUE(Bills(*peer, 2).empty());
}

TEST_F(DealerServerTest, CommandsOutsideTheAccountAreRefused) {
  auto anonymous = Peer(Server->TradePort());
  // Before a login, every listed command is refused with 30006, the same id given later for
  // another account's data.
  for (uint16_t code : {301, 2001, 2012, 2041, 2501, 5203, 6001, 6021, 6022}) {
    const auto reply = anonymous->Request(code, kDemo);
    ASSERT_TRUE(reply) << code;
    EXPECT_EQ(reply->Code, 104) << code;
    EXPECT_EQ(RefusalId(*reply), 30006) << code;
  }
  auto trader = Trader();
  struct Case {
    uint16_t Code;
    std::string Payload;
    int32_t MsgId;
  };
  // After login, a payload too short for its command (20), an unknown code and query records that
  // do not decode each get their own id, always under code 104.
  const Case cases[] = {
      {301, "100002", 30006},  // another account
      {2001, "NOSUCH", 10001},
      {2001, "AGENT2", 10001},  // a company that is not the account's
      {999, "", 30002},  // unknown command
      {20, "short", 20006},
      // queries whose record does not decode
      {6001, "x", 10001},
      {6003, "x", 10001},
      {6021, "x", 10001},
      {6022, "x", 10001},
  };
  for (const Case& c : cases) {
    const auto reply = trader->Request(c.Code, c.Payload);
    ASSERT_TRUE(reply) << c.Code;
    EXPECT_EQ(reply->Code, 104) << c.Code;
    EXPECT_EQ(RefusalId(*reply), c.MsgId) << c.Code;
  }
}

TEST_F(DealerServerTest, MarketOrderLifeFromPlacementToPushes) {
  auto peer = Trader();
  const TProductItem eur = Product(*peer, "EURUSD");
  const double balance = Customer(*peer).Balance;

  // Buys 3 lots at market and expects the fill at the unmoved ask.
  const TResult opened = Place(*peer, Order("EURUSD", 1, "MO", 3), 5302);
  ASSERT_EQ(opened.Code, 5001);
  EXPECT_DOUBLE_EQ(opened.Price, eur.Ask);
  // The first 5105 push that holds this bill as state 1, an open position, is taken; earlier
  // unrelated pushes are skipped.
  const auto position = peer->WaitPush(5105, [&](const TPeerFrame& f) { return IsBill(f, opened.BillId, 1); });
  ASSERT_TRUE(position);
  const TCustBillItem bill = DecodeBlock<TCustBillItem>(position->Payload).front();
  // 3 lots give an Amount of 300000, so one lot of this account counts 100000 units; the
  // admin-open test likewise expects 200000 for 2 lots.
  EXPECT_EQ(bill.Amount, 300000);
  EXPECT_EQ(bill.stype, "MO");
  const auto account = peer->WaitPush(301);
  ASSERT_TRUE(account);
  // Opening the position also pushes the account (301) with margin now in use.
  EXPECT_GT(DecodeBlock<TCustomerItem>(account->Payload).front().usedMrg, 0);
  ASSERT_EQ(Bills(*peer, 1).size(), 1u);

  // A partial close keeps the position with its closed part counted.
  TCustBillItem close = Order("EURUSD", 0, "CT", 1);
  // A close names the position it closes through RefBillId; Side 0 and kind "CT" with 1 of the 3
  // lots.
  close.RefBillId = opened.BillId;
  peer->Send(0, 5304, Encode(close));
  // 5304 is answered by a 5305 push, filled at the bid.
  const auto partial = peer->WaitPush(5305);
  ASSERT_TRUE(partial);
  const TResult partResult = DecodeResult(partial->Payload);
  EXPECT_EQ(partResult.Code, 5001);
  EXPECT_DOUBLE_EQ(partResult.Price, eur.Bid);
  const auto reduced = peer->WaitPush(5105, [&](const TPeerFrame& f) { return IsBill(f, opened.BillId, 1); });
  ASSERT_TRUE(reduced);
  // After the partial close the bill is still state 1, with CloseQty 1 of its 3 lots.
  EXPECT_EQ(DecodeBlock<TCustBillItem>(reduced->Payload).front().CloseQty, 1);
  // Each close also pushes a 5108, the trade it made.
  ASSERT_TRUE(peer->WaitPush(5108));

  close.Qty = 2;
  peer->Send(0, 5304, Encode(close));
  ASSERT_TRUE(peer->WaitPush(5305));
  // Closing the other 2 lots moves the bill to state 3, and no open positions remain.
  ASSERT_TRUE(peer->WaitPush(5105, [&](const TPeerFrame& f) { return IsBill(f, opened.BillId, 3); }));
  EXPECT_TRUE(Bills(*peer, 1).empty());

  const auto history = peer->Request(6022, Encode(BillQuery(-1)));
  ASSERT_TRUE(history && history->Code == 6022);
  const auto trades = DecodeBlock<TCustHistoryItem>(history->Payload);
  // One history trade per close, both pointing at the position opened above.
  ASSERT_EQ(trades.size(), 2u);
  double realized = 0;
  for (const TCustHistoryItem& t : trades) {
    EXPECT_EQ(t.OPENBILLID, opened.BillId);
    // Bought at the ask, sold at the bid of an unmoved market: the spread is lost.
    EXPECT_NEAR(t.MTMPL, t.AMOUNT * (eur.Bid - eur.Ask), 1e-6);
    realized += t.MTMPL;
  }
  // The balance moves by exactly the realized profit, for example by -20 for a 100000 trade over a
  // 0.0002 spread.
  EXPECT_NEAR(Customer(*peer).Balance, balance + realized, 1e-6);

  // Closing a closed position is refused.
  peer->Send(0, 5304, Encode(close));
  // Closing a fully closed bill still gets a 5305 push, but it carries 30010.
  const auto again = peer->WaitPush(5305);
  ASSERT_TRUE(again);
  EXPECT_EQ(DecodeResult(again->Payload).MsgId, 30010);
}

TEST_F(DealerServerTest, QueriesKeepToTheirPeriodOnTheDealersClock) {
  auto peer = Trader();
  int zone = 0;
  for (const TSYSParamItem& p : DecodeBlock<TSYSParamItem>(peer->Request(2041)->Payload))
    if (p.ParamId == "ServerTimeZone") zone = std::stoi(p.ParamValue);
  ASSERT_EQ(Place(*peer, Order("EURUSD", 1, "MO", 1), 5302).Code, 5001);
  // Closing everything leaves exactly one history trade, made today on the dealer's clock.
  peer->Send(0, 5307, kDemo);
  ASSERT_TRUE(peer->WaitPush(5108));
  // Days since 1970, plus 25569 to count from 1899-12-30, the day origin of OLE and Delphi dates,
  // then shifted by the zone; floor keeps the date at midnight. At 20:00 UTC with zone 8, the
  // fraction 0.833 + 0.333 passes 1, so today is the next UTC day.
  const double today = std::floor(double(std::time(nullptr)) / 86400 + 25569 + zone / 24.0);
  struct Case {
    const char* Name;
    double Start, End;
    std::size_t Trades;
  };
  // 0 and 0 mean no period at all. An End of today at midnight still takes in trades made later
  // today, so the end is read as the whole day.
  const Case cases[] = {
      {"no period", 0, 0, 1},
      {"up to today, a date without time", today - 30, today, 1},
      {"today only", today, today, 1},
      {"ended yesterday", today - 30, today - 1, 0},
      {"starts tomorrow", today + 1, today + 2, 0},
  };
  for (const Case& c : cases) {
    TCustBill_Query query = BillQuery(-1);
    query.dtStart = c.Start;
    query.dtEnd = c.End;
    const auto reply = peer->Request(6022, Encode(query));
    ASSERT_TRUE(reply) << c.Name;
    EXPECT_EQ(DecodeBlock<TCustHistoryItem>(reply->Payload).size(), c.Trades) << c.Name;
  }
}

TEST_F(DealerServerTest, OrderRefusalsCarryTheirMessageIds) {
  auto peer = Trader();
  const TProductItem eur = Product(*peer, "EURUSD");
  struct Case {
    const char* Name;
    TCustBillItem Bill;
    uint16_t ResultCode;
    uint16_t MsgId;
  };
  // An order naming another account is refused with 30006 even on a logged-in connection.
  TCustBillItem otherAccount = Order("EURUSD", 1, "MO", 1);
  otherAccount.CustId = "100002";
  // 30009 covers every price on the wrong side of the market: a buy stop above the ask, a buy
  // limit entry above the ask, and a sell stop entry above the bid.
  const Case cases[] = {
      {"no such product", Order("NOSUCH", 1, "MO", 1), 5302, 30005},
      {"no quantity", Order("EURUSD", 1, "MO", 0), 5302, 30007},
      {"unknown side", Order("EURUSD", 5, "MO", 1), 5302, 30002},
      {"unknown kind", Order("EURUSD", 1, "XX", 1), 5302, 30002},
      {"margin beyond the account", Order("EURUSD", 1, "MO", 20000), 5302, 30008},
      {"another account", otherAccount, 5302, 30006},
      {"buy stop above the market", Order("EURUSD", 1, "MO", 1, 0, eur.Ask + 0.01), 5302, 30009},
      {"buy limit entry above the ask", Order("EURUSD", 1, "EL", 1, eur.Ask + 0.01), 5303, 30009},
      {"sell stop entry above the bid", Order("EURUSD", 0, "ES", 1, eur.Bid + 0.01), 5303, 30009},
  };
  // Every refusal is result code 5002 with its message id.
  for (const Case& c : cases) {
    const TResult result = Place(*peer, c.Bill, c.ResultCode);
    EXPECT_EQ(result.Code, 5002) << c.Name;
    EXPECT_EQ(result.MsgId, c.MsgId) << c.Name;
  }
  // Refused orders leave neither a position nor a pending order behind.
  EXPECT_TRUE(Bills(*peer, 1).empty());
  EXPECT_TRUE(Bills(*peer, 2).empty());
}

TEST_F(DealerServerTest, StopsAndLimitsFireWhenTheMarketReachesThem) {
  struct Case {
    const char* Name;
    int32_t Side;
    double StopOffset;   // from the opening price, 0 for none
    double LimitOffset;
    double Move;         // of the bid
  };
  // Every trigger sits 0.0050 from the opening price and the bid moves 0.0060, past it. For a buy
  // stop-loss at ask A, the stop is A - 0.0050, and the bid falls to Bid - 0.0060, below the stop
  // while the spread is under 0.0010.
  const Case cases[] = {
      {"buy stop-loss", 1, -0.0050, 0, -0.0060},
      {"buy take-profit", 1, 0, 0.0050, 0.0060},
      {"sell stop-loss", 0, 0.0050, 0, 0.0060},
      {"sell take-profit", 0, 0, -0.0050, -0.0060},
  };
  auto peer = Trader();
  for (const Case& c : cases) {
    // Read again in each case, because the previous case left the price where its move put it.
    const TProductItem eur = Product(*peer, "EURUSD");
    const double open = c.Side == 1 ? eur.Ask : eur.Bid;
    const TResult opened = Place(*peer,
                                 Order("EURUSD", c.Side, "MO", 1, 0, c.StopOffset ? open + c.StopOffset : 0,
                                       c.LimitOffset ? open + c.LimitOffset : 0),
                                 5302);
    ASSERT_EQ(opened.Code, 5001) << c.Name;
    // A move short of the trigger leaves the position open.
    Server->Admin("price EURUSD " + std::to_string(eur.Bid + c.Move / 3));
    // A third of the move, 0.0020, stays short of the 0.0050 trigger, so the position is still
    // open.
    EXPECT_EQ(Bills(*peer, 1).size(), 1u) << c.Name;
    // The admin sets the bid, and its answer must start with "ok" before any push is waited for.
    const std::string answer = Server->Admin("price EURUSD " + std::to_string(eur.Bid + c.Move));
    ASSERT_EQ(answer.substr(0, 2), "ok") << answer;
    ASSERT_TRUE(peer->WaitPush(5105, [&](const TPeerFrame& f) { return IsBill(f, opened.BillId, 3); })) << c.Name;
    const auto trade = peer->WaitPush(5108);
    ASSERT_TRUE(trade) << c.Name;
    const TCustHistoryItem closed = DecodeBlock<TCustHistoryItem>(trade->Payload).front();
    const TProductItem moved = Product(*peer, "EURUSD");
    // A buy closes at the bid and a sell at the ask of the market after the move.
    EXPECT_DOUBLE_EQ(closed.CLOSEPRICE, c.Side == 1 ? moved.Bid : moved.Ask) << c.Name;
    // Stop-losses close at a loss and take-profits at a gain, with no other outcome.
    EXPECT_EQ(closed.MTMPL < 0, c.StopOffset != 0) << c.Name;
    EXPECT_TRUE(Bills(*peer, 1).empty()) << c.Name;
  }
}

TEST_F(DealerServerTest, PendingOrderIsModifiedTriggeredAndCancelled) {
  auto peer = Trader();
  const TProductItem eur = Product(*peer, "EURUSD");
  // A buy limit entry 0.0020 below the ask is accepted, and its result price is the entry, not the
  // market.
  const double entry = eur.Ask - 0.0020;
  const TResult placed = Place(*peer, Order("EURUSD", 1, "EL", 1, entry), 5303);
  ASSERT_EQ(placed.Code, 5001);
  EXPECT_DOUBLE_EQ(placed.Price, entry);
  // The new order is pushed as a pending bill, state 2, with 5106.
  ASSERT_TRUE(peer->WaitPush(5106, [&](const TPeerFrame& f) { return IsBill(f, placed.BillId, 2); }));

  // The modify request sends back the whole pending bill with new Stop and Limit. 5205 is answered
  // with a reply of code 101 carrying an order result, not with a push.
  TCustBillItem modify = Bills(*peer, 2).front();
  modify.Stop = entry - 0.0030;
  modify.Limit = entry + 0.0030;
  const auto modified = peer->Request(5205, Encode(modify));
  ASSERT_TRUE(modified && modified->Code == 101);
  EXPECT_EQ(DecodeResult(modified->Payload).Code, 5001);
  modify.Stop = entry + 0.0010;  // a buy's stop above its entry
  const auto refused = peer->Request(5205, Encode(modify));
  ASSERT_TRUE(refused && refused->Code == 101);
  EXPECT_EQ(DecodeResult(refused->Payload).MsgId, 30009);
  // The refused modify left the stop where the accepted one put it.
  EXPECT_DOUBLE_EQ(Bills(*peer, 2).front().Stop, entry - 0.0030);

  // The ask falls to the entry: the order becomes a position under the same number.
  Server->Admin("price EURUSD " + std::to_string(entry - 0.0005));
  // The order's pending record turns into state 1, then the same number is pushed as a position
  // (5105) and the fill result (5306).
  ASSERT_TRUE(peer->WaitPush(5106, [&](const TPeerFrame& f) { return IsBill(f, placed.BillId, 1); }));
  ASSERT_TRUE(peer->WaitPush(5105, [&](const TPeerFrame& f) { return IsBill(f, placed.BillId, 1); }));
  const auto filled = peer->WaitPush(5306);
  ASSERT_TRUE(filled);
  EXPECT_EQ(DecodeResult(filled->Payload).BillId, placed.BillId);
  EXPECT_TRUE(Bills(*peer, 2).empty());
  ASSERT_EQ(Bills(*peer, 1).size(), 1u);

  const TProductItem now = Product(*peer, "EURUSD");
  // A sell limit entry 0.0040 above the bid is on the allowed side and is accepted.
  const TResult other = Place(*peer, Order("EURUSD", 0, "EL", 1, now.Bid + 0.0040), 5303);
  ASSERT_EQ(other.Code, 5001);
  // A cancel needs only the BillId; the rest of the record stays at its defaults.
  TCustBillItem cancel;
  cancel.BillId = other.BillId;
  const auto cancelled = peer->Request(5203, Encode(cancel));
  ASSERT_TRUE(cancelled && cancelled->Code == 101);
  EXPECT_EQ(DecodeResult(cancelled->Payload).Code, 5001);
  // A cancelled order is pushed as state 4.
  ASSERT_TRUE(peer->WaitPush(5106, [&](const TPeerFrame& f) { return IsBill(f, other.BillId, 4); }));
  // Cancelling an already cancelled order is refused with 30011, still under reply code 101.
  const auto twice = peer->Request(5203, Encode(cancel));
  ASSERT_TRUE(twice && twice->Code == 101);
  EXPECT_EQ(DecodeResult(twice->Payload).MsgId, 30011);
}

TEST_F(DealerServerTest, AccountBelowTheForcedLiquidationLevelIsClosedOut) {
  auto peer = Trader("100002");  // a small account: 5,000 dollars, lots of 10,000
  const TProductItem eur = Product(*peer, "EURUSD");
  // 40 lots of 10,000 make 400,000 units; a bid drop of 0.0020 costs about 800 and a drop of
  // 0.0050 about 2,000, plus the spread, against the 5,000 balance.
  TCustBillItem order = Order("EURUSD", 1, "MO", 40);
  order.CustId = "100002";
  ASSERT_EQ(Place(*peer, order, 5302).Code, 5001);
  // Equity still above 70% of the margin in use: the position stays.
  Server->Admin("price EURUSD " + std::to_string(eur.Bid - 0.0020));
  const auto held = peer->Request(6021, Encode(BillQuery(1)));
  ASSERT_TRUE(held);
  EXPECT_EQ(DecodeBlock<TCustBillItem>(held->Payload).size(), 1u);
  Server->Admin("price EURUSD " + std::to_string(eur.Bid - 0.0050));
  // The forced close shows up as a 5108 trade push; no close request is sent.
  ASSERT_TRUE(peer->WaitPush(5108));
  const auto after = peer->Request(6021, Encode(BillQuery(1)));
  ASSERT_TRUE(after);
  EXPECT_TRUE(DecodeBlock<TCustBillItem>(after->Payload).empty());
}

TEST_F(DealerServerTest, CloseAllClosesEveryPosition) {
  auto peer = Trader();
  for (const char* symbol : {"EURUSD", "USDJPY", "EURGBP", "XAUUSD"})
    ASSERT_EQ(Place(*peer, Order(symbol, 1, "MO", 1), 5302).Code, 5001) << symbol;
  ASSERT_EQ(Bills(*peer, 1).size(), 4u);
  // Sent with Send, so nothing answers; the Bills request sent after it on the same connection
  // still finds all four positions.
  peer->Send(0, 5307, "100002");  // not this connection's account: nothing happens
  EXPECT_EQ(Bills(*peer, 1).size(), 4u);
  peer->Send(0, 5307, kDemo);
  // Close-all pushes one 5108 per position it closes.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(peer->WaitPush(5108));
  EXPECT_TRUE(Bills(*peer, 1).empty());
}

TEST_F(DealerServerTest, RegisteredPracticeAccountLogsInWithItsNumber) {
  auto peer = Peer(Server->TradePort());
  TCustomerItem form;
  form.FirstName = "Practice User";
  form.IDCard = "11010119900101123X";
  // Registration (303) works before any login and is answered with 101 and the new account's
  // record.
  const auto reply = peer->Request(303, Encode(form));
  ASSERT_TRUE(reply && reply->Code == 101);
  const TCustomerItem created = DecodeBlock<TCustomerItem>(reply->Payload).front();
  EXPECT_FALSE(created.CustId.empty());
  EXPECT_EQ(created.itype, 0);
  EXPECT_GT(created.Balance, 0);
  // The new account's password is its own number.
  const auto login = peer->Request(306, Encode(Account(created.CustId, created.CustId)));
  ASSERT_TRUE(login);
  EXPECT_EQ(login->Code, 103);

  struct Case {
    const char* Name;
    std::string FirstName;
    int32_t MsgId;
  };
  // The second case repeats the first card with a blank name and gets 20101, not 20104, so a
  // missing name is reported before a duplicate card.
  for (const Case& c : {Case{"same identity card", "Again", 20104}, Case{"no name", "  ", 20101}}) {
    form.FirstName = c.FirstName;
    const auto refused = peer->Request(303, Encode(form));
    ASSERT_TRUE(refused) << c.Name;
    EXPECT_EQ(refused->Code, 104) << c.Name;
    EXPECT_EQ(RefusalId(*refused), c.MsgId) << c.Name;
  }
}

TEST_F(DealerServerTest, RefreshRequestComesBackAsAnAccountPush) {
  auto peer = Trader();
  // The refresh request is never answered with a reply; the account comes back as a 301 push.
  peer->Send(0, 323, kDemo);
  const auto push = peer->WaitPush(301);
  ASSERT_TRUE(push);
  EXPECT_EQ(DecodeBlock<TCustomerItem>(push->Payload).front().CustId, kDemo);
}

TEST_F(DealerServerTest, ChangedPasswordReplacesTheOldOne) {
  auto peer = Trader();
  // A 41-byte payload: the account number in the first 6 bytes, zeros up to byte 21, and the new
  // digest from byte 21 on.
  std::string payload(41, '\0');
  std::memcpy(payload.data(), kDemo, 6);
  const std::string digest = Digest("secret99");
  std::memcpy(payload.data() + 21, digest.data(), digest.size());
  const auto reply = peer->Request(20, payload);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Code, 101);
  auto other = Peer(Server->TradePort());
  // A separate connection checks that the old password no longer logs in and the new one does.
  EXPECT_EQ(other->Request(306, Encode(Account(kDemo, kDemoPassword)))->Code, 104);
  EXPECT_EQ(other->Request(306, Encode(Account(kDemo, "secret99")))->Code, 103);
}

TEST_F(DealerServerTest, FundMovementsAndSummaryFollowDepositsTradesAndInterest) {
  auto peer = Trader();
  const double start = Customer(*peer).Balance;
  // A deposit through the admin pushes the account at once with the new balance.
  ASSERT_EQ(Server->Admin("deposit 100001 2500 bank transfer"), "ok");
  const auto account = peer->WaitPush(301);
  ASSERT_TRUE(account);
  EXPECT_DOUBLE_EQ(DecodeBlock<TCustomerItem>(account->Payload).front().Balance, start + 2500);
  ASSERT_EQ(Server->Admin("withdraw 100001 500"), "ok");
  // A withdrawal above the balance is refused and changes nothing; only the 500 counts.
  EXPECT_EQ(Server->Admin("withdraw 100001 99999999").substr(0, 5), "error");

  const TResult opened = Place(*peer, Order("EURUSD", 1, "MO", 1), 5302);
  ASSERT_EQ(opened.Code, 5001);
  ASSERT_EQ(Server->Admin("rollover"), "ok");
  // Rollover puts a non-zero Prms on the open position.
  EXPECT_NE(Bills(*peer, 1).front().Prms, 0);
  peer->Send(0, 5307, kDemo);
  ASSERT_TRUE(peer->WaitPush(5108));

  const auto funds = peer->Request(6003, Encode(FundQuery()));
  ASSERT_TRUE(funds && funds->Code == 6003);
  std::map<std::string, double> sums;
  double last = 0;
  // Each movement must chain: its LASTAMOUNT is BEFAMOUNT + AMOUNT, and the last one equals the
  // balance.
  for (const TCustFundItem& f : DecodeBlock<TCustFundItem>(funds->Payload)) {
    sums[f.FUNDTYPE] += f.AMOUNT;
    EXPECT_NEAR(f.LASTAMOUNT, f.BEFAMOUNT + f.AMOUNT, 1e-6);
    last = f.LASTAMOUNT;
  }
  // Deposits, withdrawals, trade profit and the rollover amount all show up as movement types.
  EXPECT_EQ(sums.count("DP") + sums.count("WH") + sums.count("PL") + sums.count("PF"), 4u);
  EXPECT_DOUBLE_EQ(sums["WH"], -500);
  const double balance = Customer(*peer).Balance;
  EXPECT_NEAR(last, balance, 1e-6);

  const auto summary = peer->Request(6001, Encode(FundQuery()));
  ASSERT_TRUE(summary && summary->Code == 6001);
  const TCustFundSummItem s = DecodeBlock<TCustFundSummItem>(summary->Payload).front();
  EXPECT_NEAR(s.Amount_DP, sums["DP"], 1e-6);
  EXPECT_NEAR(s.Amount_PL, sums["PL"], 1e-6);
  EXPECT_NEAR(s.Amount_PF, sums["PF"], 1e-6);
  EXPECT_NEAR(s.Balance_End, balance, 1e-6);
  // HBillQty counts the one trade closed in this test.
  EXPECT_EQ(s.HBillQty, 1);
}

TEST_F(DealerServerTest, AdminPushesMailsAndQuitAndDropsConnections) {
  auto first = Trader();
  auto second = Trader("100002");
  // Subject and content are split at '|'; only the named account receives the mail.
  ASSERT_EQ(Server->Admin("mail 100001 Notice|市场休市通知"), "ok");
  const auto mail = first->WaitPush(6514);
  ASSERT_TRUE(mail);
  const TMailItem item = DecodeBlock<TMailItem>(mail->Payload).front();
  EXPECT_EQ(item.subject, "Notice");
  // The content must arrive as exactly these bytes, not as the text given to Admin.
  EXPECT_EQ(item.content, "\xCA\xD0\xB3\xA1\xD0\xDD\xCA\xD0\xCD\xA8\xD6\xAA");  // GBK on the wire
  // 200 ms with no 6514 push counts as proof that the other account got no mail.
  EXPECT_FALSE(second->WaitPush(6514, {}, 200));

  // "quit *" pushes 108 to every logged-in connection but does not close them; first still answers
  // the probe below.
  ASSERT_EQ(Server->Admin("quit *"), "ok");
  EXPECT_TRUE(first->WaitPush(108));
  EXPECT_TRUE(second->WaitPush(108));

  // With a 50 ms delay, requests are answered late but still answered.
  ASSERT_EQ(Server->Admin("delay 50"), "ok");
  const auto delayed = first->Request(65535);
  ASSERT_TRUE(delayed);
  EXPECT_EQ(delayed->Code, 65535);
  ASSERT_EQ(Server->Admin("delay 0"), "ok");

  // Dropping 100002 closes only its connection; first carries on.
  ASSERT_EQ(Server->Admin("drop 100002"), "ok");
  EXPECT_TRUE(second->WaitClosed());
  EXPECT_TRUE(first->Request(65535));

  // The same control over its own port, a line in and a line out.
  QTcpSocket admin;
  // The port takes one command per line; "pause" answers "ok" and "bogus" a line starting with
  // "error".
  admin.connectToHost("127.0.0.1", Server->AdminPort());
  admin.write("pause\nbogus\n");
  std::string answers;
  PumpUntil([&] {
    answers += admin.readAll().toStdString();
    return std::count(answers.begin(), answers.end(), '\n') == 2;
  });
  EXPECT_EQ(answers.substr(0, 3), "ok\n");
  EXPECT_EQ(answers.substr(3, 5), "error");
}

TEST_F(DealerServerTest, AdminOpensAPositionAtTheMarketAndPushesItToTheAccount) {
  auto peer = Trader();
  auto other = Trader("100002");
  const TProductItem eur = Product(*peer, "EURUSD");
  struct Case {
    const char* Side;
    int32_t Type;
    double Price;
  };
  for (const Case& c : {Case{"buy", 1, eur.Ask}, Case{"sell", 0, eur.Bid}}) {
    SCOPED_TRACE(c.Side);
    // The answer reads "ok TICKET PRICE"; the ticket is the new position's bill id.
    std::istringstream answer(Server->Admin(std::string("open 100001 EURUSD ") + c.Side + " 2"));
    std::string ok, ticket;
    double price = 0;
    ASSERT_TRUE(answer >> ok >> ticket >> price);
    ASSERT_EQ(ok, "ok");
    EXPECT_NEAR(price, c.Price, 1e-6);
    const auto position = peer->WaitPush(5105, [&](const TPeerFrame& f) { return IsBill(f, ticket, 1); });
    ASSERT_TRUE(position);
    const TCustBillItem bill = DecodeBlock<TCustBillItem>(position->Payload).front();
    EXPECT_EQ(bill.itype, c.Type);
    EXPECT_EQ(bill.stype, "MO");
    // 2 lots give 200000, the same lot size as a client's order.
    EXPECT_EQ(bill.Amount, 200000);
    EXPECT_DOUBLE_EQ(bill.OpenPrice, c.Price);
    const auto account = peer->WaitPush(301);
    ASSERT_TRUE(account);
    EXPECT_GT(DecodeBlock<TCustomerItem>(account->Payload).front().usedMrg, 0);
  }
  EXPECT_EQ(Bills(*peer, 1).size(), 2u);
  // The position opened for 100001 is not pushed to another account's connection.
  EXPECT_FALSE(other->WaitPush(5105, {}, 200));
}

TEST_F(DealerServerTest, AdminOpenIsRefusedLikeAClientOrder) {
  auto peer = Trader();
  struct Case {
    const char* Line;
    const char* Answer;
  };
  // The admin's open uses the client's refusal ids for account, product, quantity and margin, and
  // a usage line for a wrong side or a missing LOTS.
  const Case cases[] = {
      {"open 999999 EURUSD buy 1", "error 30006"},
      {"open 100001 NOSUCH buy 1", "error 30005"},
      {"open 100001 EURUSD buy 0", "error 30007"},
      {"open 100001 EURUSD buy 20000", "error 30008"},
      {"open 100001 EURUSD hold 1", "error usage: open CUSTID SYMBOL buy|sell LOTS"},
      {"open 100001 EURUSD buy", "error usage: open CUSTID SYMBOL buy|sell LOTS"},
  };
  for (const Case& c : cases) EXPECT_EQ(Server->Admin(c.Line), c.Answer) << c.Line;
  EXPECT_TRUE(Bills(*peer, 1).empty());
}

TEST_F(DealerServerTest, ReloginAfterADropResumesThePushesWithoutAStartCommand) {
  auto first = Trader();
  ASSERT_EQ(Server->Admin("drop 100001"), "ok");
  ASSERT_TRUE(first->WaitClosed());
  auto again = Peer(Server->TradePort());
  // The second login uses 307 on a fresh connection, and pushes arrive without 6501 being sent.
  const auto relogin = again->Request(307, Encode(Account(kDemo, kDemoPassword)));
  ASSERT_TRUE(relogin);
  EXPECT_EQ(relogin->Code, 103);
  ASSERT_EQ(Server->Admin("deposit 100001 10"), "ok");
  EXPECT_TRUE(again->WaitPush(301));
}

TEST_F(DealerServerTest, HistoryRepliesForTwoPeriodsEndAtTheLiveBid) {
  auto trader = Trader();
  const TProductItem eur = Product(*trader, "EURUSD");
  auto chart = Peer(Server->ChartPort());
  for (int32_t period : {15, 1440}) {
    // A 4-byte code (100) followed by a 148-byte request holding the lower-case symbol at offset
    // 68, the period in minutes at 80 and digits at 84.
    std::string body(4 + 148, '\0');
    const int32_t code = 100, digits = 4;
    std::memcpy(body.data(), &code, 4);
    std::memcpy(body.data() + 4 + 68, "eurusd", 6);
    std::memcpy(body.data() + 4 + 80, &period, 4);
    std::memcpy(body.data() + 4 + 84, &digits, 4);
    chart->SendBody(body);
    const auto reply = chart->WaitBody();
    ASSERT_TRUE(reply) << period;
    ASSERT_GE(reply->size(), 148u + 44);
    // The reply echoes the 148-byte request, followed by bars of 44 bytes each.
    EXPECT_EQ(reply->substr(0, 148), body.substr(4)) << period;
    const std::size_t area = reply->size() - 148;
    EXPECT_EQ(area % 44, 0u) << period;
    // The bar area never passes 65535 bytes, about 1489 bars.
    EXPECT_LE(area, 65535u) << period;
    uint32_t previous = 0;
    for (std::size_t at = 148; at < reply->size(); at += 44) {
      uint32_t time;
      std::memcpy(&time, reply->data() + at, 4);
      EXPECT_GT(time, previous) << period;
      // Each bar starts with a rising time that falls on the period's boundary: multiples of 900
      // seconds for 15 and of 86400 for 1440.
      EXPECT_EQ(time % (period * 60), 0u) << period;
      previous = time;
    }
    double lastClose;
    // The close of the last bar sits 16 bytes before the end of the reply, and it is the live bid.
    std::memcpy(&lastClose, reply->data() + reply->size() - 16, 8);
    EXPECT_DOUBLE_EQ(lastClose, eur.Bid) << period;
  }
}

TEST_F(DealerServerTest, QuoteFramesCarry45ByteTicksOfEveryProduct) {
  auto trader = Trader();
  std::set<std::string> symbols;
  for (const TProductItem& p : DecodeBlock<TProductItem>(trader->Request(2012)->Payload)) symbols.insert(p.Symbol);
  auto quotes = Peer(Server->QuotePort());
  // The snapshot sent on connect is read first, so the next body can only come from the "step".
  ASSERT_TRUE(quotes->WaitBody());  // the snapshot sent on connect
  ASSERT_EQ(Server->Admin("step"), "ok");
  const auto body = quotes->WaitBody();
  ASSERT_TRUE(body);
  ASSERT_GE(body->size(), 5u);
  uint16_t code;
  // A quote body is a 2-byte code 401 and 5 header bytes in all, then TTick records with no gaps.
  std::memcpy(&code, body->data(), 2);
  EXPECT_EQ(code, 401);
  ASSERT_EQ((body->size() - 5) % sizeof(TTick), 0u);
  std::set<std::string> ticked;
  for (std::size_t at = 5; at < body->size(); at += sizeof(TTick)) {
    TTick tick;
    std::memcpy(&tick, body->data() + at, sizeof tick);
    ticked.insert(std::string(TickSymbol(tick)));
    EXPECT_GT(tick.Bid, 0);
    EXPECT_GT(tick.Ask, tick.Bid);
    EXPECT_LE(tick.Low, tick.Bid);
    EXPECT_GE(tick.High, tick.Bid);
  }
  // One step ticks every product in the list, no more and no fewer.
  EXPECT_EQ(ticked, symbols);
}

TEST_F(DealerServerTest, HundredQuoteClientsAllReceiveEveryStep) {
  std::vector<std::unique_ptr<TTestPeer>> peers;
  for (int i = 0; i < 100; ++i) peers.push_back(Peer(Server->QuotePort()));
  // All 100 clients must first receive the snapshot, then each of the three steps.
  for (auto& peer : peers) ASSERT_TRUE(peer->WaitBody());
  for (int step = 0; step < 3; ++step) {
    Server->Admin("step");
    for (auto& peer : peers) ASSERT_TRUE(peer->WaitBody()) << step;
  }
}

TEST_F(DealerServerTest, AccountsAndPositionsSurviveARestart) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string db = dir.filePath("dealer.db").toStdString();
  // Replaces the in-memory server from SetUp with one on a file.
  StartServer(db);
  std::string positionId;
  {
    // The peer lives in its own block, so it closes before the server is reset.
    auto peer = Trader();
    const TResult opened = Place(*peer, Order("EURUSD", 0, "MO", 2, 0, 0, 0), 5302);
    ASSERT_EQ(opened.Code, 5001);
    positionId = opened.BillId;
    ASSERT_EQ(Server->Admin("deposit 100001 1000"), "ok");
  }
  Server.reset();
  StartServer(db);
  auto peer = Trader();
  const auto positions = Bills(*peer, 1);
  ASSERT_EQ(positions.size(), 1u);
  // After the restart the same position comes back with its quantity, and the deposit is the last
  // fund movement.
  EXPECT_EQ(positions[0].BillId, positionId);
  EXPECT_EQ(positions[0].Qty, 2);
  const auto funds = peer->Request(6003, Encode(FundQuery()));
  ASSERT_TRUE(funds);
  const auto movements = DecodeBlock<TCustFundItem>(funds->Payload);
  ASSERT_FALSE(movements.empty());
  EXPECT_DOUBLE_EQ(movements.back().AMOUNT, 1000);
  // New numbers continue after the stored ones.
  EXPECT_NE(Place(*peer, Order("EURUSD", 0, "MO", 1), 5302).BillId, positionId);
}

TEST_F(DealerServerTest, MalformedFramesDoNotDisturbAnotherClient) {
  auto good = Trader();
  auto bad = Peer(Server->TradePort());
  // Raw bytes that end in "SendOK" but carry no compressed body.
  bad->SendRaw("this is not a compressed bodySendOK");
  bad->SendBody("abc");                              // shorter than the header
  bad->Send(7, 306, std::string("\x7f\xff\xff\xff", 4));  // a string count far past the end
  // A string count of 5 with no bytes behind it is refused with 104; the connection stays open.
  const auto refused = bad->Request(306, std::string("\x05\x00\x00\x00", 4));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->Code, 104);
  EXPECT_TRUE(good->Request(65535));
  EXPECT_EQ(Place(*good, Order("EURUSD", 1, "MO", 1), 5302).Code, 5001);

  // Random payloads for every command: answered or dropped, never fatal.
  std::mt19937 random(5);
  // The generator is seeded with 5, so every run sends the same 420 random frames, each 0 to 299
  // bytes.
  for (uint16_t code : {20, 301, 303, 306, 307, 323, 2001, 2012, 2041, 2501, 5203, 5205, 5301, 5304, 5307, 6001,
                        6003, 6021, 6022, 6501, 65535}) {
    for (int i = 0; i < 20; ++i) {
      std::string payload(random() % 300, '\0');
      for (char& byte : payload) byte = char(random());
      good->Send(0, code, payload);
    }
  }
  // After the random frames the good client still gets an answer, and its position from above is
  // still there.
  EXPECT_TRUE(good->Request(65535));

  // A frame that never ends is cut off; the other client carries on.
  const std::string endless(256 * 1024, 'z');
  // Up to 8 × 256 KiB of 'z' with no end marker; sending stops as soon as the server closes the
  // connection.
  for (int i = 0; i < 8 && bad->Connected(); ++i) bad->SendRaw(endless);
  EXPECT_TRUE(bad->WaitClosed());
  EXPECT_TRUE(good->Request(65535));
  EXPECT_EQ(Bills(*good, 1).size(), 1u);
}

// Each frame that fails costs the loop; a peer that sends nothing else loses its connection.
TEST_F(DealerServerTest, ConnectionWhoseFramesDoNotInflateIsClosed) {
  // 16 junk frames per connection, each failing to inflate, on each of the three client ports.
  auto good = Trader();
  std::string junk;
  for (int i = 0; i < 16; ++i) junk += "not a compressed bodySendOK";
  for (uint16_t port : {Server->TradePort(), Server->QuotePort(), Server->ChartPort()}) {
    auto bad = Peer(port);
    bad->SendRaw(junk);
    EXPECT_TRUE(bad->WaitClosed()) << port;
  }
  EXPECT_TRUE(good->Request(65535));
}

TEST_F(DealerServerTest, AdminRefusesPricesAndAmountsThatAreNoSensibleNumbers) {
  auto peer = Trader();
  const double bid = Product(*peer, "EURUSD").Bid;
  const double balance = Customer(*peer).Balance;
  struct Case {
    const char* Line;
    const char* Answer;
  };
  const std::string price = "error BID must be a plain decimal number above 0 and at most 1000000";
  const std::string amount =
      "error AMOUNT must be a plain decimal number above 0 and at most 1000000000, with at most 2 decimals";
  // Exponents, nan, inf, negative numbers, zero and trailing characters all get the same answer,
  // and a missing AMOUNT gets the usage line.
  const Case cases[] = {
      {"price EURUSD 1e308", price.c_str()},   {"price EURUSD nan", price.c_str()},
      {"price EURUSD inf", price.c_str()},     {"price EURUSD -1.08", price.c_str()},
      {"price EURUSD 0", price.c_str()},       {"price EURUSD 1.08x", price.c_str()},
      {"price NOSUCH 1.08", "error unknown symbol NOSUCH"},
      {"deposit 100001 1e308", amount.c_str()}, {"deposit 100001 nan", amount.c_str()},
      {"deposit 100001 -5", amount.c_str()},    {"withdraw 100001 inf", amount.c_str()},
      {"deposit 100001", "error usage: deposit CUSTID AMOUNT"},
  };
  for (const Case& c : cases) EXPECT_EQ(Server->Admin(c.Line), c.Answer) << c.Line;
  // No refused line moved the bid or the balance.
  EXPECT_DOUBLE_EQ(Product(*peer, "EURUSD").Bid, bid);
  EXPECT_DOUBLE_EQ(Customer(*peer).Balance, balance);
}

// A number is read whole or refused: never cut at its first odd character, rounded away below
// the cent or read as hex or with an exponent.
TEST_F(DealerServerTest, AdminRefusesNumbersThatDoNotReadWhole) {
  auto peer = Trader();
  const double bid = Product(*peer, "EURUSD").Bid;
  const double balance = Customer(*peer).Balance;
  // Counts the fund movements, so a refused line that still wrote a movement would show.
  const auto funds = [&] { return DecodeBlock<TCustFundItem>(peer->Request(6003, Encode(FundQuery()))->Payload).size(); };
  const std::size_t fundCount = funds();
  struct Case {
    const char* Line;
    const char* Answer;
  };
  const std::string lots = "error LOTS must be a whole number of at most 2147483647";
  const std::string amount =
      "error AMOUNT must be a plain decimal number above 0 and at most 1000000000, with at most 2 decimals";
  const std::string price = "error BID must be a plain decimal number above 0 and at most 1000000";
  // Lots must be plain digits within int32: 4294967297 overflows and is refused instead of
  // wrapping. Amounts need digits on both sides of the point and at most 2 decimals, and must be
  // above 0.
  const Case cases[] = {
      {"open 100001 EURUSD buy 2.9", lots.c_str()},        {"open 100001 EURUSD buy 3abc", lots.c_str()},
      {"open 100001 EURUSD sell -1", lots.c_str()},        {"open 100001 EURUSD sell +1", lots.c_str()},
      {"open 100001 EURUSD buy 4294967297", lots.c_str()}, {"open 100001 EURUSD buy 0x10", lots.c_str()},
      {"deposit 100001 0.001", amount.c_str()},            {"deposit 100001 12.345", amount.c_str()},
      {"dividend 100001 0x10", amount.c_str()},            {"deposit 100001 1e3", amount.c_str()},
      {"withdraw 100001 10abc", amount.c_str()},           {"deposit 100001 +5", amount.c_str()},
      {"deposit 100001 .5", amount.c_str()},               {"deposit 100001 5.", amount.c_str()},
      {"deposit 100001 1,50", amount.c_str()},             {"deposit 100001 0.00", amount.c_str()},
      {"price EURUSD 0x1p0", price.c_str()},               {"price EURUSD 1.08e0", price.c_str()},
      {"delay 50ms", "error usage: delay MS"},             {"delay 2.5", "error usage: delay MS"},
  };
  for (const Case& c : cases) EXPECT_EQ(Server->Admin(c.Line), c.Answer) << c.Line;
  EXPECT_TRUE(Bills(*peer, 1).empty());
  EXPECT_DOUBLE_EQ(Product(*peer, "EURUSD").Bid, bid);
  EXPECT_DOUBLE_EQ(Customer(*peer).Balance, balance);
  EXPECT_EQ(funds(), fundCount);

  // What reads whole is taken as written.
  ASSERT_EQ(Server->Admin("dividend 100001 16.05"), "ok");
  ASSERT_EQ(Server->Admin("deposit 100001 7"), "ok");
  // 16.05 + 7 = 23.05, each read exactly as written.
  EXPECT_NEAR(Customer(*peer).Balance, balance + 23.05, 1e-6);
}

TEST_F(DealerServerTest, AdminAnswersALineItCannotReadWithThatCommandsUsage) {
  struct Case {
    const char* Line;
    const char* Answer;
  };
  // Commands are case-sensitive ("STATUS" is unknown), and an empty line answers with the empty
  // command name after the space.
  const Case cases[] = {
      {"price EURUSD", "error usage: price SYMBOL BID"},
      {"delay -5", "error usage: delay MS"},
      {"refuse maybe", "error usage: refuse on|off"},
      {"withdraw 100001", "error usage: withdraw CUSTID AMOUNT"},
      {"dividend", "error usage: dividend CUSTID AMOUNT"},
      {"mail 100001 no bar in it", "error usage: mail CUSTID|* SUBJECT|CONTENT"},
      {"quit", "error usage: quit CUSTID|*"},
      {"drop", "error usage: drop CUSTID|*"},
      {"STATUS", "error unknown command STATUS"},
      {"", "error unknown command "},
  };
  for (const Case& c : cases) EXPECT_EQ(Server->Admin(c.Line), c.Answer) << c.Line;
}

TEST_F(DealerServerTest, RegistrationsFromOneAddressAreLimitedPerMinute) {
  // With 3 registrations a minute, the fourth from the same address is refused with 20100.
  StartServer(":memory:", [](TDealerOptions& Options) { Options.RegistrationsPerMinute = 3; });
  auto peer = Peer(Server->TradePort());
  for (int i = 0; i < 4; ++i) {
    TCustomerItem form;
    form.FirstName = "User " + std::to_string(i);
    form.IDCard = "ID" + std::to_string(i);
    const auto reply = peer->Request(303, Encode(form));
    ASSERT_TRUE(reply) << i;
    EXPECT_EQ(reply->Code, i < 3 ? 101 : 104) << i;
    if (i == 3) {
      EXPECT_EQ(RefusalId(*reply), 20100);
    }
  }
  // The limit is on registrations only; logins from that address still work.
  EXPECT_EQ(Trader()->Request(65535)->Code, 65535);  // the accounts carry on
}

TEST_F(DealerServerTest, ConnectionsBeyondOneAddresssShareAreClosedAtOnce) {
  StartServer(":memory:", [](TDealerOptions& Options) {
    Options.MaxConnectionsPerAddress = 3;
    Options.IdleTimeoutMs = 0;
  });
  auto trader = Trader();
  auto quotes = Peer(Server->QuotePort());
  auto chart = Peer(Server->ChartPort());
  QTcpSocket extra;
  extra.connectToHost(QHostAddress::LocalHost, Server->TradePort());
  EXPECT_TRUE(PumpUntil([&] { return extra.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_TRUE(trader->Request(65535));
  chart.reset();  // a place comes free
  // Waits until the server has seen the chart connection close, so the new connection finds a free
  // place.
  ASSERT_TRUE(PumpUntil([&] { return Server->Admin("status").find(" connections=2 ") != std::string::npos; }));
  auto again = Peer(Server->TradePort());
  EXPECT_TRUE(again->Request(65535));
}

TEST_F(DealerServerTest, AtTheConnectionLimitThePortsWaitUntilAPlaceIsFree) {
  StartServer(":memory:", [](TDealerOptions& Options) {
    // With 3 connections at most, the fourth waits in the system's queue, unanswered.
    Options.MaxConnections = 3;
    Options.IdleTimeoutMs = 0;
  });
  auto trader = Trader();
  auto quotes = Peer(Server->QuotePort());
  auto chart = Peer(Server->ChartPort());
  TTestPeer waiting;
  waiting.Connect(Server->TradePort());  // the system takes it; the dealer does not yet
  waiting.Send(1, 65535, {});
  // Its probe goes unanswered for 300 ms while the other connections are still served.
  EXPECT_FALSE(PumpUntil([&] { return waiting.Received() > 0; }, 300));
  EXPECT_TRUE(trader->Request(65535));
  quotes.reset();
  // Freeing the quote connection lets the waiting one in, and the total is 3 again.
  EXPECT_TRUE(PumpUntil([&] { return waiting.Received() > 0; }));
  EXPECT_NE(Server->Admin("status").find(" connections=3 "), std::string::npos);
}

// A login deadline, not a silence timeout: keep-alives cost nothing, so they do not keep a
// connection that no account vouches for. An account vouches for the quote and chart
// connections of its address, which never log in themselves.
TEST_F(DealerServerTest, ConnectionsWithoutAnAccountAreClosedInTimeWhateverTheySend) {
  // A 300 ms deadline for connections that have no account.
  StartServer(":memory:", [](TDealerOptions& Options) { Options.IdleTimeoutMs = 300; });
  auto trader = Trader();
  auto traderQuotes = Peer(Server->QuotePort());
  auto traderChart = Peer(Server->ChartPort());
  std::vector<std::unique_ptr<TTestPeer>> silent, keptAlive;
  silent.push_back(Peer(Server->TradePort()));  // the trader's address, but no login of its own
  for (uint16_t port : {Server->TradePort(), Server->QuotePort(), Server->ChartPort()}) {
    for (auto* group : {&silent, &keptAlive}) {
      group->push_back(std::make_unique<TTestPeer>());
      ASSERT_TRUE(group->back()->Connect(port, QHostAddress("127.0.0.2")));
    }
  }
  QTimer keepAlive;
  QObject::connect(&keepAlive, &QTimer::timeout, [&] {
    for (auto& peer : keptAlive)
      if (peer->Connected()) peer->SendRaw("\rSendOK");
  });
  // Keep-alives every 50 ms, well within the deadline, still do not save the connection.
  keepAlive.start(50);
  for (auto* group : {&silent, &keptAlive})
    for (auto& peer : *group) EXPECT_TRUE(peer->WaitClosed(5000));
  EXPECT_TRUE(traderQuotes->Connected());
  EXPECT_TRUE(traderChart->Connected());
  EXPECT_TRUE(trader->Request(65535));  // an account's connection may be silent
}

// Connections that never log in, from a few addresses (Linux routes all of 127/8 to lo), get
// the places kept for them and no more: the ports go on accepting, a client on its way to a
// login keeps its place, a trader logs in and the admin control answers.
TEST_F(DealerServerTest, ConnectionsWithoutALoginCannotLockOutTradersOrTheAdmin) {
  // 24 connections at most, 12 of them without a login, and 4 per address. Six addresses × 4
  // sockets make 24, spread round-robin over the three client ports.
  StartServer(":memory:", [](TDealerOptions& Options) {
    Options.MaxConnections = 24;
    Options.MaxAnonymousConnections = 12;
    Options.MaxConnectionsPerAddress = 4;
    Options.IdleTimeoutMs = 0;
  });
  auto early = Peer(Server->TradePort());
  // The early connection is counted before the flood, so it holds its place.
  ASSERT_TRUE(PumpUntil([&] { return Status("connections") == 1; }));
  const uint16_t ports[] = {Server->TradePort(), Server->QuotePort(), Server->ChartPort()};
  std::vector<std::unique_ptr<QTcpSocket>> flood;
  for (int host = 2; host <= 7; ++host) {
    for (int i = 0; i < 4; ++i) {
      flood.push_back(std::make_unique<QTcpSocket>());
      flood.back()->bind(QHostAddress(QString("127.0.0.%1").arg(host)));
      flood.back()->connectToHost(QHostAddress::LocalHost, ports[i % 3]);
    }
  }
  // Every one of them either holds a place or has been closed.
  ASSERT_TRUE(PumpUntil([&] {
    // The sum holds only when no socket is still pending: each one is either counted by the server
    // or closed.
    const auto closed = std::count_if(flood.begin(), flood.end(), [](const auto& socket) {
      return socket->state() == QAbstractSocket::UnconnectedState;
    });
    return Status("connections") + closed == 1 + int(flood.size());
  }));
  // The anonymous share is full at exactly 12.
  EXPECT_EQ(Status("anonymous"), 12);

  // The early connection keeps its place and can still log in after the flood.
  const auto login = early->Request(306, Encode(Account(kDemo, kDemoPassword)));
  ASSERT_TRUE(login);
  EXPECT_EQ(login->Code, 103);
  auto trader = Trader("100002");
  EXPECT_TRUE(trader->Request(65535));
  auto quotes = Peer(Server->QuotePort());
  EXPECT_TRUE(quotes->WaitBody());  // vouched for by the logins of its address
  EXPECT_LE(Status("anonymous"), 12);
  // The admin port is still answered with a status line starting "ok ".
  const TAdminExchange admin = AdminOverPort(Server->AdminPort(), "status\n", 1);
  ASSERT_EQ(admin.Answers.size(), 1u);
  EXPECT_EQ(admin.Answers[0].substr(0, 3), "ok ");
}

// 127.0.0.2 stands for the network: a port that listens on every address answers there.
TEST_F(DealerServerTest, AdminControlStaysOnLoopbackWhenTheOtherPortsListenEverywhere) {
  // Client ports listen on every address, while the admin stays on loopback unless AdminHost says
  // otherwise.
  StartServer(":memory:", [](TDealerOptions& Options) { Options.Host = "0.0.0.0"; });
  const auto reaches = [](const char* Address, uint16_t Port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(Address), Port);
    // Waits until the socket connects or reports an error, so a refused connection ends the wait
    // at once.
    PumpUntil([&] {
      return socket.state() == QAbstractSocket::ConnectedState || socket.error() != QAbstractSocket::UnknownSocketError;
    });
    return socket.state() == QAbstractSocket::ConnectedState;
  };
  EXPECT_TRUE(reaches("127.0.0.2", Server->TradePort()));
  EXPECT_FALSE(reaches("127.0.0.2", Server->AdminPort()));
  EXPECT_TRUE(reaches("127.0.0.1", Server->AdminPort()));
}

TEST_F(DealerServerTest, AdminOffLoopbackRefusesToStartWithoutASecret) {
  // A separate server with its own options; the fixture's server keeps running, and all ports are
  // picked by the system.
  TDealerOptions options;
  options.TradePort = options.QuotePort = options.ChartPort = options.AdminPort = 0;
  options.AdminHost = "0.0.0.0";
  TDealerServer open(options);
  std::string error;
  EXPECT_FALSE(open.Start(error));
  EXPECT_NE(error.find("--admin-secret FILE"), std::string::npos) << error;
  // A server that failed to start reports 0 for its admin port.
  EXPECT_EQ(open.AdminPort(), 0);  // nothing listens
}

TEST_F(DealerServerTest, AdminWithASecretTakesCommandsOnlyAfterIt) {
  StartServer(":memory:", [](TDealerOptions& Options) { Options.AdminSecret = "s3cret line"; });
  struct Case {
    const char* Sent;
    std::vector<std::string> Answers;
    bool Closed;
  };
  // A prefix of the secret, an extra character, other letter case and an empty line are each
  // refused and closed; a secret line ending in CRLF is accepted.
  const Case cases[] = {
      {"pause\n", {"error wrong secret"}, true},
      {"s3cret lin\npause\n", {"error wrong secret"}, true},
      {"s3cret line!\npause\n", {"error wrong secret"}, true},
      {"S3CRET LINE\npause\n", {"error wrong secret"}, true},
      {"\npause\n", {"error wrong secret"}, true},
      {"s3cret line\r\nrefuse maybe\n", {"ok", "error usage: refuse on|off"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Sent);
    // One answer more than expected is waited for only where the control closes the connection.
    const TAdminExchange exchange = AdminOverPort(Server->AdminPort(), c.Sent, c.Answers.size() + c.Closed);
    EXPECT_EQ(exchange.Answers, c.Answers);
    EXPECT_EQ(exchange.Closed, c.Closed);
  }
  // None of the refused cases let their "pause" through.
  EXPECT_NE(Server->Admin("status").find(" quotes=running"), std::string::npos);  // no "pause" got through
  const TAdminExchange right = AdminOverPort(Server->AdminPort(), "s3cret line\npause\n", 2);
  // The right secret is answered "ok" before the command after it.
  EXPECT_EQ(right.Answers, (std::vector<std::string>{"ok", "ok"}));
  EXPECT_NE(Server->Admin("status").find(" quotes=paused"), std::string::npos);
}

TEST_F(DealerServerTest, ManyFramesAtOnceDoNotMakeAnotherClientWait) {
  auto good = Trader();
  auto flood = Peer(Server->TradePort());
  std::string frames;
  const int count = 200;
  // 200 probe frames, each with a 4-byte tag, code 65535 and 60 KiB of 'x'.
  for (uint32_t tag = 1; tag <= count; ++tag) {
    std::string body(6, '\0');
    std::memcpy(body.data(), &tag, 4);
    const uint16_t probe = 65535;
    std::memcpy(body.data() + 4, &probe, 2);
    frames += EncodeFrame(body + std::string(60 * 1024, 'x'));  // a few hundred bytes on the wire
  }
  flood->SendRaw(frames);
  ASSERT_TRUE(good->Request(65535));
  // The good client was answered before all 200 probes were, so the flood's frames were not all
  // handled first.
  EXPECT_LT(flood->Received(), std::size_t(count));  // the flood was not all handled first
  // The flood is not dropped; every probe is answered in the end.
  EXPECT_TRUE(PumpUntil([&] { return flood->Received() == std::size_t(count); }));
}
