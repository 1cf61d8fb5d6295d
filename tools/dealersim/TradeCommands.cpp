/*
 * Maps each trading command code to a member handler through a static table, and runs that handler
 * against one connection's session and the shared dealer book. Handle finds the code and refuses
 * login-only commands from sessions that are not logged in. Each handler returns a reply or
 * nothing, and may also put pushes meant for this connection into OwnPushes. Login and Relogin set
 * the session's account and flags, which later commands rely on; SendStartCommand and Relogin set
 * PushesStarted. Registrations are limited per peer address over one-minute windows kept in
 * Registrations_.
 */
#include "tools/dealersim/TradeCommands.h"

#include <chrono>

#include "Public/DebugLog.h"
#include "Public/ToolsUtils.h"
#include "tools/dealersim/DealerBook.h"
#include "tools/dealersim/WireBytes.h"

namespace dealersim {

namespace {

// Size of a password change: the account id in bytes 0 to 19, one byte at 20, and the new password
// in bytes 21 to 40. A 41-byte payload therefore holds both fields whole.
constexpr std::size_t kPasswordPayload = 41;

// An empty payload is refused before parsing; otherwise the record's own reader decides. How many
// bytes it consumed is not checked.
template <class T>
bool Decode(const std::string& Payload, T& Record) {
  int64_t consumed = 0;
  return !Payload.empty() &&
         Record.ReadObjectFromBuf(reinterpret_cast<const uint8_t*>(Payload.data()), int64_t(Payload.size()), consumed);
}


TTradeMessage Reply(uint16_t Code, std::string Payload = {}) { return {Code, std::move(Payload)}; }

}  // namespace

// The payload is only the message id, four bytes as wire::Put writes them; the refused command's
// code is not echoed.
TTradeMessage Refusal(int MsgId) {
  std::string payload;
  wire::Put(payload, int32_t(MsgId));
  return {kReplyRefused, payload};
}

// Each row gives the code, whether the session must be logged in, and the handler. Only 303, 306,
// 307 and 65535 run before login.
const TTradeCommands::TCommand TTradeCommands::kCommands[] = {
    {20, true, &TTradeCommands::ChangePassword},
    {301, true, &TTradeCommands::GetCustomer},
    {303, false, &TTradeCommands::RegisterAccount},
    {306, false, &TTradeCommands::Login},
    {307, false, &TTradeCommands::Relogin},
    {323, true, &TTradeCommands::RequestAccountRefresh},
    {2001, true, &TTradeCommands::GetCompany},
    {2012, true, &TTradeCommands::GetProducts},
    {2041, true, &TTradeCommands::GetParams},
    {2501, true, &TTradeCommands::GetCompParams},
    {5203, true, &TTradeCommands::CancelPendingOrder},
    {5205, true, &TTradeCommands::ModifyOrder},
    {5301, true, &TTradeCommands::PlaceOrder},
    {5304, true, &TTradeCommands::CloseOrder},
    {5307, true, &TTradeCommands::CloseAll},
    {6001, true, &TTradeCommands::QueryFundSumms},
    {6003, true, &TTradeCommands::QueryFunds},
    {6021, true, &TTradeCommands::QueryBills},
    {6022, true, &TTradeCommands::QueryHistory},
    {6501, true, &TTradeCommands::SendStartCommand},
    {65535, false, &TTradeCommands::Probe},
};

// A linear scan over the 21 rows, where the first matching code wins. A login-only command from a
// session that is not logged in is refused with kBadAccount and never reaches its handler. An
// unknown code is logged and refused with kUnknownKind.
std::optional<TTradeMessage> TTradeCommands::Handle(TSessionState& Session, uint16_t Code, const std::string& Payload,
                                                    std::vector<TTradeMessage>& OwnPushes) {
  for (const TCommand& command : kCommands) {
    if (command.Code != Code) continue;
    if (command.NeedsLogin && !Session.LoggedIn) return Refusal(kBadAccount);
    return (this->*command.Handler)(Session, Payload, OwnPushes);
  }
  DebugLog("dealersim: unknown command " + std::to_string(Code));
  return Refusal(kUnknownKind);
}

std::optional<TTradeMessage> TTradeCommands::ChangePassword(TSessionState& Session, const std::string& Payload,
                                                            std::vector<TTradeMessage>&) {
  if (Payload.size() < kPasswordPayload) return Refusal(kPasswordFailed);
  const std::string custId = wire::FixedText(Payload, 0, 20);
  // Only the session's own account may be changed. A nonzero answer from the book becomes the
  // refusal's message id.
  if (!SameText(custId, Session.CustId)) return Refusal(kBadAccount);
  const int refused = Book_.ChangePassword(custId, wire::FixedText(Payload, 21, 20));
  return refused ? Refusal(refused) : Reply(kReplyDone);
}

std::optional<TTradeMessage> TTradeCommands::GetCustomer(TSessionState& Session, const std::string& Payload,
                                                         std::vector<TTradeMessage>&) {
  // The payload is the whole account id and must match the session's; any other id is refused.
  if (!SameText(Payload, Session.CustId)) return Refusal(kBadAccount);
  return Reply(301, Book_.CustomerRecord(Session.CustId));
}

// Windows are fixed, not sliding: each starts at an address's first attempt, and every window that
// started 60000 ms or more ago is dropped on each call. With a limit of 5, five attempts between 0
// s and 10 s pass and the sixth is refused; from 60 s on the count starts over. Refused attempts
// still raise the count.
bool TTradeCommands::RegistrationAllowed(const std::string& Address) {
  constexpr int64_t kMinuteMs = 60 * 1000;
  // The steady clock is used so that a change of the wall clock cannot stretch or shorten a
  // window.
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch()).count();
  std::erase_if(Registrations_, [now](const auto& entry) { return now - entry.second.StartMs >= kMinuteMs; });
  TWindow& window = Registrations_.try_emplace(Address, TWindow{now, 0}).first->second;
  return ++window.Count <= RegistrationsPerMinute;
}

