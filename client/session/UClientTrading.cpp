/*
 * Carries the client's trading commands to the dealer and applies what the dealer pushes back to
 * the session's records. Each command is a row of a table giving its code, the reply codes that
 * mean success and how a refusal is worded. Perform and its helpers encode a record, exchange it
 * over the channel, check the reply code and decode the reply into the session's customer,
 * company, products or lists. Orders placed or closed are sent without waiting; their results
 * arrive later as pushes, which OrderResults_ hands to the receiver recorded when each order was
 * sent. After a reconnect, DoConnected logs in again and rereads positions, pending orders and the
 * customer before the link state returns to Online.
 */
#include "client/session/UClientTrading.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

#include <QTimer>

#include "Public/DebugLog.h"
#include "Public/Serializer.h"
#include "client/model/UClientConfig.h"
#include "client/model/UCustFunds.h"
#include "client/model/UMessageIds.h"
#include "client/model/USYSResources.h"
#include "client/model/UTickContainer.h"
#include "client/session/UOrderResult.h"
#include "client/session/USessionData.h"
#include "client/transport/UIPClientTrading.h"

namespace {

// Reply codes shared by several rows of the command table; the other rows accept a reply that
// repeats their own command code, such as 2001 for GetCompany.
constexpr uint16_t ReplyOk = 101;
constexpr uint16_t ReplyLoggedIn = 103;
constexpr uint16_t ReplyQueryOk = 106;

// Each value has exactly one row in CommandTable, so the lookup in Command always finds it; a new
// value needs a new row.
enum class TCmd {
  ChangePassword,
  GetCustomer,
  RegisterAccount,
  Login,
  Relogin,
  RequestAccountRefresh,
  GetCompany,
  GetProducts,
  GetParams,
  GetCompParams,
  CancelPendingOrder,
  ModifyOrder,
  PlaceOrder,
  CloseOrder,
  CloseAll,
  QueryFundSumms,
  QueryFunds,
  QueryBills,
  QueryHistory,
  SendStartCommand,
};

// How a refusal is worded: not at all (the result tells), always by the row's message, or by
// the id the reply starts with, the row's message standing in for an id the table lacks.
enum class TRefusal { Unworded, Fixed, ByReply };

}  // namespace

// One row per command: its code, the reply codes that count as success (none for the commands
// that await no reply), the message of a refusal and that of an accepted reply that does not
// decode. A reply that never comes always reads as MsgNetwork.
struct TClientTrading::TCommandRow {
  TCmd Id;
  uint16_t Code;
  // Unused slots are zero, which is why Accepts refuses a zero code. A row written with {} has
  // only zeros, so it never accepts a reply; those commands go out through SendCommand instead.
  std::array<uint16_t, 4> Accepted;
  TRefusal Refusal = TRefusal::Unworded;
  // Read only for Fixed and ByReply refusals. UndecodedId is read only when Perform was given a
  // decoder.
  int RefusedId = 0;
  int UndecodedId = 0;

  // Example: QueryFunds holds {6003, 106, 0, 0}, so replies 6003 and 106 pass. A reply of 0, which
  // is what Exchange leaves after a failed request, never passes.
  bool Accepts(uint16_t Reply) const {
    return std::find(Accepted.begin(), Accepted.end(), Reply) != Accepted.end() && Reply != 0;
  }
};

// Kept in the order of the command codes.
static const TClientTrading::TCommandRow CommandTable[] = {
    {TCmd::ChangePassword, 20, {ReplyOk}, TRefusal::ByReply, MsgPasswordNotChanged},
    {TCmd::GetCustomer, 301, {301}, TRefusal::Fixed, MsgUnknown, MsgUnknown},
    {TCmd::RegisterAccount, 303, {ReplyOk}, TRefusal::ByReply, MsgRegisterUnknown, MsgSerialize},
    {TCmd::Login, 306, {ReplyLoggedIn}},
    {TCmd::Relogin, 307, {ReplyLoggedIn}},
    {TCmd::RequestAccountRefresh, 323, {}},
    {TCmd::GetCompany, 2001, {2001}, TRefusal::Unworded, 0, MsgUnknown},
    {TCmd::GetProducts, 2012, {2012}, TRefusal::Fixed, MsgUnknown, MsgUnknown},
    {TCmd::GetParams, 2041, {2041}, TRefusal::Unworded, 0, MsgUnknown},
    {TCmd::GetCompParams, 2501, {2501}},
    {TCmd::CancelPendingOrder, 5203, {ReplyOk}},
    {TCmd::ModifyOrder, 5205, {ReplyOk}},
    {TCmd::PlaceOrder, 5301, {}},
    {TCmd::CloseOrder, 5304, {}},
    {TCmd::CloseAll, 5307, {}},
    {TCmd::QueryFundSumms, 6001, {6001, ReplyQueryOk}},
    {TCmd::QueryFunds, 6003, {6003, ReplyQueryOk}},
    {TCmd::QueryBills, 6021, {6021, ReplyQueryOk, 6030, 6031}},
    {TCmd::QueryHistory, 6022, {6022}},
    {TCmd::SendStartCommand, 6501, {}},
};

