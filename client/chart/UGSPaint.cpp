/*
 * Renders one chart pane, driven by a formula program's draw list, into a QImage, and writes the
 * layout it used back into the display's plot record. PaintPane builds a one-shot TPanePainter
 * whose Paint lays out the plot rectangle, prepends the price bars, scales the value range over
 * the visible bars of every entry, then draws the title, scales, each entry clipped to the plot,
 * price lines, the last close, drawing objects, the date strip and finally the cursor. Every
 * drawing routine reads series through Series and maps bars and values to pixels through X, Centre
 * and Y, so all of them share FirstBar, Last_ and Scale_. TChartNumberFormat and ExtremeText turn
 * values into the fixed-width labels the scales, legends and marks show.
 */
#include "client/chart/UGSPaint.h"

#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <optional>

#include "Public/ToolsUtils.h"
#include "client/chart/UChartShapes.h"
#include "client/chart/UGS.h"

namespace {

// Pixel width of the left and right value scales; the plot, the labels and the last-close and
// cursor boxes are all laid out from it.
constexpr int ScaleWidth = 55;
// Pixel height of the bottom date strip, used only when the pane shows its bottom margin.
constexpr int DateStrip = 18;
const QColor UpColor(255, 0, 0), DownColor(0, 201, 0), Cyan(0, 255, 255);

// Bars whose value is GSMissingValue, NaN or infinite are gaps: every loop below skips them and
// they never widen the range.
bool IsValue(double V) { return V != GSMissingValue && std::isfinite(V); }

// Maps a formula pen to a Qt pen; the style number indexes the five styles in order, so 0 is solid
// and 4 is dash-dot-dot.
QPen QtPen(const TGSPen& From) {
  static const Qt::PenStyle Styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                        Qt::DashDotDotLine};
  return QPen(SysColor(From.Color), From.Width, Styles[From.Style]);
}

// The colour a drawing call names, or Otherwise.
QColor CallColor(const std::optional<uint32_t>& Color, QColor Otherwise) {
  return Color ? SysColor(*Color) : Otherwise;
}

// Paints one pane once: it is built, Paint runs, and it is destroyed. Out_ refers to Display.Plot,
// so the bar width, first bar, cursor bar and value range set here remain for the caller after
// painting.
class TPanePainter {
 public:
  TPanePainter(TGS& Gs, TGSDisplay& Display, QImage& Image, int FirstBar, int CursorMode,
               int Cursor, double BarWidth)
      : Gs_(Gs), Display_(Display), Image_(Image), P_(&Image), Out_(Display.Plot),
        CursorMode_(CursorMode), Cursor_(Cursor) {
    // A non-finite or sub-pixel bar width becomes 1, which keeps the visible-bar count and the
    // cursor's bar arithmetic finite.
    Out_.BarWidth = std::isfinite(BarWidth) && BarWidth >= 1 ? BarWidth : 1;
    Out_.FirstBar = std::max(0, FirstBar);
    // No bar is under the cursor until Cursor runs at the end of Paint and sets it.
    Out_.CursorBar = -1;
    Bg_ = SysColor(Display.Background);
    P_.setFont(ChartFont());
    // One text row plus two pixels; it sets the top margin, the legend row height and the height
    // of every label box.
    TextH_ = QFontMetrics(P_.font()).height() + 2;
  }

  void Paint();

 private:
  // Layout and range.
  void Layout();
  bool TakeRange(const std::string& Name);
  void Range();
  std::string Format(double V) const { return Fmt_.Text(V); }

  // The frame, title, scales.
  void Title();
  void PriceScale();
  void DateScale();
  void Cursor();

  // The draw list.
  void PriceBars();
  void Entry(const TGSDraw& E);
  void Legend(const std::string& Name, const std::string& Series);
  void Line(const std::string& Name);
  void KLine(const TGSDraw& E);
  void HighLowMarks(const double* H, const double* L);
  void SwingMarks(const double* H, const double* L);
  void Sticks(const TGSDraw& E);
  void ColorSticks(const double* X, QColor Up, QColor Down);
  void VolSticks(const double* A, const double* B, const double* C, QColor Up, QColor Down);
  void PartLine(const TGSDraw& E);
  void PloyLine(const TGSDraw& E);
  void Marks(const TGSDraw& E, bool Icons);
  void Tower(const TGSDraw& E);
  void LastClose();
  void Objects();

  const double* Series(const std::string& Name);
  // Left pixel of a bar. With Left 55, BarWidth 6 and FirstBar 100, bar 103 starts at 55 + 18 =
  // 73, and Centre puts its middle at 76.
  int X(int Bar) const { return Out_.Left + int(Out_.BarWidth * (Bar - Out_.FirstBar)); }
  int Centre(int Bar) const { return X(Bar) + int(Out_.BarWidth / 2); }
  // Inline: every value of every entry passes here.
  int Y(double V) const {
    // Higher values lie nearer the top; the result is clamped to ±1e6 so values far off the scale
    // still convert to int without overflow.
    const double Y = Out_.Bottom - (V - Scale_.Low) * PerValue_;
    return int(Y > -1e6 ? (Y < 1e6 ? Y : 1e6) : -1e6);
  }
  // Bars keep a gap: width 10 gives an 8-pixel body, width 5 gives 4, widths of 2 or less use the
  // whole width, and the body is never under 1 pixel.
  int BodyWidth() const {
    const double W = Out_.BarWidth;
    return std::max(1, int(W) - (W > 8 ? 2 : W > 2 ? 1 : 0));
  }
  static QBrush Fill(QColor From);
  // Lines of one colour, one pixel wide; the level ones are filled as boxes, which costs
  // far less than stroking them.
  void Strokes(const std::vector<QLine>& Lines, QColor Color);
  // Boxes of one colour: outlined on the background, or filled (with a gradient when
  // the pane asks for one); boxes one pixel wide are lines.
  void Boxes(const std::vector<QRect>& Rects, QColor Color, bool Filled);

  TGS& Gs_;
  const TGSDisplay& Display_;
  QImage& Image_;
  QPainter P_;
  TGSPlot& Out_;
  int CursorMode_, Cursor_;
  QColor Bg_;
  int TextH_ = 0;
  int Bars_ = 0, Last_ = -1;  // bar count and last visible bar
  TValueScale Scale_;
  double PerValue_ = 0;  // pixels per unit of value
  TChartNumberFormat Fmt_;
  // Where the next legend entry starts; Title sets it just after the title and each Legend call
  // moves it right.
  int LegendX_ = 0;
  // The current entry's pen, set by Entry before it dispatches; Legend takes its colour from here.
  QPen Pen_;
  // The draw list, after the price bars where the pane shows them; entries to skip.
  std::vector<const TGSDraw*> Entries_;
  std::vector<bool> Skip_;
  // Reused point buffer for Line, so each run does not allocate afresh.
  std::vector<QPoint> Points_;
};

