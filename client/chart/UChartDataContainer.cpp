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
  if (!ReadHistoryReply(Data, Len, HistoryRequest, FiveYearsBefore(UnixNow()), Bars_, Implausible)) return;
  if (Implausible > 0)
    DebugLogFmt("TChartDataContainer: %zu bar(s) of %s dropped, price out of range", Implausible, Symbol.c_str());
  emit OnLoaded();
}

void TChartDataContainer::ApplyTick(const TTick& Tick) {
  if (Bars_.empty() || !SameSymbol(TickSymbol(Tick), Symbol)) return;
  const int32_t Period = RequestPeriod(HistoryRequest);
  const uint32_t Time = uint32_t(Tick.Time);
  TChartData& Last = Bars_.back();
  if (SameBar(Period, Last.Time, Time)) {
    Last.Bid = Tick.Bid;
    Last.Ask = Tick.Ask;
    if (Last.High < Tick.Bid) Last.High = Tick.Bid;
    if (Last.Low == 0 || Last.Low > Tick.Bid) Last.Low = Tick.Bid;
    Last.Close = Tick.Bid;
    emit OnBarTick(Tick, false, Last);
    return;
  }
  TChartData Bar;
  Bar.Bid = Tick.Bid;
  Bar.Ask = Tick.Ask;
  Bar.Time = BarStart(Period, Time);
  Bar.Open = Bar.High = Bar.Low = Bar.Close = Tick.Bid;
  Bars_.push_back(Bar);
  emit OnBarTick(Tick, true, Bars_.back());
}