// A linear search over twenty rows. It dereferences the result without a check, which holds only
// while every TCmd has a row.
static const TClientTrading::TCommandRow& Command(TCmd Id) {
  return *std::find_if(std::begin(CommandTable), std::end(CommandTable),
                       [Id](const TClientTrading::TCommandRow& Row) { return Row.Id == Id; });
}

// A zeroed TReply, with code 0, no data and length 0, is what Exchange leaves behind when the
// channel request fails.
struct TClientTrading::TReply {
  uint16_t Code = 0;
  const uint8_t* Data = nullptr;
  int64_t Len = 0;
};

namespace {

// Lets a std::string serve as the byte buffer for a payload, with no copy.
const uint8_t* Bytes(const std::string& S) { return reinterpret_cast<const uint8_t*>(S.data()); }

// The message id at the start of a refusal; a refusal too short to carry one counts as unknown.
int RefusalId(const uint8_t* Data, int64_t Len) {
  // Example: a 3-byte refusal yields MsgUnknown. Four bytes or more are copied by memcpy rather
  // than read through a cast, so the data need not be aligned for an int32.
  if (Data == nullptr || Len < 4) return MsgUnknown;
  int32_t Id;
  std::memcpy(&Id, Data, sizeof Id);
  return Id;
}

// Builds the one query shape that QueryBillsOfState and QueryHistoryPeriod share: a customer and a
// bill state. The other two fields are fixed for both callers.
TCustBill_Query AccountQuery(const std::string& CustId, int BillState) {
  TCustBill_Query Query;
  Query.CustId = CustId;
  Query.BillState = BillState;
  Query.CustiType = -1;
  Query.subCust = 1;
  return Query;
}

}  // namespace

TClientTrading::TClientTrading(TSessionData& Session, TClientConfig& Config,
                               TSYSResources& Resources, TTickContainer& Quotes, QObject* Parent)
    : QObject(Parent),
      Session_(Session),
      Config_(Config),
      Resources_(Resources),
      Quotes_(Quotes),
      Channel_(std::make_unique<TIPClientTrading>()),
      ReloginTimer_(new QTimer(this)) {
  // Settings on the channel, made once here before any connect.
  Channel_->Compress = true;
  Channel_->KeepAlive = true;
  connect(Channel_.get(), &TIPClientTrading::OnConnected, this, [this] { DoConnected(); });
  connect(Channel_.get(), &TIPClientTrading::OnDisconnected, this, [this] {
    // Pending order results are cleared before the link state moves on, so a result arriving on a
    // later connection is never matched to an order sent on this one.
    OrderResults_.Clear();
    DoDisconnected();
  });
  // A refusal leaves the connection open, so no reconnect would ask again.
  ReloginTimer_->setInterval(TIPClientBase::kKeepAliveInterval);
  // The timer runs only after a failed relogin in DoConnected. Each tick tries again, but only
  // while the socket is still up; a reconnect raises DoConnected by itself.
  connect(ReloginTimer_, &QTimer::timeout, this, [this] {
    if (Connected()) DoConnected();
  });
  connect(Channel_.get(), &TIPClientTrading::OnTradingRecvData, this,
          [this](int Code, const QByteArray& Data) {
            // Every unsolicited message from the dealer enters through DoPush.
            DoPush(Code, reinterpret_cast<const uint8_t*>(Data.constData()), Data.size());
          });
}

TClientTrading::~TClientTrading() = default;

std::string TClientTrading::TextById(int Id, int Fallback) const {
  // Two-level fallback: the text of Id, else the text of Fallback, else an empty string. Example:
  // TextById(Result.MsgId, MsgOrderUnknown) shows the generic order message when the result's id
  // has no text.
  return Resources_.GetTextById("", Id, Resources_.GetTextById("", Fallback, ""));
}

