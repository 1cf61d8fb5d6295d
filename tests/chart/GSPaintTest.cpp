// Pane painting, offscreen: pixels that prove the geometry, pictures for a human to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "client/chart/UChartShapes.h"
#include "client/chart/UGS.h"
#include "client/chart/UGSPaint.h"
#include "tests/chart/GSTestUtil.h"

namespace {

using Values = std::vector<double>;

struct TBars {
  Values O, H, L, C;
};

// Six bars; the last one rises from 12 to 14 and holds the highest high.
const TBars Sample = {{10, 11, 12, 11, 13, 12},
                      {11.5, 12.5, 13, 12, 14, 14.5},
                      {9.5, 10.5, 11, 10, 12, 11},
                      {11, 12, 11.2, 11.8, 13.8, 14}};

void FeedBars(TGS& Gs, const TBars& B) {
  Feed(Gs, "open", B.O);
  Feed(Gs, "high", B.H);
  Feed(Gs, "low", B.L);
  Feed(Gs, "close", B.C);
}

QImage Blank(int W, int H) {
  QImage Image(W, H, QImage::Format_RGB32);
  Image.fill(Qt::black);
  return Image;
}

void Save(const QImage& Image, const std::string& Name) {
  const QString Dir = QStringLiteral(QMX_BINARY_DIR "/screenshots/chart");
  QDir().mkpath(Dir);
  Image.save(Dir + "/" + QString::fromStdString(Name) + ".png");
}

// The row of value V when the pane's range runs from Low (bottom row) to High (top row).
int RowOf(double V, const TGSPlot& P, double High, double Low) {
  return int(P.Bottom - (V - Low) * (P.Bottom - P.Top) / (High - Low));
}

QRgb At(const QImage& Image, int X, int Y) { return Image.pixel(X, Y) & 0xFFFFFF; }

// Pixels of R within Tolerance of Color in every channel (text is drawn anti-aliased).
int CountColor(const QImage& Image, const QRect& R, QRgb Color, int Tolerance = 0) {
  const QColor C(Color);
  int N = 0;
  for (int Y = std::max(0, R.top()); Y <= std::min(Image.height() - 1, R.bottom()); ++Y)
    for (int X = std::max(0, R.left()); X <= std::min(Image.width() - 1, R.right()); ++X) {
      const QColor P(Image.pixel(X, Y));
      N += std::abs(P.red() - C.red()) <= Tolerance && std::abs(P.green() - C.green()) <= Tolerance &&
           std::abs(P.blue() - C.blue()) <= Tolerance;
    }
  return N;
}

TGSDisplay& PricePane(TGS& Gs, TGSDisplay& View, const TBars& B) {
  View.PricePane = true;
  View.ShowHighLow = false;
  FeedBars(Gs, B);
  return View;
}

constexpr QRgb Red = 0xFF0000, Green = 0x00C900, Black = 0, White = 0xFFFFFF, Silver = 0xC0C0C0;

}  // namespace

TEST(GSPaint, LastCandleBodySpansItsOpenAndCloseRows) {
  for (const bool Gradient : {false, true}) {
    TGS Gs;
    TGSDisplay View;
    PricePane(Gs, View, Sample).Gradient = Gradient;
    QImage Image = Blank(300, 200);
    PaintPane(Gs, View, Image, 0, -1, -1, 10);
    Save(Image, Gradient ? "candles_gradient" : "candles");
    const TGSPlot& P = View.Plot;
    const double High = 14.5 * 1.005, Low = 9.5;
    EXPECT_FLOAT_EQ(P.HighValue, float(High));
    EXPECT_FLOAT_EQ(P.LowValue, float(Low));
    const int Left = P.Left + 50;  // bar 5 at 10 pixels per bar
    const int Top = RowOf(14, P, High, Low), Bottom = RowOf(12, P, High, Low);
    ASSERT_GT(Bottom - Top, 10);
    EXPECT_EQ(At(Image, Left, (Top + Bottom) / 2), Red);
    EXPECT_EQ(At(Image, Left, Top - 2), Black);
    EXPECT_EQ(At(Image, Left, Bottom + 2), Black);
    // Hollow up body, or a gradient from red that darkens to the right.
    const QColor Inside = QColor(Image.pixel(Left + 2, (Top + Bottom) / 2));
    const QColor Right = QColor(Image.pixel(Left + 6, (Top + Bottom) / 2));
    if (Gradient) {
      EXPECT_GT(Inside.red(), Right.red());
      EXPECT_GT(Inside.red(), 100);
    } else {
      EXPECT_EQ(Inside.rgb() & 0xFFFFFF, Black);
    }
    // Bar 2 falls from 12 to 11.2: its filled body is green from edge to edge.
    const int DownLeft = P.Left + 20, DownMid = (RowOf(12, P, High, Low) + RowOf(11.2, P, High, Low)) / 2;
    EXPECT_EQ(At(Image, DownLeft, DownMid), Green);
    if (!Gradient) {
      EXPECT_EQ(At(Image, DownLeft + 4, DownMid), Green);
    }
  }
}

