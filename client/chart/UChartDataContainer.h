// The bar store of one chart: its own connection to the chart-data server, the history of
// one data symbol and period, and the newest bar extended or started by every live tick that
// carries a usable price.
#pragma once

#include <QObject>
#include <cstdint>
#include <string>
#include <vector>

#include "client/chart/UChartBars.h"
#include "client/transport/UEndpoint.h"

class TIPClientBase;
struct TTick;

class TChartDataContainer : public QObject {
  Q_OBJECT

 public:
  static constexpr int kConnectAttempts = 4;

  explicit TChartDataContainer(QObject* Owner = nullptr);
  ~TChartDataContainer() override;

  int Count() const { return int(Bars_.size()); }
  // nullptr outside 0..Count-1.
  const TChartData* GetBar(int Index) const;
  const TChartData* LastBar() const { return Bars_.empty() ? nullptr : &Bars_.back(); }
  void Clear() { Bars_.clear(); }

  void SetRequest(const THistoryRequest& Record) { HistoryRequest = Record; }
  // Connects when needed and sends the request; nothing is sent when no connection comes.
  void RequestHistory();
  void ApplyTick(const TTick& Tick);
  // Handles one reply body as the connection delivers it.
  void ReadReply(const uint8_t* Data, size_t Len);

  std::string Symbol;  // the trading symbol whose ticks extend the bars
  THistoryRequest HistoryRequest{};
  TEndpoint Endpoint;  // the chart-data server

 signals:
  void OnLoaded();
  // After a tick changed the newest bar (IsNew false) or started one (IsNew true).
  void OnBarTick(const TTick& Tick, bool IsNew, const TChartData& Bar);

 private:
  std::vector<TChartData> Bars_;
  TIPClientBase* Client_;
};
