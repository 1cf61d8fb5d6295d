// One price tile of the quote panel: name, time, bid and ask in big-figure style, day high and
// low, over a background picture of the last move. Clicks on the halves trade, the corner box
// opens a chart, the title bar selects; the tile reports them through its signals and knows
// nothing of the panel that holds it. The panel sets its width; its parts follow the width.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <string>

#include "client/desk/base/UDeskSkin.h"
#include "client/desk/base/UTradeType.h"
#include "client/model/UTick.h"

// The three parts of a price text drawn in big-figure style: the head small, the big part
// large, the tail small and raised. Prices with at least two decimals give the last three
// characters to big and tail; others give the last two to big alone.
struct TBigFigure {
  std::string Head, Big, Tail;
};
TBigFigure SplitBigFigure(const std::string& PriceText, int Digits);

class TQVTickControl : public QWidget {
  Q_OBJECT

 public:
  // The narrowest a tile still shows its prices whole.
  static constexpr int kMinWidth = 176;
  static constexpr int kHeight = 114;

  TQVTickControl(const std::string& Symbol, QWidget* Parent);

  // Converted once when the tile is made, not at every repaint.
  QString DisplayName;
  QString BidCaption, AskCaption, LowCaption, HighCaption;
  int Digits = 0;
  bool Tradable = false;
  QColor BackColor = Qt::black;
  QColor BorderColor{DeskColors::Border};
  QColor TextColor = Qt::white;
  int BaseFontSize = 8;
  int SmallFontSize = 7;
  // The product the trader chose: framed in the skin's accent.
  bool Chosen = false;
  // The price halves send an order at a click: each is outlined in its side's colour.
  bool OneClick = false;
  // The price halves take clicks; not while the trading session is not current.
  bool TradeEnabled = true;
  TTick CurrentTick{};
  // Seconds from the machine's clock, which quotes are stamped with, to the dealer's, which the
  // desk shows.
  int ClockShift = 0;
  // The backgrounds of a rise and of a fall.
  QPixmap UpImage;
  QPixmap DownImage;

  // The product's symbol, kept rather than its record: the next product push replaces records.
  const std::string& Symbol() const { return Symbol_; }
  void ApplyTick(const TTick& Tick);
  // The last quote's time of day as the tile writes it.
  QString TimeText() const;

 signals:
  void OnTrade(const std::string& Symbol, TTradeType TradeType);
  void OnNewChart(const std::string& Symbol);
  void OnSelected(const std::string& Symbol);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;

 private:
  const std::string Symbol_;

  QRect BidHalf() const;
  QRect AskHalf() const;
  QRect ChartBox() const;
  QRect TitleBar() const;
  void DrawBigFigure(QPainter& P, double Price, const QRect& Rect) const;
  void DrawArrow(QPainter& P, const QRect& Rect) const;
  void DrawOneClickHalves(QPainter& P) const;
  bool Trades() const { return Tradable && TradeEnabled; }
};