TEST(GSPaint, OhlcBarsDrawTicksInsteadOfBodies) {
  TGS Gs;
  TGSDisplay View;
  PricePane(Gs, View, Sample).BarStyle = 1;
  QImage Image = Blank(300, 200);
  PaintPane(Gs, View, Image, 0, -1, -1, 10);
  Save(Image, "ohlc");
  const TGSPlot& P = View.Plot;
  const double High = 14.5 * 1.005, Low = 9.5;
  // Last bar rises: blue, close tick to the left at 14, no body between open and close.
  EXPECT_EQ(At(Image, P.Left + 51, RowOf(14, P, High, Low)), 0x0000FFu);
  EXPECT_EQ(At(Image, P.Left + 51, RowOf(13, P, High, Low)), Black);
}

TEST(GSPaint, MacdSticksRiseAndFallFromTheZeroLine) {
  TGS Gs;
  TGSDisplay View;
  Values Close;
  for (int I = 0; I < 80; ++I) Close.push_back(100 + 10 * std::sin(I / 6.0));
  Feed(Gs, "close", Close);
  View.Gradient = false;
  ASSERT_TRUE(Gs.CompileText("DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;"));
  QImage Image = Blank(600, 200);  // room for all 80 bars
  PaintPane(Gs, View, Image, 0, -1, -1, 6);
  Save(Image, "macd");
  const std::vector<double> Macd = SeriesValues(Gs, "macd");
  const TGSPlot& P = View.Plot;
  const int Zero = RowOf(0, P, P.HighValue, P.LowValue);
  EXPECT_EQ(At(Image, P.Left + 1, Zero), White);
  int Checked = 0;
  for (int I = 0; I < 80; ++I) {
    const int Row = RowOf(Macd[size_t(I)], P, P.HighValue, P.LowValue);
    if (std::abs(Row - Zero) < 6) continue;
    const int X = P.Left + 6 * I + 3;  // the bar centre
    EXPECT_EQ(At(Image, X, (Row + Zero) / 2), Macd[size_t(I)] > 0 ? Red : 0x00FFFFu) << I;
    ++Checked;
  }
  EXPECT_GT(Checked, 20);
}

TEST(GSPaint, CrosshairPassesTheMousePoint) {
  TGS Gs;
  TGSDisplay View;
  PricePane(Gs, View, Sample).Crosshair = true;
  QImage Image = Blank(300, 200);
  const int X = 150, Y = 90;
  PaintPane(Gs, View, Image, 0, Y, X, 10);
  Save(Image, "crosshair");
  const TGSPlot& P = View.Plot;
  EXPECT_EQ(At(Image, X, P.Top + 3), White);
  EXPECT_EQ(At(Image, P.Left + 3, Y), White);
  EXPECT_EQ(P.CursorBar, 5);  // (150 - 55) / 10, limited to the last bar
  EXPECT_NEAR(P.CursorValue, P.HighValue - double(Y - P.Top) * (P.HighValue - P.LowValue) / (P.Bottom - P.Top), 1e-4);
}

