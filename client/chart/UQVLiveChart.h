// The tick line of a chart tab ("实时线"): recent prices of one product as a plain line, from
// the period-0 history of its own bar store and then every changed tick.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "client/model/UTick.h"

class TChartDataContainer;

class TQVLiveChart : public QWidget {
  Q_OBJECT

 public:
  explicit TQVLiveChart(QWidget* Parent = nullptr);

  void OpenChart(const std::string& Name, const std::string& Symbol, int Digits,
                 const std::string& DSymbol);
  void ApplyTick(const TTick& Tick);

  int32_t TopHeigh = 12;
  int32_t RightWidth = 40;
  std::string DisplayName, Symbol, DSymbol;
  int32_t Digits = 2;
  int32_t TimeZone = 0;
  // The name of a tick line in the title, in the language picked.
  QString Caption = QStringLiteral("实时线");

  TChartDataContainer* Store() const { return Store_; }
  const std::vector<TTick>& Points() const { return Points_; }
  // Draws the chart as it stands into Image (the widget's size).
  void Render(QImage& Image) const;

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  void Loaded();

  TChartDataContainer* Store_;
  void TrimPoints();
  int64_t ShownTime(int64_t Time) const;

  std::vector<TTick> Points_;
  int32_t LastTime_ = 0;
  double LastBid_ = 0;
};