void TClientTrading::SetConnected(bool Value) {
  // Asking for the state the channel already has does nothing, so repeated calls cause no
  // reconnect.
  if (Value == Channel_->Connected()) return;
  if (!Value) {
    Channel_->SetConnected(false);
    return;
  }
  Channel_->SetConnected(false);
  // Timeout and the endpoint are read from the configuration on every connect, so changes to them
  // take effect at the next connect.
  Channel_->ReplyTimeout = Timeout;
  Channel_->Endpoint = Config_.TradeEndpoint();
  Channel_->SetConnected(true);
}

bool TClientTrading::Connected() const { return Channel_->Connected(); }

bool TClientTrading::Exchange(const TCommandRow& Row, const std::string& Payload, TReply& Reply) {
  int ReplyLen = 0;
  // Clearing first ensures that a failed request never leaves an earlier reply's code or data
  // behind.
  Reply = TReply{};
  if (!Channel_->Request(Row.Code, Bytes(Payload), int(Payload.size()), Reply.Code, Reply.Data,
                         ReplyLen))
    return false;
  Reply.Len = ReplyLen;
  return true;
}

bool TClientTrading::EncodeRecord(const TCollectionItemEx& Record, std::string& Payload) const {
  // The record is written into a zero-filled buffer of RequestBufSize bytes and then cut to the
  // written length. A record that does not fit makes WriteToBuf fail, and callers report that as
  // MsgSerialize.
  std::string Buf(size_t(RequestBufSize), '\0');
  int64_t Len = 0;
  if (!Record.WriteToBuf(reinterpret_cast<uint8_t*>(Buf.data()), RequestBufSize, Len))
    return false;
  Payload = Buf.substr(0, size_t(Len));
  return true;
}

void TClientTrading::WordRefusal(const TCommandRow& Row, const TReply& Reply,
                                 std::string& ErrorText) const {
  switch (Row.Refusal) {
    // ErrorText is left exactly as the caller passed it in.
    case TRefusal::Unworded: return;
    case TRefusal::Fixed: ErrorText = TextById(Row.RefusedId); return;
    // Example: for ChangePassword, a refusal starting with an id that has no text shows the text
    // of MsgPasswordNotChanged instead.
    case TRefusal::ByReply: ErrorText = TextById(RefusalId(Reply.Data, Reply.Len), Row.RefusedId);
  }
}

// Three checks in order, each with its own message: the exchange itself fails (MsgNetwork), the
// reply code is not accepted (WordRefusal), or the decoder rejects the data (UndecodedId). An
// empty Decode skips the last check.
bool TClientTrading::Perform(const TCommandRow& Row, const std::string& Payload,
                             std::string& ErrorText, const TDecode& Decode) {
  TReply Reply;
  if (!Exchange(Row, Payload, Reply)) {
    ErrorText = TextById(MsgNetwork);
    return false;
  }
  if (!Row.Accepts(Reply.Code)) {
    WordRefusal(Row, Reply, ErrorText);
    return false;
  }
  // The decoder runs only on an accepted reply, so a refusal's bytes are never read as a record.
  if (Decode && !Decode(Reply.Data, Reply.Len)) {
    ErrorText = TextById(Row.UndecodedId);
    return false;
  }
  return true;
}

bool TClientTrading::PerformRecord(const TCommandRow& Row, const TCollectionItemEx& Record,
                                   std::string& ErrorText, const TDecode& Decode) {
  std::string Payload;
  if (!EncodeRecord(Record, Payload)) {
    ErrorText = TextById(MsgSerialize);
    return false;
  }
  return Perform(Row, Payload, ErrorText, Decode);
}

bool TClientTrading::FetchList(const TCommandRow& Row, const std::string& Payload,
                               TCollectionEx& List) {
  // The list queries word no errors, so the text Perform writes is discarded and only the result
  // reaches the caller.
  std::string Unworded;
  return Perform(Row, Payload, Unworded, [&List](const uint8_t* Data, int64_t Len) {
    // Uses true as the third argument, like the *Replace pushes do, unlike the append pushes,
    // which pass false.
    return List.ReadWholeFromBuf(Data, Len, true);
  });
}

