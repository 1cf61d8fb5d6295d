/*
 * Keeps the dealer's books in memory as lists loaded from the store's tables, and changes them
 * through Change, which wraps the edits in one store transaction. If the transaction fails, Change
 * rolls it back and reloads the account lists; if it commits, Change delivers the queued client
 * pushes through OnPush. The constructor creates the tables, and Load (or Seed, which calls Load
 * only when it seeds) must run before any look-up. Quotes enter through OnQuote, which reprices
 * products, closes positions that hit their stop or limit, fills pending orders and then applies
 * forced liquidation. Account figures are always derived again from the bills by RecalcAccount,
 * never kept up to date in place.
 */
#include "tools/dealersim/DealerBook.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <sstream>
#include <stdexcept>

#include "Public/AnsiCodec.h"
#include "Public/DebugLog.h"
#include "Public/ToolsUtils.h"
#include "client/model/URoundTo.h"
#include "tools/dealersim/DealerStore.h"
#include "tools/dealersim/QuoteSetting.h"
#include "tools/dealersim/RecordText.h"
#include "tools/dealersim/WireBytes.h"

namespace dealersim {

namespace {

// Balance of each account Register opens, booked as a "DP" fund movement.
constexpr double kPracticeDeposit = 100000;
// Hours ClockSeconds adds to UTC when the ServerTimeZone parameter is missing, disabled or empty.
constexpr int kDefaultServerZone = -5;
// Percent of equity to used margin below which ForceSellBelowLevel closes every position, used
// when Account_ForceSell is not set.
constexpr int kDefaultForceSell = 70;
// Register gives a new account one more than the larger of this and the highest numeric CustId:
// with customers 1001 and 800005 the next is 800006.
constexpr int64_t kFirstRegisteredCustId = 800000;

// Table names in the store, shared by CreateTable, Save, LoadAll and Remove; a change here must
// match the stored database.
const char* const kParams = "SYSParams";
const char* const kCompanys = "Companys";
const char* const kProducts = "Products";
const char* const kCompParams = "CompParams";
const char* const kCustomers = "Customers";
const char* const kBills = "Bills";
const char* const kHistorys = "Historys";
const char* const kFunds = "Funds";
const char* const kMails = "Mails";
const char* const kQuoteSettings = "QuoteSettings";

// Concatenates each item's stream form in the given order; an empty list gives an empty string.
template <class T>
std::string Block(const std::vector<const T*>& Items) {
  std::string out;
  for (const T* item : Items) item->WriteToStream(out);
  return out;
}

// A period that ends on a date without a time of day takes in that whole day: the report
// dialogs ask "up to today".
bool InPeriod(double T, double Start, double End) {
  // A whole number is a date at midnight. End 45000.0 becomes 45001, so any time on that day
  // counts, while End 45000.5 stays as it is. The range is half-open, and a Start or End of 0 or
  // below leaves that side open.
  const double end = End == std::floor(End) ? End + 1 : End;
  return (Start <= 0 || T >= Start) && (End <= 0 || T < end);
}

// A price field of an order: 0 for none, else a positive finite number.
bool ValidPrice(double Price) { return Price == 0 || (std::isfinite(Price) && Price > 0); }

// 0 for empty text or for any trailing non-digit ("12a" gives 0), so a non-numeric id never raises
// LastBillNo_ or the registration counter.
int64_t Number(const std::string& Text) {
  char* end = nullptr;
  const long long n = std::strtoll(Text.c_str(), &end, 10);
  return Text.empty() || *end ? 0 : n;
}

// Factory kept in kSeedKinds, so each section in the seed creates a fresh record of its own class.
template <class T>
std::unique_ptr<TCollectionItemEx> Make() {
  return std::make_unique<T>();
}

// The seed file's sections: the record class of each and the table that keeps it.
struct TSeedKind {
  const char* Section;
  const char* Table;
  std::unique_ptr<TCollectionItemEx> (*New)();
};

// ParseSeed matches section names without regard to case; a section not listed here stops the
// parse. Bills, histories and funds have no section: Seed makes the funds from the opening
// balances.
const TSeedKind kSeedKinds[] = {
    {"Param", kParams, Make<TSYSParamItem>},
    {"Company", kCompanys, Make<TCompanyItem>},
    {"Product", kProducts, Make<TProductItem>},
    {"CompParam", kCompParams, Make<TCompParamItem>},
    {"Customer", kCustomers, Make<TCustomerItem>},
    {"Quote", kQuoteSettings, Make<TQuoteSettingItem>},
    {"Mail", kMails, Make<TMailItem>},
};

// One parsed seed record: Kind points into kSeedKinds and names its table, Item owns the record.
struct TSeedRecord {
  const TSeedKind* Kind;
  std::unique_ptr<TCollectionItemEx> Item;
};

// "[Section]" starts a record, "Name=Value" sets one of its fields; '#' and ';' start comments.
std::vector<TSeedRecord> ParseSeed(const std::string& Text) {
  // Throws std::runtime_error naming the first bad line, so a seed with any error yields no
  // records at all.
  std::vector<TSeedRecord> records;
  std::istringstream in(Text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const auto fail = [number](const std::string& Why) {
      throw std::runtime_error("seed line " + std::to_string(number) + ": " + Why);
    };
    // Trimmed before the checks, so indented comments and section lines are accepted.
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      const std::string section = line.substr(1, line.size() - 2);
      const auto kind = std::find_if(std::begin(kSeedKinds), std::end(kSeedKinds),
                                     [&](const TSeedKind& k) { return SameText(k.Section, section); });
      if (kind == std::end(kSeedKinds)) fail("unknown section [" + section + "]");
      records.push_back({kind, kind->New()});
      continue;
    }
    const std::size_t eq = line.find('=');
    // A Name=Value line before any section has no record to set, so it is an error.
    if (eq == std::string::npos || records.empty()) fail("expected [Section] or Name=Value");
    const std::string name = Trim(line.substr(0, eq));
    // Seed text is UTF-8, while record fields hold GBK; only the value is converted, the field
    // name is not. SeedAccountsInForce converts the password back.
    const std::string value = Utf8ToGbk(Trim(line.substr(eq + 1)));
    // SetPropText refuses an unknown field name or a value it cannot take, and either one stops
    // the whole parse.
    if (!SetPropText(*records.back().Item, name, value)) fail("bad entry " + name);
  }
  return records;
}

}  // namespace

// Layout of an order answer: BillId in a fixed 12-byte field, then Price, Code and MsgId in the
// wire encoding of their member types. FillPending also sends it as the 5306 payload.
std::string TOrderResult::Encode() const {
  std::string out;
  wire::PutFixedText(out, BillId, 12);
  wire::Put(out, Price);
  wire::Put(out, Code);
  wire::Put(out, MsgId);
  return out;
}

