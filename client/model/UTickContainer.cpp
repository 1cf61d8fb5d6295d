/*
 * Receives quote frames on a compressed keep-alive connection, splits them into ticks, keeps the
 * latest ticks of each registered symbol and passes each accepted tick to the observers. A frame
 * goes from the connection's signal to OnIPClientRecvDataX, which checks its code and length.
 * IngestTick then filters out implausible prices, stamps the local time and appends the tick to
 * the first matching symbol under the list lock, before DoUpdateTick fans it out. Symbols must
 * first be registered with FindOrAddSymbol, or their ticks are dropped. Active_ gates both
 * ingestion and fan-out, so SetActive(false) stops delivery between observers as well.
 */
#include "client/model/UTickContainer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "Public/DebugLog.h"
#include "Public/ToolsUtils.h"
#include "client/transport/UIPClientX.h"

namespace {

// Not a number, infinity or a price below zero would reach every figure and every screen. A day
// range of 0 is a feed that keeps none; a bid or ask of 0 is no price.
bool PricesPlausible(const TTick& Tick) {
  const double Bid = Tick.Bid, Ask = Tick.Ask, High = Tick.High, Low = Tick.Low;
  return std::isfinite(Bid) && std::isfinite(Ask) && std::isfinite(High) && std::isfinite(Low) && Bid > 0 &&
         Ask > 0 && High >= 0 && Low >= 0;
}

}  // namespace

TTickContainer::TTickContainer() : IPClient_(std::make_unique<TIPClientX>()) {
  IPClient_->Compress = true;
  IPClient_->KeepAlive = true;
  // The connection is the slot's context object, so the slot goes away with it; the frame bytes
  // are passed on as unsigned.
  QObject::connect(IPClient_.get(), &TIPClientX::OnClientRecvDataX, IPClient_.get(),
                   [this](const std::string&, const QByteArray& Data, int Code, int) {
                     OnIPClientRecvDataX(Code, reinterpret_cast<const uint8_t*>(Data.constData()),
                                         Data.size());
                   });
}

TTickContainer::~TTickContainer() { SetActive(false); }

void TTickContainer::SetActive(bool Value) {
  Active_ = Value;
  if (!Value) {
    IPClient_->SetConnected(false);
    return;
  }
  if (IPClient_->Connected()) return;
  IPClient_->Endpoint = Endpoint;
  try {
    IPClient_->SetConnected(true);
  } catch (const std::exception& E) {
    DebugLog(std::string("TTickContainer.SetActive ") + E.what());
  }
}

TSymbolTicks* TTickContainer::FindOrAddSymbol(const std::string& Symbol, const std::string& DSymbol,
                                              double dUnit, int32_t Pips) {
  TListLock lock(*this);
  TSymbolTicks* entry = nullptr;
  // An existing entry is returned unchanged, and the DSymbol, unit and pips passed here are then
  // ignored.
  if (FindSymbol(Symbol, entry)) return entry;
  entry = AddItem();
  entry->Symbol = Symbol;
  entry->DSymbol = DSymbol;
  entry->dUnit = dUnit;
  entry->Pips = Pips;
  entry->Digit = TSymbolTicks::DigitOfUnit(dUnit);
  // Each entry copies the container's limit, 30, when it is created.
  entry->MaxTicks = MaxTicks;
  return entry;
}

bool TTickContainer::FindSymbol(const std::string& Symbol, TSymbolTicks*& Entry) const {
  TListLock lock(*this);
  for (int i = 0; i < Count(); ++i) {
    if (SameSymbol(Items(i)->Symbol, Symbol)) {
      Entry = Items(i);
      return true;
    }
  }
  return false;
}

bool TTickContainer::GetLastTick(const std::string& Symbol, TTick& Tick) const {
  TSymbolTicks* entry = nullptr;
  if (!FindSymbol(Symbol, entry)) return false;
  entry->LastTick(Tick);
  return true;
}

void TTickContainer::AddObserver(TCollectionEx* Observer) {
  // Adding the same observer twice has no effect; a removed observer is erased only once.
  if (std::find(Observers_.begin(), Observers_.end(), Observer) == Observers_.end())
    Observers_.push_back(Observer);
}

void TTickContainer::RemoveObserver(TCollectionEx* Observer) {
  auto it = std::find(Observers_.begin(), Observers_.end(), Observer);
  if (it != Observers_.end()) Observers_.erase(it);
}

void TTickContainer::OnIPClientRecvDataX(int Code, const uint8_t* Data, int64_t Len) {
  if (Code != kTickCode || Len <= 0 || !Data) return;
  // Example: 90 bytes are two ticks; 100 bytes are rejected whole, so no partial tick is read.
  if (Len % int64_t(sizeof(TTick)) != 0) {
    DebugLog("TTickContainer.OnIPClientRecvDataX  Failed");
    return;
  }
  for (int64_t pos = 0; pos < Len; pos += int64_t(sizeof(TTick))) {
    TTick tick;
    // Copying into a local record avoids reading the packed fields in place from the frame buffer.
    std::memcpy(&tick, Data + pos, sizeof tick);
    IngestTick(tick);
  }
}

void TTickContainer::IngestTick(TTick Tick) {
  // A zero bid is dropped silently, before the plausibility check could log it.
  if (Tick.Bid == 0) return;
  if (!PricesPlausible(Tick)) {
    DebugLog("TTickContainer: tick of " + std::string(TickSymbol(Tick)) + " dropped, price out of range");
    return;
  }
  // The server's clock is not trusted: every tick carries the client's own time.
  Tick.Time = int32_t(UnixNow());
  const std::string_view symbol = TickSymbol(Tick);

  // Lock order: the store, then each observer's own list.
  TListLock lock(*this);
  // Only the first registered symbol that matches receives the tick, and only that match starts
  // the fan-out.
  for (int i = 0; i < Count() && Active_; ++i) {
    TSymbolTicks* entry = Items(i);
    if (!SameTickSymbol(entry->Symbol, symbol)) continue;
    entry->AddTick(Tick);
    DoUpdateTick(Tick);
    return;
  }
}

// A handler may add or remove observers: the ones added wait for the next tick, and the
// bound is checked again on every step.
void TTickContainer::DoUpdateTick(const TTick& Tick) {
  const size_t count = Observers_.size();
  for (size_t i = 0; i < count && i < Observers_.size() && Active_; ++i) {
    TCollectionEx* observer = Observers_[i];
    if (!observer) continue;
    bool changed = false;
    try {
      // The changed flag is not read afterwards. An exception from one observer is logged, and the
      // remaining observers still run.
      observer->UpdateTick(Tick, changed);
    } catch (...) {
      DebugLog(std::string("!!! Except TTickContainer.DoUpdateTick  ") + observer->ClassName());
    }
  }
}