TEST(GSPaint, EdgeCasesPaintWithoutFault) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* Name;
    TBars Bars;
    int W, H, First;
    double BarWidth;
    bool DrawsBars;
  };
  const Case Cases[] = {
      {"empty", {}, 300, 200, 0, 10, false},
      {"one_bar", {{5}, {6}, {4}, {5.5}}, 300, 200, 0, 10, true},
      {"flat", {{5, 5}, {5, 5}, {5, 5}, {5, 5}}, 300, 200, 0, 10, true},
      {"zero_prices", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 300, 200, 0, 10, true},
      {"nan_and_negative", {{5, NaN, -3}, {6, NaN, -1}, {4, NaN, -4}, {5.5, 2, -2}}, 300, 200, 0, 10, true},
      {"tiny_pane", Sample, 40, 12, 0, 10, false},
      {"first_past_end", Sample, 300, 200, 500, 10, true},
      {"zero_bar_width", Sample, 300, 200, 0, 0, true},
      {"negative_first", Sample, 300, 200, -20, 10, true},
  };
  for (const Case& C : Cases) {
    TGS Gs;
    TGSDisplay View;
    FeedBars(Gs, C.Bars);
    Gs.CompileText("DRAWK:=TRUE");  // price bars without the last close's line over them
    QImage Image = Blank(C.W, C.H);
    PaintPane(Gs, View, Image, C.First, 50, 100, C.BarWidth);
    Save(Image, std::string("edge_") + C.Name);
    EXPECT_TRUE(std::isfinite(View.Plot.HighValue) && std::isfinite(View.Plot.LowValue)) << C.Name;
    if (!C.DrawsBars) continue;
    EXPECT_GT(View.Plot.HighValue, View.Plot.LowValue) << C.Name;
    const QRect Plot(QPoint(View.Plot.Left, View.Plot.Top), QPoint(View.Plot.Right, View.Plot.Bottom));
    EXPECT_GT(CountColor(Image, Plot, Red) + CountColor(Image, Plot, Green), 0) << C.Name;
  }
}

TEST(GSPaint, DrawTextAtANumberIsReportedAndSkipped) {
  TGS Gs;
  TGSDisplay View;
  TMessageCapture Capture(Gs);
  FeedBars(Gs, Sample);
  ASSERT_TRUE(Gs.CompileText("DRAWTEXT(C>O,10,'UP')"));
  QImage Image = Blank(300, 200);
  PaintPane(Gs, View, Image, 0, -1, -1, 10);
  PaintPane(Gs, View, Image, 0, -1, -1, 10);
  EXPECT_EQ(Capture.Messages, (std::vector<std::string>(2, Gbk("变量名: 10 没有定义!"))));
}

TEST(GSPaint, TextsIconsAndLegendsAppear) {
  TGS Gs;
  TGSDisplay View;
  PricePane(Gs, View, Sample);
  ASSERT_TRUE(Gs.CompileText(
      Gbk("TECHNAME:=均线指标;MA3:MA(CLOSE,3),COLORYELLOW;DRAWTEXT(C>O,H,'买入');DRAWICON(C<O,L,2);")));
  QImage Image = Blank(400, 200);
  PaintPane(Gs, View, Image, 0, -1, -1, 20);
  Save(Image, "texts_icons");
  const TGSPlot& P = View.Plot;
  // The MA line is yellow in the plot; the legend is yellow on the title line.
  EXPECT_GT(CountColor(Image, QRect(P.Left, P.Top + 1, P.Right - P.Left, P.Bottom - P.Top), 0xFFFF00), 20);
  EXPECT_GT(CountColor(Image, QRect(P.Left, 0, P.Right - P.Left, P.Top), 0xFFFF00, 60), 5);
  // The down bar 2 carries the icon (green, index 2) below its low.
  const int IconRow = RowOf(11, P, P.HighValue, P.LowValue);
  EXPECT_GT(CountColor(Image, QRect(P.Left + 40, IconRow - 14, 14, 28), 0x00FF00), 5);
}

TEST(GSPaint, DrawnObjectsFollowTheirBarsAndValues) {
  const int Kinds[] = {XXLine::TrendLine,       XXLine::Arcs,     XXLine::GoldenSection,
                       XXLine::Percentage,      XXLine::SpeedResistance, XXLine::AngleFan,
                       XXLine::TextLabel};
  for (int Kind : Kinds) {
    TGS Gs;
    TGSDisplay View;
    PricePane(Gs, View, Sample);
    XXLine Line;
    Line.Type = Kind;
    Line.Color = 0xC0C0C0;
    Line.Bars = {1, 4, 0};
    Line.Values = {11, 13.5, 0};
    Line.Text = Gbk("文字");
    Line.FontSize = 10;
    View.Objects.push_back(Line);
    QImage Image = Blank(400, 240);
    PaintPane(Gs, View, Image, 0, -1, -1, 30);
    Save(Image, "object_" + std::to_string(Kind));
    const TGSPlot& P = View.Plot;
    const QRect Plot(QPoint(P.Left, P.Top), QPoint(P.Right, P.Bottom));
    EXPECT_GT(CountColor(Image, Plot, Silver, 40), 10) << Kind;
    if (Kind != XXLine::TrendLine) continue;
    // Halfway between the two points (bar centres 1 and 4) the line passes.
    const int X = P.Left + (45 + 135) / 2;
    const int Y = (RowOf(11, P, P.HighValue, P.LowValue) + RowOf(13.5, P, P.HighValue, P.LowValue)) / 2;
    EXPECT_GT(CountColor(Image, QRect(X - 1, Y - 2, 3, 5), Silver), 0);
  }
}

