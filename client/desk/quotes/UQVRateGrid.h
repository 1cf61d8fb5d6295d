// The quote grid: one row per product with a direction arrow, name, bid, ask and a chart icon;
// the bid and ask cells flash in the direction's colour for a moment after each quote.
#pragma once

#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "client/desk/grids/UQVColGrid.h"
#include "client/desk/base/UTradeType.h"
#include "client/model/UTick.h"

class TProducts;

class TQVRateGrid : public TQVColGrid {
  Q_OBJECT

 public:
  enum TColumn { colArrow, colName, colBid, colAsk, colChart, kColumns };
  // Milliseconds of highlight a quote starts; a cell is lit while at least kLitFrom remain.
  static constexpr int32_t kFlashStart = 1200;
  static constexpr int32_t kFlashStep = 500;
  static constexpr int32_t kFlashFloor = 200;
  static constexpr int32_t kLitFrom = 501;

  struct TRowDatas {
    std::string Symbol;
    std::string DisplayName;
    int16_t Direction = 0;
    uint8_t Tradable = 0;
    uint8_t Digits = 0;
    int32_t FlashCounter = 0;
  };

  explicit TQVRateGrid(QWidget* Parent = nullptr);

  void SetProducts(TProducts* Value);
  TProducts* Products() const { return Products_; }
  void Reload();
  void ApplyTick(const TTick& Tick);
  int IndexOfSymbol(const std::string& Symbol) const;
  const std::string& CurrentSymbol() const { return CurrentSymbol_; }
  // Chooses the product's row, as a click would, without reporting it: the other quote view
  // chose it already.
  void SelectSymbol(const std::string& Symbol);
  QTimer FlashTimer;

  int16_t GetRowDirection(int DataRow) const override;
  void DataCellDblClick(int DataRow, int DataCol) override;
  void DataRowSelected(int DataRow) override;
  void ClearRows() override;
  void ApplyLook() override;
  void LoadTitles() override;
  void GetCellColor(int Col, int Row, QColor& Back, QColor& Text) const override;
  void DrawCell(QPainter& Painter, const QRect& Rect, int Col, int Row) const override;

  // Every 500 ms: the highlight of each quoted row fades by one step.
  void FlashTimerTimer();

 signals:
  void OnSymbolTrade(QObject* Sender, const std::string& Symbol, TTradeType TradeType);
  void OnSymbolSelected(QObject* Sender, const std::string& Symbol);
  void OnSymbolNewChart(QObject* Sender, const std::string& Symbol);

 private:
  bool Lit(const TRowDatas& Row) const { return Row.FlashCounter >= kLitFrom; }

  TProducts* Products_ = nullptr;  // not owned
  std::vector<TRowDatas> Rows_;
  std::string CurrentSymbol_;
};

// "USDCNY" and "USDX" are reference rates: no chart is kept for them.
bool IsChartlessSymbol(const std::string& Symbol, bool CaseSensitive = false);