std::optional<TTradeMessage> TTradeCommands::RegisterAccount(TSessionState& Session, const std::string& Payload,
                                                             std::vector<TTradeMessage>&) {
  // The limit is checked before decoding, so malformed payloads count toward it too.
  if (!RegistrationAllowed(Session.Address)) {
    DebugLog("dealersim: registration from " + Session.Address + " refused, too many this minute");
    return Refusal(kRegisterFailed);
  }
  TCustomerItem account;
  if (!Decode(Payload, account)) return Refusal(kRegisterFailed);
  const int refused = Book_.Register(account);
  if (refused) return Refusal(refused);
  std::string record;
  // The reply carries the account record as it stands after Register.
  account.WriteToStream(record);
  return Reply(kReplyDone, record);
}

std::optional<TTradeMessage> TTradeCommands::Login(TSessionState& Session, const std::string& Payload,
                                                   std::vector<TTradeMessage>&) {
  TCustomerItem account;
  // RefuseLogins is checked after decoding, so a malformed payload gets kAccountEmpty even while
  // logins are refused.
  if (!Decode(Payload, account)) return Refusal(kAccountEmpty);
  if (RefuseLogins) return Refusal(kAccountDisabled);
  const int refused = Book_.Login(account);
  if (refused) return Refusal(refused);
  // The session keeps the id as the book holds it, not as the client spelled it.
  Session.CustId = Book_.FindCustomer(account.CustId)->CustId;
  Session.LoggedIn = true;
  return Reply(kReplyLoggedIn);
}

// A client logs in again only after a reconnect, once it runs, and does not repeat its start
// command then: the new connection gets the pushes at once.
std::optional<TTradeMessage> TTradeCommands::Relogin(TSessionState& Session, const std::string& Payload,
                                                     std::vector<TTradeMessage>& OwnPushes) {
  std::optional<TTradeMessage> reply = Login(Session, Payload, OwnPushes);
  // A refused relogin also clears PushesStarted; SendStartCommand or a later successful relogin
  // sets it again.
  Session.PushesStarted = Session.LoggedIn;
  return reply;
}

std::optional<TTradeMessage> TTradeCommands::RequestAccountRefresh(TSessionState& Session, const std::string&,
                                                                   std::vector<TTradeMessage>& OwnPushes) {
  // Sent as a push under GetCustomer's code 301 rather than as a reply, so no reply is returned.
  OwnPushes.push_back(Reply(301, Book_.CustomerRecord(Session.CustId)));
  return std::nullopt;
}

// The top company and the account's own; other companies' records (passwords included)
// are none of the client's business.
std::optional<TTradeMessage> TTradeCommands::GetCompany(TSessionState& Session, const std::string& Payload,
                                                        std::vector<TTradeMessage>&) {
  const TCustomerItem* customer = Book_.FindCustomer(Session.CustId);
  // Only "root" or the session's own company id is served. When the session has no customer
  // record, only "root" passes. An empty record from the book is refused the same way.
  if (!SameText(Payload, "root") && !(customer && SameText(Payload, customer->CompId))) return Refusal(kUnknownError);
  std::string record = Book_.CompanyRecord(Payload);
  if (record.empty()) return Refusal(kUnknownError);
  return Reply(2001, record);
}

std::optional<TTradeMessage> TTradeCommands::GetProducts(TSessionState&, const std::string&,
                                                         std::vector<TTradeMessage>&) {
  return Reply(2012, Book_.ProductsBlock());
}

std::optional<TTradeMessage> TTradeCommands::GetParams(TSessionState&, const std::string&,
                                                       std::vector<TTradeMessage>&) {
  return Reply(2041, Book_.ParamsBlock());
}

std::optional<TTradeMessage> TTradeCommands::GetCompParams(TSessionState&, const std::string& Payload,
                                                           std::vector<TTradeMessage>&) {
  return Reply(2501, Book_.CompParamsBlock(Payload));
}

