// The dealer's book: accounts, companies, products, positions, pending orders, closed trades,
// fund movements and mails, with the dealer's own rules for execution, triggers and margin.
// Every change is written to the database and announced through OnPush.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/model/UCompParams.h"
#include "client/model/UCompanys.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustFunds.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UCustomer.h"
#include "client/model/UMails.h"
#include "client/model/UProducts.h"
#include "client/model/USYSParams.h"
#include "tools/dealersim/QuoteFeed.h"
#include "tools/dealersim/QuoteSetting.h"

namespace dealersim {

class TDealerStore;

// The 24-byte order result.
struct TOrderResult {
  std::string BillId;
  double Price = 0;
  int16_t Code = 0;
  uint16_t MsgId = 0;
  std::string Encode() const;
};

// Reply and push codes the simulator speaks beyond the client's command codes.
constexpr uint16_t kReplyDone = 101;
constexpr uint16_t kReplyLoggedIn = 103;
constexpr uint16_t kReplyRefused = 104;
constexpr int16_t kOrderOk = 5001;
constexpr int16_t kOrderFailed = 5002;
// State of a bill that is neither open nor pending any more.
constexpr int32_t kBillClosed = 3;
constexpr int32_t kBillCancelled = 4;
// Message ids of the refusals.
constexpr int kUnknownError = 10001;
constexpr int kAccountEmpty = 20002;
constexpr int kNoAccount = 20003;
constexpr int kAccountDisabled = 20004;
constexpr int kWrongPassword = 20005;
constexpr int kPasswordFailed = 20006;
constexpr int kRegisterFailed = 20100;
constexpr int kNameEmpty = 20101;
constexpr int kNoPracticeRegistration = 20103;
constexpr int kDuplicateAccount = 20104;
constexpr int kTradingStopped = 30001;
constexpr int kUnknownKind = 30002;
constexpr int kNoPrice = 30003;
constexpr int kBadProduct = 30005;
constexpr int kBadAccount = 30006;
constexpr int kBadQuantity = 30007;
constexpr int kNoMargin = 30008;
constexpr int kBadOrder = 30009;
constexpr int kAlreadyClosed = 30010;
constexpr int kNotPending = 30011;

// An account of the seed with its readable password, as the start-up banner shows it.
struct TSeedAccount {
  std::string CustId;
  std::string Password;  // UTF-8, as written in the seed
  bool Live = false;
};

class TDealerBook {
 public:
  template <class T>
  using TList = std::vector<std::unique_ptr<T>>;

  explicit TDealerBook(TDealerStore& Store);

  // Fills an empty database from the seed file's text; throws std::runtime_error naming the
  // line of a malformed entry. A database that holds accounts already is left alone.
  void Seed(const std::string& SeedText);
  // The seed's accounts that are in force and still have the seed's password: one whose
  // password was changed since is left out, for its seed password no longer opens it.
  // Throws std::runtime_error like Seed on a malformed seed.
  std::vector<TSeedAccount> SeedAccountsInForce(const std::string& SeedText) const;
  // Loads the database into memory.
  void Load();
  // The accounts whose balance is not the sum of their fund movements (to the cent).
  std::vector<std::string> UnbalancedAccounts() const;
  // Products join the feed with their settings (spread, digits, start price, step size).
  void AddProductsTo(TQuoteFeed& Feed, int32_t Now) const;

  // A push for the sessions of CustId: code and payload.
  std::function<void(const std::string& CustId, uint16_t Code, const std::string& Payload)> OnPush;

  // --- Accounts (each answers 0 or a message id) ---
  int Login(const TCustomerItem& Request) const;
  int Register(TCustomerItem& Account);
  int ChangePassword(const std::string& CustId, const std::string& Digest);
  // A fund movement of Type; without one a deposit ("DP") or, below zero, a withdrawal ("WH").
  int Deposit(const std::string& CustId, double Amount, const std::string& Note, const std::string& Type = {});
  // Charges or credits the overnight premium of every open position.
  void Rollover();
  void AddMail(const std::string& CustId, const std::string& Subject, const std::string& Content);