bool TClientTrading::QueryList(const TCommandRow& Row, const TCollectionItemEx& Query,
                               TCollectionEx& List) {
  std::string Payload;
  // When the query does not encode, nothing is sent and the result is simply false.
  return EncodeRecord(Query, Payload) && FetchList(Row, Payload, List);
}

bool TClientTrading::Login(TCustomerItem& Account, int& ErrorCode) {
  std::string Payload;
  // An encoding failure returns false with ErrorCode untouched.
  if (!EncodeRecord(Account, Payload)) return false;
  // Only an unanswered request is worth repeating; a refusal is the server's final word.
  for (int Attempt = 0; Attempt < 3; ++Attempt) {
    TReply Reply;
    if (!Exchange(Command(TCmd::Login), Payload, Reply)) {
      ErrorCode = MsgNetwork;
      continue;
    }
    if (Command(TCmd::Login).Accepts(Reply.Code)) {
      Account.bOnline = 1;
      // Both flags must be 1 for DoConnected to log in again after a reconnect.
      LoggedIn = 1;
      return true;
    }
    ErrorCode = RefusalId(Reply.Data, Reply.Len);
    return false;
  }
  return false;
}

bool TClientTrading::Relogin(TCustomerItem& Account, std::string& ErrorText) {
  std::string Payload;
  if (!EncodeRecord(Account, Payload)) {
    ErrorText = TextById(MsgSerialize);
    return false;
  }
  TReply Reply;
  // A single attempt: DoConnected and the relogin timer do the retrying.
  if (!Exchange(Command(TCmd::Relogin), Payload, Reply)) {
    ErrorText = TextById(MsgNetwork);
    return false;
  }
  if (Command(TCmd::Relogin).Accepts(Reply.Code)) return true;
  // A refusal without text for its id falls back to the text found under MsgLoginFailedKey, not to
  // a text id.
  ErrorText = Resources_.GetTextById("", RefusalId(Reply.Data, Reply.Len),
                                     Resources_.GetText("", MsgLoginFailedKey, ""));
  return false;
}

// This equals the keep-alive interval set in the constructor.
int TClientTrading::ReloginRetryMs() const { return ReloginTimer_->interval(); }

bool TClientTrading::RegisterAccount(TCustomerItem& Account, std::string& ErrorText) {
  return PerformRecord(Command(TCmd::RegisterAccount), Account, ErrorText,
                       [&Account](const uint8_t* Data, int64_t Len) {
                         // The reply is read into a separate record and copied into Account only
                         // when it decodes in full.
                         TCustomerItem Created;
                         int64_t Consumed = 0;
                         if (!Created.ReadObjectFromBuf(Data, Len, Consumed)) return false;
                         Account.Assign(Created);
                         return true;
                       });
}

bool TClientTrading::BuildPasswordPayload(const std::string& CustId, uint8_t Kind,
                                          const std::string& NewDigest, std::string& Payload) {
  constexpr size_t FieldRoom = 19;
  constexpr size_t KindAt = 20;
  constexpr size_t DigestAt = 21;
  // Layout: CustId from offset 0 in at most 19 bytes, so byte 19 stays zero; Kind at byte 20; the
  // digest from byte 21 in at most 19 bytes, ending at byte 40. A 20-character CustId is refused.
  // PasswordPayloadSize has to reach at least 40 bytes.
  if (CustId.size() > FieldRoom || NewDigest.size() > FieldRoom) return false;
  Payload.assign(PasswordPayloadSize, '\0');
  std::memcpy(Payload.data(), CustId.data(), CustId.size());
  Payload[KindAt] = char(Kind);
  std::memcpy(Payload.data() + DigestAt, NewDigest.data(), NewDigest.size());
  return true;
}

bool TClientTrading::ChangePassword(const std::string& CustId, uint8_t Kind,
                                    const std::string& NewDigest, std::string& ErrorText) {
  std::string Payload;
  // Fields too long for their room are refused before anything is sent.
  if (!BuildPasswordPayload(CustId, Kind, NewDigest, Payload)) {
    ErrorText = TextById(MsgPasswordNotChanged);
    return false;
  }
  // No decoder is passed: an accepted reply code is enough.
  return Perform(Command(TCmd::ChangePassword), Payload, ErrorText);
}