std::optional<TTradeMessage> TTradeCommands::CancelPendingOrder(TSessionState& Session, const std::string& Payload,
                                                                std::vector<TTradeMessage>&) {
  TCustBillItem bill;
  // A payload that fails to decode still gets kReplyDone, carrying a failed result with kBadOrder,
  // so the client reads the outcome from the result in either case.
  if (!Decode(Payload, bill)) return Reply(kReplyDone, TOrderResult{"", 0, kOrderFailed, kBadOrder}.Encode());
  return Reply(kReplyDone, Book_.CancelOrder(Session.CustId, bill).Encode());
}

std::optional<TTradeMessage> TTradeCommands::ModifyOrder(TSessionState& Session, const std::string& Payload,
                                                         std::vector<TTradeMessage>&) {
  TCustBillItem bill;
  if (!Decode(Payload, bill)) return Reply(kReplyDone, TOrderResult{"", 0, kOrderFailed, kBadOrder}.Encode());
  return Reply(kReplyDone, Book_.ModifyOrder(Session.CustId, bill).Encode());
}

std::optional<TTradeMessage> TTradeCommands::PlaceOrder(TSessionState& Session, const std::string& Payload,
                                                        std::vector<TTradeMessage>& OwnPushes) {
  TCustBillItem bill;
  // Starts at 5302 and is passed to the book's PlaceOrder; the push goes out under whatever value
  // it holds afterwards. A payload that fails to decode pushes a kBadOrder result under 5302.
  uint16_t pushCode = 5302;
  const TOrderResult result =
      Decode(Payload, bill) ? Book_.PlaceOrder(Session.CustId, bill, pushCode) : TOrderResult{"", 0, kOrderFailed, kBadOrder};
  OwnPushes.push_back(Reply(pushCode, result.Encode()));
  // The result goes only as a push to this connection; nothing is sent as the reply.
  return std::nullopt;
}

std::optional<TTradeMessage> TTradeCommands::CloseOrder(TSessionState& Session, const std::string& Payload,
                                                        std::vector<TTradeMessage>& OwnPushes) {
  TCustBillItem bill;
  const TOrderResult result =
      Decode(Payload, bill) ? Book_.CloseOrder(Session.CustId, bill) : TOrderResult{"", 0, kOrderFailed, kBadOrder};
  // As with placing, the result is pushed under 5305 whether or not the payload decoded.
  OwnPushes.push_back(Reply(5305, result.Encode()));
  return std::nullopt;
}

std::optional<TTradeMessage> TTradeCommands::CloseAll(TSessionState& Session, const std::string& Payload,
                                                      std::vector<TTradeMessage>&) {
  // Closes only when the payload names the session's own account; either way nothing is answered.
  if (SameText(Payload, Session.CustId)) Book_.CloseAll(Session.CustId);
  return std::nullopt;
}

// Queries answer for the connection's own account, whatever account the query names.
std::optional<TTradeMessage> TTradeCommands::QueryFundSumms(TSessionState& Session, const std::string& Payload,
                                                            std::vector<TTradeMessage>&) {
  TCustFund_Query query;
  // A query that fails to decode is refused with kUnknownError, as in the three queries below.
  if (!Decode(Payload, query)) return Refusal(kUnknownError);
  query.CustId = Session.CustId;
  return Reply(6001, Book_.FundSummBlock(query));
}

std::optional<TTradeMessage> TTradeCommands::QueryFunds(TSessionState& Session, const std::string& Payload,
                                                        std::vector<TTradeMessage>&) {
  TCustFund_Query query;
  if (!Decode(Payload, query)) return Refusal(kUnknownError);
  query.CustId = Session.CustId;
  return Reply(6003, Book_.FundsBlock(query));
}

std::optional<TTradeMessage> TTradeCommands::QueryBills(TSessionState& Session, const std::string& Payload,
                                                        std::vector<TTradeMessage>&) {
  TCustBill_Query query;
  if (!Decode(Payload, query)) return Refusal(kUnknownError);
  query.CustId = Session.CustId;
  return Reply(6021, Book_.BillsBlock(query));
}

std::optional<TTradeMessage> TTradeCommands::QueryHistory(TSessionState& Session, const std::string& Payload,
                                                          std::vector<TTradeMessage>&) {
  TCustBill_Query query;
  if (!Decode(Payload, query)) return Refusal(kUnknownError);
  query.CustId = Session.CustId;
  return Reply(6022, Book_.HistoryBlock(query));
}

std::optional<TTradeMessage> TTradeCommands::SendStartCommand(TSessionState& Session, const std::string&,
                                                              std::vector<TTradeMessage>&) {
  // No reply is sent; from here on the session is marked for pushes.
  Session.PushesStarted = true;
  return std::nullopt;
}

std::optional<TTradeMessage> TTradeCommands::Probe(TSessionState&, const std::string&, std::vector<TTradeMessage>&) {
  // Needs no login, and answers with the same code and an empty payload.
  return Reply(65535);
}

}  // namespace dealersim