void TPanePainter::Paint() {
  Layout();
  // The plot needs at least 5 pixels of height (Bottom − Top ≥ 5), a positive width and some bars;
  // otherwise only the title and the frame are drawn and the value range is left unchanged.
  const bool Room = Bars_ > 0 && Image_.height() >= Out_.Top + (Image_.height() - Out_.Bottom) + 5 &&
                    Out_.Right > Out_.Left;
  if (!Room) {
    Title();
    P_.setPen(SysColor(Display_.FrameColor));
    P_.drawRect(0, 0, Image_.width() - 1, Image_.height() - 1);
    return;
  }
  // Must come before Range, which sizes Skip_ from Entries_ and scales by the prepended price bars
  // as well.
  PriceBars();
  Range();
  // The label format depends on the scale's top, so it follows Range; Title, the scales, legends
  // and the cursor all print through it.
  Fmt_ = TChartNumberFormat::For(Scale_.High, Display_.Digits);
  Title();
  PriceScale();
  // Entries, price lines, the last-close line and objects are clipped to the plot; clipping is
  // turned off before the date strip, which lies below Bottom.
  P_.setClipRect(QRect(QPoint(Out_.Left, Out_.Top), QPoint(Out_.Right, Out_.Bottom)));
  if (Display_.SmoothLines) P_.setRenderHint(QPainter::Antialiasing);
  for (size_t I = 0; I < Entries_.size(); ++I)
    if (!Skip_[I]) Entry(*Entries_[I]);
  // Antialiasing is turned off again so the date ticks and cursor lines drawn afterwards are not
  // smoothed.
  P_.setRenderHint(QPainter::Antialiasing, false);
  if (Display_.PricePane) {
    // Without a scale at the right the lines' tags fall outside the pane.
    DrawPriceLines(P_, Display_.PriceLines, Scale_, Out_.Right, ScaleWidth, Display_.Digits);
    LastClose();
  }
  if (Display_.ShowObjects) Objects();
  P_.setClipping(false);
  if (Display_.ShowBottom) DateScale();
  // Drawn last so it lies on top; it also records the cursor's bar and value in the plot record.
  Cursor();
}

// Sets the plot rectangle from the margins the display asks for; a hidden top or bottom margin
// still leaves half a text row.
void TPanePainter::Layout() {
  Bars_ = Gs_.BarCount();
  const int W = Image_.width(), H = Image_.height();
  Out_.Left = Display_.ShowLeft ? ScaleWidth : 0;
  Out_.Top = Display_.ShowTop ? TextH_ : TextH_ / 2;
  Out_.Right = W - 1 - (Display_.ShowRight ? ScaleWidth : 0);
  Out_.Bottom = H - 1 - (Display_.ShowBottom ? DateStrip : TextH_ / 2);
  // A first bar past the data is pulled back to the last bar.
  if (Bars_ > 0) Out_.FirstBar = std::min(Out_.FirstBar, Bars_ - 1);
  // Whole bars that fit across the plot: 600 pixels at width 6 give 100.
  const int Visible = std::max(0, int((Out_.Right - Out_.Left) / Out_.BarWidth));
  // Last_ is −1 when there are no bars, so every bar loop below runs zero times.
  Last_ = std::min(Bars_ - 1, Out_.FirstBar + Visible - 1);
}

// Data for Bars_ bars of the named series, or null when the program defines no such series;
// callers index it only within 0..Bars_−1.
const double* TPanePainter::Series(const std::string& Name) {
  Tbian* S = Gs_.FindSeries(Name);
  return S ? S->Data(Bars_) : nullptr;
}

// Widens Scale_ to the visible values of one series; it returns false only when the series does
// not exist, so a series with no valid values still counts as found.
bool TPanePainter::TakeRange(const std::string& Name) {
  const double* V = Series(Name);
  if (!V) return false;
  for (int I = Out_.FirstBar; I <= Last_; ++I) {
    if (!IsValue(V[I])) continue;
    Scale_.High = std::max(Scale_.High, V[I]);
    Scale_.Low = std::min(Scale_.Low, V[I]);
  }
  return true;
}

void TPanePainter::Range() {
  // Inverted starting bounds, so the first valid value sets both High and Low.
  Scale_.High = -1e10;
  Scale_.Low = 1e10;
  bool Sticks = false;
  Skip_.assign(Entries_.size(), false);
  for (size_t I = 0; I < Entries_.size(); ++I) {
    const TGSDraw& E = *Entries_[I];
    const auto Take = [&](size_t From, size_t To) {
      for (size_t K = From; K < To && K < E.Args.size(); ++K) TakeRange(E.Args[K]);
    };
    // Any entry drawn from zero pulls zero into the range (see below).
    Sticks |= E.FromZero;
    switch (E.Kind) {
      case TGSDraw::StickLine: Take(0, 2); break;
      case TGSDraw::DrawKLine: Take(0, 4); break;
      // Only the value argument scales a poly line; its first argument is the condition.
      case TGSDraw::PloyLine: Take(1, 2); break;
      case TGSDraw::DrawIcon:
      case TGSDraw::DrawText:
        // Text and icons need a defined value series; without one the program is told, and Skip_
        // keeps Paint from calling Entry for that entry.
        if (E.Args.size() < 2 || !TakeRange(E.Args[1])) {
          Gs_.ShowMessage(FormulaText("变量名: ") + (E.Args.size() > 1 ? E.Args[1] : "") +
                          FormulaText(" 没有定义!"));
          Skip_[I] = true;
        }
        break;
      default:
        // Lines, sticks, part lines and towers are scaled by the series they draw.
        Take(0, 1);
    }
  }
  // Nothing visible to scale: both bounds start from zero.
  if (Scale_.High < Scale_.Low) Scale_.High = Scale_.Low = 0;
  if (Sticks && Scale_.Low > 0) Scale_.Low = 0;
  // Half a percent of headroom above the top value.
  Scale_.High *= 1.005;
  if (std::fabs(Scale_.High * 10000) < 1) Scale_.High = 0;
  // A bound within 0.0001 of zero snaps: a top to exactly 0, a bottom to −0.001.
  if (std::fabs(Scale_.Low * 10000) < 1) Scale_.Low = -0.001;
  // Equal negative bounds end here, because the headroom moved High below Low: with both at −5,
  // High becomes −5.025, Pad is 0.005, and the range becomes −5.005 to −4.995.
  if (!(Scale_.High > Scale_.Low)) {
    // A flat pane still needs a range to scale by.
    const double Pad = std::max(std::fabs(Scale_.Low) * 0.001, 0.001);
    Scale_.High = Scale_.Low + Pad;
    Scale_.Low -= Pad;
  }
  Scale_.Plot = QRect(QPoint(Out_.Left, Out_.Top), QPoint(Out_.Right, Out_.Bottom));
  // Pixels per unit of value: a 200-pixel plot over a range of 100 gives 2.
  PerValue_ = (Out_.Bottom - Out_.Top) / (Scale_.High - Scale_.Low);
  // The caller gets the range as floats.
  Out_.HighValue = float(Scale_.High);
  Out_.LowValue = float(Scale_.Low);
}

