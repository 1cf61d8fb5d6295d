#include "client/session/UAppDM.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "Public/DebugLog.h"
#include "Public/SoftDistribution.h"
#include "Public/ToolsUtils.h"
#include "client/model/UClientConfig.h"
#include "client/model/UMessageIds.h"
#include "client/model/USYSResources.h"
#include "client/model/UTickContainer.h"
#include "client/model/UTickUpdateObserver.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"
#include "client/transport/UIPClientTrading.h"

namespace fs = std::filesystem;

namespace {

constexpr int PracticeAccount = 0;
constexpr int LiveAccount = 1;
constexpr int TradingTimeout = 25000;
constexpr int ProbeTimeout = 1000;
constexpr int DownloadAttempts = 3;

#ifdef _WIN32
const char* const UpdaterExe = "qmxtum.exe";
#else
const char* const UpdaterExe = "qmxtum";
#endif

bool Blank(const std::string& S) { return Trim(S).empty(); }

// The language setting comes from a file the user can edit; whatever it says, the language file
// stays in the program folder.
std::string LanguageFileName(std::string Setting) {
  std::replace(Setting.begin(), Setting.end(), '\\', '/');
  const std::string Name = fs::path(Setting).filename().string();
  return Name.empty() || Name == "." || Name == ".." ? "Simplified" : Name;
}

}  // namespace

struct TAppDM::TServerPair {
  std::string HostA;
  std::string HostB;
  int TradePort = 0;
  int TickPort = 0;

  // Line 1 is the first carrier; an undetermined line uses the second one's hosts too.
  const std::string& Host(int Line) const { return Line == 1 ? HostA : HostB; }
};

TAppDM::TAppDM(const std::string& ProgramDir, bool DebugMode, QObject* Parent)
    : QObject(Parent),
      ProgramDir(ProgramDir),
      ManifestFile(JoinPath({ProgramDir, "Distribution.dst"})),
      DebugMode(DebugMode) {}

TAppDM::~TAppDM() { DataModuleDestroy(); }

void TAppDM::DataModuleCreate() {
  Distribution = std::make_unique<TSoftDistribution>();
  try {
    Distribution->LoadFromFile(ManifestFile);
  } catch (const std::exception& E) {
    // A missing manifest leaves the defaults; the settings below still apply.
    DebugLog(std::string("TAppDM.DataModuleCreate ") + E.what());
  }
  ReplaceUpdater();

  Config = std::make_unique<TClientConfig>();
  Resources = std::make_unique<TSYSResources>();
  TickContainer = std::make_unique<TTickContainer>();
  Session = std::make_unique<TSessionData>();
  Trading = std::make_unique<TClientTrading>(*Session, *Config, *Resources, *TickContainer);
  Trading->Timeout = TradingTimeout;
  connect(Trading.get(), &TClientTrading::OnServerExit, this, &TAppDM::OnServerExit);

  LoadSettings();
}

void TAppDM::LoadSettings() {
  Config->LoadConfig(ProgramDir, DebugMode);
  if (!DebugMode) {
    Config->QMX_Host = Distribution->TradeHost;
    Config->Trade_Port = Distribution->TradePort;
    Config->Tick_Port = Distribution->TickPort;
    Config->TickCenter_Host = Distribution->DataHost;
    Config->TickCenter_Port = Distribution->DataPort;
  }
  Resources->FileName = JoinPath({ProgramDir, LanguageFileName(Config->SYSResourceFile)});
  Resources->LoadFromFile();
  const std::string CntConfig = JoinPath({ProgramDir, "CntConfig.ini"});
  if (fs::exists(CntConfig)) DebugFlag = IniReadBool(CntConfig, "Client", "Debug", false);
}