// Decoded into a scratch record first, so that a record cut short never leaves the account half
// overwritten; the client's own online flag survives the server's copy.
bool TClientTrading::ApplyCustomer(const uint8_t* Data, int64_t Len, TCustomerItem& Account) {
  TCustomerItem Received;
  int64_t Consumed = 0;
  if (!Received.ReadObjectFromBuf(Data, Len, Consumed)) return false;
  // Example: the account is online locally and the server's copy says offline; after Assign, the
  // saved value is put back, so the account stays online.
  const int32_t Online = Account.bOnline;
  Account.Assign(Received);
  Account.bOnline = Online;
  // Totals are recomputed before listeners hear of the change, so they read a consistent account.
  Account.RecalcTotals(false);
  emit OnCustomerChanged();
  return true;
}

bool TClientTrading::ApplyCompany(const uint8_t* Data, int64_t Len, TCompanyItem& Target) {
  TCompanyItem Received;
  int64_t Consumed = 0;
  if (!Received.ReadObjectFromBuf(Data, Len, Consumed)) return false;
  // Same pattern as ApplyCustomer: the local Online value survives the server's copy.
  const int32_t Online = Target.Online;
  Target.Assign(Received);
  Target.Online = Online;
  emit OnCompanyChanged();
  return true;
}

bool TClientTrading::ApplyProducts(const uint8_t* Data, int64_t Len, TProducts& List) {
  if (!List.ReadWholeFromBuf(Data, Len, true)) return false;
  {
    // The list stays locked while the quote store learns each product's symbol, digits and pips,
    // so a reader holding the same lock never sees the list while the symbols are being added.
    TListLock Lock(List);
    for (int i = 0; i < List.Count(); ++i) {
      const TProductItem* P = List.Items(i);
      Quotes_.FindOrAddSymbol(P->Symbol, P->DSymbol, P->dUnit, P->Pips);
    }
  }
  // Emitted only after every symbol has been added.
  emit OnProductsChanged();
  return true;
}

bool TClientTrading::GetCustomer(const std::string& CustId, TCustomerItem& Account,
                                 std::string& ErrorText) {
  // The payload is the raw CustId bytes, not an encoded record.
  return Perform(Command(TCmd::GetCustomer), CustId, ErrorText,
                 [&](const uint8_t* Data, int64_t Len) { return ApplyCustomer(Data, Len, Account); });
}

bool TClientTrading::GetCompany(const std::string& CompId, TCompanyItem& Target,
                                std::string& ErrorText) {
  return Perform(Command(TCmd::GetCompany), CompId, ErrorText,
                 [&](const uint8_t* Data, int64_t Len) { return ApplyCompany(Data, Len, Target); });
}

bool TClientTrading::GetProducts(TProducts& List, std::string& ErrorText) {
  // Products and parameters are requested with an empty payload.
  return Perform(Command(TCmd::GetProducts), {}, ErrorText,
                 [&](const uint8_t* Data, int64_t Len) { return ApplyProducts(Data, Len, List); });
}

bool TClientTrading::GetParams(TSYSParams& List, std::string& ErrorText) {
  return Perform(Command(TCmd::GetParams), {}, ErrorText, [&](const uint8_t* Data, int64_t Len) {
    return List.ReadWholeFromBuf(Data, Len, true);
  });
}

bool TClientTrading::GetCompParams(const std::string& CompId, TCompParams& List) {
  // Errors are not worded here; only the result reports them.
  return FetchList(Command(TCmd::GetCompParams), CompId, List);
}

bool TClientTrading::QueryBills(const TCustBill_Query& Query, TCustBills& List) {
  return QueryList(Command(TCmd::QueryBills), Query, List);
}

bool TClientTrading::QueryBillsOfState(const std::string& CustId, int BillState,
                                       std::string& ErrorText, TCustBills& List) {
  (void)ErrorText;  // queries report by their result; callers word their own message
  return QueryBills(AccountQuery(CustId, BillState), List);
}

bool TClientTrading::QueryHistory(const TCustBill_Query& Query, TCustHistorys& List) {
  return QueryList(Command(TCmd::QueryHistory), Query, List);
}

bool TClientTrading::QueryHistoryPeriod(const std::string& CustId, int BillState,
                                        TCustHistorys& List, TDateTime Start, TDateTime End) {
  // The same query as QueryBillsOfState, limited to trades between Start and End.
  TCustBill_Query Query = AccountQuery(CustId, BillState);
  Query.dtStart = Start;
  Query.dtEnd = End;
  return QueryHistory(Query, List);
}

bool TClientTrading::QueryFunds(const TCustFund_Query& Query, TCustFunds& List) {
  return QueryList(Command(TCmd::QueryFunds), Query, List);
}