void TPanePainter::Title() {
  std::string Name = Gs_.TechName();
  // A pane whose program has no name shows the stock and period when it is the price pane.
  if (Name.empty() && Display_.PricePane) Name = Display_.StkName + " " + Display_.Week;
  const QString Text = " " + ChartText(UpperCase(Name)) + " ";
  const QRect R(Out_.Left + 2, 2, P_.fontMetrics().horizontalAdvance(Text), TextH_ - 2);
  // The title's background is filled even when the top margin is hidden and the text is not drawn.
  if (Display_.TitleBack) P_.fillRect(R, QColor(64, 0, 128));
  if (Display_.ShowTop) {
    // Text colour is the inverse of the background, so it stays readable on any background.
    P_.setPen(QColor(255 - Bg_.red(), 255 - Bg_.green(), 255 - Bg_.blue()));
    P_.drawText(R, Qt::AlignLeft | Qt::AlignVCenter, Text);
  }
  LegendX_ = R.right() + 3;
}

void TPanePainter::PriceScale() {
  const QColor Frame = SysColor(Display_.FrameColor);
  // Scale strips are the background lightened by 60 in each channel, capped at 255.
  const QColor Strip(std::min(255, Bg_.red() + 60), std::min(255, Bg_.green() + 60),
                     std::min(255, Bg_.blue() + 60));
  const int W = Image_.width(), H = Image_.height();
  P_.setPen(Frame);
  if (Display_.ShowLeft) {
    P_.fillRect(0, 0, Out_.Left, H, Strip);
    P_.drawRect(0, 0, Out_.Left, H - 1);
  }
  if (Display_.ShowRight) {
    P_.fillRect(Out_.Right, 0, W - Out_.Right, H, Strip);
    P_.drawRect(Out_.Right, 0, W - 1 - Out_.Right, H - 1);
  }
  P_.drawLine(Out_.Left, Out_.Top, Out_.Right, Out_.Top);
  P_.drawLine(Out_.Left, Out_.Top, Out_.Left, Out_.Bottom);
  P_.drawLine(Out_.Right, Out_.Top, Out_.Right, Out_.Bottom);

  const int PlotH = Out_.Bottom - Out_.Top;
  // One division per 35 pixels; a shorter plot gets as many text rows as fit plus one, at most 8:
  // 30 pixels with 14-pixel rows give 30 / 20 + 1 = 2.
  int Parts = PlotH / 35;
  if (Parts == 0) Parts = std::min(8, PlotH / (TextH_ + 6) + 1);
  const double Step = double(PlotH) / Parts;
  const double PerPixel = (Scale_.High - Scale_.Low) / std::max(1, PlotH);
  P_.setFont(ChartFont());
  std::vector<QLine> Ticks;
  P_.setPen(QColor(240, 240, 240));
  for (int I = 0; I <= Parts; ++I) {
    const int Y = Out_.Top + int(I * Step);
    Ticks.emplace_back(Out_.Right - 8, Y, Out_.Right, Y);
    // Four short ticks split each division into fifths; none follow the last one.
    for (int K = 1; K <= 4 && I < Parts; ++K) {
      const int Yk = Out_.Top + int(I * Step + K * Step / 5);
      Ticks.emplace_back(Out_.Right - 4, Yk, Out_.Right, Yk);
    }
    const QString Label = QString::fromStdString(Format(Scale_.High - I * Step * PerPixel));
    // Labels are right-aligned three pixels short of the left strip's edge; the same cell moved
    // past Right serves the right strip.
    const QRect Cell(0, Y - TextH_ / 2, ScaleWidth - 3, TextH_);
    if (Display_.ShowLeft) P_.drawText(Cell, Qt::AlignRight | Qt::AlignVCenter, Label);
    if (Display_.ShowRight)
      P_.drawText(Cell.translated(Out_.Right + 1, 0), Qt::AlignRight | Qt::AlignVCenter, Label);
  }
  Strokes(Ticks, Frame);
  // A divided scale gets a red box naming the factor; factors of ten thousand or more are shown in
  // units of 万, so a divisor of 100000 reads ×10万.
  if (Fmt_.Divisor > 1) {
    const double D = Fmt_.Divisor > 9999 ? Fmt_.Divisor / 10000 : Fmt_.Divisor;
    const QString Box = QString::asprintf("×%.0f", D) + (Fmt_.Divisor > 9999 ? QString("万") : QString());
    const QRect R(1, H - TextH_ - 1, P_.fontMetrics().horizontalAdvance(Box) + 4, TextH_);
    P_.fillRect(R, Qt::red);
    P_.setPen(Qt::white);
    P_.drawText(R, Qt::AlignCenter, Box);
  }
}

void TPanePainter::PriceBars() {
  // Built once and shared; Entries_ keeps a pointer to it across paints.
  static const TGSDraw KLine =
      TGSDraw::Drawing(TGSDraw::DrawKLine, {"high", "low", "open", "close"});
  const std::vector<TGSDraw>& List = Gs_.DrawList();
  // DrawK 1 always shows the price bars and −1 shows them only on the price pane; any other value
  // hides them.
  const bool Shown = Gs_.DrawK() == 1 || (Gs_.DrawK() == -1 && Display_.PricePane);
  // The bars are added only when all four series exist.
  const bool Full = Shown && Gs_.FindSeries("high") && Gs_.FindSeries("low") &&
                    Gs_.FindSeries("open") && Gs_.FindSeries("close");
  // A program that draws these very bars first has them drawn once.
  const bool Drawn =
      !List.empty() && List.front().Kind == KLine.Kind && List.front().Args == KLine.Args;
  Entries_.clear();
  if (Full && !Drawn) Entries_.push_back(&KLine);
  // Entries_ points into the program's own draw list, which must not change while the pane paints.
  for (const TGSDraw& E : List) Entries_.push_back(&E);
}

// Writes NAME:value into the title row at LegendX_, outside the clip and in the entry's pen
// colour.
void TPanePainter::Legend(const std::string& Name, const std::string& SeriesName) {
  if (!Display_.ShowTop) return;
  const double* V = Series(SeriesName);
  if (!V) return;
  // The value comes from the cursor bar when a crosshair or a bar cursor (mode −2) is active and a
  // cursor bar is set, otherwise from the last visible bar.
  const int Bar = Out_.CursorBar >= 0 && (Display_.Crosshair || CursorMode_ == -2) ? Out_.CursorBar : Last_;
  if (Bar < 0) return;
  const QString Text = ChartText(UpperCase(Name)) + ":" +
                       QString::fromStdString(Trim(Format(V[Bar])));
  P_.save();
  P_.setClipping(false);
  P_.setPen(Pen_.color());
  const int W = P_.fontMetrics().horizontalAdvance(Text);
  P_.drawText(QRect(LegendX_, 2, W + 1, TextH_ - 2), Qt::AlignLeft | Qt::AlignVCenter, Text);
  P_.restore();
  LegendX_ += W + 3;
}