// Creates each table with its record prototype and key columns. ClosePosition and CancelOrder
// remove bills by "BillId", so that key must stay as it is.
TDealerBook::TDealerBook(TDealerStore& Store) : Store_(Store) {
  Store_.CreateTable(kParams, TSYSParamItem(), {"ParamId"});
  Store_.CreateTable(kCompanys, TCompanyItem(), {"CompId"});
  Store_.CreateTable(kProducts, TProductItem(), {"Symbol"});
  Store_.CreateTable(kCompParams, TCompParamItem(), {"CompId", "Symbol"});
  Store_.CreateTable(kCustomers, TCustomerItem(), {"CustId"});
  Store_.CreateTable(kBills, TCustBillItem(), {"BillId"});
  Store_.CreateTable(kHistorys, TCustHistoryItem(), {"FID"});
  Store_.CreateTable(kFunds, TCustFundItem(), {"FID"});
  Store_.CreateTable(kMails, TMailItem(), {"FId"});
  Store_.CreateTable(kQuoteSettings, TQuoteSettingItem(), {"Symbol"});
}

// --- Seed and load ---------------------------------------------------------------------------

void TDealerBook::Seed(const std::string& SeedText) {
  // Seeds only an empty customer table, so a restart keeps existing accounts; Load is then not
  // called here and the caller must run it.
  if (!Store_.TableEmpty(kCustomers)) return;
  const std::vector<TSeedRecord> records = ParseSeed(SeedText);
  // The seed holds readable passwords; the database holds what travels: the digest.
  for (const TSeedRecord& record : records)
    if (auto* customer = dynamic_cast<TCustomerItem*>(record.Item.get()))
      customer->password = PasswordDigest(customer->password);
  // The whole seed is one transaction: a failure in any Save or fund rolls back every record saved
  // before it.
  Change([&] {
    for (const TSeedRecord& record : records) Store_.Save(record.Kind->Table, *record.Item);
    // Load comes first so that Customers_ holds the seeded accounts for AddFund, and so the id
    // counters start past the seeded records.
    Load();
    // Opening balances enter the books as deposits, so the fund history adds up.
    for (const auto& customer : Customers_) {
      // AddFund adds Amount to Balance, so the balance is zeroed first; otherwise a seeded 5000
      // would end as 10000. AddFund also rounds it to cents.
      const double balance = customer->Balance;
      if (balance == 0) continue;
      customer->Balance = 0;
      AddFund(*customer, "DP", balance, nullptr, "opening deposit");
    }
  });
}

// Parses the seed again and lists the accounts that are enabled and still have the seed password,
// compared by digest. The password is returned as plain UTF-8 text, together with whether the
// account's itype is 1. A bad seed throws as ParseSeed does.
std::vector<TSeedAccount> TDealerBook::SeedAccountsInForce(const std::string& SeedText) const {
  std::vector<TSeedAccount> accounts;
  for (const TSeedRecord& record : ParseSeed(SeedText)) {
    const auto* seed = dynamic_cast<const TCustomerItem*>(record.Item.get());
    const TCustomerItem* customer = seed ? Customer(seed->CustId) : nullptr;
    if (customer && customer->State == 1 && SameText(customer->password, PasswordDigest(seed->password)))
      accounts.push_back({customer->CustId, GbkToUtf8(seed->password), customer->itype == 1});
  }
  return accounts;
}

// Replaces every list from the store, then raises LastBillNo_ and LastFId_ past every number in
// use, so NextBillId and NextFId never hand out a stored number again. The counters are only
// raised, never lowered, by a reload.
void TDealerBook::Load() {
  Params_ = Store_.LoadAll<TSYSParamItem>(kParams);
  Companies_ = Store_.LoadAll<TCompanyItem>(kCompanys);
  Products_ = Store_.LoadAll<TProductItem>(kProducts);
  CompParams_ = Store_.LoadAll<TCompParamItem>(kCompParams);
  LoadAccounts();
  Mails_ = Store_.LoadAll<TMailItem>(kMails);
  QuoteSettings_ = Store_.LoadAll<TQuoteSettingItem>(kQuoteSettings);
  for (const auto& b : Bills_) LastBillNo_ = std::max(LastBillNo_, Number(b->BillId));
  // A wholly closed bill is removed from the bill table, so its number survives only in the
  // histories as OPENBILLID or CLOSEBILLID.
  for (const auto& h : Historys_) {
    LastBillNo_ = std::max({LastBillNo_, Number(h->OPENBILLID), Number(h->CLOSEBILLID)});
    LastFId_ = std::max(LastFId_, h->FID);
  }
  // One FId counter serves bills, histories, funds and mails alike.
  for (const auto& b : Bills_) LastFId_ = std::max(LastFId_, b->FId);
  for (const auto& f : Funds_) LastFId_ = std::max(LastFId_, f->FID);
  for (const auto& m : Mails_) LastFId_ = std::max(LastFId_, m->FId);
}

// The four lists that Change reloads after a rollback. Any pointer or reference taken into them
// before a reload no longer points into them afterwards.
void TDealerBook::LoadAccounts() {
  Customers_ = Store_.LoadAll<TCustomerItem>(kCustomers);
  Bills_ = Store_.LoadAll<TCustBillItem>(kBills);
  Historys_ = Store_.LoadAll<TCustHistoryItem>(kHistorys);
  Funds_ = Store_.LoadAll<TCustFundItem>(kFunds);
}

// Ids of accounts whose fund movements do not sum to their balance within half a cent. This checks
// the rule that AddFund keeps.
std::vector<std::string> TDealerBook::UnbalancedAccounts() const {
  std::vector<std::string> unbalanced;
  for (const auto& customer : Customers_) {
    double sum = 0;
    for (const auto& f : Funds_)
      if (SameText(f->CUSTID, customer->CustId)) sum += f->AMOUNT;
    if (std::fabs(sum - customer->Balance) >= 0.005) unbalanced.push_back(customer->CustId);
  }
  return unbalanced;
}

// A nested call runs its action inline in the outer transaction, so only the outermost call
// commits and delivers pushes.
void TDealerBook::Change(const std::function<void()>& Action) {
  if (Store_.InTransaction()) {
    Action();
    return;
  }
  Store_.Begin();
  try {
    Action();
    Store_.Commit();
  } catch (...) {
    // Rolling back cannot undo the in-memory edits, so the queued pushes are dropped and the
    // account lists reloaded from the store. Products, mails and the id counters are not restored,
    // so numbers already taken stay taken.
    Outbox_.clear();
    Store_.Rollback();
    LoadAccounts();
    throw;
  }
  std::vector<TPush> pushes;
  // Swapped out before delivery, so the outbox is empty while the handlers run.
  pushes.swap(Outbox_);
  for (const TPush& push : pushes)
    if (OnPush) OnPush(push.CustId, push.Code, push.Payload);
}

// One walk per product. dUnit falls back to 10^-Digit, so Digit 4 gives 0.0001. The last matching
// quote setting supplies the volatility; with none, TPriceWalk's own value stays.
void TDealerBook::AddProductsTo(TQuoteFeed& Feed, int32_t Now) const {
  for (const auto& product : Products_) {
    TPriceWalk walk;
    walk.Symbol = product->Symbol;
    walk.Digit = product->Digit;
    walk.dUnit = product->dUnit > 0 ? product->dUnit : std::pow(10.0, -product->Digit);
    walk.SpreadPips = product->Pips;
    walk.Price = product->Bid;
    for (const auto& setting : QuoteSettings_)
      if (SameText(setting->Symbol, product->Symbol)) walk.Volatility = setting->Volatility;
    Feed.AddProduct(walk, Now);
  }
}

