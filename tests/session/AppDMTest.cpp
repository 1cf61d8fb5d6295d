// The controller against scripted peers: server pairs and network lines, the nine-step
// download, the updater replacement and the end of a run.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FakeTradingServer.h"
#include "Public/AnsiCodec.h"
#include "Public/SoftDistribution.h"
#include "client/model/UClientConfig.h"
#include "client/model/UCompParams.h"
#include "client/model/UCompanys.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/model/USYSParams.h"
#include "client/model/USYSResources.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"
#include "client/session/UClientTrading.h"
#include "client/transport/UFirewallHandshake.h"
#include "client/transport/UIPClientTrading.h"
#include "client/transport/UIPClientX.h"
#include "client/model/UTickContainer.h"
#include "Public/ToolsUtils.h"

namespace {

using Fake = FakeTradingServer;
// Drives TAppDM, created over a fresh temporary folder, against FakeTradingServer peers that
// answer each command with a scripted reply code, payload and optional delay. Login tests set host
// pairs and ports on Distribution, then read back the chosen server index and net line, CachedLine
// and the config hosts. The Download tests script every command DownloadAccount sends and record
// its step, done and maximum callbacks. The rest check what creating and destroying the DM does to
// files in that folder: the updater swap, the language file path, and writing that file in debug
// mode.
constexpr uint16_t ProbeCode = 65535;
// The command the login request arrives on; the fakes count it to show which line or pair was
// asked to log in.
constexpr uint16_t LoginCode = 306;

// Serializes one model item through its own WriteToStream, so a scripted reply carries the bytes
// the client decodes for that type.
template <class T>
std::string Record(const T& Item) {
  std::string S;
  Item.WriteToStream(S);
  return S;
}

// Reads the whole file in binary mode, so the comparison sees the bytes exactly as written.
std::string ReadFile(const std::filesystem::path& P) {
  std::ifstream In(P, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// The temporary stream is flushed and closed at the end of this statement, so the file is complete
// before a following Create reads it.
void WriteFile(const std::filesystem::path& P, const std::string& Text) {
  std::ofstream(P, std::ios::binary) << Text;
}

// Each test gets its own QTemporaryDir as the program folder; files written there before Create
// are what start-up finds, and the folder is removed with the fixture.
class AppDM : public ::testing::Test {
 protected:
  // Runs DataModuleCreate before returning, so start-up effects (language file choice, updater
  // replacement, the debug flag from CntConfig.ini) are already visible to the caller.
  std::unique_ptr<TAppDM> Create(bool DebugMode) {
    auto DM = std::make_unique<TAppDM>(Dir.path().toStdString(), DebugMode);
    DM->DataModuleCreate();
    return DM;
  }

  // Expected messages come from the DM's own resource table in the default language rather than
  // from fixed strings; an id the table lacks would compare as "?".
  std::string Text(TAppDM& DM, int Id) { return DM.Resources->GetTextById("", Id, "?"); }

  QTemporaryDir Dir;
};

// Two carriers on one port: the first line's host answers its probe late.
TEST_F(AppDM, FasterLineWinsAndIsReusedOnTheNextLogin) {
  Fake LineA("127.0.0.1");
  Fake LineB("127.0.0.2", LineA.Port());
  ASSERT_TRUE(LineB.Listening());
  // LineA's probe answer is delayed by 300 ms while LineB answers at once, so the second line is
  // the faster one.
  LineA.On(ProbeCode, Fake::Always(Fake::Reply(ProbeCode, {}, 300)));
  LineB.On(ProbeCode, Fake::Always(Fake::Reply(ProbeCode)));
  for (Fake* F : {&LineA, &LineB}) {
    // Both lines accept the login, so the choice of line rests on probe timing alone.
    F->On(LoginCode, Fake::Always(Fake::Reply(103)));
    F->On(307, Fake::Always(Fake::Reply(103)));  // the reconnect of a logged-in account
  }

  auto DM = Create(false);
  DM->Distribution->TradeHost = "127.0.0.1";
  DM->Distribution->TradeHostB = "127.0.0.2";
  DM->Distribution->TradePort = LineA.Port();
  std::string ErrorText;
  int ServerIndex = 0, NetLine = 0;
  ASSERT_TRUE(DM->Login("8001", "secret", ErrorText, ServerIndex, NetLine, 0)) << ErrorText;
  EXPECT_EQ(NetLine, 2);
  EXPECT_EQ(ServerIndex, 1);
  EXPECT_EQ(DM->CachedLine, 2);
  EXPECT_EQ(DM->Config->QMX_Host, "127.0.0.2");
  EXPECT_EQ(LineB.Count(LoginCode), 1);
  EXPECT_EQ(LineA.Count(LoginCode), 0);

  // A second login with NetLine reset to 0 must take CachedLine without probing again, so the
  // probe total on both fakes must stay the same.
  const int ProbesBefore = LineA.Count(ProbeCode) + LineB.Count(ProbeCode);
  NetLine = 0;
  ASSERT_TRUE(DM->Login("8001", "secret", ErrorText, ServerIndex, NetLine, 0)) << ErrorText;
  EXPECT_EQ(NetLine, 2);
  EXPECT_EQ(LineA.Count(ProbeCode) + LineB.Count(ProbeCode), ProbesBefore);
}

TEST_F(AppDM, EqualHostsNeedNoProbe) {
  Fake Server;
  Server.On(ProbeCode, Fake::Always(Fake::Reply(ProbeCode)));
  Server.On(LoginCode, Fake::Always(Fake::Reply(103)));
  auto DM = Create(false);
  DM->Distribution->TradeHost = DM->Distribution->TradeHostB = "127.0.0.1";
  DM->Distribution->TradePort = Server.Port();
  std::string ErrorText;
  int ServerIndex = 0, NetLine = 0;
  ASSERT_TRUE(DM->Login("8001", "secret", ErrorText, ServerIndex, NetLine, 1)) << ErrorText;
  EXPECT_EQ(NetLine, 1);
  EXPECT_EQ(ServerIndex, 1);  // a live account without a second pair stays on the first
  EXPECT_EQ(Server.Count(ProbeCode), 0);
  EXPECT_EQ(DM->Session->Customer.bOnline, 1);
  // The session keeps PasswordDigest of the typed password, not the password itself.
  EXPECT_EQ(DM->Session->Customer.password, PasswordDigest("secret"));
}

TEST_F(AppDM, ConnectDefaultOpensTheFirstPairWithoutLoggingIn) {
  Fake Server;
  // The fake has no handlers: ConnectDefault only opens the connection, and no login command may
  // reach it.
  auto DM = Create(false);
  DM->Distribution->TradeHost = DM->Distribution->TradeHostB = "127.0.0.1";
  DM->Distribution->TradePort = Server.Port();
  DM->Distribution->DataHost = "127.0.0.9";
  std::string ErrorText;
  ASSERT_TRUE(DM->ConnectDefault(ErrorText));
  EXPECT_TRUE(DM->Trading->Connected());
  EXPECT_EQ(DM->Config->Trade_Port, Server.Port());
  EXPECT_EQ(DM->Config->TickCenter_Host, "127.0.0.9");  // line 1 takes the first data host
  EXPECT_EQ(Server.Count(LoginCode), 0);
}

// Live accounts move on over pairs 2 to 5 only for an unknown account or a silent server.
TEST_F(AppDM, LiveAccountWalksThePairsOnlyForUnknownAccounts) {
  // Each case refuses the login on pair 2 with a text id and varies pairs 3 and 5; pair 1 must
  // never receive this account's login.
  struct Case {
    int RefusalOnPair2;
    std::string Pair5Host;  // pairs 3 and 4 are not configured
    bool Pair3Configured;
    bool Ok;
    int ServerIndex;
    int Pair3Logins;
  };
  // Trace: 20003 moves on to pair 3, which accepts, giving ServerIndex 3 and one login there.
  // 20005 and 20004 stop at once with their own text. In the last case pair 3 is empty and pair
  // 5's host "2" is skipped, so the run ends with the 20003 text.
  const Case Cases[] = {
      {20003, "", true, true, 3, 1},
      {20005, "", true, false, 0, 0},
      {20004, "", true, false, 0, 0},
      {20003, "2", false, false, 0, 0},  // a short fifth host is never a server
  };
  for (const Case& C : Cases) {
    Fake Pair1, Pair2, Pair3;
    Pair1.On(LoginCode, Fake::Always(Fake::Reply(103)));
    // A 200 reply whose payload starts with a 32-bit text id is a refusal; that id picks the
    // expected ErrorText.
    Pair2.On(LoginCode, Fake::Always(Fake::Reply(200, Fake::Int32(C.RefusalOnPair2))));
    Pair3.On(LoginCode, Fake::Always(Fake::Reply(103)));
    auto DM = Create(false);
    TSoftDistribution& D = *DM->Distribution;
    D.TradeHost = D.TradeHostB = D.TradeHost2 = D.TradeHost2B = "127.0.0.1";
    D.TradePort = Pair1.Port();
    D.TradePort2 = Pair2.Port();
    if (C.Pair3Configured) {
      D.TradeHost3 = D.TradeHost3B = "127.0.0.1";
      D.TradePort3 = Pair3.Port();
    }
    D.TradeHost5 = D.TradeHost5B = C.Pair5Host;
    // Pair 5 always points at Pair3's port, so Pair3Logins also counts any login that reached pair
    // 5.
    D.TradePort5 = Pair3.Port();
    std::string ErrorText;
    int ServerIndex = 0, NetLine = 0;
    EXPECT_EQ(DM->Login("9001", "secret", ErrorText, ServerIndex, NetLine, 1), C.Ok);
    EXPECT_EQ(Pair1.Count(LoginCode), 0);
    EXPECT_EQ(Pair3.Count(LoginCode), C.Pair3Logins) << C.RefusalOnPair2;
    if (C.Ok) {
      EXPECT_EQ(ServerIndex, C.ServerIndex);
    } else {
      EXPECT_EQ(ErrorText, Text(*DM, C.RefusalOnPair2));
      // The rejected fifth host must not have been written to the config either.
      EXPECT_NE(DM->Config->QMX_Host, "2");
    }
  }
}

// The trading and the quote connection both go through the firewall the user set.
TEST_F(AppDM, ConnectionsGoThroughTheUsersFirewall) {
  // Listening and then closing at once yields a local port that nothing listens on; the test only
  // reads back the firewall settings, so no firewall has to answer.
  QTcpServer Closed;
  Closed.listen(QHostAddress::LocalHost, 0);
  const int ClosedPort = Closed.serverPort();
  Closed.close();
  auto DM = Create(false);
  DM->Config->Firewall = {fwSocks5, "127.0.0.1", ClosedPort, "user", "secret"};
  // Marked connected with no server behind it; only the endpoint settings of the two connections
  // are inspected.
  DM->Trading->SetConnected(true);
  DM->StartQuotes(true);
  // Both the trading channel and the quote client must carry the firewall type, host, port, user
  // and password set in Config.
  const TIPClientBase* Connections[] = {&DM->Trading->Channel(), &DM->TickContainer->IPClient()};
  for (const TIPClientBase* C : Connections) {
    const TFirewall& F = C->Endpoint.Firewall;
    EXPECT_EQ(F.Type, fwSocks5);
    EXPECT_EQ(F.Host, "127.0.0.1");
    EXPECT_EQ(F.Port, ClosedPort);
    EXPECT_EQ(F.User, "user");
    EXPECT_EQ(F.Password, "secret");
  }
  // Stops the quote connection again before the DM is destroyed.
  DM->StartQuotes(false);
}

TEST_F(AppDM, NoServerAnsweringEndsWithTheNetworkMessage) {
  Fake Dead;  // listens, never answers a probe
  QTcpServer Closed;
  Closed.listen(QHostAddress::LocalHost, 0);
  const int ClosedPort = Closed.serverPort();
  Closed.close();
  auto DM = Create(false);
  TSoftDistribution& D = *DM->Distribution;
  D.TradeHost = "127.0.0.1";
  D.TradeHostB = "127.0.0.2";
  D.TradePort = Dead.Port();
  // Every pair configured: only then is a pass without any answer a failure.
  D.TradeHost2 = D.TradeHost3 = D.TradeHost4 = D.TradeHost5 = "127.0.0.1";
  // Pairs 2 to 5 all point at the closed port, so every attempt on them fails to connect.
  D.TradePort2 = D.TradePort3 = D.TradePort4 = D.TradePort5 = ClosedPort;
  std::string ErrorText;
  int ServerIndex = 0, NetLine = 0;
  EXPECT_FALSE(DM->Login("8001", "secret", ErrorText, ServerIndex, NetLine, 0));
  // 10002 is the network message the test name refers to; since no probe was answered, Dead never
  // sees a login.
  EXPECT_EQ(ErrorText, Text(*DM, 10002));
  EXPECT_EQ(Dead.Count(LoginCode), 0);
}

// A refusal under an id the table lacks reads as the general login failure, in the language's words.
TEST_F(AppDM, RefusalUnderAnUnknownIdReadsAsTheLoginFailure) {
  Fake Server;
  Server.On(LoginCode, Fake::Always(Fake::Reply(200, Fake::Int32(29999))));
  const std::string Cases[] = {"", "Login refused."};  // empty: the built-in text
  for (const std::string& Translation : Cases) {
    auto DM = Create(false);
    // Replaces the default text under the key "LoginFailed", which the unknown refusal must then
    // show instead of the built-in one.
    if (!Translation.empty()) DM->Resources->SetDefault("", "LoginFailed", true, Translation);
    TSoftDistribution& D = *DM->Distribution;
    D.TradeHost = D.TradeHostB = "127.0.0.1";
    D.TradePort = Server.Port();
    std::string ErrorText;
    int ServerIndex = 0, NetLine = 0;
    EXPECT_FALSE(DM->Login("8001", "secret", ErrorText, ServerIndex, NetLine, 0));
    // The built-in text is held in GBK, so the UTF-8 literal is converted before comparing.
    EXPECT_EQ(ErrorText, Translation.empty() ? Utf8ToGbk("帐号或密码错误，登录失败.") : Translation);
  }
}

// SetUp scripts one reply per download command, each carrying records built here. It then points a
// debug-mode DM at the fake with the connection already marked as up, so DownloadAccount runs
// without a login.
class Download : public AppDM {
 protected:
  void SetUp() override {
    TSYSParamItem Param;
    Param.ParamId = "PendBillUseMrg";
    // An active parameter (State 1) with value "1"; the first test expects it to show up as
    // PendingUsesMargin and Session->PendBillUseMrg.
    Param.ParamValue = "1";
    Param.State = 1;
    TCompanyItem Company;
    Company.CompId = "DEMO";
    TCustomerItem Customer;
    Customer.CustId = "8001";
    Customer.CompId = "DEMO";
    Customer.Balance = 1000;
    std::string Products;
    // Three products; the company parameters below decide which of them survive the download.
    for (const char* Symbol : {"EURUSD", "GBPUSD", "XAUUSD"}) {
      TProductItem P;
      P.Symbol = Symbol;
      P.DAmount = 100000;
      Products += Record(P);
    }
    std::string CompParams;
    // EURUSD may be traded, GBPUSD may not, and XAUUSD has no company entry at all.
    for (auto [Symbol, CanTrade] : {std::pair{"EURUSD", 1}, std::pair{"GBPUSD", 0}}) {
      TCompParamItem P;
      P.CompId = "DEMO";
      P.Symbol = Symbol;
      P.CanTrade = CanTrade;
      CompParams += Record(P);
    }
    Server.On(2041, Fake::Always(Fake::Reply(2041, Record(Param))));
    Server.On(2001, Fake::Always(Fake::Reply(2001, Record(Company))));
    Server.On(301, Fake::Always(Fake::Reply(301, Record(Customer))));
    Server.On(2012, Fake::Always(Fake::Reply(2012, Products)));
    Server.On(2501, Fake::Always(Fake::Reply(2501, CompParams)));
    // The bill query is answered with 106, which QueryBillsOfState accepts as an empty list.
    Server.On(6021, Fake::Always(Fake::Reply(106)));
    DM = Create(true);
    DM->Config->QMX_Host = "127.0.0.1";
    DM->Config->Trade_Port = Server.Port();
    DM->Trading->SetConnected(true);
    DM->Session->Customer.CustId = "8001";
  }

  // Clears Steps and Done so a second Run in one test reports only its own progress; Max_ keeps
  // its earlier value.
  bool Run(std::string& ErrorText) {
    Steps.clear();
    Done = false;
    return DM->DownloadAccount(
        ErrorText, [this](int Step) { Steps.push_back(Step); }, [this] { Done = true; },
        [this](int Max) { Max_ = Max; });
  }

  // Declared before DM, so DM is destroyed first while the fake is still alive.
  Fake Server;
  std::unique_ptr<TAppDM> DM;
  std::vector<int> Steps;
  bool Done = false;
  int Max_ = 0;
};

TEST_F(Download, NineStepsThenProductsFilteredByCompany) {
  std::string ErrorText;
  ASSERT_TRUE(Run(ErrorText)) << ErrorText;
  // The maximum is reported as 9, then each step from 1 to 9 in order, then the done callback.
  EXPECT_EQ(Max_, 9);
  EXPECT_EQ(Steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(Done);
  EXPECT_EQ(DM->Session->Customer.Balance, 1000);
  EXPECT_TRUE(DM->Session->Customer.PendingUsesMargin);
  EXPECT_EQ(DM->Session->PendBillUseMrg, 1);
  EXPECT_EQ(DM->Session->Products.FindItem("GBPUSD"), nullptr);  // its company may not trade it
  EXPECT_NE(DM->Session->Products.FindItem("EURUSD"), nullptr);
  EXPECT_NE(DM->Session->Products.FindItem("XAUUSD"), nullptr);  // no company entry: stays
  EXPECT_EQ(Server.LastPayload(2501), "DEMO");
}

TEST_F(Download, AStepFailingThreeTimesStopsWithItsMessage) {
  // Reply 999 to the customer request makes that step fail on every try.
  Server.On(301, Fake::Always(Fake::Reply(999)));
  std::string ErrorText;
  EXPECT_FALSE(Run(ErrorText));
  // The failing step is tried three times before the download gives up.
  EXPECT_EQ(Server.Count(301), 3);
  EXPECT_EQ(Server.Count(2001), 1);  // the step after it never ran
  EXPECT_EQ(ErrorText, Text(*DM, 10001));
  // Progress stops at the failing step 3, and the done callback never fires.
  EXPECT_EQ(Steps, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(Done);

  // A later failure leaves the product list as it came: no filtering.
  Server.On(301, Fake::Always(Fake::Reply(301, Record(DM->Session->Customer))));
  Server.On(6021, Fake::Always(Fake::Reply(999)));
  EXPECT_FALSE(Run(ErrorText));
  // The bill query now fails instead and is likewise tried three times.
  EXPECT_EQ(Server.Count(6021), 3);
  EXPECT_NE(DM->Session->Products.FindItem("GBPUSD"), nullptr);
}

// A step that was retried and then succeeded leaves no text behind for a later failure.
TEST_F(Download, AFailedStepShowsItsOwnText) {
  // Counts requests for the parameters step: the first goes unanswered, the second gets an
  // accepted reply with no records.
  int ParamsAsked = 0;
  Server.On(2041, [&ParamsAsked](uint16_t, const std::string&) {
    return ++ParamsAsked == 1 ? Fake::Silent() : Fake::Reply(2041);
  });
  Server.On(6021, Fake::Always(Fake::Reply(999)));
  DM->Trading->Channel().ReplyTimeout = 300;  // only the unanswered first request waits it out
  std::string ErrorText;
  // At step 2 the timeout goes back to 5000 ms, so no later reply is cut short.
  EXPECT_FALSE(DM->DownloadAccount(
      ErrorText, [this](int Step) { if (Step == 2) DM->Trading->Channel().ReplyTimeout = 5000; },
      nullptr, nullptr));
  // The parameters step succeeded on its second request. The text must be 10001 for the bill
  // query's failure, not the 10002 that an unanswered request produces.
  EXPECT_EQ(ParamsAsked, 2);
  EXPECT_EQ(Server.Count(6021), 3);
  EXPECT_EQ(ErrorText, Text(*DM, 10001));
}

TEST_F(Download, ServerExitReachesTheOwnerOfTheLoop) {
  std::string ErrorText;
  ASSERT_TRUE(Run(ErrorText));
  // The loop returns 0 only through OnServerExit; the 5 s timer otherwise exits it with 1.
  QEventLoop Loop;
  QObject::connect(DM.get(), &TAppDM::OnServerExit, &Loop, [&Loop] { Loop.exit(0); });
  QTimer::singleShot(5000, &Loop, [&Loop] { Loop.exit(1); });
  // An unasked 108 frame from the server, the push that the trading tests also answer with
  // OnServerExit.
  Server.Push(108, "");
  EXPECT_EQ(Loop.exec(), 0);
}

// The running updater is ended before its executable is replaced; the download stays.
TEST_F(AppDM, NewUpdaterReplacesTheOldOne) {
  const std::filesystem::path Folder = Dir.path().toStdString();
  // A copy of /bin/sleep named qmxtum gives a real running process at that path, and qmxtum.new
  // holds the replacement.
  std::filesystem::copy_file("/bin/sleep", Folder / "qmxtum");
  WriteFile(Folder / "qmxtum.new", "new updater");
  QProcess Running;
  Running.start(QString::fromStdString((Folder / "qmxtum").string()), {"30"});
  ASSERT_TRUE(Running.waitForStarted());

  auto DM = Create(false);
  // Create must end the running updater within 10 s, well before its 30 s sleep would finish, and
  // then put the contents of qmxtum.new in place of qmxtum.
  EXPECT_TRUE(Running.waitForFinished(10000));
  EXPECT_EQ(ReadFile(Folder / "qmxtum"), "new updater");
  EXPECT_TRUE(std::filesystem::exists(Folder / "qmxtum.new"));
}

TEST_F(AppDM, LanguageFileStaysInTheProgramFolder) {
  struct Case {
    std::string Setting;
    std::string FileName;
  };
  // Only the last path component of the setting is used, joined to the program folder:
  // "../../escape" and "..\\..\\escape" give "escape", and "/etc/passwd" gives "passwd". An empty
  // setting and ".." both fall back to "Simplified".
  const Case Cases[] = {
      {"", "Simplified"},
      {"English", "English"},
      {"../../escape", "escape"},
      {"..\\..\\escape", "escape"},
      {"/etc/passwd", "passwd"},
      {"..", "Simplified"},
  };
  const std::filesystem::path Folder = Dir.path().toStdString();
  for (const Case& C : Cases) {
    // The setting is read from the userConfig section of user.cfg, written with CRLF line ends
    // before each Create.
    WriteFile(Folder / "user.cfg", "[userConfig]\r\nSYSResourceFile=" + C.Setting + "\r\n");
    auto DM = Create(false);
    EXPECT_EQ(DM->Resources->FileName, (Folder / C.FileName).string()) << C.Setting;
  }
}

TEST_F(AppDM, DebugFlagWritesTheLanguageFileAtExit) {
  const std::filesystem::path Folder = Dir.path().toStdString();
  // Debug=1 in CntConfig.ini turns on DebugFlag even though Create passes false.
  WriteFile(Folder / "CntConfig.ini", "[Client]\r\nDebug=1\r\n");
  auto DM = Create(false);
  ASSERT_TRUE(DM->DebugFlag);
  const std::string LanguageFile = DM->Resources->FileName;
  // Asks for an id the table lacks, with a default text that the debug run must keep.
  DM->Resources->GetTextById("", 424242, "harvested");
  // Destroying the DM is what writes the language file.
  DM.reset();
  ASSERT_TRUE(std::filesystem::exists(LanguageFile));
  EXPECT_NE(ReadFile(LanguageFile).find("harvested"), std::string::npos);
}

}  // namespace