void TPanePainter::Entry(const TGSDraw& E) {
  // Set first, so the drawing methods and the legend that follows both use this entry's pen.
  Pen_ = QtPen(E.Pen);
  switch (E.Kind) {
    // Returns before the legend step below.
    case TGSDraw::DrawKLine: return KLine(E);  // price bars have no legend
    case TGSDraw::SyLine:
      if (E.ColorSticks) {
        // COLORSTICK and VOLSTICK on an ordinary line use red for rises and cyan for falls; volume
        // sticks are coloured by close against open.
        if (const double* X = Series(E.Args[0])) ColorSticks(X, UpColor, Cyan);
      } else if (E.VolSticks) {
        const double *A = Series(E.Args[0]), *O = Series("open"), *C = Series("close");
        if (A && O && C) VolSticks(A, O, C, UpColor, Cyan);
      } else {
        Line(E.Args[0]);
      }
      break;
    case TGSDraw::StickLine: Sticks(E); break;
    case TGSDraw::ColorStick:
      if (E.Args.empty()) break;
      if (const double* X = Series(E.Args[0]))
        ColorSticks(X, CallColor(E.Up, UpColor), CallColor(E.Down, Cyan));
      break;
    case TGSDraw::VolStick: {
      if (E.Args.size() < 3) break;
      const double *A = Series(E.Args[0]), *B = Series(E.Args[1]), *C = Series(E.Args[2]);
      if (A && B && C) VolSticks(A, B, C, CallColor(E.Up, UpColor), CallColor(E.Down, Cyan));
      break;
    }
    case TGSDraw::PartLine: PartLine(E); break;
    case TGSDraw::PloyLine: PloyLine(E); break;
    case TGSDraw::DrawIcon:
    case TGSDraw::DrawText: Marks(E, E.Kind == TGSDraw::DrawIcon); break;
    case TGSDraw::Twr:
    case TGSDraw::Btx: Tower(E); break;
  }
  // A compiler temporary (a condition of DRAWTEXT, say) means nothing to the reader.
  if (!E.Args.empty() && E.Args[0].rfind("l_", 0) != 0 && E.Args[0].rfind('@', 0) != 0)
    Legend(E.Args[0], E.Args[0]);
}

// Draws a series as polylines broken at missing values; a name that is not a series but has an
// operand value becomes one level line across the plot.
void TPanePainter::Line(const std::string& Name) {
  P_.setPen(Pen_);
  if (const double* V = Series(Name)) {
    // Runs of values between missing ones, each one polyline.
    std::vector<QPoint>& Run = Points_;
    Run.clear();
    // Runs one bar past Last_ so the final run is flushed; a run of one point is dropped, so
    // isolated values draw nothing.
    for (int I = Out_.FirstBar; I <= Last_ + 1; ++I) {
      if (I <= Last_ && IsValue(V[I])) {
        Run.emplace_back(Centre(I), Y(V[I]));
        continue;
      }
      if (Run.size() > 1) P_.drawPolyline(Run.data(), int(Run.size()));
      Run.clear();
    }
    return;
  }
  double Value;
  if (Gs_.OperandValue(Name, Value)) P_.drawLine(Out_.Left, Y(Value), Out_.Right, Y(Value));
}

// Fades from the colour at each box's left edge to black at its right.
QBrush TPanePainter::Fill(QColor From) {
  // One brush for every box: the gradient runs across each box's own width.
  QLinearGradient G(0, 0, 1, 0);
  G.setCoordinateMode(QGradient::ObjectMode);
  G.setColorAt(0, From);
  G.setColorAt(1, Qt::black);
  return QBrush(G);
}

// Level lines become filled rectangles with no pen; QRect's corners are inclusive, so a line from
// x 10 to x 14 fills five pixels, the same as a one-pixel stroke. Slanted lines are stroked.
void TPanePainter::Strokes(const std::vector<QLine>& Lines, QColor Color) {
  std::vector<QRect> Level;
  std::vector<QLine> Slanted;
  Level.reserve(Lines.size());
  for (const QLine& L : Lines) {
    if (L.x1() == L.x2() || L.y1() == L.y2())
      Level.push_back(QRect(QPoint(std::min(L.x1(), L.x2()), std::min(L.y1(), L.y2())),
                            QPoint(std::max(L.x1(), L.x2()), std::max(L.y1(), L.y2()))));
    else
      Slanted.push_back(L);
  }
  P_.setPen(Qt::NoPen);
  P_.setBrush(Color);
  P_.drawRects(Level.data(), int(Level.size()));
  P_.setBrush(Qt::NoBrush);
  P_.setPen(Color);
  P_.drawLines(Slanted.data(), int(Slanted.size()));
}

// Rects of width 1 or less become vertical lines through Strokes.
void TPanePainter::Boxes(const std::vector<QRect>& Rects, QColor Color, bool Filled) {
  if (Rects.empty()) return;
  std::vector<QLine> Thin;
  std::vector<QRect> Wide;
  for (const QRect& R : Rects) {
    if (R.width() <= 1)
      Thin.emplace_back(R.left(), R.top(), R.left(), R.bottom());
    else
      Wide.push_back(R.adjusted(0, 0, -1, -1));
  }
  Strokes(Thin, Color);
  P_.setPen(Color);
  // Hollow boxes are filled with the background so whatever lies below does not show through.
  P_.setBrush(!Filled ? QBrush(Bg_) : Display_.Gradient ? Fill(Color) : QBrush(Color));
  P_.drawRects(Wide.data(), int(Wide.size()));
  P_.setBrush(Qt::NoBrush);
}