// --- Look-ups --------------------------------------------------------------------------------

TCustomerItem* TDealerBook::Customer(const std::string& CustId) const {
  // Linear search without regard to case; an empty id never matches. Bill and Product follow the
  // same rule.
  for (const auto& c : Customers_)
    if (!CustId.empty() && SameText(c->CustId, CustId)) return c.get();
  return nullptr;
}

TProductItem* TDealerBook::Product(const std::string& Symbol) const {
  for (const auto& p : Products_)
    if (!Symbol.empty() && SameText(p->Symbol, Symbol)) return p.get();
  return nullptr;
}

TCustBillItem* TDealerBook::Bill(const std::string& BillId) const {
  for (const auto& b : Bills_)
    if (!BillId.empty() && SameText(b->BillId, BillId)) return b.get();
  return nullptr;
}

// Const views of the look-ups, for callers outside the book.
const TCustomerItem* TDealerBook::FindCustomer(const std::string& CustId) const { return Customer(CustId); }
const TProductItem* TDealerBook::FindProduct(const std::string& Symbol) const { return Product(Symbol); }

// Unlike Product, this one does not refuse an empty name.
const TProductItem* TDealerBook::FindProductByDSymbol(const std::string& DSymbol) const {
  for (const auto& p : Products_)
    if (SameText(p->DSymbol, DSymbol)) return p.get();
  return nullptr;
}

// The dealer's clock runs in its own zone, the one its parameters announce to the clients.
int64_t TDealerBook::ClockSeconds() const {
  // UTC seconds shifted by the zone's hours; the default -5 gives UTC-5. Now turns this into the
  // date value used on every record's time stamp.
  return int64_t(std::time(nullptr)) + IntParam("ServerTimeZone", kDefaultServerZone) * 3600;
}

double TDealerBook::Now() const {
  return UnixToDateTime(ClockSeconds());
}

// The first parameter with that id decides. Disabled or empty gives Default, and text that is not
// a number gives 0: "70" gives 70, "7O" gives 0.
int TDealerBook::IntParam(const std::string& ParamId, int Default) const {
  for (const auto& p : Params_)
    if (SameText(p->ParamId, ParamId)) return p->State == 1 && !p->ParamValue.empty() ? int(Number(p->ParamValue)) : Default;
  return Default;
}

// On only when enabled and the value is exactly "1".
bool TDealerBook::ParamOn(const std::string& ParamId) const {
  for (const auto& p : Params_)
    if (SameText(p->ParamId, ParamId)) return p->State == 1 && p->ParamValue == "1";
  return false;
}

// --- Money -----------------------------------------------------------------------------------

// US dollars per unit of the product's quote currency, derived as the client derives it on
// each of the product's own quotes: rounded to 4 decimals, and for a cross from its reference
// as the reference stands at that moment. What the dealer realises at a close is thus what the
// client showed as floating at the same prices.
double TDealerBook::ProfitRate(const TProductItem& Product) const {
  // Types 1 and 4 are already in dollars. For type 2, 1/Ask is rounded to 4 places: Ask 110.25
  // gives 0.0091. A cross with no reference, or with a reference of another type, gets 0, so its
  // profit counts as zero.
  switch (Product.itype) {
    case 1:
    case 4:
      return 1;
    case 2:
      // A zero ask has no inverse: the previous rate stays.
      return Product.Ask != 0 ? RoundTo(1 / Product.Ask, 4) : Product.Rate;
    case 3: {
      const TProductItem* ref = this->Product(Product.RefSymbol);
      if (!ref) return 0;
      if (ref->itype == 1) return RoundTo(ref->Bid, 4);
      if (ref->itype == 2) return RoundTo(ref->Ask != 0 ? 1 / ref->Ask : 1, 4);
      return 0;
    }
    default:
      return Product.Rate;
  }
}

// US dollars per unit of the product's base currency, derived as the client derives it: the mid
// rounded to the product's decimals, and for a cross its reference's mid rounded to 4 decimals
// and then to the cross's decimals. The margin a new order dialog announces is then the margin
// the position holds. A cross takes its reference as it stands now: the client has the quote
// snapshot of every product when it connects, so it too has seen the reference's latest move.
double TDealerBook::MarginRate(const TProductItem& Product) const {
  // Crosses here take CurrRefSymbol, while ProfitRate takes RefSymbol. Example: Bid 1.1000 and Ask
  // 1.1002 with Digit 4 give a mid of 1.1001, rounded to 1.1001.
  const auto mid = [](const TProductItem& p) { return (p.Bid + p.Ask) / 2; };
  switch (Product.itype) {
    case 2:
      return 1;
    case 3: {
      const TProductItem* ref = this->Product(Product.CurrRefSymbol);
      if (!ref || mid(*ref) <= 0) return 0;
      return RoundTo(ref->itype == 2 ? 1 / mid(*ref) : RoundTo(mid(*ref), 4), Product.Digit);
    }
    default:
      return RoundTo(mid(Product), Product.Digit);
  }
}

// In the client's order of operations, so that both give the same double and the same cent.
double TDealerBook::MarginOf(const TCustomerItem& Customer, const TProductItem& Product, int32_t Amount) const {
  // A leverage below 1 counts as 1. Example: 100000 at leverage 100 and rate 1.1001 gives
  // 100000/100 = 1000, times 1.1001 = 1100.1.
  return double(Amount) / std::max(Customer.Leverage, 1) * MarginRate(Product);
}

// Leaves the bill as it is when its product or customer is unknown. A pending bill (State 2) shows
// the price it would open at and gets no profit figure.
void TDealerBook::Revalue(TCustBillItem& Bill) const {
  const TProductItem* product = Product(Bill.Symbol);
  const TCustomerItem* customer = Customer(Bill.CustId);
  if (!product || !customer) return;
  const bool buy = Bill.itype == 1;
  const int32_t open = Bill.Amount - Bill.CloseAmount;
  if (Bill.State == 2) {
    Bill.ClosePrice = buy ? product->Ask : product->Bid;
    return;
  }
  // An open bill closes on the opposite side. Example: a buy of 10000 opened at 1.1000 with bid
  // 1.1020, Rate 1 and dUnit 0.0001 gives 20 pips and MTMpl 20. MTMpl is left unrounded.
  Bill.ClosePrice = buy ? product->Bid : product->Ask;
  const double diff = buy ? Bill.ClosePrice - Bill.OpenPrice : Bill.OpenPrice - Bill.ClosePrice;
  Bill.pips = Bill.dUnit > 0 ? int32_t(std::nearbyint(diff / Bill.dUnit)) : 0;
  Bill.MTMpl = open * product->Rate * diff;
}

