// The client's conversations with the trading server: log in, queries, orders, and every push.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Public/PropTable.h"
#include "client/model/UMessageIds.h"
#include "client/session/UOrderResult.h"

class TIPClientTrading;
class TClientConfig;
class TCompParams;
class TProducts;
class TCompanyItem;
class TCustomerItem;
class TSYSParams;
class TSYSResources;
class TTickContainer;
class TSessionData;
class TCustBills;
class TCustBillItem;
class TCustHistorys;
class TCustBill_Query;
class TCustFund_Query;
class TCustFunds;
class TCustFundSumms;
class TCollectionItemEx;
class TCollectionEx;
class QTimer;

class TClientTrading : public QObject {
  Q_OBJECT

 public:
  // Largest request record the server accepts.
  static constexpr int64_t RequestBufSize = 8187;
  static constexpr int PasswordPayloadSize = 41;
  struct TCommandRow;

  // None is owned; each must outlive the operations. Pushes land in Session, products pushed
  // or downloaded are entered in Quotes, connections go where Config says.
  TClientTrading(TSessionData& Session, TClientConfig& Config, TSYSResources& Resources,
                 TTickContainer& Quotes, QObject* Parent = nullptr);
  ~TClientTrading() override;

  int Timeout = 5000;
  uint8_t LoggedIn = 0;
  // The receiver of the results of the orders sent from now on (an order dialog, the console
  // client); each result reaches the receiver its order was sent for.
  TOrderResultReceiver* OrderResultReceiver = nullptr;
  // Receiver goes away: the results still due to it reach nobody.
  void ReleaseOrderResults(const TOrderResultReceiver* Receiver);

  TIPClientTrading& Channel() { return *Channel_; }

  // Whether the account's session on the trading server is current: Online after a login,
  // Reconnecting from a drop until the login again is answered, LoggedOut when that login is
  // refused or fails; a refused session stays LoggedOut until a later login again succeeds.
  enum class TLinkState { Online, Reconnecting, LoggedOut };
  TLinkState LinkState() const { return LinkState_; }

  void SetConnected(bool Value);
  bool Connected() const;

  bool Login(TCustomerItem& Account, int& ErrorCode);
  // Logs in again after a reconnect; the outcome shows in the pushes that follow, or not. A
  // refusal is worded by the server's id, a login failure where it has none.
  bool Relogin(TCustomerItem& Account, std::string& ErrorText);
  // Why the last login again failed, and in how many milliseconds the next one is tried.
  const std::string& ReloginFailure() const { return ReloginFailure_; }
  int ReloginRetryMs() const;
  bool RegisterAccount(TCustomerItem& Account, std::string& ErrorText);
  bool ChangePassword(const std::string& CustId, uint8_t Kind, const std::string& NewDigest,
                      std::string& ErrorText);
  bool GetCustomer(const std::string& CustId, TCustomerItem& Account, std::string& ErrorText);
  bool GetCompany(const std::string& CompId, TCompanyItem& Company, std::string& ErrorText);
  bool GetProducts(TProducts& Products, std::string& ErrorText);
  bool GetParams(TSYSParams& Params, std::string& ErrorText);
  bool GetCompParams(const std::string& CompId, TCompParams& CompParams);

  bool QueryBills(const TCustBill_Query& Query, TCustBills& List);
  bool QueryBillsOfState(const std::string& CustId, int BillState, std::string& ErrorText,
                         TCustBills& List);
  bool QueryHistory(const TCustBill_Query& Query, TCustHistorys& List);
  bool QueryHistoryPeriod(const std::string& CustId, int BillState, TCustHistorys& List,
                          TDateTime Start, TDateTime End);
  bool QueryFunds(const TCustFund_Query& Query, TCustFunds& List);
  bool QueryFundSumms(const TCustFund_Query& Query, TCustFundSumms& List);

  bool CancelPendingOrder(const TCustBillItem& Bill, std::string& ErrorText);
  bool ModifyOrder(const TCustBillItem& Bill, std::string& ErrorText);
  bool PlaceOrder(const TCustBillItem& Bill, std::string& ErrorText);
  bool CloseOrder(const TCustBillItem& Bill, std::string& ErrorText);

  bool CloseAll(const std::string& CustId);
  bool RequestAccountRefresh(const std::string& CustId);
  // Reads the account, its open positions and its pending orders again, raising their change
  // events; ErrorText names the first read that failed.
  bool ReloadAccount(std::string& ErrorText);
  bool SendStartCommand();