// A downloaded updater can only replace the old one while that one is not running.
void TAppDM::ReplaceUpdater() {
  const fs::path NewFile = fs::path(ProgramDir) / "qmxtum.new";
  const fs::path ExeFile = fs::path(ProgramDir) / UpdaterExe;
  std::error_code Ignored;
  if (!fs::exists(NewFile, Ignored) || !fs::exists(ExeFile, Ignored)) return;
  KillProcessByName(UpdaterExe);
  QThread::msleep(500);
  fs::remove(ExeFile, Ignored);
  QThread::msleep(500);
  fs::copy_file(NewFile, ExeFile, fs::copy_options::overwrite_existing, Ignored);
}

void TAppDM::DataModuleDestroy() {
  if (!Trading && !Resources) return;
  if (DebugFlag && Resources) {
    try {
      Resources->SaveToFile();
    } catch (const std::exception& E) {
      DebugLog(std::string("TAppDM.DataModuleDestroy ") + E.what());
    }
  }
  // The quote store goes first: its observers are session lists. The trading operations go
  // before everything they were handed.
  TickContainer.reset();
  Trading.reset();
  Session.reset();
  Distribution.reset();
  Config.reset();
  Resources.reset();
}

TAppDM::TServerPair TAppDM::Pair(int Number) const {
  const TSoftDistribution& D = *Distribution;
  switch (Number) {
    case 1: return {D.TradeHost, D.TradeHostB, D.TradePort, D.TickPort};
    case 2: return {D.TradeHost2, D.TradeHost2B, D.TradePort2, D.TickPort2};
    case 3: return {D.TradeHost3, D.TradeHost3B, D.TradePort3, D.TickPort3};
    case 4: return {D.TradeHost4, D.TradeHost4B, D.TradePort4, D.TickPort4};
    default: return {D.TradeHost5, D.TradeHost5B, D.TradePort5, D.TickPort5};
  }
}

// The main window keeps short values of the fifth host for another purpose, so only a real host
// name makes that pair usable.
bool TAppDM::PairConfigured(int Number) const {
  const std::string& Host = Pair(Number).HostA;
  return Number == 5 ? Host.size() > 4 : !Host.empty();
}

std::string TAppDM::DataHostOf(int Line) const {
  return Line == 1 ? Distribution->DataHost : Distribution->DataHost2;
}

std::string TAppDM::LoginFailureText(int Code) const {
  return Resources->GetTextById("", Code, Resources->GetText("", MsgLoginFailedKey, ""));
}

bool TAppDM::Probe(const std::string& Host, int Port, int& Millis) {
  TIPClientTrading Channel;
  Channel.Compress = true;
  Channel.ReplyTimeout = ProbeTimeout;
  return Channel.ProbeServer({Host, Port, Config->Firewall}, Millis);
}

bool TAppDM::PingHost(const std::string& Host, int Port) {
  int Millis = 0;
  return !Host.empty() && Port != 0 && Probe(Host, Port, Millis);
}

bool TAppDM::ProbeLine(const std::string& HostA, const std::string& HostB, int& Line, int Port) {
  if (HostA == HostB) {
    Line = 1;
    return true;
  }
  int MillisA = 0;
  int MillisB = 0;
  const bool AnswerA = Probe(HostA, Port, MillisA);
  const bool AnswerB = Probe(HostB, Port, MillisB);
  if (AnswerA && AnswerB)
    Line = MillisA < MillisB ? 1 : 2;
  else if (AnswerA || AnswerB)
    Line = AnswerA ? 1 : 2;
  else
    return false;
  return true;
}

void TAppDM::SetServer(const std::string& Host, int TradePort, int TickPort,
                       const std::string& DataHost, int DataPort) {
  Trading->SetConnected(false);
  Config->QMX_Host = Host;
  Config->Trade_Port = TradePort;
  Config->Tick_Port = TickPort;
  Config->TickCenter_Host = DataHost;
  Config->TickCenter_Port = DataPort;
  Trading->SetConnected(true);
}

