// The trading connection's command table: each command code with the handler that answers
// it. No I/O here: the server hands in a decoded frame and sends what comes back.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dealersim {

class TDealerBook;

// What the dealer knows about one trading connection.
struct TSessionState {
  std::string Address;  // the peer's, for the limits that hold per address
  std::string CustId;
  bool LoggedIn = false;
  bool PushesStarted = false;  // after command 6501
};

struct TTradeMessage {
  uint16_t Code = 0;
  std::string Payload;
};

class TTradeCommands {
 public:
  explicit TTradeCommands(TDealerBook& Book) : Book_(Book) {}

  // Answers one command of Session: the reply (sent with the request's tag), if the command
  // has one; OwnPushes receives the pushes meant for this connection alone (order results).
  std::optional<TTradeMessage> Handle(TSessionState& Session, uint16_t Code, const std::string& Payload,
                                      std::vector<TTradeMessage>& OwnPushes);

  bool RefuseLogins = false;
  // Registrations (303) need no account, so each address gets only so many a minute.
  int RegistrationsPerMinute = 5;

 private:
  using THandler = std::optional<TTradeMessage> (TTradeCommands::*)(TSessionState&, const std::string&,
                                                                    std::vector<TTradeMessage>&);
  struct TCommand {
    uint16_t Code;
    bool NeedsLogin;
    THandler Handler;
  };
  static const TCommand kCommands[];

  std::optional<TTradeMessage> ChangePassword(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> GetCustomer(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> RegisterAccount(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> Login(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> Relogin(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> RequestAccountRefresh(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> GetCompany(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> GetProducts(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> GetParams(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> GetCompParams(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> CancelPendingOrder(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> ModifyOrder(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> PlaceOrder(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> CloseOrder(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> CloseAll(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> QueryFundSumms(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> QueryFunds(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> QueryBills(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> QueryHistory(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> SendStartCommand(TSessionState&, const std::string&, std::vector<TTradeMessage>&);
  std::optional<TTradeMessage> Probe(TSessionState&, const std::string&, std::vector<TTradeMessage>&);

  bool RegistrationAllowed(const std::string& Address);

  struct TWindow {
    int64_t StartMs;
    int Count;
  };
  TDealerBook& Book_;
  std::map<std::string, TWindow> Registrations_;  // by address, the current minute's count
};

// A refusal: the reply code 104 and the 32-bit message id.
TTradeMessage Refusal(int MsgId);

}  // namespace dealersim
