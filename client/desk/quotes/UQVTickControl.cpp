/*
 * Draws one price tile and turns its clicks into signals. Every area is computed from the current
 * width on each call, so when the panel resizes the tile, the hit areas used by the mouse handlers
 * stay in step with what paintEvent draws. ApplyTick stores a quote and schedules a repaint.
 * paintEvent reads only the public fields, so a caller sets those fields and the next repaint
 * shows them.
 */
#include "client/desk/quotes/UQVTickControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <cstring>

#include "Public/ToolsUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/quotes/UQVRateGrid.h"

namespace {

const QString kFace = QStringLiteral("Microsoft Sans Serif");

// Rectangles here are given by their edges, the right and bottom edges outside.
QRect Edges(int L, int T, int R, int B) { return QRect(L, T, R - L, B - T); }

QFont Face(int Points, bool Bold) {
  QFont font(kFace, Points);
  font.setBold(Bold);
  return font;
}

}  // namespace

// Cuts the last n characters off the formatted price, n being 3 when Digits is at least 2 and 2
// otherwise. A three-character end is split into two big characters and one tail: "1.23456" with
// Digits 5 gives head "1.23", big "45" and tail "6", while "12345" with Digits 0 gives head "123"
// and big "45". A text shorter than n goes whole into big with no tail, so "7" gives only big "7".
TBigFigure SplitBigFigure(const std::string& PriceText, int Digits) {
  const size_t n = Digits >= 2 ? 3 : 2;
  const size_t cut = PriceText.size() > n ? PriceText.size() - n : 0;
  TBigFigure f;
  f.Head = PriceText.substr(0, cut);
  const std::string last = PriceText.substr(cut);
  if (n == 2 || last.size() < n) {
    f.Big = last;
  } else {
    f.Big = last.substr(0, 2);
    f.Tail = last.substr(2);
  }
  return f;
}