// Revalues each of the customer's bills, then sums the open positions. Other bills count only
// their margin, and only when PendBillUseMrg is on; OpenTrades then counts them too.
void TDealerBook::RecalcAccount(TCustomerItem& Customer) {
  const bool pendingMargin = ParamOn("PendBillUseMrg");
  double mtm = 0, prms = 0, comm = 0, margin = 0;
  int32_t qty = 0, amount = 0, count = 0;
  for (const auto& b : Bills_) {
    if (!SameText(b->CustId, Customer.CustId)) continue;
    Revalue(*b);
    if (b->State == 1) {
      mtm += b->MTMpl;
      prms += b->Prms;
      comm += b->Comm;
      margin += b->usedMrg;
      qty += b->Qty - b->CloseQty;
      amount += b->Amount - b->CloseAmount;
      ++count;
    } else if (pendingMargin) {
      margin += b->usedMrg;
      ++count;
    }
  }
  Customer.MTMpl = mtm;
  Customer.Prms = prms;
  Customer.Comm = comm;
  Customer.Netpl = mtm + prms + comm;
  Customer.Equity = Customer.Balance + Customer.Netpl - Customer.MC;
  Customer.usedMrg = margin;
  Customer.usblMrg = Customer.Equity - margin;
  // Percent to two places: margin 1100.1 on equity 10000 gives nearbyint(1100.1) = 1100, divided
  // by 100 = 11.00. A zero equity gives 0.
  Customer.usedMrgScale = Customer.Equity != 0 ? std::nearbyint(margin / Customer.Equity * 10000) / 100 : 0;
  Customer.usblMrgScale = 100 - Customer.usedMrgScale;
  Customer.Qty = qty;
  Customer.Amount = amount;
  Customer.OpenTrades = count;
}

// --- Accounts --------------------------------------------------------------------------------

int TDealerBook::Login(const TCustomerItem& Request) const {
  // The password arrives as a digest and is compared with the stored digest. Checks run in this
  // order: empty id, unknown id or wrong type (both kNoAccount), disabled, password. 0 means
  // success.
  if (Trim(Request.CustId).empty()) return kAccountEmpty;
  const TCustomerItem* customer = Customer(Request.CustId);
  if (!customer || customer->itype != Request.itype) return kNoAccount;
  if (customer->State != 1) return kAccountDisabled;
  if (!SameText(customer->password, Request.password)) return kWrongPassword;
  return 0;
}

// Needs a practice account (itype 0) to copy the dealer's terms from. The id-card check applies
// only when one is given. 0 means success, and Account then holds the new record.
int TDealerBook::Register(TCustomerItem& Account) {
  if (Trim(Account.FirstName).empty()) return kNameEmpty;
  const auto practice = std::find_if(Customers_.begin(), Customers_.end(), [](const auto& c) { return c->itype == 0; });
  if (practice == Customers_.end()) return kNoPracticeRegistration;
  for (const auto& c : Customers_)
    if (!Account.IDCard.empty() && c->IDCard == Account.IDCard) return kDuplicateAccount;
  int64_t last = kFirstRegisteredCustId;
  for (const auto& c : Customers_) last = std::max(last, Number(c->CustId));
  const TCustomerItem& model = **practice;
  // Only what the registration form fills is taken from the client; the rest is the dealer's.
  auto account = std::make_unique<TCustomerItem>();
  // Copies only these form fields from the request; every other field comes from the dealer.
  for (std::string TCustomerItem::*field :
       {&TCustomerItem::FirstName, &TCustomerItem::LastName, &TCustomerItem::IDCard, &TCustomerItem::Area,
        &TCustomerItem::Address, &TCustomerItem::Tel, &TCustomerItem::Mobile, &TCustomerItem::Email,
        &TCustomerItem::Fax, &TCustomerItem::BankName, &TCustomerItem::BankCode})
    (*account).*field = Account.*field;
  account->CustId = std::to_string(last + 1);
  // The number is cut to 32 bits for iCustId.
  account->iCustId = int32_t(last + 1);
  // The registration dialog tells the user that the password is the account number.
  account->password = PasswordDigest(account->CustId);
  account->itype = 0;
  account->State = 1;
  account->bCanTrade = account->bCanFund = 1;
  account->CompId = model.CompId;
  account->Currency = model.Currency;
  account->Leverage = model.Leverage;
  account->UnitSize = model.UnitSize;
  account->DefaultQty = model.DefaultQty;
  account->dtOpen = Now();
  // The customer joins the list inside the transaction. If the fund fails to save, the rollback
  // and LoadAccounts drop it again.
  Change([&] {
    TCustomerItem& added = *Customers_.emplace_back(std::move(account));
    AddFund(added, "DP", kPracticeDeposit, nullptr, "practice deposit");
    RecalcAccount(added);
    Account.Assign(added);
  });
  return 0;
}

// Saved directly, outside Change, and pushed to no one; the digest is trimmed before both the
// check and the save.
int TDealerBook::ChangePassword(const std::string& CustId, const std::string& Digest) {
  TCustomerItem* customer = Customer(CustId);
  if (!customer) return kNoAccount;
  if (Trim(Digest).empty()) return kPasswordFailed;
  customer->password = Trim(Digest);
  Store_.Save(kCustomers, *customer);
  return 0;
}

// A negative amount is a withdrawal and is refused when it exceeds the balance; this checks the
// balance, not the free margin. The type defaults to "DP" or "WH" by sign.
int TDealerBook::Deposit(const std::string& CustId, double Amount, const std::string& Note,
                         const std::string& Type) {
  TCustomerItem* customer = Customer(CustId);
  if (!customer) return kNoAccount;
  if (!std::isfinite(Amount) || Amount == 0) return kBadQuantity;
  if (Amount < 0 && -Amount > customer->Balance) return kNoMargin;
  Change([&] {
    AddFund(*customer, !Type.empty() ? Type : Amount > 0 ? "DP" : "WH", Amount, nullptr, Note);
    PushAccount(CustId);
  });
  return 0;
}

// The movement and the customer are saved as two records, so callers run it inside Change to have
// both commit or neither. Example: balance 1000 and amount -250.456 give AMOUNT -250.46, BEFAMOUNT
// 1000 and LASTAMOUNT 749.54. An amount below half a cent becomes a zero movement.
void TDealerBook::AddFund(TCustomerItem& Customer, const std::string& Type, double Amount, const TCustBillItem* Bill,
                          const std::string& Note) {
  // Money moves in cents, so that a balance is exactly the sum of its movements.
  Amount = RoundTo(Amount, 2);
  auto fund = std::make_unique<TCustFundItem>();
  fund->FID = NextFId();
  fund->ACTIVE = 1;
  fund->AUTODO = 1;
  fund->AMOUNT = Amount;
  fund->BEFAMOUNT = Customer.Balance;
  fund->LASTAMOUNT = Customer.Balance + Amount;
  fund->CompId = Customer.CompId;
  fund->CUSTID = Customer.CustId;
  fund->CustName = Customer.FirstName;
  fund->DES = Note;
  fund->DTLOG = Now();
  fund->FUNDTYPE = Type;
  // Filled only for money a bill moves: profit, interest or commission at a close. DTCLOSE is then
  // the log time.
  if (Bill) {
    fund->BILLID = Bill->BillId;
    fund->BILLTYPE = Bill->stype;
    fund->STYPE = Bill->stype;
    fund->SYMBOL = Bill->Symbol;
    fund->ITYPE = Bill->itype;
    fund->QTY = Bill->Qty;
    fund->OPENPRICE = Bill->OpenPrice;
    fund->CLOSEPRICE = Bill->ClosePrice;
    fund->DTOPEN = Bill->dtOpen;
    fund->DTCLOSE = fund->DTLOG;
  }
  Customer.Balance += Amount;
  Store_.Save(kFunds, *fund);
  Store_.Save(kCustomers, Customer);
  Funds_.push_back(std::move(fund));
}

