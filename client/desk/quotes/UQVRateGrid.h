// The quote grid: one row per product with a direction arrow, name, bid, ask and a chart icon;
// the bid and ask cells flash in the direction's colour for a moment after each quote. Beyond
// these the trader may show the spread, the day's high and low, the day's change and the time of
// the last quote, find products by symbol or name, hide products and drag them into an order.
#pragma once

#include <QString>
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
  enum TColumn {
    colArrow, colName, colBid, colAsk, colChart,
    // Shown on the trader's choice only.
    colSpread, colHigh, colLow, colChange, colTime, kColumns
  };
  static constexpr int kFirstOptional = colSpread;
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
    TTick LastTick{};
    bool Quoted = false;
    // The first bid of the dealer's day the list saw, and that day's number.
    double DayOpen = 0;
    int64_t OpenDay = -1;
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
  // Seconds from the machine's clock, which stamps the quotes, to the dealer's.
  int ClockShift = 0;

  bool ColumnShown(int Col) const;
  // An optional column comes and goes; the others always show.
  void SetColumnShown(int Col, bool Shown);
  // The rows whose symbol or name holds Text, ignoring case; all for an empty text.
  void SetFilter(const QString& Text);
  // Hides the product's row until ShowAllSymbols; the hidden chosen product passes the choice on
  // to the first row in view.
  void HideSymbol(const std::string& Symbol);
  void ShowAllSymbols();
  const std::vector<std::string>& HiddenSymbols() const { return Hidden_; }
  void SetHiddenSymbols(const std::vector<std::string>& Symbols);
  // The products top to bottom as the trader ordered them; a product left out of the order
  // follows those named, in the dealer's order.
  std::vector<std::string> SymbolOrder() const;
  void SetSymbolOrder(const std::vector<std::string>& Symbols);
  // Moves the row DataRow to the place Place (0 the top) of the list as shown.
  void MoveRow(int DataRow, int Place);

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

 protected:
  // A row dragged up or down moves there.
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;

 signals:
  void OnSymbolTrade(QObject* Sender, const std::string& Symbol, TTradeType TradeType);
  void OnSymbolSelected(QObject* Sender, const std::string& Symbol);
  void OnSymbolNewChart(QObject* Sender, const std::string& Symbol);

 private:
  bool Lit(const TRowDatas& Row) const { return Row.FlashCounter >= kLitFrom; }
  void WriteOptional(int Row);
  void ApplyRowFilter();
  void ChooseShownRow();
  bool IsHidden(const std::string& Symbol) const;
  void ShowColumnMenu(const QPoint& At);
  // The place a row dropped at the point would take, between 0 and the row count.
  int PlaceAt(const QPoint& At) const;

  TProducts* Products_ = nullptr;  // not owned
  std::vector<TRowDatas> Rows_;
  std::string CurrentSymbol_;
  QString Filter_;
  std::vector<std::string> Hidden_;
  std::vector<std::string> Order_;  // empty: the dealer's order
  int DragRow_ = -1;
  QPoint DragStart_;
  int DropPlace_ = -1;  // while a row is dragged
};

// "USDCNY" and "USDX" are reference rates: no chart is kept for them.
bool IsChartlessSymbol(const std::string& Symbol, bool CaseSensitive = false);
