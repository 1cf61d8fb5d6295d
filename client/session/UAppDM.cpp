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
#include "client/model/UCompParams.h"
#include "client/model/UCompanys.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustFunds.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UCustomer.h"
#include "client/model/UListLock.h"
#include "client/model/UMails.h"
#include "client/model/UProducts.h"
#include "client/model/USYSParams.h"
#include "client/model/USYSResources.h"
#include "client/model/UTickContainer.h"
#include "client/session/UClientTrading.h"
#include "client/transport/UIPClientTrading.h"
#include "client/session/UReportData.h"

namespace fs = std::filesystem;

namespace {

constexpr int PracticeAccount = 0;
constexpr int LiveAccount = 1;
constexpr int IdNetwork = 10002;
constexpr int IdNoAccount = 20003;
const char* const TextNetwork = "网络连接无效或操作超时网络连接无效或操作超时";
const char* const TextLoginFailed = "帐号或密码错误，登录失败.";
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
  Customer = std::make_unique<TCustomerItem>();
  Params = std::make_unique<TSYSParams>();
  RootCompany = std::make_unique<TCompanyItem>();
  Company = std::make_unique<TCompanyItem>();
  CompParams = std::make_unique<TCompParams>();
  Products = std::make_unique<TProducts>();
  Bills = std::make_unique<TCustBills>(false);
  Bills->Products = Products.get();
  PendBills = std::make_unique<TCustBills>(true);
  PendBills->Products = Products.get();
  Historys = std::make_unique<TCustHistorys>();
  Mails = std::make_unique<TMails>();
  Customer->Bills = Bills.get();
  Customer->PendBills = PendBills.get();
  TickContainer = std::make_unique<TTickContainer>();

  Trading = std::make_unique<TClientTrading>();
  Trading->Config = Config.get();
  Trading->CompParams = CompParams.get();
  Trading->Products = Products.get();
  Trading->Company = Company.get();
  Trading->Customer = Customer.get();
  Trading->Params = Params.get();
  Trading->Resources = Resources.get();
  Trading->TickContainer = TickContainer.get();
  Trading->Bills = Bills.get();
  Trading->PendBills = PendBills.get();
  Trading->Historys = Historys.get();
  Trading->Mails = Mails.get();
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
  TickContainer.reset();
  Distribution.reset();
  Trading.reset();
  Config.reset();
  Customer.reset();
  Params.reset();
  RootCompany.reset();
  Company.reset();
  Products.reset();
  CompParams.reset();
  Bills.reset();
  PendBills.reset();
  Resources.reset();
  Mails.reset();
  Historys.reset();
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
  return Trading->TextById(Code, TextLoginFailed);
}

bool TAppDM::Probe(const std::string& Host, int Port, int& Millis) {
  TIPClientTrading Channel;
  Channel.Compress = true;
  Channel.ReplyTimeout = ProbeTimeout;
  Config->CopyFirewallTo(Channel);
  return Channel.ProbeServer(Host, Port, Millis);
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
  ErrorText = Trading->TextById(IdNetwork, TextNetwork);
  return false;
}

bool TAppDM::LoginOnPair(int Number, int Line, int& ErrorCode) {
  const TServerPair P = Pair(Number);
  SetServer(P.Host(Line), P.TradePort, P.TickPort, DataHostOf(Line), Distribution->DataPort);
  return Trading->Login(*Customer, ErrorCode);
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
    if (Code != IdNoAccount && Code != IdNetwork) break;
  }
  ErrorText = LoginFailureText(Code);
  return false;
}