void TPanePainter::KLine(const TGSDraw& E) {
  if (E.Args.size() < 4) return;
  const double *H = Series(E.Args[0]), *L = Series(E.Args[1]), *O = Series(E.Args[2]),
               *C = Series(E.Args[3]);
  if (!H || !L || !O || !C) return;
  const int BodyW = BodyWidth();
  // Bar style 1 draws OHLC bars: a high–low line, the close tick to the left of centre and the
  // open tick to the right.
  const bool Bars = Display_.BarStyle == 1;
  // Everything of one colour goes to the painter in one call.
  std::vector<QLine> Lines[2];
  std::vector<QRect> Bodies[2];
  for (int I = Out_.FirstBar; I <= Last_; ++I) {
    if (!IsValue(H[I]) || !IsValue(L[I]) || !IsValue(O[I]) || !IsValue(C[I])) continue;
    // Index into the colour pairs: 1 when the close is above the open; an equal close counts as 0.
    const int Up = C[I] > O[I];
    const int Xc = Centre(I), Xl = X(I);
    if (Bars) {
      Lines[Up].emplace_back(Xc, Y(H[I]), Xc, Y(L[I]));
      Lines[Up].emplace_back(Xl, Y(C[I]), Xc, Y(C[I]));
      Lines[Up].emplace_back(Xc, Y(O[I]), Xl + BodyW, Y(O[I]));
      continue;
    }
    const int Top = Y(std::max(O[I], C[I])), Bottom = Y(std::min(O[I], C[I]));
    // A bar too narrow to have a left edge apart from its centre is drawn as a single high–low
    // line.
    if (BodyW == 1 && Xl == Xc) {
      Lines[Up].emplace_back(Xc, Y(H[I]), Xc, Y(L[I]));
      continue;
    }
    Lines[Up].emplace_back(Xc, Y(H[I]), Xc, Top);
    Lines[Up].emplace_back(Xc, Bottom, Xc, Y(L[I]));
    // A body with no height is drawn as a level line across the body width.
    if (Top == Bottom)
      Lines[Up].emplace_back(Xl, Top, Xl + BodyW - 1, Top);
    else
      Bodies[Up].emplace_back(Xl, Top, BodyW, Bottom - Top + 1);
  }
  // Index 0 colours falling bars and 1 rising ones: brown and blue for OHLC bars, green and red
  // for candles.
  const QColor Pens[2] = {Bars ? QColor(128, 64, 0) : DownColor, Bars ? QColor(0, 0, 255) : UpColor};
  for (int Up = 0; Up < 2; ++Up) Strokes(Lines[Up], Pens[Up]);
  // With gradient on, every body is filled, rising ones fading from red and falling ones from
  // cyan, and outlined in its bar's colour.
  if (Display_.Gradient && BodyW >= 2) {
    for (int Up = 0; Up < 2; ++Up) {
      std::vector<QRect> Inner;
      for (const QRect& R : Bodies[Up]) Inner.push_back(R.adjusted(0, 0, -1, -1));
      P_.setPen(Pens[Up]);
      P_.setBrush(Fill(Up ? UpColor : Cyan));
      P_.drawRects(Inner.data(), int(Inner.size()));
    }
    P_.setBrush(Qt::NoBrush);
  } else {
    // Without gradient, rising bodies are hollow and falling bodies solid.
    Boxes(Bodies[1], UpColor, false);
    Boxes(Bodies[0], DownColor, true);
  }
  HighLowMarks(H, L);
  if (Display_.ShowHighLow) SwingMarks(H, L);
}

// Marks the highest high and lowest low among the visible bars, the first bar winning ties;
// nothing is drawn unless both exist.
void TPanePainter::HighLowMarks(const double* H, const double* L) {
  int Hi = -1, Lo = -1;
  for (int I = Out_.FirstBar; I <= Last_; ++I) {
    if (IsValue(H[I]) && (Hi < 0 || H[I] > H[Hi])) Hi = I;
    if (IsValue(L[I]) && (Lo < 0 || L[I] < L[Lo])) Lo = I;
  }
  if (Hi < 0 || Lo < 0) return;
  P_.setPen(Cyan);
  const int Xh = Centre(Hi), Yh = Y(H[Hi]);
  // The high gets a leader line down and to the right with its value written on the elbow; the low
  // gets a level line with its value just above it.
  P_.drawLine(Xh, Yh, Xh + 15, Yh + 20);
  P_.drawLine(Xh + 15, Yh + 20, Xh + 60, Yh + 20);
  P_.drawText(Xh + 16, Yh + 18, QString::fromStdString(ExtremeText(H[Hi], Display_.Digits)));
  const int Xl = Centre(Lo), Yl = Y(L[Lo]);
  P_.drawLine(Xl, Yl, Xl + 60, Yl);
  P_.drawText(Xl + 2, Yl - 2, QString::fromStdString(ExtremeText(L[Lo], Display_.Digits)));
}

void TPanePainter::SwingMarks(const double* H, const double* L) {
  const int Visible = Last_ - Out_.FirstBar + 1;
  // How many bars on either side a swing must beat: 400 visible bars give 20, and any count under
  // 200 gives 10.
  const int Reach = std::max(10, Visible / 20);
  P_.save();
  P_.setFont(ChartFont(12));
  const int Th = P_.fontMetrics().height();
  auto Mark = [&](int I, double V, bool High) {
    const QString Text = QString::asprintf("%.2f", V);
    const int W = P_.fontMetrics().horizontalAdvance(Text);
    const int Y0 = Y(V);
    // High labels sit above their value and low labels below it; a label pushed back inside the
    // plot gets a yellow leader line to its bar.
    int Ty = High ? Y0 - Th : Y0 + 2;
    int Tx = Centre(I) - W / 2;
    const int Fy = std::clamp(Ty, Out_.Top, Out_.Bottom - Th);
    const int Fx = std::clamp(Tx, Out_.Left + 1, std::max(Out_.Left + 1, Out_.Right - W - 1));
    if (Fy != Ty || Fx != Tx) {
      P_.setPen(Qt::yellow);
      P_.drawLine(Centre(I), Y0, Fx + W / 2, High ? Fy + Th : Fy);
    }
    P_.setPen(High ? QColor(255, 165, 0) : QColor(0, 255, 0));
    P_.drawText(QRect(Fx, Fy, W + 1, Th), Qt::AlignCenter, Text);
  };
  for (int I = Out_.FirstBar; I <= Last_; ++I) {
    bool IsHigh = IsValue(H[I]), IsLow = IsValue(L[I]);
    const int From = std::max(Out_.FirstBar, I - Reach), To = std::min(Last_, I + Reach);
    // A high is a swing high only if no other valid high in the window is equal or greater, so two
    // equal peaks both go unmarked; lows work the same way with ≤.
    for (int K = From; K <= To && IsHigh; ++K) IsHigh = K == I || !(IsValue(H[K]) && H[K] >= H[I]);
    for (int K = From; K <= To && IsLow; ++K) IsLow = K == I || !(IsValue(L[K]) && L[K] <= L[I]);
    if (IsHigh) Mark(I, H[I], true);
    if (IsLow) Mark(I, L[I], false);
  }
  P_.restore();
}

// A vertical stick from A to B at each bar centre, in the up colour where A exceeds B; both
// colours default to the entry's pen.
void TPanePainter::Sticks(const TGSDraw& E) {
  if (E.Args.size() < 2) return;
  const double *A = Series(E.Args[0]), *B = Series(E.Args[1]);
  if (!A || !B) return;
  const QColor Up = CallColor(E.Up, Pen_.color()), Down = CallColor(E.Down, Pen_.color());
  for (int I = Out_.FirstBar; I <= Last_; ++I) {
    if (!IsValue(A[I]) || !IsValue(B[I])) continue;
    P_.setPen(A[I] > B[I] ? Up : Down);
    P_.drawLine(Centre(I), Y(A[I]), Centre(I), Y(B[I]));
  }
}