// The interest is held on the position, where the account's equity counts it, and realised
// when the position closes: posting it to the balance now as well would count it twice.
void TDealerBook::Rollover() {
  // lots = open amount / DAmount, and the premium follows the bill's side. Example: 150000 open
  // with DAmount 100000 and PrmBuy -3.2 gives 1.5 × -3.2 = -4.8.
  Change([this] {
    for (const auto& bill : Bills_) {
      const TProductItem* product = Product(bill->Symbol);
      if (bill->State != 1 || !product || product->DAmount <= 0) continue;
      const double lots = double(bill->Amount - bill->CloseAmount) / product->DAmount;
      const double premium = RoundTo(lots * (bill->itype == 1 ? product->PrmBuy : product->PrmSell), 2);
      if (premium == 0) continue;
      bill->Prms += premium;
      SaveBill(*bill);
      PushBill(*bill, false);
    }
    // Every customer's account is pushed, also those without positions; the pushes leave only
    // after the commit.
    for (const auto& c : Customers_) PushAccount(c->CustId);
  });
}

// Valid for 30 days of the date value. Saved outside Change, so the push leaves at once unless a
// transaction is open.
void TDealerBook::AddMail(const std::string& CustId, const std::string& Subject, const std::string& Content) {
  auto mail = std::make_unique<TMailItem>();
  mail->FId = NextFId();
  mail->dt = mail->dtStart = Now();
  mail->dtEnd = mail->dt + 30;
  mail->mailfrom = "dealer";
  mail->mailto = CustId;
  mail->subject = Subject;
  mail->content = Content;
  mail->sendok = 1;
  mail->state = 1;
  Store_.Save(kMails, *mail);
  std::string block;
  mail->WriteToStream(block);
  Push(CustId, 6514, block);
  Mails_.push_back(std::move(mail));
}

// --- Records ---------------------------------------------------------------------------------

std::string TDealerBook::CustomerRecord(const std::string& CustId) {
  // Recalculates first, so the streamed figures are current. An unknown id gives an empty string,
  // which PushAccount still pushes.
  TCustomerItem* customer = Customer(CustId);
  if (!customer) return {};
  RecalcAccount(*customer);
  std::string out;
  customer->WriteToStream(out);
  return out;
}

// Every matching company is appended; no match gives an empty string.
std::string TDealerBook::CompanyRecord(const std::string& CompId) const {
  std::string out;
  for (const auto& c : Companies_)
    if (SameText(c->CompId, CompId)) c->WriteToStream(out);
  return out;
}

std::string TDealerBook::ProductsBlock() const {
  std::string out;
  for (const auto& p : Products_) p->WriteToStream(out);
  return out;
}

std::string TDealerBook::ParamsBlock() const {
  std::string out;
  for (const auto& p : Params_) p->WriteToStream(out);
  return out;
}

// Only the given company's parameters, in stored order.
std::string TDealerBook::CompParamsBlock(const std::string& CompId) const {
  std::string out;
  for (const auto& p : CompParams_)
    if (SameText(p->CompId, CompId)) p->WriteToStream(out);
  return out;
}

// BillState -1 takes every state and an empty Symbol every product. Each chosen bill is revalued,
// so its close price and profit are current; this is why the method is not const.
std::string TDealerBook::BillsBlock(const TCustBill_Query& Query) {
  std::vector<const TCustBillItem*> items;
  for (const auto& b : Bills_) {
    if (!SameText(b->CustId, Query.CustId) || (Query.BillState != -1 && b->State != Query.BillState)) continue;
    if (!Query.Symbol.empty() && !SameText(b->Symbol, Query.Symbol)) continue;
    Revalue(*b);
    items.push_back(b.get());
  }
  return Block(items);
}

// Histories are chosen by their close date, funds below by their log date and fund type.
std::string TDealerBook::HistoryBlock(const TCustBill_Query& Query) const {
  std::vector<const TCustHistoryItem*> items;
  for (const auto& h : Historys_)
    if (SameText(h->CUSTID, Query.CustId) && InPeriod(h->CLOSEDT, Query.dtStart, Query.dtEnd) &&
        (Query.Symbol.empty() || SameText(h->SYMBOL, Query.Symbol)))
      items.push_back(h.get());
  return Block(items);
}

std::string TDealerBook::FundsBlock(const TCustFund_Query& Query) const {
  std::vector<const TCustFundItem*> items;
  for (const auto& f : Funds_)
    if (SameText(f->CUSTID, Query.CustId) && InPeriod(f->DTLOG, Query.dtStart, Query.dtEnd) &&
        (Query.stype.empty() || SameText(f->FUNDTYPE, Query.stype)))
      items.push_back(f.get());
  return Block(items);
}