bool TAppDM::Login(const std::string& CustId, const std::string& Password, std::string& ErrorText,
                   int& ServerIndex, int& NetLine, int AccountType) {
  Customer->CustId = CustId;
  Customer->password = PasswordDigest(Password);
  Customer->itype = AccountType;
  int Code = 0;

  if (DebugMode) {
    Trading->SetConnected(true);
    if (!Trading->Login(*Customer, Code)) {
      ErrorText = LoginFailureText(Code);
      return false;
    }
    Customer->bOnline = 1;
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
  Customer->bOnline = 1;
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
    if (ErrorText.empty()) ErrorText = Trading->TextById(10001, "未知的错误.");
    return false;
  };
  if (OnStart) OnStart(9);
  Progress(1);
  if (!Step([&] { return Trading->GetParams(*Params, ErrorText); })) return false;
  PendBillUseMrg = Params->GetInt("PendBillUseMrg", 0);
  BatchCloseAll = Params->GetBool("BatchCloseAll", false);
  Progress(2);
  if (!Step([&] { return Trading->GetCompany("root", *RootCompany, ErrorText); })) return false;
  Progress(3);
  if (!Step([&] { return Trading->GetCustomer(Customer->CustId, *Customer, ErrorText); }))
    return false;
  Customer->PendingUsesMargin = PendBillUseMrg == 1;
  Progress(4);
  if (!Step([&] { return Trading->GetCompany(Customer->CompId, *Company, ErrorText); }))
    return false;
  Progress(5);
  if (!Step([&] { return Trading->GetProducts(*Products, ErrorText); })) return false;
  Progress(6);
  if (!Step([&] { return Trading->GetCompParams(Customer->CompId, *CompParams); })) return false;
  Progress(7);
  if (!Step([&] { return Trading->QueryBillsOfState(Customer->CustId, 1, ErrorText, *Bills); }))
    return false;
  Progress(8);
  if (!Step([&] { return Trading->QueryBillsOfState(Customer->CustId, 2, ErrorText, *PendBills); }))
    return false;
  Progress(9);
  FilterProducts();
  if (OnDone) OnDone();
  DebugLogFmt("0000000   %d", int(Started.elapsed()));
  return true;
}

// Products the account's company may not trade are removed; those without a company entry stay.
void TAppDM::FilterProducts() {
  TListLock Lock(*Products);
  for (int i = Products->Count() - 1; i >= 0; --i)
    if (!CompParams->CanTradeSymbol(Customer->CompId, Products->Items(i)->Symbol))
      Products->Delete(i);
}

bool TAppDM::ConnectDefault(std::string& ErrorText) {
  if (DebugMode) {
    Trading->SetConnected(true);
    return Trading->Connected();
  }
  int Line = 0;
  const TServerPair P = Pair(1);
  if (!ProbeLine(P.HostA, P.HostB, Line, P.TradePort)) {
    ErrorText = Trading->TextById(IdNetwork, TextNetwork);
    return false;
  }
  SetServer(P.Host(Line), P.TradePort, P.TickPort, DataHostOf(Line), Distribution->DataPort);
  return true;
}

void TAppDM::RegisterObservers() {
  TickContainer->AddObserver(Products.get());
  TickContainer->AddObserver(Bills.get());
  TickContainer->AddObserver(PendBills.get());
}

void TAppDM::StartQuotes(bool Start) {
  if (Start) {
    TickContainer->Host = Config->QMX_Host;
    TickContainer->Port = Config->Tick_Port;
    Config->CopyFirewallTo(*TickContainer);
  }
  TickContainer->SetActive(Start);
}

bool TAppDM::RefreshAccount() {
  return Customer && Trading->RequestAccountRefresh(Customer->CustId);
}

namespace {

TFieldType FieldTypeOf(TStatementColumnKind Kind) {
  switch (Kind) {
    case TStatementColumnKind::Integer: return TFieldType::Integer;
    case TStatementColumnKind::Float: return TFieldType::Float;
    case TStatementColumnKind::DateTime: return TFieldType::DateTime;
    default: return TFieldType::String;
  }
}

TDataTable& OpenDataset(TReportData& Report, const std::string& Name,
                        const std::vector<TStatementColumn>& Columns) {
  TDataTable& Table = Report.AddDataset(Name);
  for (const TStatementColumn& Column : Columns) Table.AddField(Column.Name, FieldTypeOf(Column.Kind));
  Table.Open();
  return Table;
}

void AddRecord(TDataTable& Table, const TPersistentEx& Record) {
  Table.Append();
  if (CopyToDataSet(&Record, &Table))
    Table.Post();
  else
    Table.Cancel();
}

// Statements show lots and product names where the server sends amounts and symbols.
void DescribeRows(TDataTable& Table, const TProducts& Products, const char* SymbolField,
                  const std::function<double(int Row)>& Amount) {
  for (int Row = 0; Row < Table.RecordCount(); ++Row) {
    const std::string Symbol = Table.AsString(Row, SymbolField);
    Table.Edit(Row);
    if (Table.FindField("TradeNum")) Table.SetFloat("TradeNum", Products.Lots(Symbol, Amount(Row)));
    Table.SetString(SymbolField, Products.SymbolName(Symbol));
    Table.Post();
  }
}

}  // namespace

