#include "client/chart/UChartPriceLines.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "client/chart/UChartShapes.h"

namespace {

// How each level looks on the black pane: a stop red and a limit green, dashed on a position and
// dotted on a pending order; an open price or an entry in the colour of its side, solid or
// dash-dotted. None of them is the blue of the last-price line.
struct TLineLook {
  QColor Color;
  Qt::PenStyle Style;
};

const QColor kBuy(96, 176, 255), kSell(255, 168, 64), kStop(255, 84, 84), kLimit(64, 208, 112);

TLineLook LookOf(const TChartPriceLine& Line) {
  const QColor Side = Line.Buy ? kBuy : kSell;
  switch (Line.Kind) {
    case TChartPriceLine::OpenPrice: return {Side, Qt::SolidLine};
    case TChartPriceLine::Stop: return {kStop, Qt::DashLine};
    case TChartPriceLine::Limit: return {kLimit, Qt::DashLine};
    case TChartPriceLine::Entry: return {Side, Qt::DashDotLine};
    case TChartPriceLine::EntryStop: return {kStop, Qt::DotLine};
    case TChartPriceLine::EntryLimit: return {kLimit, Qt::DotLine};
  }
  return {Side, Qt::SolidLine};
}

// Text written from its left end on the row that centres it in Box: no layout, which a chart
// repainting at every quote would pay for each label again.
void DrawTextAt(QPainter& P, const QFontMetrics& Metrics, int X, const QRect& Box, const QString& Text) {
  P.drawText(QPoint(X, Box.top() + (Box.height() + Metrics.ascent() - Metrics.descent()) / 2), Text);
}

}  // namespace

// Lines are cosmetic pens, which the raster engine dashes itself, and boxes are opaque: the chart in
// view paints them at every quote of its product.
void DrawPriceLines(QPainter& P, const std::vector<TChartPriceLine>& Lines, const TValueScale& Scale,
                    int ScaleLeft, int ScaleWidth, int Digits) {
  const QRect& Plot = Scale.Plot;
  const QFontMetrics Metrics(P.font());
  const int TextH = Metrics.height() + 2;
  std::vector<QRect> Taken;  // labels written so far
  std::vector<const TChartPriceLine*> Shown;
  for (const TChartPriceLine& Line : Lines) {
    if (!(Line.Price >= Scale.Low && Line.Price <= Scale.High)) continue;
    Shown.push_back(&Line);
    const int Y = Scale.Y(Line.Price);
    const TLineLook Look = LookOf(Line);
    QPen Pen(Look.Color, 1, Look.Style);
    Pen.setCosmetic(true);
    P.setPen(Pen);
    P.drawLine(Plot.left(), Y, Plot.right(), Y);

    QRect Label(Plot.left() + 4, Y - TextH, Metrics.horizontalAdvance(Line.Label) + 6, TextH - 1);
    if (Label.top() < Plot.top()) Label.moveTop(Y + 2);
    for (bool Moved = true; Moved;) {
      Moved = false;
      for (const QRect& Other : Taken)
        if (Other.intersects(Label)) {
          Label.moveLeft(Other.right() + 6);
          Moved = true;
        }
    }
    Taken.push_back(Label);
    P.fillRect(Label, Qt::black);
    P.setPen(Look.Color);
    DrawTextAt(P, Metrics, Label.left() + 3, Label, Line.Label);
  }
  P.save();
  P.setClipping(false);
  for (const TChartPriceLine* Line : Shown) {
    const QRect Tag(ScaleLeft + 1, Scale.Y(Line->Price) - TextH / 2, ScaleWidth - 1, TextH);
    P.fillRect(Tag, LookOf(*Line).Color);
    P.setPen(Qt::black);
    const QString Price = QString::number(Line->Price, 'f', std::clamp(Digits, 0, 8));
    DrawTextAt(P, Metrics, Tag.right() - Metrics.horizontalAdvance(Price), Tag, Price);
  }
  P.restore();
}