// An unknown customer gives an empty string.
std::string TDealerBook::FundSummBlock(const TCustFund_Query& Query) {
  TCustomerItem* customer = Customer(Query.CustId);
  if (!customer) return {};
  RecalcAccount(*customer);
  TCustFundSummItem summ;
  summ.CustId = customer->CustId;
  summ.iCustId = customer->iCustId;
  summ.custname = customer->FirstName;
  summ.compid = customer->CompId;
  for (const auto& c : Companies_)
    if (SameText(c->CompId, customer->CompId)) summ.CompName = c->CName;
  summ.Sale = customer->Sale;
  summ.dtStart = Query.dtStart;
  summ.dtEnd = Query.dtEnd;
  struct TColumn { const char* Type; double TCustFundSummItem::*Sum; };
  static const TColumn columns[] = {
      {"DP", &TCustFundSummItem::Amount_DP}, {"WH", &TCustFundSummItem::Amount_WH},
      {"PL", &TCustFundSummItem::Amount_PL}, {"PF", &TCustFundSummItem::Amount_PF},
      {"CF", &TCustFundSummItem::Amount_CF}, {"FC", &TCustFundSummItem::Amount_FC},
      {"AD", &TCustFundSummItem::Amount_AD}, {"DV", &TCustFundSummItem::Amount_DV}};
  // Funds before dtStart form the opening balance, funds after dtEnd are left out, and the rest go
  // into their type's column and into the closing balance. Example: 1000 before the start, then
  // 200 DP and -50 WH gives start 1000, DP 200, WH -50, end 1150. A type without a column still
  // counts in the closing balance.
  for (const auto& f : Funds_) {
    if (!SameText(f->CUSTID, customer->CustId)) continue;
    if (Query.dtStart > 0 && f->DTLOG < Query.dtStart) {
      summ.Balance_Start += f->AMOUNT;
    } else if (InPeriod(f->DTLOG, Query.dtStart, Query.dtEnd)) {
      for (const TColumn& column : columns)
        if (SameText(f->FUNDTYPE, column.Type)) summ.*column.Sum += f->AMOUNT;
      summ.Balance_End += f->AMOUNT;
    }
  }
  summ.Balance_End += summ.Balance_Start;
  // Histories closed in the period add their quantity and amount, and lots as amount / DAmount.
  for (const auto& h : Historys_) {
    if (!SameText(h->CUSTID, customer->CustId) || !InPeriod(h->CLOSEDT, Query.dtStart, Query.dtEnd)) continue;
    summ.HBillQty += h->QTY;
    summ.HBillAmount += h->AMOUNT;
    const TProductItem* product = Product(h->SYMBOL);
    if (product && product->DAmount > 0) summ.HBillNum += double(h->AMOUNT) / product->DAmount;
  }
  summ.Balance = customer->Balance;
  summ.Equity = customer->Equity;
  summ.usedMrg = customer->usedMrg;
  summ.MTMpl = customer->MTMpl;
  std::string out;
  summ.WriteToStream(out);
  return out;
}

// --- Orders ----------------------------------------------------------------------------------

std::string TDealerBook::NextBillId() { return std::to_string(++LastBillNo_); }

// Takes a bill number and an FId, which stay used even if the caller fails later. The caller sets
// quantity, prices, state and margin on the returned bill, which is already in Bills_.
TCustBillItem& TDealerBook::NewBill(const TCustomerItem& Customer, const TProductItem& Product,
                                    const TCustBillItem& Request) {
  auto bill = std::make_unique<TCustBillItem>();
  bill->BillId = NextBillId();
  bill->FId = NextFId();
  bill->CustId = Customer.CustId;
  bill->CompId = Customer.CompId;
  bill->CustName = Customer.FirstName;
  bill->Symbol = Product.Symbol;
  bill->itype = Request.itype;
  bill->stype = Request.stype;
  bill->dUnit = Product.dUnit;
  bill->Leverage = Customer.Leverage;
  bill->Stop = Request.Stop;
  bill->Limit = Request.Limit;
  bill->dtOpen = Now();
  return *Bills_.emplace_back(std::move(bill));
}

// PushCode is set before any check: 5303 for a pending entry, 5302 for a market order, whatever
// the outcome. A refusal returns kOrderFailed with the reason in MsgId.
TOrderResult TDealerBook::PlaceOrder(const std::string& CustId, const TCustBillItem& Request, uint16_t& PushCode) {
  const bool pending = Request.stype == "EL" || Request.stype == "ES";
  PushCode = pending ? 5303 : 5302;
  TOrderResult result{"", 0, kOrderFailed, 0};
  const auto refuse = [&](int Id) {
    result.MsgId = uint16_t(Id);
    return result;
  };
  TCustomerItem* customer = Customer(CustId);
  if (!customer || !SameText(Request.CustId, CustId)) return refuse(kBadAccount);
  if (customer->bCanTrade != 1) return refuse(kTradingStopped);
  const TProductItem* product = Product(Request.Symbol);
  if (!product) return refuse(kBadProduct);
  bool companyAllows = true;
  // The last matching company parameter wins; with no match, trading is allowed.
  for (const auto& cp : CompParams_)
    if (SameText(cp->CompId, customer->CompId) && SameText(cp->Symbol, product->Symbol)) companyAllows = cp->CanTrade == 1;
  if (product->CanTrade != 1 || product->bCanOpen != 1 || !companyAllows) return refuse(kTradingStopped);
  if (Request.itype != 0 && Request.itype != 1) return refuse(kUnknownKind);
  if (!pending && Request.stype != "MO") return refuse(kUnknownKind);
  if (pending && ParamOn("DisablePendBill")) return refuse(kTradingStopped);
  if (product->Bid <= 0 || product->Ask <= 0) return refuse(kNoPrice);
  // The customer's UnitSize is per 100000 and is scaled to the product's DAmount, then truncated:
  // UnitSize 10000 with DAmount 100000 gives 10000 a quantity. The amount is worked out in 64 bits
  // so that a result too big for int32 is refused.
  const int64_t unitSize = int64_t(customer->UnitSize / 100000.0 * product->DAmount);
  const int64_t amount = int64_t(Request.Qty) * unitSize;
  if (Request.Qty <= 0 || unitSize <= 0 || amount > INT32_MAX) return refuse(kBadQuantity);
  const bool buy = Request.itype == 1;
  const double market = buy ? product->Ask : product->Bid;
  const double entry = pending ? Request.OpenPrice : market;
  if (pending) {
    // Example: a buy "EL" at 1.0990 with the ask at 1.1000 lies below the market and is accepted;
    // a buy "ES" must lie above it.
    const bool above = entry > market;
    // A limit entry buys below and sells above the market; a stop entry the other way.
    const bool rightSide = (Request.stype == "EL") == (buy ? entry < market : above);
    if (!(entry > 0) || !ValidPrice(entry) || !rightSide) return refuse(kBadOrder);
  }
  // Stop and limit of a new order are measured from its entry price.
  const bool stopOk = Request.Stop == 0 || (buy ? Request.Stop < entry : Request.Stop > entry);
  const bool limitOk = Request.Limit == 0 || (buy ? Request.Limit > entry : Request.Limit < entry);
  if (!stopOk || !limitOk || !ValidPrice(Request.Stop) || !ValidPrice(Request.Limit)) return refuse(kBadOrder);
  // Recalculated so that usblMrg is current. A pending order's margin is checked here only when
  // PendBillUseMrg counts it; otherwise FillPending checks it at the fill.
  RecalcAccount(*customer);
  if ((!pending || ParamOn("PendBillUseMrg")) &&
      MarginOf(*customer, *product, int32_t(amount)) > customer->usblMrg)
    return refuse(kNoMargin);

  std::string billId;
  Change([&] {
    TCustBillItem& bill = NewBill(*customer, *product, Request);
    bill.Qty = Request.Qty;
    bill.UnitSize = int32_t(unitSize);
    bill.Amount = int32_t(amount);
    bill.State = pending ? 2 : 1;
    bill.OpenPrice = entry;
    bill.Price = market;
    // As the client books it: a bill holds the margin of the moment it was placed, whatever the
    // prices do later.
    bill.usedMrg = MarginOf(*customer, *product, bill.Amount);
    Revalue(bill);
    SaveBill(bill);
    PushBill(bill, pending);
    PushAccount(CustId);
    billId = bill.BillId;
  });
  // The price answered is the entry, which for a market order is the market price.
  return {billId, entry, kOrderOk, 0};
}