bool TClientTrading::QueryFundSumms(const TCustFund_Query& Query, TCustFundSumms& List) {
  return QueryList(Command(TCmd::QueryFundSumms), Query, List);
}

bool TClientTrading::SyncOrder(const TCommandRow& Row, const TCustBillItem& Bill,
                               std::string& ErrorText) {
  std::string Payload;
  // Modify and cancel wait for their answer, unlike PlaceOrder and CloseOrder.
  if (!EncodeRecord(Bill, Payload)) {
    ErrorText = TextById(MsgSerialize);
    return false;
  }
  TReply Reply;
  if (!Exchange(Row, Payload, Reply)) {
    ErrorText = TextById(MsgNetwork);
    return false;
  }
  // The order result words a refusal too: its id, not the id a refusal otherwise starts with.
  TOrderResult Result;
  // The reply is read as an order result whatever its code, because a refusal carries one too. If
  // it does not decode, MsgOrderUnknown is shown even when the code was accepted.
  if (!TOrderResult::Decode(Reply.Data, Reply.Len, Result)) {
    ErrorText = TextById(MsgOrderUnknown);
    return false;
  }
  // Both conditions must hold. Example: code 101 with a failed result shows the text of
  // Result.MsgId, or MsgOrderUnknown when that id has no text.
  if (Row.Accepts(Reply.Code) && Result.Succeeded()) return true;
  ErrorText = TextById(Result.MsgId, MsgOrderUnknown);
  return false;
}

bool TClientTrading::CancelPendingOrder(const TCustBillItem& Bill, std::string& ErrorText) {
  return SyncOrder(Command(TCmd::CancelPendingOrder), Bill, ErrorText);
}

bool TClientTrading::ModifyOrder(const TCustBillItem& Bill, std::string& ErrorText) {
  return SyncOrder(Command(TCmd::ModifyOrder), Bill, ErrorText);
}

bool TClientTrading::AsyncOrder(const TCommandRow& Row, const TCustBillItem& Bill,
                                std::string& ErrorText) {
  std::string Payload;
  if (!EncodeRecord(Bill, Payload)) {
    ErrorText = TextById(MsgSerialize);
    return false;
  }
  // Only the sending is checked here; the outcome arrives later as a 5302, 5303 or 5305 push.
  if (!Channel_->SendCommand(Row.Code, Bytes(Payload), int(Payload.size()))) {
    ErrorText = TextById(MsgNetwork);
    return false;
  }
  // The receiver current at sending time is recorded, possibly null. PushOrderResult later takes
  // entries in the same order through Answered.
  OrderResults_.Sent(OrderResultReceiver);
  return true;
}

void TClientTrading::ReleaseOrderResults(const TOrderResultReceiver* Receiver) {
  // Clears the receiver, both for orders sent later and for results still waiting, so no later
  // answer reaches a receiver that has been released.
  if (OrderResultReceiver == Receiver) OrderResultReceiver = nullptr;
  OrderResults_.Forget(Receiver);
}

bool TClientTrading::PlaceOrder(const TCustBillItem& Bill, std::string& ErrorText) {
  return AsyncOrder(Command(TCmd::PlaceOrder), Bill, ErrorText);
}

bool TClientTrading::CloseOrder(const TCustBillItem& Bill, std::string& ErrorText) {
  return AsyncOrder(Command(TCmd::CloseOrder), Bill, ErrorText);
}

bool TClientTrading::CloseAll(const std::string& CustId) {
  // Fire and forget: nothing is recorded in OrderResults_, so any answer arrives only as pushes.
  return Channel_->SendCommand(Command(TCmd::CloseAll).Code, Bytes(CustId), int(CustId.size()));
}

bool TClientTrading::RequestAccountRefresh(const std::string& CustId) {
  return Channel_->SendCommand(Command(TCmd::RequestAccountRefresh).Code, Bytes(CustId),
                               int(CustId.size()));
}

bool TClientTrading::SendStartCommand() {
  return Channel_->SendCommand(Command(TCmd::SendStartCommand).Code, nullptr, 0);
}