void TPanePainter::ColorSticks(const double* V, QColor Up, QColor Down) {
  // Sticks rise or fall from the zero value, marked by a white level line.
  const int Zero = Y(0);
  P_.setPen(Qt::white);
  P_.drawLine(Out_.Left, Zero, Out_.Right, Zero);
  const int BodyW = BodyWidth();
  // Boxes only with gradient on and bodies at least 2 pixels wide; otherwise each bar is a
  // one-pixel stick.
  const bool Filled = Display_.Gradient && BodyW >= 2;
  std::vector<QRect> Boxes_[2];
  std::vector<QLine> Lines[2];
  for (int I = Out_.FirstBar; I <= Last_; ++I) {
    if (!IsValue(V[I])) continue;
    // Strictly positive values take the up colour; zero and below take the down colour.
    const int Rise = V[I] > 0;
    const int Yv = Y(V[I]);
    if (Filled)
      Boxes_[Rise].emplace_back(QPoint(X(I), std::min(Zero, Yv)), QPoint(X(I) + BodyW - 1, std::max(Zero, Yv)));
    else
      Lines[Rise].emplace_back(Centre(I), Zero, Centre(I), Yv);
  }
  for (int Rise = 0; Rise < 2; ++Rise) {
    const QColor C = Rise ? Up : Down;
    Boxes(Boxes_[Rise], C, true);
    Strokes(Lines[Rise], C);
  }
}

// Columns from the value down to the plot bottom, coloured by whether C exceeds B at the bar:
// rising ones hollow, falling ones filled.
void TPanePainter::VolSticks(const double* A, const double* B, const double* C, QColor Up,
                             QColor Down) {
  const int BodyW = BodyWidth();
  std::vector<QRect> Rects[2];
  for (int I = Out_.FirstBar; I <= Last_; ++I) {
    if (!IsValue(A[I])) continue;
    // The top is held at Bottom, so a value below the scale leaves a flat column at the bottom.
    Rects[C[I] > B[I]].emplace_back(QPoint(X(I), std::min(Y(A[I]), Out_.Bottom)),
                                    QPoint(X(I) + BodyW - 1, Out_.Bottom));
  }
  Boxes(Rects[1], Up, false);
  Boxes(Rects[0], Down, true);
}

void TPanePainter::PartLine(const TGSDraw& E) {
  if (E.Args.size() < 3) return;
  const double* V = Series(E.Args[0]);
  if (!V) return;
  const QColor Up = CallColor(E.Up, Pen_.color()), Down = CallColor(E.Down, Pen_.color());
  // Starts at bar 1 or later so each segment has a bar before it.
  for (int I = std::max(1, Out_.FirstBar); I <= Last_; ++I) {
    if (!IsValue(V[I]) || !IsValue(V[I - 1])) continue;
    // Each segment takes the up colour when it rises, else the down colour; Pen_ keeps the last
    // segment's colour, which the legend then uses.
    Pen_.setColor(V[I] > V[I - 1] ? Up : Down);
    P_.setPen(Pen_);
    P_.drawLine(Centre(I - 1), Y(V[I - 1]), Centre(I), Y(V[I]));
  }
}

// Joins the value at every bar whose condition is nonzero into one white path, skipping bars
// without a value.
void TPanePainter::PloyLine(const TGSDraw& E) {
  if (E.Args.size() < 2) return;
  const double *Cond = Series(E.Args[0]), *V = Series(E.Args[1]);
  if (!Cond || !V) return;
  int From = Out_.FirstBar;
  while (From > 0 && Cond[From] == 0) --From;
  QPainterPath Path;
  bool Open = false;
  for (int I = From; I <= Last_; ++I) {
    if (Cond[I] == 0 || !IsValue(V[I])) continue;
    const QPointF Pt(Centre(I), Y(V[I]));
    Open ? Path.lineTo(Pt) : Path.moveTo(Pt);
    Open = true;
  }
  P_.setPen(Qt::white);
  P_.drawPath(Path);
}

// The icons IC1..IC21: arrows, dots, diamonds and crosses in six colours.
void DrawIcon(QPainter& P, int Type, int X, int Y) {
  static const QColor Colors[] = {Qt::red, Qt::green, Qt::yellow, Qt::cyan, Qt::magenta, Qt::white};
  // The colour cycles every type, the shape every six types: types 1–6 are arrows, 7–12 dots,
  // 13–18 diamonds and 19–21 crosses.
  const QColor C = Colors[(Type - 1) % 6];
  P.setPen(C);
  P.setBrush(C);
  switch ((Type - 1) / 6 % 4) {
    case 0: {  // arrow up (odd) or down (even)
      const int D = Type % 2 ? -1 : 1;
      const QPoint Tri[] = {{X + 5, Y}, {X, Y - 6 * D}, {X + 10, Y - 6 * D}};
      P.drawPolygon(Tri, 3);
      P.drawRect(X + 3, Y - 12 * D, 3, 6 * D);
      break;
    }
    case 1: P.drawEllipse(X, Y - 4, 8, 8); break;
    case 2: {
      const QPoint Diamond[] = {{X + 4, Y - 5}, {X + 9, Y}, {X + 4, Y + 5}, {X - 1, Y}};
      P.drawPolygon(Diamond, 4);
      break;
    }
    default:
      P.drawLine(X, Y - 4, X + 8, Y + 4);
      P.drawLine(X, Y + 4, X + 8, Y - 4);
  }
  P.setBrush(Qt::NoBrush);
}

// The third argument is the text, with one pair of enclosing single quotes removed; for icons its
// number, clamped to 1..21, picks the icon, so text without a number gives icon 1.
void TPanePainter::Marks(const TGSDraw& E, bool Icons) {
  if (E.Args.size() < 3) return;
  const double *Cond = Series(E.Args[0]), *V = Series(E.Args[1]);
  if (!Cond || !V) return;
  std::string Text = E.Args[2];
  if (Text.size() >= 2 && Text.front() == '\'' && Text.back() == '\'') Text = Text.substr(1, Text.size() - 2);
  const int Type = std::clamp(std::atoi(Text.c_str()), 1, 21);
  const QString Shown = ChartText(Text);
  for (int I = Out_.FirstBar; I <= Last_; ++I) {
    // Only bars whose condition is exactly 1 are marked.
    if (Cond[I] != 1 || !IsValue(V[I])) continue;
    if (Icons) {
      DrawIcon(P_, Type, X(I), Y(V[I]));
    } else {
      P_.setPen(Pen_.color());
      // Text starts at the bar's left edge with its baseline on the value.
      P_.drawText(X(I), Y(V[I]), Shown);
    }
  }
}

