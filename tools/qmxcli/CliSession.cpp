/*
 * Runs one command-line trading session against the dealer server. Run builds the data module and
 * connects, then logs in unless the command is register, and Dispatch hands the first command word
 * to one handler. Each handler queries or sends through the trading object and prints compact JSON
 * or aligned text columns through the two Print overloads. Order commands clear ResultSeen_, send
 * the request, and pump the Qt event loop in AwaitOrderResult. The wait ends when DoOrderResult,
 * reached through OrderResultReceiver, stores the answer, or when OnServerExit sets ServerExit_.
 * Handlers return the exit code, 0 on success and 1 on failure.
 */
#include "tools/qmxcli/CliSession.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "Public/AnsiCodec.h"
#include "Public/ToolsUtils.h"
#include "client/model/UClientConfig.h"
#include "client/model/UCompanys.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustFunds.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/model/URoundTo.h"
#include "client/model/UTick.h"
#include "client/model/UTickContainer.h"
#include "client/model/UTickUpdateObserver.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/UOrderEntry.h"
#include "client/session/USessionData.h"

namespace {

// Upper bounds in milliseconds on how long WaitFor pumps events for an order answer and for the
// position list to empty.
constexpr int OrderWaitMs = 30000;
constexpr int CloseAllWaitMs = 15000;
// Day count of 1970-01-01 in the system's date-time numbers (days since 1899-12-30).
const QDate DateTimeEpoch(1899, 12, 30);

// Server texts are GBK; Qt strings are built from their UTF-8 form.
QString Text(const std::string& Gbk) { return QString::fromStdString(GbkToUtf8(Gbk)); }

bool ParseDate(const QString& S, TDateTime& Value) {
  const QDate D = QDate::fromString(S, "yyyy-MM-dd");
  if (!D.isValid()) return false;
  // The date becomes its whole day count from 1899-12-30, so 1900-01-01 gives 2.0.
  Value = double(DateTimeEpoch.daysTo(D));
  return true;
}

QString DateTimeText(TDateTime T) {
  // A zero time prints as an empty cell, not as 1899-12-30 00:00:00.
  if (T == 0) return {};
  // The fraction of a day becomes rounded whole seconds: 2.5 gives 216000 seconds, that is
  // 1900-01-01 12:00:00.
  const qint64 Seconds = qint64(std::llround(T * 86400.0));
  return QDateTime(DateTimeEpoch, QTime(0, 0)).addSecs(Seconds).toString("yyyy-MM-dd hh:mm:ss");
}

// Terminal columns of a text: East Asian wide characters take two.
qsizetype DisplayWidth(const QString& S) {
  qsizetype Width = 0;
  for (const char32_t C : S.toUcs4()) {
    // For example U+4E2D counts two columns and A counts one; anything outside these ranges,
    // combining marks included, counts one.
    const bool Wide = (C >= 0x1100 && C <= 0x115F) || (C >= 0x2E80 && C <= 0xA4CF) ||
                      (C >= 0xAC00 && C <= 0xD7A3) || (C >= 0xF900 && C <= 0xFAFF) ||
                      (C >= 0xFE30 && C <= 0xFE4F) || (C >= 0xFF00 && C <= 0xFF60) ||
                      (C >= 0xFFE0 && C <= 0xFFE6);
    Width += Wide ? 2 : 1;
  }
  return Width;
}

QString PadRight(const QString& S, qsizetype Width) {
  // Padding goes by display width, so a two-character Chinese name padded to 6 gets two blanks.
  return S + QString(std::max<qsizetype>(0, Width - DisplayWidth(S)), ' ');
}

QString CellText(const QJsonValue& V) {
  // Numbers print with up to 12 significant digits and no trailing zeros, so 1.23450 shows as
  // 1.2345; other values use QVariant's string form.
  return V.isDouble() ? QString::number(V.toDouble(), 'g', 12) : V.toVariant().toString();
}

// Waits on the main loop until Done answers true or the time runs out.
bool WaitFor(const std::function<bool()>& Done, int Millis) {
  QDeadlineTimer Deadline(Millis);
  // Done is tested before the deadline, so a condition already true returns true even with Millis
  // 0. Each pass processes events for up to 50 ms.
  while (!Done()) {
    if (Deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

// Money leaves the program rounded to the cent and prices to their product's decimals, as the
// terminal shows them: the computed doubles carry binary noise (-29.999999999996696).
double Cents(double X) { return RoundTo(X, 2); }

double PriceOf(const TProducts& Products, const std::string& Symbol, double X) {
  const TProductItem* Item = Products.FindItem(Symbol);
  // A symbol with no product leaves the value unrounded.
  return Item ? RoundTo(X, Item->Digit) : X;
}

QJsonObject BillRow(const TCustBillItem& B, const TProducts& Products) {
  const auto Price = [&](double X) { return PriceOf(Products, B.Symbol, X); };
  // Quantities show only the still-open part, Amount minus CloseAmount; side is buy only for itype
  // 1, and any other value prints as sell.
  return QJsonObject{{"ticket", Text(B.BillId)},
                     {"symbol", Text(B.Symbol)},
                     {"side", B.itype == 1 ? "buy" : "sell"},
                     {"kind", Text(B.stype)},
                     {"lots", Products.Lots(B.Symbol, B.Amount - B.CloseAmount)},
                     {"amount", B.Amount - B.CloseAmount},
                     {"open", Price(B.OpenPrice)},
                     {"price", Price(B.ClosePrice)},
                     {"stop", Price(B.Stop)},
                     {"limit", Price(B.Limit)},
                     {"profit", Cents(B.MTMpl)},
                     {"opened", DateTimeText(B.dtOpen)}};
}

// Columns of the text table; amount and opened appear only in the JSON rows.
const QStringList BillColumns = {"ticket", "symbol", "side",  "kind",   "lots",
                                 "open",   "price",  "stop",  "limit",  "profit"};

}  // namespace

TCliSession::TCliSession(const TCliOptions& Options) : Options_(Options) {}

TCliSession::~TCliSession() {
  // This runs while DM_ is still alive, since members are destroyed after the destructor body.
  // Without DM_ or Trading there is nothing to release.
  if (DM_ && DM_->Trading) DM_->Trading->ReleaseOrderResults(this);
}

int TCliSession::Fail(const std::string& Text) {
  // In JSON mode an error goes to standard output as an error object, so a reader of that stream
  // sees it; in text mode it goes to standard error.
  if (Options_.Json) {
    const QJsonObject Error{{"error", ::Text(Text)}};
    std::printf("%s\n", QJsonDocument(Error).toJson(QJsonDocument::Compact).constData());
  } else {
    std::fprintf(stderr, "%s\n", GbkToUtf8(Text).c_str());
  }
  // Returns 1 so that handlers can end with return Fail(...).
  std::fflush(stdout);
  return 1;
}

int TCliSession::FailNoAnswer() {
  // Used when the server gave no answer; the message is the trading object's own network text.
  return Fail(DM_->Trading->TextById(MsgNetwork));
}

void TCliSession::Print(const QJsonArray& Rows, const QStringList& Columns) {
  if (Options_.Json) {
    std::printf("%s\n", QJsonDocument(Rows).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return;
  }
  // Column widths start at the header's display width and grow to the widest cell.
  std::vector<qsizetype> Width(size_t(Columns.size()));
  for (qsizetype c = 0; c < Columns.size(); ++c) Width[size_t(c)] = DisplayWidth(Columns[c]);
  for (const QJsonValue& Row : Rows)
    for (qsizetype c = 0; c < Columns.size(); ++c)
      Width[size_t(c)] = std::max(Width[size_t(c)], DisplayWidth(CellText(Row.toObject()[Columns[c]])));
  auto Line = [&](const std::function<QString(qsizetype)>& At) {
    QString Out;
    // Each cell is padded to its column width plus two blanks; trimming drops the padding after
    // the last column.
    for (qsizetype c = 0; c < Columns.size(); ++c) Out += PadRight(At(c), Width[size_t(c)] + 2);
    std::printf("%s\n", Out.trimmed().toUtf8().constData());
  };
  Line([&](qsizetype c) { return Columns[c]; });
  for (const QJsonValue& Row : Rows) Line([&](qsizetype c) { return CellText(Row.toObject()[Columns[c]]); });
  std::fflush(stdout);
}

void TCliSession::Print(const QJsonObject& Row, const QStringList& Columns) {
  if (Options_.Json) {
    std::printf("%s\n", QJsonDocument(Row).toJson(QJsonDocument::Compact).constData());
  } else {
    qsizetype Width = 0;
    // Label width counts characters, not display columns; every label passed here is ASCII.
    for (const QString& C : Columns) Width = std::max(Width, C.size());
    for (const QString& C : Columns) {
      std::printf("%s  %s\n", PadRight(C, Width).toUtf8().constData(),
                  CellText(Row[C]).toUtf8().constData());
    }
  }
  std::fflush(stdout);
}

int TCliSession::Run() {
  // A host given on the command line is used as is, the way the debug switch uses the
  // configuration; otherwise the manifest's server pairs are probed. A manifest named on the
  // command line is only read: the folder it lies in is not this program's.
  DM_ = std::make_unique<TAppDM>(AppDir(), !Options_.Host.empty());
  // The manifest override is set before DataModuleCreate so creation sees it. The host override
  // comes after and overwrites the configuration values that creation set up.
  if (!Options_.Manifest.empty()) DM_->ManifestFile = Options_.Manifest;
  DM_->DataModuleCreate();
  if (!Options_.Host.empty()) {
    DM_->Config->QMX_Host = Options_.Host;
    DM_->Config->Trade_Port = Options_.Port;
    DM_->Config->Tick_Port = Options_.TickPort;
  }
  // Nothing here runs the application's own loop: every wait below watches this flag.
  QObject::connect(DM_.get(), &TAppDM::OnServerExit, [this] { ServerExit_ = true; });
  // The session becomes the order-result receiver before any command runs, so an answer to an
  // order it sends has somewhere to go.
  DM_->Trading->OrderResultReceiver = this;

  const QString Word = Options_.Command.value(0);
  // register only connects; it needs no login.
  if (Word == "register") return ConnectOnly() ? RegisterNewAccount() : 1;
  if (!LogIn()) return 1;
  const int Code = Dispatch();
  // After a server exit any command result becomes 3, Fail's 1 plus 2, once the message is
  // printed.
  if (ServerExit_) return Fail("server ended the session") + 2;
  return Code;
}

bool TCliSession::ConnectOnly() {
  std::string ErrorText;
  if (DM_->ConnectDefault(ErrorText)) return true;
  // An empty error text is replaced, so the user always sees a message.
  Fail(ErrorText.empty() ? "connect failed" : ErrorText);
  return false;
}

bool TCliSession::LogIn() {
  std::string ErrorText;
  int ServerIndex = 0;
  int NetLine = 0;
  if (!DM_->Login(Options_.Account, Options_.Password, ErrorText, ServerIndex, NetLine,
                  Options_.AccountType)) {
    Fail(ErrorText);
    return false;
  }
  if (!DM_->DownloadAccount(ErrorText)) {
    Fail(ErrorText);
    return false;
  }
  // The account record arrived before its positions: its totals are only right from here on.
  DM_->Session->Customer.RecalcTotals(false);
  if (DM_->StartSession(nullptr, ErrorText)) return true;
  Fail(ErrorText);
  return false;
}

int TCliSession::Dispatch() {
  // Built once. An unknown word, the empty command included, is reported with the word itself.
  static const std::map<QString, std::function<int(TCliSession&)>> Commands = {
      {"account", &TCliSession::ShowAccount},
      {"products", &TCliSession::ShowProducts},
      {"quotes", &TCliSession::StreamQuotes},
      {"positions", [](TCliSession& S) { return S.ShowBills(false); }},
      {"orders", [](TCliSession& S) { return S.ShowBills(true); }},
      {"history", &TCliSession::ShowHistory},
      {"funds", &TCliSession::ShowFunds},
      {"buy", [](TCliSession& S) { return S.MarketOrder(true); }},
      {"sell", [](TCliSession& S) { return S.MarketOrder(false); }},
      {"pending", &TCliSession::PendingOrder},
      {"close", &TCliSession::ClosePosition},
      {"modify", &TCliSession::ModifyBill},
      {"cancel", &TCliSession::CancelOrder},
      {"closeall", &TCliSession::CloseAllPositions},
      {"passwd", &TCliSession::ChangeOwnPassword},
  };
  const auto Found = Commands.find(Options_.Command.value(0));
  if (Found == Commands.end()) return Fail("unknown command: " + Options_.Command.value(0).toStdString());
  return Found->second(*this);
}

int TCliSession::ShowAccount() {
  TCustomerItem& C = DM_->Session->Customer;
  Print(QJsonObject{{"account", Text(C.CustId)},
                    {"name", Text(C.FirstName + C.LastName)},
                    {"company", Text(C.CompId)},
                    {"balance", Cents(C.Balance)},
                    {"equity", Cents(C.Equity)},
                    {"margin", Cents(C.usedMrg)},
                    {"usable", Cents(C.usblMrg)},
                    {"profit", Cents(C.MTMpl)},
                    {"risk", Cents(C.RiskRatio())},
                    {"positions", DM_->Session->Bills.Count()},
                    {"orders", DM_->Session->PendBills.Count()}},
        {"account", "name", "company", "balance", "equity", "margin", "usable", "profit", "risk",
         "positions", "orders"});
  return 0;
}

int TCliSession::ShowProducts() {
  QJsonArray Rows;
  const TProducts& P = DM_->Session->Products;
  for (int i = 0; i < P.Count(); ++i) {
    const TProductItem& I = *P.Items(i);
    Rows.append(QJsonObject{{"symbol", Text(I.Symbol)}, {"name", Text(I.sName)},
                            {"bid", RoundTo(I.Bid, I.Digit)}, {"ask", RoundTo(I.Ask, I.Digit)}, {"digits", I.Digit},
                            {"lot", I.DAmount}});
  }
  Print(Rows, {"symbol", "name", "bid", "ask", "digits", "lot"});
  return 0;
}

int TCliSession::StreamQuotes() {
  // The default is 10 seconds; a word that is not a number gives 0, and the command returns almost
  // at once.
  const int Seconds = Options_.Command.value(1, "10").toInt();
  TTickUpdateObserver Observer;
  Observer.OnTickUpdate = [this](TTickUpdateObserver*, const TTick& Tick) {
    // The text line shows only symbol, bid and ask with five decimals; the JSON row adds high, low
    // and time, with prices rounded to the product's decimals.
    const std::string Symbol(TickSymbol(Tick));
    const auto Price = [&](double X) { return PriceOf(DM_->Session->Products, Symbol, X); };
    const QJsonObject Row{{"symbol", Text(Symbol)}, {"bid", Price(Tick.Bid)},
                          {"ask", Price(Tick.Ask)}, {"high", Price(Tick.High)}, {"low", Price(Tick.Low)},
                          {"time", qint64(Tick.Time)}};
    if (Options_.Json)
      std::printf("%s\n", QJsonDocument(Row).toJson(QJsonDocument::Compact).constData());
    else
      std::printf("%-8s %12.5f %12.5f\n", Symbol.c_str(), Tick.Bid, Tick.Ask);
    std::fflush(stdout);
  };
  DM_->TickContainer->AddObserver(&Observer);
  // Only a server exit ends the wait early; the observer runs while WaitFor processes events.
  WaitFor([this] { return ServerExit_; }, Seconds * 1000);
  // Quotes are stopped and the observer removed before Observer, a local, is destroyed.
  DM_->StartQuotes(false);
  DM_->TickContainer->RemoveObserver(&Observer);
  return 0;
}

int TCliSession::ShowBills(bool Pending) {
  const TCustBills& List = Pending ? DM_->Session->PendBills : DM_->Session->Bills;
  QJsonArray Rows;
  for (int i = 0; i < List.Count(); ++i) Rows.append(BillRow(*List.Items(i), DM_->Session->Products));
  Print(Rows, BillColumns);
  return 0;
}

int TCliSession::ShowHistory() {
  TDateTime From = 0, To = 0;
  if (!ParseDate(Options_.From, From) || !ParseDate(Options_.To, To))
    return Fail("history needs --from and --to as yyyy-mm-dd");
  TCustHistorys List;
  // To + 1 ends the range at the start of the day after --to, so that whole day is included.
  if (!DM_->Trading->QueryHistoryPeriod(DM_->Session->Customer.CustId, -1, List, From, To + 1))
    return FailNoAnswer();
  QJsonArray Rows;
  for (int i = 0; i < List.Count(); ++i) {
    const TCustHistoryItem& H = *List.Items(i);
    Rows.append(QJsonObject{{"open_ticket", Text(H.OPENBILLID)}, {"close_ticket", Text(H.CLOSEBILLID)},
                            {"symbol", Text(H.SYMBOL)}, {"side", H.ITYPE == 1 ? "buy" : "sell"},
                            {"lots", DM_->Session->Products.Lots(H.SYMBOL, H.AMOUNT)},
                            {"open", PriceOf(DM_->Session->Products, H.SYMBOL, H.OPENPRICE)},
                            {"close", PriceOf(DM_->Session->Products, H.SYMBOL, H.CLOSEPRICE)},
                            {"profit", Cents(H.Netpl)}, {"closed", DateTimeText(H.CLOSEDT)}});
  }
  Print(Rows, {"open_ticket", "close_ticket", "symbol", "side", "lots", "open", "close", "profit", "closed"});
  return 0;
}

int TCliSession::ShowFunds() {
  TDateTime From = 0, To = 0;
  if (!ParseDate(Options_.From, From) || !ParseDate(Options_.To, To))
    return Fail("funds needs --from and --to as yyyy-mm-dd");
  TCustFund_Query Query;
  Query.CustId = DM_->Session->Customer.CustId;
  Query.CompId = DM_->Session->Customer.CompId;
  Query.CustiType = DM_->Session->Customer.itype;
  Query.SubCust = 1;
  Query.dtStart = From;
  Query.dtEnd = To + 1;
  TCustFunds List;
  if (!DM_->Trading->QueryFunds(Query, List))
    return FailNoAnswer();
  QJsonArray Rows;
  for (int i = 0; i < List.Count(); ++i) {
    const TCustFundItem& F = *List.Items(i);
    Rows.append(QJsonObject{{"type", Text(F.FUNDTYPE)}, {"ticket", Text(F.BILLID)},
                            {"amount", Cents(F.AMOUNT)}, {"balance", Cents(F.LASTAMOUNT)},
                            {"posted", DateTimeText(F.DTLOG)}});
  }
  Print(Rows, {"type", "ticket", "amount", "balance", "posted"});
  return 0;
}

// Quantities are given in lots, levels as prices; the rules are the order dialog's.
bool TCliSession::FillOrder(TCustBillItem& Bill, const TOrderInput& Input, const QString& Symbol,
                            std::string& ErrorText) {
  const TProductItem* Product = DM_->Session->Products.FindItem(Symbol.toStdString());
  if (!Product) {
    ErrorText = "no product " + Symbol.toStdString();
    return false;
  }
  // BuildOrder fills the bill from the lots and prices, then CheckOrder tests it against the
  // product.
  BuildOrder(Input, *Product, DM_->Session->Customer, Bill);
  // The TOrderFault value indexes Faults, and slot 0 belongs to None; Qty replaces the generic
  // text below with its own message.
  static const char* const Faults[] = {"", "quantity", "entry price", "stop", "limit"};
  const TOrderFault Fault = CheckOrder(Bill, *Product);
  if (Fault == TOrderFault::None) return true;
  ErrorText = std::string("the ") + Faults[int(Fault)] + " breaks the product's minimum distance";
  if (Fault == TOrderFault::Qty) ErrorText = "the quantity is not a whole number of lot units";
  return false;
}

TOrderInput TCliSession::OrderInput(int Side, const QString& Lots) const {
  TOrderInput Input;
  Input.Side = Side;
  // A lots word that is not a number gives 0.
  Input.Lots = Lots.toDouble();
  // Stop and limit are 0 unless given as options.
  Input.Stop = Options_.HasStop ? Options_.Stop : 0;
  Input.Limit = Options_.HasLimit ? Options_.Limit : 0;
  return Input;
}

void TCliSession::DoOrderResult(const TOrderResult& Result) {
  // Called through OrderResultReceiver; AwaitOrderResult polls the flag set here.
  Result_ = Result;
  ResultSeen_ = true;
}

int TCliSession::AwaitOrderResult(const std::string& Kind, const std::string& Symbol) {
  // A timeout is reported as no answer. A server exit also ends the wait, and ResultSeen_ tells
  // the two apart below.
  if (!WaitFor([this] { return ResultSeen_ || ServerExit_; }, OrderWaitMs))
    return FailNoAnswer();
  if (!ResultSeen_) return Fail("server ended the session");
  // The failure text is looked up by message id, with MsgOrderUnknown as fallback.
  if (!Result_.Succeeded()) return Fail(DM_->Trading->TextById(Result_.MsgId, MsgOrderUnknown));
  Print(QJsonObject{{"result", QString::fromStdString(Kind)}, {"ticket", Text(Result_.BillId)},
                    {"price", PriceOf(DM_->Session->Products, Symbol, Result_.Price)}, {"code", Result_.Code}},
        {"result", "ticket", "price", "code"});
  return 0;
}

int TCliSession::MarketOrder(bool Buy) {
  // Command words: buy or sell, SYMBOL, LOTS.
  if (Options_.Command.size() < 3) return Fail("usage: buy|sell SYMBOL LOTS [--stop PRICE] [--limit PRICE]");
  TCustBillItem Bill;
  std::string ErrorText;
  if (!FillOrder(Bill, OrderInput(Buy ? 1 : 0, Options_.Command.value(2)), Options_.Command.value(1), ErrorText))
    return Fail(ErrorText);
  // Cleared before sending so that an earlier answer cannot end this wait.
  ResultSeen_ = false;
  if (!DM_->Trading->PlaceOrder(Bill, ErrorText)) return Fail(ErrorText);
  return AwaitOrderResult("placed", Bill.Symbol);
}

int TCliSession::PendingOrder() {
  const QString Side = Options_.Command.value(1).toLower();
  const QString Kind = Options_.Command.value(2).toUpper();
  // Side is compared lower-cased and kind upper-cased, so el and EL both match.
  if ((Side != "buy" && Side != "sell") || (Kind != "EL" && Kind != "ES") || Options_.Command.size() < 6)
    return Fail("usage: pending buy|sell el|es SYMBOL LOTS PRICE [--stop PRICE] [--limit PRICE]");
  TOrderInput Input = OrderInput(Side == "buy" ? 1 : 0, Options_.Command.value(4));
  Input.Pending = true;
  Input.EntryPrice = Options_.Command.value(5).toDouble();
  TCustBillItem Bill;
  std::string ErrorText;
  if (!FillOrder(Bill, Input, Options_.Command.value(3), ErrorText)) return Fail(ErrorText);
  // The kind follows from where the entry price lies; a contradiction is the caller's mistake.
  if (Bill.stype != Kind.toStdString())
    return Fail("an entry price of " + Options_.Command.value(5).toStdString() + " makes a " +
                Side.toStdString() + " " + Bill.stype + " order, not " + Kind.toStdString());
  ResultSeen_ = false;
  if (!DM_->Trading->PlaceOrder(Bill, ErrorText)) return Fail(ErrorText);
  return AwaitOrderResult("placed", Bill.Symbol);
}

// Open positions are searched first. Pending tells which list matched, and it is also true when
// neither did.
TCustBillItem* TCliSession::FindBill(const std::string& BillId, bool& Pending) {
  TCustBillItem* Bill = nullptr;
  Pending = false;
  if (DM_->Session->Bills.FindBill(BillId, Bill)) return Bill;
  Pending = true;
  return DM_->Session->PendBills.FindBill(BillId, Bill) ? Bill : nullptr;
}

int TCliSession::ClosePosition() {
  bool Pending = false;
  const TCustBillItem* Position = FindBill(Options_.Command.value(1).toStdString(), Pending);
  // A pending order's ticket is refused here, since it has no position to close.
  if (!Position || Pending) return Fail("no open position " + Options_.Command.value(1).toStdString());
  TCustBillItem Close;
  Close.Assign(*Position);
  const int32_t OpenQty = Position->Qty - Position->CloseQty;
  const double Factor = DM_->Session->Customer.LotFactor();
  // A partial close needs a lots word and a positive lot factor; otherwise the whole open quantity
  // is closed.
  const bool Partial = Options_.Command.size() > 2 && Factor > 0;
  Close.FId = 0;
  Close.BillId.clear();
  Close.stype = "CT";
  // The close takes the opposite side: 0 becomes 1, and any other value becomes 0.
  Close.itype = Position->itype == 0 ? 1 : 0;
  // Lots become units by dividing by the factor and truncating; 1e-9 makes 0.3 lots at factor 0.1,
  // which divides to 2.9999999999999996, give 3 instead of 2.
  Close.Qty = Partial ? int32_t(Options_.Command.value(2).toDouble() / Factor + 1e-9) : OpenQty;
  Close.CloseQty = 0;
  Close.Amount = Close.Qty * Close.UnitSize;
  Close.CloseAmount = 0;
  // The copy's FId and BillId are cleared and RefBillId ties the close to the position's ticket.
  Close.RefBillId = Position->BillId;
  std::string ErrorText;
  ResultSeen_ = false;
  if (!DM_->Trading->CloseOrder(Close, ErrorText)) return Fail(ErrorText);
  return AwaitOrderResult("closed", Close.Symbol);
}

int TCliSession::ModifyBill() {
  bool Pending = false;
  const TCustBillItem* Found = FindBill(Options_.Command.value(1).toStdString(), Pending);
  if (!Found) return Fail("no order " + Options_.Command.value(1).toStdString());
  TCustBillItem Bill;
  // Only the copy's stop and limit change; the session's list entry is left as it is.
  Bill.Assign(*Found);
  if (Options_.HasStop) Bill.Stop = Options_.Stop;
  if (Options_.HasLimit) Bill.Limit = Options_.Limit;
  std::string ErrorText;
  // No order answer is awaited here: ModifyOrder's return decides, and the printed values are the
  // ones sent.
  if (!DM_->Trading->ModifyOrder(Bill, ErrorText)) return Fail(ErrorText);
  Print(QJsonObject{{"result", "modified"}, {"ticket", Text(Bill.BillId)},
                    {"stop", PriceOf(DM_->Session->Products, Bill.Symbol, Bill.Stop)},
                    {"limit", PriceOf(DM_->Session->Products, Bill.Symbol, Bill.Limit)}},
        {"result", "ticket", "stop", "limit"});
  return 0;
}

int TCliSession::CancelOrder() {
  bool Pending = false;
  const TCustBillItem* Found = FindBill(Options_.Command.value(1).toStdString(), Pending);
  if (!Found || !Pending) return Fail("no pending order " + Options_.Command.value(1).toStdString());
  TCustBillItem Bill;
  Bill.Assign(*Found);
  std::string ErrorText;
  // As with modify, the return of the call alone decides success.
  if (!DM_->Trading->CancelPendingOrder(Bill, ErrorText)) return Fail(ErrorText);
  Print(QJsonObject{{"result", "cancelled"}, {"ticket", Text(Bill.BillId)}}, {"result", "ticket"});
  return 0;
}

int TCliSession::CloseAllPositions() {
  if (!DM_->Trading->CloseAll(DM_->Session->Customer.CustId))
    return FailNoAnswer();
  // The wait's result is ignored: the remaining count is printed and decides the exit code.
  WaitFor([this] { return DM_->Session->Bills.Count() == 0 || ServerExit_; }, CloseAllWaitMs);
  Print(QJsonObject{{"result", "closeall"}, {"positions", DM_->Session->Bills.Count()}},
        {"result", "positions"});
  return DM_->Session->Bills.Count() == 0 ? 0 : 1;
}

// The dealer gives a new practice account its number as the first password.
int TCliSession::RegisterNewAccount() {
  TCustomerItem Account;
  // The name arrives as UTF-8 and is stored as trimmed GBK.
  Account.FirstName = Trim(Utf8ToGbk(Options_.Name));
  Account.itype = 0;
  Account.bCanFund = 1;
  Account.bCanTrade = 1;
  std::string ErrorText;
  if (!DM_->Trading->RegisterAccount(Account, ErrorText)) return Fail(ErrorText);
  Print(QJsonObject{{"result", "registered"}, {"account", Text(Account.CustId)},
                    {"password", Text(Account.CustId)}},
        {"result", "account", "password"});
  return 0;
}

int TCliSession::ChangeOwnPassword() {
  if (Options_.NewPassword.empty()) return Fail("passwd needs a new password");
  std::string ErrorText;
  // The digest, not the plain password, is sent, and it is stored on the session's customer record
  // once the server accepts it.
  const std::string Digest = PasswordDigest(Options_.NewPassword);
  if (!DM_->Trading->ChangePassword(DM_->Session->Customer.CustId, 0, Digest, ErrorText))
    return Fail(ErrorText);
  DM_->Session->Customer.password = Digest;
  Print(QJsonObject{{"result", "password changed"}}, {"result"});
  return 0;
}
