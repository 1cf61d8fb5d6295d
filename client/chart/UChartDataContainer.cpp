/*
 * Keeps one symbol's bars current for a chart. RequestHistory connects the owned client to
 * Endpoint and sends HistoryRequest. Each received body goes to ReadReply, which replaces the bars
 * and emits OnLoaded. ApplyTick merges matching live ticks into the newest bar and emits
 * OnBarTick. Ticks have no effect until a reply has loaded bars.
 */
#include "client/chart/UChartDataContainer.h"

#include "Public/DebugLog.h"
#include "Public/ToolsUtils.h"
#include "client/model/UTick.h"
#include "client/transport/UIPClientBase.h"

TChartDataContainer::TChartDataContainer(QObject* Owner)
    : QObject(Owner), Client_(new TIPClientBase(this)) {
  Client_->Compress = true;
  Client_->KeepAlive = true;
  connect(Client_, &TIPClientBase::OnClientRecvData, this,
          [this](const std::string&, const QByteArray& Data, int) {
            ReadReply(reinterpret_cast<const uint8_t*>(Data.constData()), size_t(Data.size()));
          });
}

TChartDataContainer::~TChartDataContainer() = default;

const TChartData* TChartDataContainer::GetBar(int Index) const {
  return Index >= 0 && Index < Count() ? &Bars_[size_t(Index)] : nullptr;
}

void TChartDataContainer::RequestHistory() {
  // Endpoint is copied in before each of up to kConnectAttempts tries.
  for (int I = 0; I < kConnectAttempts && !Client_->Connected(); ++I) {
    Client_->Endpoint = Endpoint;
    Client_->SetConnected(true);
  }
  if (!Client_->Connected()) return;
  const std::string Body = HistoryRequestBody(HistoryRequest);
  Client_->SendData(reinterpret_cast<const uint8_t*>(Body.data()), int(Body.size()));
}

void TChartDataContainer::ReadReply(const uint8_t* Data, size_t Len) {
  size_t Implausible = 0;
  // A reply for another symbol or period is ignored without a log. Bars older than five years
  // before now are dropped.
  if (!ReadHistoryReply(Data, Len, HistoryRequest, FiveYearsBefore(UnixNow()), Bars_, Implausible)) return;
  if (Implausible > 0)
    DebugLogFmt("TChartDataContainer: %zu bar(s) of %s dropped, price out of range", Implausible, Symbol.c_str());
  emit OnLoaded();
}

void TChartDataContainer::ApplyTick(const TTick& Tick) {
  if (Bars_.empty() || !SameSymbol(TickSymbol(Tick), Symbol)) return;
  const TBarQuote Applied =
      ApplyQuote(Bars_, RequestPeriod(HistoryRequest), uint32_t(Tick.Time), Tick.Bid, Tick.Ask);
  if (Applied == TBarQuote::Refused) {
    DebugLogFmt("TChartDataContainer: tick of %s dropped, price out of range", Symbol.c_str());
    return;
  }
  emit OnBarTick(Tick, Applied == TBarQuote::Started, Bars_.back());
}