// Draws tower blocks between consecutive values; each bar needs the one before it, so drawing
// starts one bar past the first visible bar.
void TPanePainter::Tower(const TGSDraw& E) {
  if (E.Args.empty()) return;
  const double* V = Series(E.Args[0]);
  if (!V) return;
  const bool Btx = E.Kind == TGSDraw::Btx;
  static const QColor BtxColors[] = {{247, 33, 2}, {0, 153, 0},    {238, 0, 238},
                                     {99, 241, 3}, {252, 252, 252}, {255, 255, 0}};
  const int BodyW = BodyWidth();
  auto Block = [&](int I, double A, double B, QColor C) {
    Boxes({QRect(QPoint(X(I), Y(std::max(A, B))), QPoint(X(I) + BodyW - 1, Y(std::min(A, B))))}, C, true);
  };
  // Btx bars start at bar 4 or later, so the four-bar window I−3..I below never reaches before bar
  // 1.
  for (int I = std::max(Btx ? 4 : 1, Out_.FirstBar + 1); I <= Last_; ++I) {
    if (!IsValue(V[I]) || !IsValue(V[I - 1])) continue;
    // An unchanged value counts as a rise.
    const bool Rise = V[I] >= V[I - 1];
    if (!Btx) {
      Block(I, V[I - 1], V[I], Rise ? QColor(255, 0, 0) : QColor(0, 255, 0));
      if (I >= Out_.FirstBar + 2 && IsValue(V[I - 2])) {
        // At a turn, a second block in the turn's colour runs from the previous value to the
        // larger of its two neighbours.
        const bool Top = V[I - 2] <= V[I - 1] && V[I - 1] > V[I];
        const bool Trough = V[I - 2] > V[I - 1] && V[I - 1] <= V[I];
        if (Top || Trough)
          Block(I, V[I - 1], std::max(V[I], V[I - 2]), Top ? QColor(255, 0, 0) : QColor(0, 255, 0));
      }
      continue;
    }
    // Where this bar and the one before stand against the last four bars' extremes.
    const double Hi = *std::max_element(V + I - 3, V + I + 1), Lo = *std::min_element(V + I - 3, V + I + 1);
    // Colour 0 is a new four-bar high, 4 when the previous bar also stood at it; 1 and 5 are the
    // same for lows; otherwise 2 for a rise and 3 for a fall.
    const int Kind = V[I] == Hi ? (V[I - 1] == Hi ? 4 : 0) : V[I] == Lo ? (V[I - 1] == Lo ? 5 : 1)
                                                                        : Rise ? 2 : 3;
    Block(I, V[I - 1], V[I], BtxColors[Kind]);
  }
}

// The market, not the last visible close: the newest bar's close, its line where it lies within
// the scale and its mark pinned to the nearer edge where it does not (the view scrolled back).
void TPanePainter::LastClose() {
  const double* C = Series("close");
  if (!C || Bars_ == 0 || !IsValue(C[Bars_ - 1])) return;
  const double V = C[Bars_ - 1];
  // Clamped so the mark stays on the plot's nearer edge when the close lies outside the scale.
  const int Yc = std::clamp(Y(V), Out_.Top, Out_.Bottom);
  if (V <= Scale_.High && V >= Scale_.Low) {
    P_.setPen(QColor(0, 0, 255));
    P_.drawLine(Out_.Left, Yc, Out_.Right, Yc);
  }
  P_.save();
  P_.setClipping(false);
  // At most 8 and no fewer than 0 decimals.
  const QString Text = QString::number(V, 'f', std::clamp(Display_.Digits, 0, 8));
  const QRect Cell(0, Yc - TextH_ / 2, ScaleWidth - 1, TextH_);
  if (Display_.ShowLeft) {
    P_.fillRect(Cell, QColor(0, 0, 255));
    P_.setPen(Qt::white);
    P_.drawText(Cell, Qt::AlignRight | Qt::AlignVCenter, Text);
  }
  if (Display_.ShowRight) {
    const QRect R = Cell.translated(Out_.Right + 1, 0);
    P_.fillRect(R, QColor(0, 0, 255));
    P_.setPen(Qt::white);
    P_.drawText(R, Qt::AlignRight | Qt::AlignVCenter, Text);
  }
  P_.restore();
}

void TPanePainter::Objects() {
  // Each drawing object's pen: width at least 1 and a style number of 5 or more drawn solid.
  for (const XXLine& O : Display_.Objects) {
    QPen Pen(SysColor(O.Color), std::max(1, O.PenWidth));
    static const Qt::PenStyle Styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                          Qt::DashDotLine, Qt::DashDotDotLine};
    Pen.setStyle(Styles[O.PenStyle < 5 ? O.PenStyle : 0]);
    P_.setPen(Pen);
    const QPoint P1(Centre(O.Bars[0]), Y(O.Values[0])), P2(Centre(O.Bars[1]), Y(O.Values[1]));
    // Text labels are written at the first point, at size 8 when none is given, and skip the shape
    // drawing.
    if (O.Type == XXLine::TextLabel) {
      P_.save();
      P_.setFont(ChartFont(O.FontSize > 0 ? O.FontSize : 8));
      P_.drawText(P1, ChartText(O.Text));
      P_.restore();
      continue;
    }
    DrawToolShape(P_, O.Type, P1, P2, Scale_, Display_.Digits);
    // Fan labels are drawn only when the second point lies right of the first: label K sits
    // 32·(K+1) pixels right of the first point, at the height of slope/8 of the rise, so 8:1 is
    // level with the second point.
    if (O.Type == XXLine::AngleFan && P2.x() > P1.x()) {
      static const char* const Labels[] = {"8:1", "4:1", "3:1", "2:1", "3:2"};
      static const double Slopes[] = {8, 4, 3, 2, 1.5};
      for (int K = 0; K < 5; ++K)
        P_.drawText(P1.x() + 4 * (K + 1) * 8, P1.y() + int((P2.y() - P1.y()) * Slopes[K] / 8), Labels[K]);
    }
  }
}

void TPanePainter::DateScale() {
  const double *Date = Series("date"), *Time = Series("time");
  std::vector<QLine> Ticks{QLine(Out_.Left, Out_.Bottom, Out_.Right, Out_.Bottom)};
  P_.save();
  P_.setFont(ChartFont(7));
  P_.setPen(QColor(192, 192, 192));
  int FreeX = Out_.Left;  // where the next label may start without covering the last one
  // A short tick every 4 visible bars and a longer one every 8; only the longer ticks may carry a
  // date label.
  for (int I = Out_.FirstBar; I <= Last_; I += 4) {
    const int K = I - Out_.FirstBar;
    const int Xc = Centre(I);
    Ticks.emplace_back(Xc, Out_.Bottom, Xc, Out_.Bottom + (K % 8 ? 3 : 5));
    // A label is skipped when it would start before FreeX, that is over the previous one.
    if (K % 8 || !Date || !IsValue(Date[I]) || Xc + 2 < FreeX) continue;
    // Dates are read as year·10000 + month·100 + day and times as hour·100 + minute.
    const int64_t D = int64_t(Date[I]), T = Time && IsValue(Time[I]) ? int64_t(Time[I]) : 0;
    QString Text;
    // Periods 7 and 8 show year.month.day, period 9 year.month, and every other period day/month
    // hour:minute.
    if (Display_.Period == 7 || Display_.Period == 8)
      Text = QString::asprintf("%d.%.2d.%.2d", int(D / 10000), int(D / 100 % 100), int(D % 100));
    else if (Display_.Period == 9)
      Text = QString::asprintf("%d.%.2d", int(D / 10000), int(D / 100 % 100));
    else
      Text = QString::asprintf("%d/%d %.2d:%.2d", int(D % 100), int(D / 100 % 100), int(T / 100), int(T % 100));
    P_.drawText(Xc + 2, Out_.Bottom + 2, 120, DateStrip - 2, Qt::AlignLeft | Qt::AlignTop, Text);
    FreeX = Xc + 2 + P_.fontMetrics().horizontalAdvance(Text) + 4;
  }
  Strokes(Ticks, SysColor(Display_.FrameColor));
  P_.restore();
}

