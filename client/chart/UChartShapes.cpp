/*
 * Paints the chart's drawing tools and converts between prices and pixel rows. TValueScale maps a
 * value to a row of a plot rectangle and back. SectionLevels turns a base and a top into labelled
 * golden-section or percentage levels. DrawToolShape sends a drawing kind to the local ray, arc,
 * fan and section routines, all clipped to the plot. Texts pass through the shared GBK codec, and
 * ChartFont caches one font per point size in a static map that every caller shares.
 */
#include "client/chart/UChartShapes.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <span>

#include "Public/AnsiCodec.h"
#include "client/model/USYSResources.h"

// The GBK bytes are converted to UTF-8 first, because fromStdString reads its argument as UTF-8.
QString ChartText(const std::string& Gbk) { return QString::fromStdString(GbkToUtf8(Gbk)); }

QString ChartCaption(TSYSResources* Resources, const char* Owner, const char* Key, const char* Default) {
  // With no language table the UTF-8 default is shown as it is.
  if (!Resources) return QString::fromUtf8(Default);
  // The table holds GBK, so the default goes in converted to GBK and the answer comes back through
  // ChartText.
  return ChartText(Resources->GetText(Owner, Key, Utf8ToGbk(Default)));
}

QFont ChartFont(int PointSize) {
  // Built once per size: resolving a font by its families costs more than a whole pane.
  static std::map<int, QFont> Fonts;
  // try_emplace builds a font only on the first request for a size; later calls return a copy of
  // the cached one.
  auto [It, Added] = Fonts.try_emplace(PointSize);
  if (Added) {
    // The families are tried in order, so a system without the first one falls back to the next.
    It->second.setFamilies({"Tahoma", "DejaVu Sans", "WenQuanYi Micro Hei"});
    It->second.setPointSize(PointSize);
  }
  return It->second;
}

int TValueScale::Y(double V) const {
  const double Span = High - Low;
  // A range with no span (High not above Low, or NaN) or a non-finite value goes to the bottom row
  // instead of dividing by zero.
  if (!(Span > 0) || !std::isfinite(V)) return Plot.bottom();
  // For example, with a plot from row 10 to 110, Low 1.0 and High 2.0, the value 1.25 lands on 110
  // - 0.25 * 100 / 1 = row 85.
  const double Y = Plot.bottom() - (V - Low) * (Plot.bottom() - Plot.top()) / Span;
  // Values far outside the range still land on a pixel row Qt can draw to.
  return int(std::clamp(Y, -1e6, 1e6));
}

double TValueScale::Value(int Y) const {
  const int Height = Plot.bottom() - Plot.top();
  // A plot without height gives Low, since there is no row span to divide by.
  if (Height <= 0) return Low;
  // This is the inverse of Y: the top row gives High and the bottom row gives Low. With the plot
  // above, row 85 gives 2.0 - 75 * 1.0 / 100 = 1.25.
  return High - double(Y - Plot.top()) * (High - Low) / Height;
}

QString BarDateText(int Date) {
  // Integer division splits yyyymmdd: /10000 leaves the year, /100 % 100 the month and % 100 the
  // day.
  return QString::asprintf("%04d.%02d.%02d", Date / 10000, Date / 100 % 100, Date % 100);
}

std::vector<TSectionLevel> SectionLevels(int Kind, double Base, double Top, int Digits) {
  // Several golden ratios are above 1, so those levels lie beyond Top.
  static const double Golden[] = {0.236, 0.382, 0.5, 0.618, 0.809, 1.382, 1.618, 2, 2.382, 2.618};
  static const double Percent[] = {0.25, 0.333, 0.5};
  const auto Price = [Digits](double V) { return QString::number(V, 'f', std::clamp(Digits, 0, 8)); };
  // The base and the top are always the first two entries; SectionLines relies on these indices.
  std::vector<TSectionLevel> Levels{{Base, "  Base " + Price(Base)}, {Top, "100.0% " + Price(Top)}};
  // Kind 10 takes the golden ratios; any other kind takes the percentages.
  for (const double Ratio : Kind == 10 ? std::span<const double>(Golden) : std::span<const double>(Percent)) {
    // With Base 100, Top 200, ratio 0.382 and Digits 2, the level is 138.2 and its label is "
    // 38.2% 138.20".
    const double V = Base + (Top - Base) * Ratio;
    Levels.push_back({V, QString::asprintf("%5.1f%% ", Ratio * 100) + Price(V)});
  }
  return Levels;
}