TQVTickControl::TQVTickControl(const std::string& Symbol, QWidget* Parent) : QWidget(Parent), Symbol_(Symbol) {
  // Starts at the narrowest width; the panel widens it later. Mouse tracking lets mouseMoveEvent
  // see moves made with no button held, for the hand cursor.
  resize(kMinWidth, kHeight);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TQVTickControl::ApplyTick(const TTick& Tick) {
  std::memcpy(&CurrentTick, &Tick, sizeof CurrentTick);
  update();
}

QString TQVTickControl::TimeText() const {
  // Adds ClockShift to the quote's seconds before formatting: a Time of 1000 with a shift of 3600
  // is written as second 4600.
  return QString::fromStdString(FormatUnixTime(int64_t(CurrentTick.Time) + ClockShift));
}

// At width 176 the bid half runs from x 1 up to 88 and the ask half from 88 up to 175, both from y
// 22 up to 72. The chart box is the 19 by 19 corner from x 156, and the title bar ends at x 155
// above y 22, so no two areas overlap.
QRect TQVTickControl::BidHalf() const { return Edges(1, 22, width() / 2, 72); }
QRect TQVTickControl::AskHalf() const { return Edges(width() / 2, 22, width() - 1, 72); }
QRect TQVTickControl::ChartBox() const { return Edges(width() - 20, 1, width() - 1, 20); }
QRect TQVTickControl::TitleBar() const { return Edges(1, 1, width() - 21, 22); }

// Paints in layers, each over the last: fill, border, the accent frame when Chosen, then the
// background picture, texts, big figures, arrows and outlines. A Direction of 1 picks the rise
// picture and any other value picks the fall one. The high is printed on the ask side and the low
// on the bid side.
void TQVTickControl::paintEvent(QPaintEvent*) {
  const int w = width(), h = height();
  QPainter p(this);
  p.fillRect(rect(), BackColor);
  p.setPen(BorderColor);
  p.drawRect(Edges(1, 1, w - 1, h - 1).adjusted(0, 0, -1, -1));
  if (Chosen) {
    p.setPen(QPen(QColor(DeskColors::Accent), 2));
    p.drawRect(Edges(1, 1, w - 1, h - 1));
  }
  p.drawPixmap(Edges(2, 2, w - 2, h - 2), CurrentTick.Direction == 1 ? UpImage : DownImage);
  p.setRenderHint(QPainter::TextAntialiasing);

  p.setFont(Face(BaseFontSize, true));
  p.setPen(Tradable ? TextColor : QColor(128, 128, 0));
  p.drawText(Edges(1, 7, (w - 2) / 2, 22), Qt::AlignCenter, DisplayName);
  p.drawText(Edges((w - 2) / 2, 7, w - 1, 22), Qt::AlignCenter,
             TimeText());

  p.setPen(TextColor);
  p.setFont(Face(BaseFontSize + 2, true));
  const int line = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  p.drawText(Edges(11, 27, w / 2, 52), line, BidCaption);
  p.drawText(Edges(w / 2 + 16, 27, w, 52), line, AskCaption);

  p.setFont(Face(BaseFontSize, false));
  p.drawText(Edges(w / 2, 72, w - 1, 112), Qt::AlignCenter,
             HighCaption + ":  " + PriceText(CurrentTick.High, Digits));
  p.drawText(Edges(1, 72, w / 2, 112), Qt::AlignCenter,
             LowCaption + ":  " + PriceText(CurrentTick.Low, Digits));

  DrawBigFigure(p, CurrentTick.Bid, Edges(1, 40, w / 2, 77));
  DrawBigFigure(p, CurrentTick.Ask, Edges(w / 2, 40, w - 1, 77));
  p.setRenderHint(QPainter::Antialiasing);
  DrawArrow(p, Edges(w / 2 - 20, 37, w / 2, 42));
  DrawArrow(p, Edges(w - 20, 37, w - 1, 42));
  // Outlines only tradable products; TradeEnabled decides only their colour.
  if (OneClick && Tradable) DrawOneClickHalves(p);
}

// The halves that trade at once, the sell in red and the buy in green as the order dialog's
// panels; grey while they take no clicks.
void TQVTickControl::DrawOneClickHalves(QPainter& P) const {
  const auto outline = [&](const QRect& Half, QRgb Colour) {
    P.setPen(QPen(TradeEnabled ? QColor(Colour) : QColor(DeskColors::Inactive), 1.5));
    P.setBrush(Qt::NoBrush);
    P.drawRoundedRect(QRectF(Half).adjusted(3.5, 2.5, -3.5, -2.5), 4, 4);
  };
  outline(BidHalf(), DeskColors::Rise);
  outline(AskHalf(), DeskColors::Fall);
}

void TQVTickControl::DrawBigFigure(QPainter& P, double Value, const QRect& Rect) const {
  std::string text;
  FormatPrice(Digits, false, "", text, Value);
  const TBigFigure f = SplitBigFigure(text, Digits);
  const int L = Rect.left(), T = Rect.top(), R = Rect.left() + Rect.width(), B = Rect.top() + Rect.height();
  // The head is right-aligned up to 8 pixels left of the box's centre, and the big part starts
  // there, 3 pixels higher.
  const int mid = L + (R - L) / 2 - 8;

  P.setPen(TextColor);
  P.setFont(Face(BaseFontSize + 2, false));
  P.drawText(Edges(L, T, mid, B), Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(f.Head));

  const QFont bigFont = Face(BaseFontSize + 14, true);
  P.setFont(bigFont);
  const QRect big = Edges(mid, T - 3, R, B);
  const QString bigText = QString::fromStdString(f.Big);
  P.drawText(big, Qt::AlignLeft | Qt::AlignVCenter, bigText);
  if (f.Tail.empty()) return;

  // The tail starts where the big text ends, measured in the big font; raising its box bottom by
  // half that width lifts the centred tail above the big part's middle.
  const int bigWidth = QFontMetrics(bigFont).horizontalAdvance(bigText);
  P.setFont(Face(SmallFontSize, false));
  const QRect tail = Edges(big.left() + bigWidth, big.top(), big.left() + big.width(),
                           big.top() + big.height() - bigWidth / 2);
  P.drawText(tail, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(f.Tail));
}

void TQVTickControl::DrawArrow(QPainter& P, const QRect& Rect) const {
  const int x = Rect.left() + Rect.width() / 4 - 8;
  const int y = Rect.top() + Rect.height() / 2 - 6;
  const QPolygon triangle = CurrentTick.Direction == 1
                                ? QPolygon({{x + 5, y}, {x, y + 6}, {x + 10, y + 6}})
                                : QPolygon({{x, y}, {x + 10, y}, {x + 5, y + 6}});
  P.setPen(TextColor);
  P.setBrush(TextColor);
  P.drawPolygon(triangle);
}

void TQVTickControl::mouseReleaseEvent(QMouseEvent* Event) {
  const QPoint at = Event->position().toPoint();
  const std::string symbol = Symbol();
  // The areas are tested in this order and the first that holds the point wins. The halves count
  // only while Trades(); a release over the high and low line does nothing.
  if (Trades() && BidHalf().contains(at)) {
    emit OnTrade(symbol, TTradeType::ttSell);
  } else if (Trades() && AskHalf().contains(at)) {
    emit OnTrade(symbol, TTradeType::ttBuy);
  } else if (ChartBox().contains(at)) {
    if (!IsChartlessSymbol(symbol, true)) emit OnNewChart(symbol);
  } else if (TitleBar().contains(at)) {
    emit OnSelected(symbol);
  }
}

void TQVTickControl::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint at = Event->position().toPoint();
  // The hand shows over the chart box for any product, but over the halves only while they trade.
  const bool hand = ChartBox().contains(at) || (Trades() && (BidHalf().contains(at) || AskHalf().contains(at)));
  setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