  // The password-change request: the account number and the digest each NUL-terminated in
  // 20-byte fields around the kind byte. False when either does not fit.
  static bool BuildPasswordPayload(const std::string& CustId, uint8_t Kind,
                                   const std::string& NewDigest, std::string& Payload);

  // The text of a message id (empty owner), in the client's code page; an id the table lacks
  // reads as Fallback's text.
  std::string TextById(int Id, int Fallback = MsgUnknown) const;

 signals:
  void OnCompanyChanged();
  void OnCustomerChanged();
  void OnProductsChanged();
  void OnBillsChanged();
  void OnPendBillsChanged();
  void OnHistorysChanged();
  void OnMailsChanged();
  // The server asks the client to end (push 108); whoever owns the main loop ends it.
  void OnServerExit();
  void OnLinkStateChanged(TClientTrading::TLinkState State);
  // Every order result pushed (5302 market order, 5303 pending order placed, 5305 close,
  // 5306 pending order filled), whoever placed the order.
  void OnOrderResult(int Code, const TOrderResult& Result);
  // Closed trades appended to the history list by a push, from index First on.
  void OnHistoryAppended(int First);

 private:
  struct TReply;

  // Takes an accepted reply's body; false when it does not decode.
  using TDecode = std::function<bool(const uint8_t* Data, int64_t Len)>;

  bool Exchange(const TCommandRow& Row, const std::string& Payload, TReply& Reply);
  bool EncodeRecord(const TCollectionItemEx& Record, std::string& Payload) const;
  // One request under its row's rules: each failure (no reply, refusal, undecodable reply)
  // leaves the row's text in ErrorText.
  bool Perform(const TCommandRow& Row, const std::string& Payload, std::string& ErrorText,
               const TDecode& Decode = {});
  bool PerformRecord(const TCommandRow& Row, const TCollectionItemEx& Record,
                     std::string& ErrorText, const TDecode& Decode = {});
  void WordRefusal(const TCommandRow& Row, const TReply& Reply, std::string& ErrorText) const;
  // An accepted reply's block replaces List; failure is told by the result alone.
  bool FetchList(const TCommandRow& Row, const std::string& Payload, TCollectionEx& List);
  bool QueryList(const TCommandRow& Row, const TCollectionItemEx& Query, TCollectionEx& List);
  bool SyncOrder(const TCommandRow& Row, const TCustBillItem& Bill, std::string& ErrorText);
  bool AsyncOrder(const TCommandRow& Row, const TCustBillItem& Bill, std::string& ErrorText);

  bool ApplyCustomer(const uint8_t* Data, int64_t Len, TCustomerItem& Account);
  bool ApplyCompany(const uint8_t* Data, int64_t Len, TCompanyItem& Target);
  bool ApplyProducts(const uint8_t* Data, int64_t Len, TProducts& List);

  void DoConnected();
  void DoDisconnected();
  void SetLinkState(TLinkState State);
  void DoPush(int Code, const uint8_t* Data, int64_t Len);
  void PushServerExit(const uint8_t* Data, int64_t Len);
  void PushCustomer(const uint8_t* Data, int64_t Len);
  void PushCompany(const uint8_t* Data, int64_t Len);
  void PushProducts(const uint8_t* Data, int64_t Len);
  void PushParams(const uint8_t* Data, int64_t Len);
  void PushBills(const uint8_t* Data, int64_t Len);
  void PushPendBills(const uint8_t* Data, int64_t Len);
  void PushHistoryAppend(const uint8_t* Data, int64_t Len);
  void PushOrderResult(int Code, const uint8_t* Data, int64_t Len);
  void PushHistoryReplace(const uint8_t* Data, int64_t Len);
  void PushBillsReplace(const uint8_t* Data, int64_t Len);
  void PushPendBillsReplace(const uint8_t* Data, int64_t Len);
  void PushMails(const uint8_t* Data, int64_t Len);

  TSessionData& Session_;
  TClientConfig& Config_;
  TSYSResources& Resources_;
  TTickContainer& Quotes_;
  std::unique_ptr<TIPClientTrading> Channel_;
  TOrderResultRoute OrderResults_;
  TLinkState LinkState_ = TLinkState::Online;
  bool Relogging_ = false;
  std::string ReloginFailure_;
  // While a session is refused on a live connection, the login again is retried by this.
  QTimer* ReloginTimer_;
};
