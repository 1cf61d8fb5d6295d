/*
 * Simulates bid and ask prices per product. AddProduct registers a price walk and starts it from a
 * kept bid or the seed price. Step moves every bid by a random normal step. SetPrice puts one bid
 * where the admin asks. Move rounds the bid, floors it at one unit, derives the ask from the
 * spread, and records the bid in the product's history for chart bars. When KeepPricesIn has run,
 * Keep writes the latest bids to the store. KeepPricesIn must run before AddProduct, or FirstBid
 * finds no kept bids.
 */
#include "tools/dealersim/QuoteFeed.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "Public/DebugLog.h"
#include "Public/Serializer.h"
#include "Public/ToolsUtils.h"
#include "client/model/URoundTo.h"
#include "client/model/UTick.h"
#include "tools/dealersim/DealerStore.h"
#include "tools/dealersim/WireBytes.h"

namespace dealersim {

namespace {

// The table that holds one row per symbol with its last bid.
const char* const kLastPrices = "LastPrices";

// A product's last bid, kept so that a restart goes on from the prices where they were.
class TLastPriceItem : public TCollectionDBItem {
 public:
  const char* ClassName() const override { return "TLastPriceItem"; }
  // These two properties become the table's columns, Symbol as TEXT and Bid as REAL; the table is
  // built once and shared.
  const TPropTable* PropTable() const override {
    static const TPropTable table(
        {prop::Str("Symbol", &TLastPriceItem::Symbol), prop::Double("Bid", &TLastPriceItem::Bid)});
    return &table;
  }

  std::string Symbol;
  double Bid = 0;
};

// Mixes the symbol into Seed_, so each product's history uses its own random sequence, and the
// same seed repeats it.
uint32_t HashOf(const std::string& Text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : Text) h = (h ^ c) * 16777619u;
  return h;
}

}  // namespace

void TQuoteFeed::KeepPricesIn(TDealerStore& Store) {
  Store.CreateTable(kLastPrices, TLastPriceItem(), {"Symbol"});
  for (const auto& kept : Store.LoadAll<TLastPriceItem>(kLastPrices)) {
    // A NaN, infinite or non-positive kept bid is ignored, and the seed price is used instead.
    if (std::isfinite(kept->Bid) && kept->Bid > 0)
      KeptBids_[kept->Symbol] = kept->Bid;
    else
      DebugLog("dealersim: kept bid of " + kept->Symbol + " is no price; the seed's bid is used");
  }
  // Store_ is set only after loading, so Keep writes nothing before this call.
  Store_ = &Store;
}

double TQuoteFeed::FirstBid(const TPriceWalk& Walk) const {
  const auto kept = KeptBids_.find(Walk.Symbol);
  // Example: with no kept bid, a Price of 0, dUnit 0.0001 and Digit 4 give a first bid of 0.0001.
  return RoundTo(std::max(kept == KeptBids_.end() ? Walk.Price : kept->second, Walk.dUnit), Walk.Digit);
}

void TQuoteFeed::AddProduct(const TPriceWalk& Walk, int32_t Now) {
  const double bid = FirstBid(Walk);
  Walks_.push_back(Walk);
  TQuote quote;
  quote.Symbol = Walk.Symbol;
  // High and Low start at the first bid, so Move's max and min begin from it.
  quote.High = quote.Low = bid;
  Quotes_.push_back(quote);
  Histories_.emplace_back(THistoryWalk{std::max(Walk.Price, Walk.dUnit), Walk.Volatility * Walk.dUnit, Walk.Digit,
                                       bid, uint32_t(Now), Seed_ ^ HashOf(Walk.Symbol)});
  // Move sets Direction against the quote's initial zero bid, so it is reset: the first quote
  // shows no move.
  Move(Quotes_.size() - 1, bid, Now);
  Quotes_.back().Direction = 0;
}

std::vector<TQuote> TQuoteFeed::Step(int32_t Now) {
  for (std::size_t i = 0; i < Walks_.size(); ++i) {
    const TPriceWalk& walk = Walks_[i];
    // The standard deviation is Volatility units of dUnit: a Volatility of 3 with dUnit 0.0001
    // gives 0.0003.
    std::normal_distribution<double> move(0.0, walk.Volatility * walk.dUnit);
    // A faint pull towards the seed price keeps a long run inside a plausible range.
    const double pull = (walk.Price - Quotes_[i].Bid) * 0.001;
    Move(i, Quotes_[i].Bid + move(Random_) + pull, Now);
  }
  // All bids of the step go to the store together, and the caller receives a copy of the quotes.
  Keep(Quotes_);
  return Quotes_;
}