namespace {

// A ray from A through Q, up to the plot's top edge when Q lies above A, else its bottom
// edge, ending earlier where it meets the left or right edge.
void Ray(QPainter& P, QPoint A, QPoint Q, const QRect& Plot) {
  // A vertical or horizontal pair draws nothing, which also keeps Dx and Dy from being zero in the
  // divisions below.
  if (Q.x() == A.x() || Q.y() == A.y()) return;
  const double Dx = Q.x() - A.x(), Dy = Q.y() - A.y();
  double T = ((Dy < 0 ? Plot.top() : Plot.bottom()) - A.y()) / Dy;
  const double EdgeX = Dx > 0 ? Plot.right() : Plot.left();
  // The smaller parameter is the edge the ray meets first. For A(0,100), Q(10,90), plot top 0 and
  // right 50: the top gives T = 10 and the right edge gives 5, so the ray ends at (50,50).
  T = std::min(T, (EdgeX - A.x()) / Dx);
  P.drawLine(QPointF(A), QPointF(A.x() + T * Dx, A.y() + T * Dy));
}

void Dotted(QPainter& P, bool On) {
  // The current pen is copied so that its colour and width stay; only the style changes.
  QPen Pen = P.pen();
  Pen.setStyle(On ? Qt::DotLine : Qt::SolidLine);
  P.setPen(Pen);
}

void SectionLines(QPainter& P, int Kind, QPoint P1, QPoint P2, const TValueScale& S, int Digits) {
  const QRect& R = S.Plot;
  const int TextH = QFontMetrics(P.font()).height();
  const auto Line = [&](int Y, const QString& Label) {
    P.drawLine(R.left(), Y, R.right(), Y);
    // The label sits in a box 400 pixels wide whose bottom is one pixel above the line.
    P.drawText(R.left() + 2, Y - 1 - TextH, 400, TextH, 0, Label);
  };
  // Base and top are read back from the two clicked rows, so those two lines are drawn on exactly
  // those rows rather than on rows recomputed from the values.
  const std::vector<TSectionLevel> Levels = SectionLevels(Kind, S.Value(P1.y()), S.Value(P2.y()), Digits);
  Line(P1.y(), Levels[0].Label);
  Line(P2.y(), Levels[1].Label);
  Dotted(P, true);
  for (size_t I = 2; I < Levels.size(); ++I) {
    const int Y = S.Y(Levels[I].Value);
    // Only the levels strictly inside the plot are drawn; golden levels past the top often fall
    // outside.
    if (Y > R.top() && Y < R.bottom()) Line(Y, Levels[I].Label);
  }
  Dotted(P, false);
}

void Arcs(QPainter& P, QPoint P1, QPoint P2) {
  P.drawLine(P1, P2);
  const int W = std::abs(P2.x() - P1.x()), H = std::abs(P2.y() - P1.y());
  const bool BelowLeft = P2.y() > P1.y() && P2.x() < P1.x();
  const bool AboveRight = P2.y() < P1.y() && P2.x() > P1.x();
  QPoint Centre;
  int Start;  // degrees, counter-clockwise from three o'clock, where P1 lies
  // Here the centre takes P1's column and P2's row, so P1 is straight above or below it; in the
  // other case P1 is straight left or right of it.
  if (BelowLeft || AboveRight) {
    Centre = QPoint(P1.x(), P2.y());
    Start = P1.y() < Centre.y() ? 90 : 270;
  } else {
    Centre = QPoint(P2.x(), P1.y());
    Start = P1.x() < Centre.x() ? 180 : 0;
  }
  // QPainter takes angles in sixteenths of a degree; the arc turns half a circle counter-clockwise
  // from P1, on an ellipse with half-axes W and H.
  P.drawArc(QRect(Centre.x() - W, Centre.y() - H, 2 * W, 2 * H), Start * 16, 180 * 16);
}

void AngleFan(QPainter& P, QPoint P1, QPoint P2, const QRect& R) {
  // The fan and the speed lines are only drawn when P2 lies to the right of P1.
  if (P2.x() <= P1.x()) return;
  // The vertical leg runs from P1 to the top or bottom edge, on the side where P2 lies.
  P.drawLine(P1, QPoint(P1.x(), P2.y() < P1.y() ? R.top() : R.bottom()));
  P.drawLine(P1, QPoint(R.right(), P1.y()));
  Ray(P, P1, P2, R);
  Dotted(P, true);
  const int Dx = P2.x() - P1.x(), Dy = P2.y() - P1.y();
  // Each divisor adds two rays: one through P2's column at 1/D of the height, and one through P2's
  // row at 1/D of the width. With Dx 80, Dy -40 and D 2, the rays pass through (P1.x+80, P1.y-20)
  // and (P1.x+40, P1.y-40). Integer division truncates the offsets.
  for (int D : {2, 3, 4, 8}) {
    Ray(P, P1, QPoint(P2.x(), P1.y() + Dy / D), R);
    Ray(P, P1, QPoint(P1.x() + Dx / D, P2.y()), R);
  }
  Dotted(P, false);
}

void SpeedResistance(QPainter& P, QPoint P1, QPoint P2, const QRect& R) {
  if (P2.x() <= P1.x()) return;
  // Integer thirds of the height: with Dy -90, Third is -30, so the dotted rays pass 30 and 60
  // pixels above P1 in P2's column.
  const int Third = (P2.y() - P1.y()) / 3;
  Ray(P, P1, P2, R);
  Dotted(P, true);
  Ray(P, P1, QPoint(P2.x(), P1.y() + Third), R);
  Ray(P, P1, QPoint(P2.x(), P1.y() + Third * 2), R);
  Dotted(P, false);
}

}  // namespace

void DrawToolShape(QPainter& P, int Kind, QPoint P1, QPoint P2, const TValueScale& Scale, int Digits) {
  const QRect& R = Scale.Plot;
  P.save();
  P.setClipRect(R.adjusted(0, 0, 1, 1));
  // The shapes are outlines only, so arcs stay unfilled whatever brush the caller had set.
  P.setBrush(Qt::NoBrush);
  switch (Kind) {
    case 2:
      // A trend line is extended both ways, as two rays from each point through the other; a
      // horizontal or vertical pair draws nothing.
      if (P1.x() != P2.x() && P1.y() != P2.y()) {
        Ray(P, P1, P2, R);
        Ray(P, P2, P1, R);
      }
      break;
    case 7: Arcs(P, P1, P2); break;
    case 10:
    case 11: SectionLines(P, Kind, P1, P2, Scale, Digits); break;
    case 19: SpeedResistance(P, P1, P2, R); break;
    case 20: AngleFan(P, P1, P2, R); break;
    // Any other kind, text (24) included, draws nothing here.
    default: break;
  }
  // Restoring undoes the clip and the brush for the caller.
  P.restore();
}