bool TClientTrading::ReloadAccount(std::string& ErrorText) {
  TCustomerItem& Account = Session_.Customer;
  // State 1 fills Bills and state 2 fills PendBills. Either failure is reported as MsgNetwork,
  // because the query itself words nothing.
  if (!QueryBillsOfState(Account.CustId, 1, ErrorText, Session_.Bills)) {
    ErrorText = TextById(MsgNetwork);
    return false;
  }
  emit OnBillsChanged();
  if (!QueryBillsOfState(Account.CustId, 2, ErrorText, Session_.PendBills)) {
    ErrorText = TextById(MsgNetwork);
    return false;
  }
  emit OnPendBillsChanged();
  // Last, so that the account's totals count the positions just read.
  return GetCustomer(Account.CustId, Account, ErrorText);
}

// The transport raises this twice for one connect, the second time possibly while the first
// login again still waits for its answer: one login per connect is enough. What changed while
// the link was down reached no one, so the account is read again before it counts as current.
void TClientTrading::DoConnected() {
  // A reconnect logs in again only after a successful Login with the account still marked online.
  if (LoggedIn != 1 || Session_.Customer.bOnline != 1) return;
  if (Relogging_ || LinkState_ == TLinkState::Online) return;
  // Blocks the second notification of the same connect while the first Relogin still waits for its
  // answer.
  Relogging_ = true;
  const bool Back = Relogin(Session_.Customer, ReloginFailure_);
  Relogging_ = false;
  if (!Back) {
    SetLinkState(TLinkState::LoggedOut);
    // Repeats every ReloginRetryMs while the socket stays up; the text of the failure is kept in
    // ReloginFailure_.
    ReloginTimer_->start();
    return;
  }
  ReloginTimer_->stop();
  std::string Unused;
  // A failed reload is not reported here; the link still counts as Online.
  ReloadAccount(Unused);
  SetLinkState(TLinkState::Online);
}

void TClientTrading::DoDisconnected() {
  // Only an Online link becomes Reconnecting; a LoggedOut link keeps its state until a relogin
  // succeeds.
  if (LoggedIn == 1 && LinkState_ == TLinkState::Online) SetLinkState(TLinkState::Reconnecting);
}

void TClientTrading::SetLinkState(TLinkState State) {
  // Listeners hear only of real changes, even though DoConnected and DoDisconnected may set the
  // same state twice.
  if (State == LinkState_) return;
  LinkState_ = State;
  emit OnLinkStateChanged(State);
}

void TClientTrading::DoPush(int Code, const uint8_t* Data, int64_t Len) {
  using THandler = void (TClientTrading::*)(const uint8_t*, int64_t);
  struct TPush {
    int Code;
    THandler Handle;
  };
  // 5306 tells of a pending order that the market filled: the position pushes show it, and it
  // answers none of the orders sent, so it must not pass for the answer to one.
  static const TPush PushTable[] = {
      {108, &TClientTrading::PushServerExit},
      {301, &TClientTrading::PushCustomer},
      {2001, &TClientTrading::PushCompany},
      {2012, &TClientTrading::PushProducts},
      {2041, &TClientTrading::PushParams},
      {5105, &TClientTrading::PushBills},
      {5106, &TClientTrading::PushPendBills},
      {5108, &TClientTrading::PushHistoryAppend},
      {6022, &TClientTrading::PushHistoryReplace},
      {6030, &TClientTrading::PushBillsReplace},
      {6031, &TClientTrading::PushPendBillsReplace},
      {6514, &TClientTrading::PushMails},
  };
  static const int OrderResultPushes[] = {5302, 5303, 5305, 5306};
  // Several push codes equal request codes (301, 2001, 2012, 2041, 6022). Here they arrive unasked
  // and update the session's own records.
  for (const TPush& Push : PushTable)
    if (Push.Code == Code) return (this->*Push.Handle)(Data, Len);
  // Codes found in neither table are ignored.
  if (std::find(std::begin(OrderResultPushes), std::end(OrderResultPushes), Code) != std::end(OrderResultPushes))
    PushOrderResult(Code, Data, Len);
}

namespace {

// A pushed record with a number no price, sum or date can be (not a number, infinite, beyond
// 1e12) is dropped before the desk shows it, with a log line, as the quote store drops such
// ticks. From is the first record of the block just read.
void DropImplausible(TCollectionEx& Records, const char* What, int From = 0) {
  TListLock Lock(Records);
  for (int I = Records.Count() - 1; I >= From; --I) {
    std::string Field;
    if (NumbersPlausible(*Records.Item(I), Field)) continue;
    DebugLog(std::string("TClientTrading: pushed ") + What + " dropped, its " + Field + " is no plausible number");
    Records.Delete(I);
  }
}

}  // namespace