// A bill that is missing, not open, or owned by someone else is answered with kAlreadyClosed
// alike. The close id is taken before the transaction, so it stays used even if the close fails.
TOrderResult TDealerBook::CloseOrder(const std::string& CustId, const TCustBillItem& Request) {
  TOrderResult result{"", 0, kOrderFailed, 0};
  TCustBillItem* position = Bill(Request.RefBillId);
  if (!position || position->State != 1 || !SameText(position->CustId, CustId)) {
    result.MsgId = kAlreadyClosed;
    return result;
  }
  const TProductItem* product = Product(position->Symbol);
  if (!product || product->bCanClose != 1) result.MsgId = kTradingStopped;
  else if (Request.Qty <= 0 || Request.Qty > position->Qty - position->CloseQty) result.MsgId = kBadQuantity;
  else if (product->Bid <= 0) result.MsgId = kNoPrice;
  if (result.MsgId) return result;
  const double price = position->itype == 1 ? product->Bid : product->Ask;
  const std::string closeId = NextBillId();
  Change([&] { ClosePosition(*position, Request.Qty, price, closeId); });
  return {closeId, price, kOrderOk, 0};
}

// Does nothing when the customer or product is unknown. A quantity that covers the whole remainder
// closes all of it.
void TDealerBook::ClosePosition(TCustBillItem& Position, int32_t Qty, double Price, const std::string& CloseBillId) {
  TCustomerItem* customer = Customer(Position.CustId);
  const TProductItem* product = Product(Position.Symbol);
  if (!customer || !product) return;
  const bool buy = Position.itype == 1;
  const bool whole = Qty >= Position.Qty - Position.CloseQty;
  const int32_t open = Position.Amount - Position.CloseAmount;
  const int32_t amount = whole ? open : Qty * Position.UnitSize;
  const double diff = buy ? Price - Position.OpenPrice : Position.OpenPrice - Price;
  // The same product of amount, rate and difference as the client's floating profit, booked
  // to the cent as the client shows it. A partial close realises what the client's figure for
  // the position loses by it, so that no cent appears or vanishes between the two parts.
  const auto floating = [&](int32_t Amount) { return RoundTo(Amount * product->Rate * diff, 2); };
  const double pl = RoundTo(floating(open) - floating(open - amount), 2);
  // Interest and commission stay on the position until it closes; a close realises the
  // closed amount's share of them.
  const double share = whole || open <= 0 ? 1 : double(amount) / open;

  auto history = std::make_unique<TCustHistoryItem>();
  history->FID = NextFId();
  history->OPENBILLID = Position.BillId;
  history->CLOSEBILLID = CloseBillId;
  history->CLOSEDT = Now();
  history->CLOSEPRICE = Price;
  history->CompId = Position.CompId;
  history->CUSTID = Position.CustId;
  history->CustName = Position.CustName;
  history->DUNIT = Position.dUnit;
  history->ITYPE = Position.itype;
  history->LEVERAGE = Position.Leverage;
  history->Limit = Position.Limit;
  history->Stop = Position.Stop;
  history->MTMPL = pl;
  history->Prms = RoundTo(Position.Prms * share, 2);
  history->Comm = RoundTo(Position.Comm * share, 2);
  history->Netpl = pl + history->Prms + history->Comm;
  history->OPENDT = Position.dtOpen;
  history->OPENPRICE = Position.OpenPrice;
  history->PIPS = Position.dUnit > 0 ? int32_t(std::nearbyint(diff / Position.dUnit)) : 0;
  history->QTY = Qty;
  history->AMOUNT = amount;
  history->STATE = 1;
  history->SYMBOL = Position.Symbol;
  history->UNITSIZE = Position.UnitSize;
  Store_.Save(kHistorys, *history);

  Position.CloseQty += whole ? Position.Qty - Position.CloseQty : Qty;
  Position.CloseAmount += amount;
  Position.ClosePrice = Price;
  Position.Prms -= history->Prms;
  Position.Comm -= history->Comm;
  // The profit is always posted, even when zero; interest and commission only when they are not
  // zero.
  AddFund(*customer, "PL", pl, &Position, "");
  if (history->Prms != 0) AddFund(*customer, "PF", history->Prms, &Position, "overnight interest");
  if (history->Comm != 0) AddFund(*customer, "CF", history->Comm, &Position, "commission");
  std::string block;
  history->WriteToStream(block);
  Historys_.push_back(std::move(history));
  // The closed state is pushed before the bill is erased. After the erase, Position no longer
  // exists, so nothing below reads it.
  if (whole) {
    Position.State = kBillClosed;
    PushBill(Position, false);
    Store_.Remove(kBills, "BillId", Position.BillId);
    const std::string id = Position.BillId;
    std::erase_if(Bills_, [&](const auto& b) { return b->BillId == id; });
  } else {
    // What stays open keeps its share of the margin.
    Position.usedMrg = open > 0 ? Position.usedMrg * (open - amount) / open : 0;
    Revalue(Position);
    SaveBill(Position);
    PushBill(Position, false);
  }
  // The history record goes out as 5108, followed by the account.
  Push(customer->CustId, 5108, block);
  PushAccount(customer->CustId);
}

// Only the caller's own pending bill can be cancelled. The result is built before the erase
// destroys the bill. FillPending calls this inside its own transaction, where it runs inline.
TOrderResult TDealerBook::CancelOrder(const std::string& CustId, const TCustBillItem& Request) {
  TCustBillItem* bill = Bill(Request.BillId);
  if (!bill || bill->State != 2 || !SameText(bill->CustId, CustId)) return {Request.BillId, 0, kOrderFailed, kNotPending};
  const TOrderResult result{bill->BillId, bill->OpenPrice, kOrderOk, 0};
  Change([&] {
    bill->State = kBillCancelled;
    PushBill(*bill, true);
    Store_.Remove(kBills, "BillId", bill->BillId);
    std::erase_if(Bills_, [&](const auto& b) { return b->BillId == result.BillId; });
    PushAccount(CustId);
  });
  return result;
}

// Works on open and pending bills alike. The bill is revalued first, so that an open position's
// ClosePrice is the current closing price. The answer carries the price the stops were checked
// against.
TOrderResult TDealerBook::ModifyOrder(const std::string& CustId, const TCustBillItem& Request) {
  TCustBillItem* bill = Bill(Request.BillId);
  if (!bill || !SameText(bill->CustId, CustId)) return {Request.BillId, 0, kOrderFailed, kBadOrder};
  Revalue(*bill);
  const bool buy = bill->itype == 1;
  // A position's stops are measured from where it would close, a pending order's from its entry.
  const double ref = bill->State == 1 ? bill->ClosePrice : bill->OpenPrice;
  const bool stopOk = Request.Stop == 0 || (buy ? Request.Stop < ref : Request.Stop > ref);
  const bool limitOk = Request.Limit == 0 || (buy ? Request.Limit > ref : Request.Limit < ref);
  if (!stopOk || !limitOk || !ValidPrice(Request.Stop) || !ValidPrice(Request.Limit))
    return {bill->BillId, ref, kOrderFailed, kBadOrder};
  Change([&] {
    bill->Stop = Request.Stop;
    bill->Limit = Request.Limit;
    SaveBill(*bill);
    PushBill(*bill, bill->State == 2);
  });
  return {bill->BillId, ref, kOrderOk, 0};
}