// A pass walks the pairs in order until one answers; an unconfigured pair ends the pass without
// a line, which leaves the choice to the second carrier's hosts.
bool TAppDM::ProbePass(int& Line) {
  for (int Number = 1; Number <= 5; ++Number) {
    if (Number > 1 && !PairConfigured(Number)) return true;
    const TServerPair P = Pair(Number);
    if (ProbeLine(P.HostA, P.HostB, Line, P.TradePort)) return true;
  }
  return false;
}

bool TAppDM::ChooseLine(int AccountType, int& Line, std::string& ErrorText) {
  const bool Live = AccountType == LiveAccount;
  const int Tested = Live ? 2 : 1;
  const bool CanTest = !Live || PairConfigured(2);
  if (Line != 0 && CanTest && !PingHost(Pair(Tested).Host(Line), Pair(Tested).TradePort)) Line = 0;
  if (Line == 0 && CachedLine != 0) Line = CachedLine;
  if (Line == 0 && CanTest) {
    int Probed = 0;
    if (ProbeLine(Pair(Tested).HostA, Pair(Tested).HostB, Probed, Pair(Tested).TradePort)) {
      Line = Probed;
      CachedLine = Probed;
    }
  }
  if (Line != 0) return true;
  for (int Pass = 0; Pass < 3; ++Pass)
    if (ProbePass(Line)) return true;
  ErrorText = Trading->TextById(MsgNetwork);
  return false;
}

bool TAppDM::LoginOnPair(int Number, int Line, int& ErrorCode) {
  const TServerPair P = Pair(Number);
  SetServer(P.Host(Line), P.TradePort, P.TickPort, DataHostOf(Line), Distribution->DataPort);
  return Trading->Login(Session->Customer, ErrorCode);
}

// Live accounts may live on any of pairs 2 to 5: an unknown account or a silent server moves on
// to the next pair, any other refusal is final.
bool TAppDM::LoginLive(int Line, std::string& ErrorText, int& ServerIndex) {
  int Code = 0;
  for (int Number = 2; Number <= 5; ++Number) {
    if (Number > 2 && !PairConfigured(Number)) continue;
    if (LoginOnPair(Number, Line, Code)) {
      ServerIndex = Number;
      return true;
    }
    if (Code != MsgNoAccount && Code != MsgNetwork) break;
  }
  ErrorText = LoginFailureText(Code);
  return false;
}

bool TAppDM::Login(const std::string& CustId, const std::string& Password, std::string& ErrorText,
                   int& ServerIndex, int& NetLine, int AccountType) {
  Session->Customer.CustId = CustId;
  Session->Customer.password = PasswordDigest(Password);
  Session->Customer.itype = AccountType;
  int Code = 0;

  if (DebugMode) {
    Trading->SetConnected(true);
    if (!Trading->Login(Session->Customer, Code)) {
      ErrorText = LoginFailureText(Code);
      return false;
    }
    Session->Customer.bOnline = 1;
    NetLine = 0;
    ServerIndex = 1;
    return true;
  }

  if (AccountType != PracticeAccount && AccountType != LiveAccount) {
    ErrorText = LoginFailureText(Code);
    return false;
  }
  int Line = NetLine;
  if (!ChooseLine(AccountType, Line, ErrorText)) return false;

  if (AccountType == LiveAccount && !Blank(Distribution->TradeHost2)) {
    if (!LoginLive(Line, ErrorText, ServerIndex)) return false;
  } else {
    if (!LoginOnPair(1, Line, Code)) {
      ErrorText = LoginFailureText(Code);
      return false;
    }
    ServerIndex = 1;
  }
  Session->Customer.bOnline = 1;
  NetLine = Line;
  return true;
}