  // --- Records as they travel ---
  std::string CustomerRecord(const std::string& CustId);
  std::string CompanyRecord(const std::string& CompId) const;  // empty when unknown
  std::string ProductsBlock() const;
  std::string ParamsBlock() const;
  std::string CompParamsBlock(const std::string& CompId) const;
  std::string BillsBlock(const TCustBill_Query& Query);
  std::string HistoryBlock(const TCustBill_Query& Query) const;
  std::string FundsBlock(const TCustFund_Query& Query) const;
  std::string FundSummBlock(const TCustFund_Query& Query);

  // --- Orders ---
  // A new market or pending order; PushCode receives the order-result push code.
  TOrderResult PlaceOrder(const std::string& CustId, const TCustBillItem& Request, uint16_t& PushCode);
  TOrderResult CloseOrder(const std::string& CustId, const TCustBillItem& Request);
  TOrderResult CancelOrder(const std::string& CustId, const TCustBillItem& Request);
  TOrderResult ModifyOrder(const std::string& CustId, const TCustBillItem& Request);
  void CloseAll(const std::string& CustId);
  // Revalues on a new price and fires the stops, limits and pending entries it reaches, then
  // liquidates the accounts that fell below the forced-liquidation level.
  void OnQuote(const TQuote& Quote);

  const TCustomerItem* FindCustomer(const std::string& CustId) const;
  const TProductItem* FindProduct(const std::string& Symbol) const;
  const TProductItem* FindProductByDSymbol(const std::string& DSymbol) const;
  const TList<TCustBillItem>& Bills() const { return Bills_; }

  // The dealer's wall clock in seconds since 1970, in the zone of its books (Now): its news and
  // its day's rollover follow it. Quotes and bars carry the machine's clock, as the terminal
  // stamps every quote with its own.
  int64_t ClockSeconds() const;

 private:
  TCustomerItem* Customer(const std::string& CustId) const;
  TProductItem* Product(const std::string& Symbol) const;
  TCustBillItem* Bill(const std::string& BillId) const;
  bool ParamOn(const std::string& ParamId) const;
  int IntParam(const std::string& ParamId, int Default) const;
  double Now() const;

  double ProfitRate(const TProductItem& Product) const;
  double MarginRate(const TProductItem& Product) const;
  double MarginOf(const TCustomerItem& Customer, const TProductItem& Product, int32_t Amount) const;
  void Revalue(TCustBillItem& Bill) const;
  void RecalcAccount(TCustomerItem& Customer);

  std::string NextBillId();
  int32_t NextFId() { return ++LastFId_; }
  TCustBillItem& NewBill(const TCustomerItem& Customer, const TProductItem& Product, const TCustBillItem& Request);
  // Closes Amount of a position at Price: closed trade, fund movement, balance, pushes.
  void ClosePosition(TCustBillItem& Position, int32_t Qty, double Price, const std::string& CloseBillId);
  void FillPending(TCustBillItem& Pending, double Price);
  void ForceSellBelowLevel(const std::string& Symbol);
  void AddFund(TCustomerItem& Customer, const std::string& Type, double Amount, const TCustBillItem* Bill,
               const std::string& Note);

  // One book change: its rows are written together or not at all, and its pushes leave only
  // once it is written. A change that fails is rolled back and the accounts are read again,
  // so that memory and database agree; the failure is rethrown. Changes inside a change join it.
  void Change(const std::function<void()>& Action);
  void LoadAccounts();

  void SaveBill(const TCustBillItem& Bill);
  void Push(const std::string& CustId, uint16_t Code, const std::string& Payload);
  void PushBill(const TCustBillItem& Bill, bool Pending);
  void PushAccount(const std::string& CustId);

  TDealerStore& Store_;
  TList<TSYSParamItem> Params_;
  TList<TCompanyItem> Companies_;
  TList<TProductItem> Products_;
  TList<TCompParamItem> CompParams_;
  TList<TCustomerItem> Customers_;
  TList<TCustBillItem> Bills_;  // open positions and pending orders
  TList<TCustHistoryItem> Historys_;
  TList<TCustFundItem> Funds_;
  TList<TMailItem> Mails_;
  TList<TQuoteSettingItem> QuoteSettings_;
  struct TPush {
    std::string CustId;
    uint16_t Code;
    std::string Payload;
  };
  std::vector<TPush> Outbox_;  // the pushes of the change under way
  int64_t LastBillNo_ = 10000000;
  int32_t LastFId_ = 0;
};

}  // namespace dealersim