void TClientTrading::PushServerExit(const uint8_t*, int64_t) { emit OnServerExit(); }

void TClientTrading::PushCustomer(const uint8_t* Data, int64_t Len) {
  ApplyCustomer(Data, Len, Session_.Customer);
}

void TClientTrading::PushCompany(const uint8_t* Data, int64_t Len) {
  ApplyCompany(Data, Len, Session_.Company);
}

void TClientTrading::PushProducts(const uint8_t* Data, int64_t Len) {
  ApplyProducts(Data, Len, Session_.Products);
}

void TClientTrading::PushParams(const uint8_t* Data, int64_t Len) {
  // Parameters are replaced without a signal and without the plausibility filter.
  Session_.Params.ReadWholeFromBuf(Data, Len, true);
}

void TClientTrading::PushBills(const uint8_t* Data, int64_t Len) {
  TCustBills Update(false);
  // A push that does not decode is dropped whole; the session's list stays as it was.
  if (!Update.ReadFromBuf(Data, Len, false, false)) return;
  DropImplausible(Update, "position");
  // Merges the changed positions into Bills rather than replacing the list.
  Session_.Bills.MergeFrom(Update);
  emit OnBillsChanged();
}

void TClientTrading::PushPendBills(const uint8_t* Data, int64_t Len) {
  TCustBills Update(true);
  if (!Update.ReadFromBuf(Data, Len, false, false)) return;
  DropImplausible(Update, "pending order");
  Session_.PendBills.MergeFrom(Update);
  emit OnPendBillsChanged();
}

void TClientTrading::PushHistoryAppend(const uint8_t* Data, int64_t Len) {
  // Example: 10 closed trades, a push of 3 of which 1 is implausible: the count becomes 12 and
  // OnHistoryAppended(10) gives the first new index. When every new trade is dropped, only
  // OnHistorysChanged is emitted.
  const int First = Session_.Historys.Count();
  if (!Session_.Historys.ReadWholeFromBuf(Data, Len, false)) return;
  DropImplausible(Session_.Historys, "closed trade", First);
  emit OnHistorysChanged();
  if (Session_.Historys.Count() > First) emit OnHistoryAppended(First);
}

// A result that does not decode still answers its order; it is dropped with it. A filled
// pending order (5306) answers no order of this terminal.
void TClientTrading::PushOrderResult(int Code, const uint8_t* Data, int64_t Len) {
  TOrderResult Result;
  // Answered is called even when the result does not decode, so the queue stays in step with the
  // orders sent.
  const bool Decoded = TOrderResult::Decode(Data, Len, Result);
  if (Code != 5306) {
    TOrderResultReceiver* Receiver = OrderResults_.Answered();
    if (Receiver && Decoded) Receiver->DoOrderResult(Result);
  }
  // Listeners hear every decoded result, 5306 included.
  if (Decoded) emit OnOrderResult(Code, Result);
}

void TClientTrading::PushHistoryReplace(const uint8_t* Data, int64_t Len) {
  // Reads straight into the session's list, replacing it.
  if (!Session_.Historys.ReadWholeFromBuf(Data, Len, true)) return;
  DropImplausible(Session_.Historys, "closed trade");
  emit OnHistorysChanged();
}

void TClientTrading::PushBillsReplace(const uint8_t* Data, int64_t Len) {
  if (!Session_.Bills.ReadWholeFromBuf(Data, Len, true)) return;
  DropImplausible(Session_.Bills, "position");
  emit OnBillsChanged();
}

void TClientTrading::PushPendBillsReplace(const uint8_t* Data, int64_t Len) {
  TCustBills Update(true);
  // Decoded aside first, so a push that fails to decode leaves the pending list untouched.
  if (!Update.ReadFromBuf(Data, Len, false, false)) return;
  DropImplausible(Update, "pending order");
  {
    // Clearing and refilling under one lock: a reader holding the same lock never sees the list
    // empty in between.
    TListLock Lock(Session_.PendBills);
    Session_.PendBills.Clear();
    Session_.PendBills.MergeFrom(Update);
  }
  emit OnPendBillsChanged();
}

void TClientTrading::PushMails(const uint8_t* Data, int64_t Len) {
  // Mails are appended as they come, with no plausibility filter.
  if (!Session_.Mails.ReadWholeFromBuf(Data, Len, false)) return;
  emit OnMailsChanged();
}