TCustFund_Query TAppDM::FundQuery(TDateTime EndDate, TDateTime StartDate) const {
  TCustFund_Query Query;
  Query.CustId = Customer->CustId;
  Query.CompId = Customer->CompId;
  Query.CustiType = Customer->itype;
  Query.SubCust = 1;
  Query.dtStart = StartDate;
  Query.dtEnd = EndDate;
  return Query;
}

void TAppDM::PrepareCommonDatasets(TDateTime EndDate, TDateTime StartDate, TReportData& Report) {
  Report.StartDt = StartDate;
  Report.EndDt = EndDate;
  AddRecord(OpenDataset(Report, "DBCompany", TCompanys::StatementColumns()), *RootCompany);
  AddRecord(OpenDataset(Report, "DBCustomer", TCustomers::StatementColumns()), *Customer);
  TCustFundSumms Summary;
  Trading->QueryFundSumms(FundQuery(EndDate, StartDate), Summary);
  Summary.SaveToDataSet(OpenDataset(Report, "DBFundSummary", TCustFundSumms::StatementColumns()));
}

void TAppDM::PrepareCustomerReport(TDateTime EndDate, TDateTime StartDate, TReportData& Report) {
  Report.LayoutName = "qmx_RptCustSingle";
  PrepareCommonDatasets(EndDate, StartDate, Report);

  TCustBill_Query Query;
  Query.CustId = Customer->CustId;
  Query.CompId = Customer->CompId;
  Query.CustiType = -1;
  Query.subCust = 1;
  Query.BillState = -1;
  Query.dtStart = StartDate;
  Query.dtEnd = EndDate;
  TCustHistorys Closed;
  Trading->QueryHistory(Query, Closed);
  TDataTable& History = OpenDataset(Report, "DBHistoryList", TCustHistorys::StatementColumns());
  Closed.SaveToDataSet(History);
  DescribeRows(History, *Products, "Symbol",
               [&History](int Row) { return double(History.AsInteger(Row, "Amount")); });
  History.SortBy({"CLOSEDT"});

  TDataTable& Open = OpenDataset(Report, "DBCustBills", TCustBills::StatementColumns());
  Bills->SaveToDataSet(Open);
  DescribeRows(Open, *Products, "Symbol", [&Open](int Row) {
    return double(Open.AsInteger(Row, "Amount") - Open.AsInteger(Row, "CloseAmount"));
  });
  Open.SortBy({"dtOpen"});

  TDataTable& Pending = OpenDataset(Report, "DBCustPendBills", TCustBills::StatementColumns());
  PendBills->SaveToDataSet(Pending);
  DescribeRows(Pending, *Products, "Symbol",
               [&Pending](int Row) { return double(Pending.AsInteger(Row, "Amount")); });
  Pending.SortBy({"dtOpen"});
}

void TAppDM::PrepareActivityReport(TDateTime EndDate, TDateTime StartDate, TReportData& Report) {
  Report.LayoutName = "qmx_RptCustTrade";
  PrepareCommonDatasets(EndDate, StartDate, Report);
  TCustFunds Funds;
  Trading->QueryFunds(FundQuery(EndDate, StartDate), Funds);
  TDataTable& List = OpenDataset(Report, "DBFundList", TCustFunds::StatementColumns());
  Funds.SaveToDataSet(List);
  DescribeRows(List, *Products, "Symbol", [](int) { return 0.0; });
  List.SortBy({"DTLOG"});
}