bool TAppDM::DownloadAccount(std::string& ErrorText, const TProgressEvent& OnProgress,
                             const TDoneEvent& OnDone, const TStartEvent& OnStart) {
  QElapsedTimer Started;
  Started.start();
  auto Progress = [&OnProgress](int Step) {
    if (OnProgress) OnProgress(Step);
  };
  // Each step gets three chances; a step whose operation words no message still explains itself.
  // The text starts empty for every step: a retried step that then succeeded must not lend its
  // message to a later failure.
  auto Step = [this, &ErrorText](const std::function<bool()>& Run) {
    ErrorText.clear();
    for (int Attempt = 0; Attempt < DownloadAttempts; ++Attempt)
      if (Run()) return true;
    if (ErrorText.empty()) ErrorText = Trading->TextById(MsgUnknown);
    return false;
  };
  TSessionData& S = *Session;
  if (OnStart) OnStart(9);
  Progress(1);
  if (!Step([&] { return Trading->GetParams(S.Params, ErrorText); })) return false;
  S.PendBillUseMrg = S.Params.GetInt("PendBillUseMrg", 0);
  S.BatchCloseAll = S.Params.GetBool("BatchCloseAll", false);
  Progress(2);
  if (!Step([&] { return Trading->GetCompany("root", S.RootCompany, ErrorText); })) return false;
  Progress(3);
  if (!Step([&] { return Trading->GetCustomer(S.Customer.CustId, S.Customer, ErrorText); }))
    return false;
  S.Customer.PendingUsesMargin = S.PendBillUseMrg == 1;
  Progress(4);
  if (!Step([&] { return Trading->GetCompany(S.Customer.CompId, S.Company, ErrorText); }))
    return false;
  Progress(5);
  if (!Step([&] { return Trading->GetProducts(S.Products, ErrorText); })) return false;
  Progress(6);
  if (!Step([&] { return Trading->GetCompParams(S.Customer.CompId, S.CompParams); })) return false;
  Progress(7);
  if (!Step([&] { return Trading->QueryBillsOfState(S.Customer.CustId, 1, ErrorText, S.Bills); }))
    return false;
  Progress(8);
  if (!Step([&] { return Trading->QueryBillsOfState(S.Customer.CustId, 2, ErrorText, S.PendBills); }))
    return false;
  Progress(9);
  FilterProducts();
  if (OnDone) OnDone();
  DebugLogFmt("0000000   %d", int(Started.elapsed()));
  return true;
}

// Products the account's company may not trade are removed; those without a company entry stay.
void TAppDM::FilterProducts() {
  TProducts& Products = Session->Products;
  TListLock Lock(Products);
  for (int i = Products.Count() - 1; i >= 0; --i)
    if (!Session->CompParams.CanTradeSymbol(Session->Customer.CompId, Products.Items(i)->Symbol))
      Products.Delete(i);
}

bool TAppDM::ConnectDefault(std::string& ErrorText) {
  if (DebugMode) {
    Trading->SetConnected(true);
    return Trading->Connected();
  }
  int Line = 0;
  const TServerPair P = Pair(1);
  if (!ProbeLine(P.HostA, P.HostB, Line, P.TradePort)) {
    ErrorText = Trading->TextById(MsgNetwork);
    return false;
  }
  SetServer(P.Host(Line), P.TradePort, P.TickPort, DataHostOf(Line), Distribution->DataPort);
  return true;
}

void TAppDM::RegisterObservers() {
  TickContainer->AddObserver(&Session->Products);
  TickContainer->AddObserver(&Session->Bills);
  TickContainer->AddObserver(&Session->PendBills);
}

void TAppDM::StartQuotes(bool Start) {
  if (Start) TickContainer->Endpoint = Config->TickEndpoint();
  TickContainer->SetActive(Start);
}

bool TAppDM::StartSession(TTickUpdateObserver* Viewer, std::string& ErrorText) {
  RegisterObservers();
  if (Viewer) TickContainer->AddObserver(Viewer);
  StartQuotes(true);
  Trading->SendStartCommand();
  // The dealer pushed nothing between the download and the start: a fill, a stop or a deposit
  // of that moment would otherwise stay unseen until the next push of its kind.
  return Trading->ReloadAccount(ErrorText);
}

bool TAppDM::RefreshAccount() {
  return Trading->RequestAccountRefresh(Session->Customer.CustId);
}