// In mode −2 Cursor_ is a bar index and the line follows that bar's close; otherwise Cursor_ is an
// x pixel and CursorMode_ itself is the crosshair's y pixel.
void TPanePainter::Cursor() {
  int Xc;
  if (CursorMode_ == -2) {
    if (Bars_ == 0) return;
    Out_.CursorBar = std::clamp(Cursor_, 0, Bars_ - 1);
    Xc = Centre(Out_.CursorBar);
  } else {
    if (Cursor_ < Out_.Left || Cursor_ > Out_.Right || Bars_ == 0) return;
    Xc = Cursor_;
    // The bar under the pixel: x 85 with Left 55 and width 6 is the fifth bar after FirstBar.
    Out_.CursorBar = std::clamp(int((Cursor_ - Out_.Left) / Out_.BarWidth) + Out_.FirstBar, 0, Bars_ - 1);
  }
  P_.setPen(QColor(255 - Bg_.red(), 255 - Bg_.green(), 255 - Bg_.blue()));
  P_.drawLine(Xc, Out_.Top, Xc, Out_.Bottom);
  if (const double* Date = Series("date"); Date && IsValue(Date[Out_.CursorBar])) {
    QString Text = BarDateText(int(Date[Out_.CursorBar]));
    if (const double* Time = Series("time"); Time && IsValue(Time[Out_.CursorBar])) {
      const int T = int(Time[Out_.CursorBar]);
      Text += QString::asprintf(" %.02d:%.02d", T / 100, T % 100);
    }
    const int W = P_.fontMetrics().horizontalAdvance(Text) + 4;
    // The date box is moved left just enough to stay inside the image.
    const QRect R(std::min(Xc, Image_.width() - W), Image_.height() - TextH_, W, TextH_);
    P_.fillRect(R, Qt::white);
    P_.setPen(Qt::black);
    P_.drawText(R, Qt::AlignCenter, Text);
  }
  int Yc = -1;
  if (CursorMode_ == -2) {
    const double* C = Series("close");
    if (C && IsValue(C[Out_.CursorBar])) Yc = Y(C[Out_.CursorBar]);
  } else if (Display_.Crosshair && CursorMode_ >= Out_.Top && CursorMode_ <= Out_.Bottom) {
    Yc = CursorMode_;
  }
  if (Yc < Out_.Top || Yc > Out_.Bottom) return;
  // The value at the line's height is stored for the caller and shown in a box, red above zero and
  // green otherwise, on the right scale or else the left.
  Out_.CursorValue = Scale_.Value(Yc);
  P_.setPen(QColor(255 - Bg_.red(), 255 - Bg_.green(), 255 - Bg_.blue()));
  P_.drawLine(Out_.Left, Yc, Out_.Right, Yc);
  const QRect R(Display_.ShowRight ? Out_.Right + 1 : 0, Yc - TextH_ / 2, ScaleWidth - 1, TextH_);
  P_.fillRect(R, Out_.CursorValue > 0 ? QColor(255, 0, 0) : QColor(0, 160, 0));
  P_.setPen(Qt::white);
  P_.drawText(R, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(Trim(Format(Out_.CursorValue))));
}

}  // namespace

TChartNumberFormat TChartNumberFormat::For(double High, int Digits) {
  char Buf[64];
  // L is the length of the rounded top value, counting a minus sign; it picks one of four formats
  // for a seven-place scale.
  const int L = std::snprintf(Buf, sizeof Buf, "%.0f", High);
  constexpr int D = 7;
  TChartNumberFormat F;
  // Tops longer than 12 places are printed whole with two decimals, at least 8 wide.
  if (L > 12) {
    F.Width = 8;
    F.Decimals = 2;
  } else if (D < L) {
    // Longer than 7 places, values are divided down to 7: a top of 123456789 (L 9) gets a divisor
    // of 100.
    F.Divisor = std::pow(10.0, L - D);
    F.Width = D;
  } else if (L >= D - 1) {
    F.Width = D;
  } else {
    F.Width = L;
    // Short tops keep at least two decimals but no more than fill 7 places: L 2 with Digits 3
    // gives 3 decimals, with Digits 8 gives 5.
    F.Decimals = std::min(std::max(2, Digits), D - L);
  }
  return F;
}

std::string TChartNumberFormat::Text(double V) const {
  char Buf[64];
  // Width is a minimum field width, so values of equal magnitude line up when right-aligned.
  std::snprintf(Buf, sizeof Buf, "%*.*f", Width, Decimals, V / Divisor);
  std::string Out = Buf;
  // A value that rounds to nothing is written without a sign.
  const size_t Minus = Out.find('-');
  // So −0.001 at two decimals prints 0.00 rather than -0.00.
  if (Minus != std::string::npos && Out.find_first_of("123456789") == std::string::npos) Out.erase(Minus, 1);
  return Out;
}

// Prints a value with ten decimals, then drops trailing zeros but keeps at least Digits decimals:
// 12.5 with Digits 3 gives 12.500, with Digits 0 gives 12.5, and 12 with Digits 0 gives 12.
std::string ExtremeText(double V, int Digits) {
  constexpr int kMostDecimals = 10;  // beyond these a double's noise shows
  char Buf[DBL_MAX_10_EXP + kMostDecimals + 8];  // the widest double whole, so its point is kept
  std::snprintf(Buf, sizeof Buf, "%.*f", kMostDecimals, V);
  const std::string Out = Buf;
  const size_t Point = Out.find('.');
  const size_t Kept = Point + 1 + std::clamp(Digits, 0, kMostDecimals);
  // Trimming never cuts into the decimals that Digits asks for.
  size_t End = std::max(Out.find_last_not_of('0') + 1, Kept);
  if (End == Point + 1) End = Point;  // no decimals asked and none left
  return Out.substr(0, End);
}

void TGSDisplay::SetMargins(bool Top, bool Bottom, bool Left, bool Right) {
  ShowTop = Top;
  ShowBottom = Bottom;
  ShowLeft = Left;
  ShowRight = Right;
}

void PaintPane(TGS& Gs, TGSDisplay& Display, QImage& Bitmap, int FirstBar, int CursorMode,
               int Cursor, double BarWidth) {
  // A null image is left alone, and the display's plot record keeps its earlier values.
  if (Bitmap.isNull()) return;
  TPanePainter(Gs, Display, Bitmap, FirstBar, CursorMode, Cursor, BarWidth).Paint();
}