// Ids are collected first because ClosePosition erases from Bills_. Each id is looked up again,
// and a position whose product has no bid above 0 is skipped, sells included. All closes share one
// transaction.
void TDealerBook::CloseAll(const std::string& CustId) {
  std::vector<std::string> ids;
  for (const auto& b : Bills_)
    if (b->State == 1 && SameText(b->CustId, CustId)) ids.push_back(b->BillId);
  Change([&] {
    for (const std::string& id : ids) {
      TCustBillItem* position = Bill(id);
      const TProductItem* product = position ? Product(position->Symbol) : nullptr;
      if (!product || product->Bid <= 0) continue;
      ClosePosition(*position, position->Qty - position->CloseQty,
                    position->itype == 1 ? product->Bid : product->Ask, NextBillId());
    }
  });
}

// Stored prices are rounded to the product's digits, but the triggers compare the quote's own
// prices. A cross's rates take its reference as it stands, so they change only when the cross's
// own quote arrives.
void TDealerBook::OnQuote(const TQuote& Quote) {
  TProductItem* product = Product(Quote.Symbol);
  if (!product) return;
  product->Bid = RoundTo(Quote.Bid, product->Digit);
  product->Ask = RoundTo(Quote.Ask, product->Digit);
  product->Rate = ProfitRate(*product);
  product->MRate = MarginRate(*product);
  // Ids are collected first because closes and fills change Bills_. Each runs in its own
  // transaction. Stops come before fills, so an order filled on this quote meets its stop only on
  // a later one.
  std::vector<std::string> stopped, filled;
  for (const auto& b : Bills_) {
    if (!SameText(b->Symbol, product->Symbol)) continue;
    const bool buy = b->itype == 1;
    if (b->State == 1) {
      const double close = buy ? Quote.Bid : Quote.Ask;
      const bool stop = b->Stop > 0 && (buy ? close <= b->Stop : close >= b->Stop);
      const bool limit = b->Limit > 0 && (buy ? close >= b->Limit : close <= b->Limit);
      if (stop || limit) stopped.push_back(b->BillId);
    } else if (b->State == 2) {
      const double open = buy ? Quote.Ask : Quote.Bid;
      // A buy "EL" or a sell "ES" fills when the price falls to the entry; the other two fill when
      // it rises to it.
      const bool below = b->stype == "EL" ? buy : !buy;  // fills when the market falls to the entry
      if (below ? open <= b->OpenPrice : open >= b->OpenPrice) filled.push_back(b->BillId);
    }
  }
  for (const std::string& id : stopped)
    if (TCustBillItem* b = Bill(id))
      Change([&] { ClosePosition(*b, b->Qty - b->CloseQty, b->itype == 1 ? Quote.Bid : Quote.Ask, NextBillId()); });
  for (const std::string& id : filled)
    if (TCustBillItem* b = Bill(id)) Change([&] { FillPending(*b, b->itype == 1 ? Quote.Ask : Quote.Bid); });
  ForceSellBelowLevel(product->Symbol);
}

// An account whose equity falls below the forced-liquidation share of its used margin has
// every position closed at the market.
void TDealerBook::ForceSellBelowLevel(const std::string& Symbol) {
  // Example: equity 650 on used margin 1000 gives 65 percent, below the default 70, so every
  // position of the account closes. Only accounts with an open position in this symbol are
  // checked, and zero used margin is skipped.
  const int level = IntParam("Account_ForceSell", kDefaultForceSell);
  std::vector<std::string> accounts;
  for (const auto& b : Bills_)
    if (b->State == 1 && SameText(b->Symbol, Symbol) &&
        std::find(accounts.begin(), accounts.end(), b->CustId) == accounts.end())
      accounts.push_back(b->CustId);
  for (const std::string& custId : accounts) {
    TCustomerItem* customer = Customer(custId);
    if (!customer) continue;
    RecalcAccount(*customer);
    if (customer->usedMrg <= 0 || customer->Equity / customer->usedMrg * 100 >= level) continue;
    DebugLog("dealersim: account " + custId + " below the forced-liquidation level, positions closed");
    CloseAll(custId);
  }
}

// Runs inside the caller's transaction. Margin is checked only when PendBillUseMrg did not already
// count it at placement; a lack of it cancels the order through CancelOrder.
void TDealerBook::FillPending(TCustBillItem& Pending, double Price) {
  TCustomerItem* customer = Customer(Pending.CustId);
  const TProductItem* product = Product(Pending.Symbol);
  if (!customer || !product) return;
  RecalcAccount(*customer);
  const bool counted = ParamOn("PendBillUseMrg");
  if (!counted && MarginOf(*customer, *product, Pending.Amount) > customer->usblMrg) {
    DebugLog("dealersim: pending order " + Pending.BillId + " cancelled for want of margin");
    TCustBillItem request;
    request.BillId = Pending.BillId;
    CancelOrder(customer->CustId, request);
    return;
  }
  // The order leaves the pending list and enters the positions under the same number.
  Pending.State = 1;
  // Fills at the quote's price, not at the stored entry, and takes a new open time and the margin
  // of this moment.
  Pending.OpenPrice = Price;
  Pending.dtOpen = Now();
  Pending.usedMrg = MarginOf(*customer, *product, Pending.Amount);
  Revalue(Pending);
  SaveBill(Pending);
  // The bill is pushed under both the pending code and the position code, then the fill result as
  // 5306, then the account.
  PushBill(Pending, true);
  PushBill(Pending, false);
  Push(customer->CustId, 5306, TOrderResult{Pending.BillId, Price, kOrderOk, 0}.Encode());
  PushAccount(customer->CustId);
}

// --- Persistence and pushes ------------------------------------------------------------------

void TDealerBook::SaveBill(const TCustBillItem& Bill) { Store_.Save(kBills, Bill); }

// Inside a transaction the push is queued, and Change delivers it after the commit or drops it on
// a rollback. Outside one it goes at once. Without OnPush it is dropped.
void TDealerBook::Push(const std::string& CustId, uint16_t Code, const std::string& Payload) {
  if (Store_.InTransaction()) Outbox_.push_back({CustId, Code, Payload});
  else if (OnPush) OnPush(CustId, Code, Payload);
}

// 5106 for the pending list, 5105 for positions.
void TDealerBook::PushBill(const TCustBillItem& Bill, bool Pending) {
  std::string block;
  Bill.WriteToStream(block);
  Push(Bill.CustId, Pending ? 5106 : 5105, block);
}

// 301 carries the account record, recalculated by CustomerRecord.
void TDealerBook::PushAccount(const std::string& CustId) { Push(CustId, 301, CustomerRecord(CustId)); }

}  // namespace dealersim