bool TQuoteFeed::SetPrice(const std::string& Symbol, double Bid, int32_t Now, TQuote& Quote) {
  const int index = IndexOf(Symbol);
  // The negated test also rejects NaN, because NaN > 0 is false.
  if (index < 0 || !(Bid > 0)) return false;
  Move(std::size_t(index), Bid, Now);
  Quote = Quotes_[std::size_t(index)];
  // Only this product's bid is written to the store.
  Keep({Quote});
  return true;
}

void TQuoteFeed::Move(std::size_t Index, double Bid, int32_t Now) {
  const TPriceWalk& walk = Walks_[Index];
  TQuote& quote = Quotes_[Index];
  // Example: Bid 1.30004 with Digit 4 becomes 1.3000; with SpreadPips 2 and dUnit 0.0001 the ask
  // becomes 1.3002.
  const double bid = RoundTo(std::max(Bid, walk.dUnit), walk.Digit);
  quote.Direction = bid > quote.Bid ? 1 : bid < quote.Bid ? -1 : 0;
  quote.Bid = bid;
  quote.Ask = RoundTo(bid + walk.SpreadPips * walk.dUnit, walk.Digit);
  // High and Low span the whole run; nothing here resets them.
  quote.High = std::max(quote.High, bid);
  quote.Low = std::min(quote.Low, bid);
  quote.Time = Now;
  Histories_[Index].Record(uint32_t(Now), bid);
}

// The bids of one move are one write. A database that fails costs the kept bids, never the
// quotes; a write inside a change that is open already joins it, as the book's changes do.
void TQuoteFeed::Keep(const std::vector<TQuote>& Quotes) {
  if (!Store_) return;
  // Opens its own transaction only when none is running; otherwise these saves join the open one,
  // and the outer change commits or rolls them back.
  const bool own = !Store_->InTransaction();
  try {
    if (own) Store_->Begin();
    TLastPriceItem kept;
    for (const TQuote& quote : Quotes) {
      kept.Symbol = quote.Symbol;
      kept.Bid = quote.Bid;
      Store_->Save(kLastPrices, kept);
    }
    if (own) Store_->Commit();
  } catch (const std::exception& e) {
    DebugLog(std::string("dealersim: prices not kept: ") + e.what());
    // A failure is logged and rolled back here; the quotes in memory stay moved.
    if (own) Store_->Rollback();
  }
}

int TQuoteFeed::IndexOf(const std::string& Symbol) const {
  // A linear scan; the first symbol that SameText matches wins.
  for (std::size_t i = 0; i < Quotes_.size(); ++i)
    if (SameText(Quotes_[i].Symbol, Symbol)) return int(i);
  return -1;
}

const TQuote* TQuoteFeed::Find(const std::string& Symbol) const {
  const int index = IndexOf(Symbol);
  return index < 0 ? nullptr : &Quotes_[std::size_t(index)];
}

const TPriceWalk* TQuoteFeed::FindWalk(const std::string& Symbol) const {
  const int index = IndexOf(Symbol);
  return index < 0 ? nullptr : &Walks_[std::size_t(index)];
}

std::vector<TBar> TQuoteFeed::Bars(const std::string& Symbol, int32_t Period) const {
  const int index = IndexOf(Symbol);
  // An unknown symbol gives no bars.
  return index < 0 ? std::vector<TBar>() : Histories_[std::size_t(index)].Bars(Period);
}

std::string EncodeTicks(const std::vector<TQuote>& Quotes) {
  std::string out;
  out.reserve(Quotes.size() * kTickSize);
  for (const TQuote& q : Quotes) {
    // Each tick starts zeroed and is appended as its raw in-memory bytes, so the wire layout is
    // TTick's layout.
    TTick tick{};
    SetTickSymbol(tick, q.Symbol);
    tick.Bid = q.Bid;
    tick.Ask = q.Ask;
    tick.High = q.High;
    tick.Low = q.Low;
    tick.Time = q.Time;
    tick.Direction = q.Direction;
    out.append(reinterpret_cast<const char*>(&tick), sizeof tick);
  }
  return out;
}

std::string QuoteFrameBody(const std::vector<TQuote>& Quotes) {
  std::string body;
  // The body starts with the quote code, a zero uint16 and a zero byte, then the ticks follow back
  // to back.
  wire::Put(body, kQuoteCode);
  wire::Put(body, uint16_t(0));
  wire::Put(body, uint8_t(0));
  return body + EncodeTicks(Quotes);
}

}  // namespace dealersim