namespace {

TEST(GSPaint, ScaleNumbersKeepTheProductsDecimalsAndTheirSign) {
  struct Case {
    double High;
    int Digits;
    double Value;
    const char* Text;
  };
  const Case Cases[] = {
      {1.13, 4, 1.0840, "1.0840"},         // a four-decimal pair is not labelled in cents
      {0.0123, 4, -0.00123, "-0.0012"},    // below the zero line of an indicator pane
      {0.001, 2, -0.0001, "0.00"},         // rounds to nothing: no sign
      {2031.5, 2, 2031.58, "2031.58"},     // a two-decimal metal
      {85.0, 4, 85.12345, "85.1235"},      // seven places leave five decimals, four are asked
      {23.2, 3, 23.1094, "23.109"},        // three decimals
      {12345678, 2, 12345678, "1234568"},  // beyond seven places: in tens
      {1e13, 2, 1e13, "10000000000000.00"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(TChartNumberFormat::For(C.High, C.Digits).Text(C.Value), C.Text);
  }
}

TEST(GSPaint, ExtremeMarksWriteTheValueInFullWithAtLeastTheProductsDecimals) {
  struct Case {
    double Value;
    int Digits;
    const char* Text;
  };
  const Case Cases[] = {
      {1.2, 4, "1.2000"},                 // a round price on a four-decimal pair
      {1.1223, 4, "1.1223"},
      {1.08215, 4, "1.08215"},            // a finer value than the product's is kept whole
      {1.0823000000000001, 4, "1.0823"},  // a double's noise is not shown
      {2033.4, 2, "2033.40"},
      {-0.25, 4, "-0.2500"},
      {150, 0, "150"},
      {150.5, 0, "150.5"},
      // 2^200: written whole, not cut short
      {0x1p200, 2, "1606938044258990275541962092341162602522202993782792835301376.00"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(ExtremeText(C.Value, C.Digits), C.Text);
  }
}

// The percentage and golden-section tools label each line with its price as the product
// quotes it, not in three decimals whatever the product.
TEST(GSPaint, SectionLevelsAreLabelledInTheProductsDecimals) {
  struct Case {
    int Kind;
    double Base, Top;
    int Digits;
    std::vector<const char*> Labels;
  };
  const Case Cases[] = {
      {XXLine::Percentage, 1.06, 1.10, 5,
       {"  Base 1.06000", "100.0% 1.10000", " 25.0% 1.07000", " 33.3% 1.07332", " 50.0% 1.08000"}},
      {XXLine::Percentage, 2100, 2000, 2,
       {"  Base 2100.00", "100.0% 2000.00", " 25.0% 2075.00", " 33.3% 2066.70", " 50.0% 2050.00"}},
      {XXLine::GoldenSection, 150, 160, 3,
       {"  Base 150.000", "100.0% 160.000", " 23.6% 152.360", " 38.2% 153.820", " 50.0% 155.000",
        " 61.8% 156.180", " 80.9% 158.090", "138.2% 163.820", "161.8% 166.180", "200.0% 170.000",
        "238.2% 173.820", "261.8% 176.180"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Labels[0]);
    const std::vector<TSectionLevel> Levels = SectionLevels(C.Kind, C.Base, C.Top, C.Digits);
    ASSERT_EQ(Levels.size(), C.Labels.size());
    for (size_t I = 0; I < Levels.size(); ++I) EXPECT_EQ(Levels[I].Label.toStdString(), C.Labels[I]);
  }
}

// The crosshair writes a bar's date as the desk's grids and bar hint do.
TEST(GSPaint, CrosshairDatesAreWrittenAsTheDeskWritesThem) {
  struct Case {
    int Date;
    const char* Text;
  };
  const Case Cases[] = {{20261212, "2026.12.12"}, {20240105, "2024.01.05"}, {19700101, "1970.01.01"}};
  for (const Case& C : Cases) EXPECT_EQ(BarDateText(C.Date).toStdString(), C.Text);
}

}  // namespace
