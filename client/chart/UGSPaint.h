// Painting of a chart pane: its formula engine's draw list and price bars, the scales, the
// cursor and the objects the user drew, as the chart view's display settings ask.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "client/chart/UChartPriceLines.h"
#include "client/chart/UGS.h"

class QImage;

// An object the user drew on a pane; its points are (bar, value) pairs, so that it follows
// the bars through zoom and panning.
struct XXLine {
  enum TType : int32_t {
    TrendLine = 2, Arcs = 7, GoldenSection = 10, Percentage = 11, SpeedResistance = 19,
    AngleFan = 20, TextLabel = 24
  };
  int32_t Type = TrendLine;
  std::string Name;
  uint32_t Color = 0;  // 0x00BBGGRR
  int32_t PointCount = 0;
  uint8_t PenStyle = 0;
  int32_t PenWidth = 1;
  int32_t FontSize = 0;
  std::string Text;
  std::array<int32_t, 3> Bars{};
  std::array<double, 3> Values{};
};

// What the last paint left for the chart view: the plot rectangle and its scales, and what
// lies under the cursor.
struct TGSPlot {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  double BarWidth = 1;
  int FirstBar = 0;
  float HighValue = 1, LowValue = 0;
  int CursorBar = -1;
  double CursorValue = 0;
};

// How the chart view shows a pane, the objects drawn on it, and where its last paint put
// things.
struct TGSDisplay {
  void SetMargins(bool Top, bool Bottom, bool Left, bool Right);

  bool ShowTop = true, ShowBottom = false, ShowLeft = true, ShowRight = false;
  bool PricePane = false, ShowHighLow = true, Crosshair = false;
  int32_t BarStyle = 0;  // 0 candlesticks, 1 open-high-low-close bars
  bool Gradient = true, SmoothLines = false, TitleBack = false, ShowObjects = true;
  uint32_t FrameColor = 128;  // 0x00BBGGRR
  uint32_t Background = 0;
  std::string StkName, StkLabel, Week;
  int32_t Digits = 2;
  uint8_t Period = GSNoPeriod;
  std::vector<XXLine> Objects;
  // The trade levels over the price pane's bars, under its last-price mark.
  std::vector<TChartPriceLine> PriceLines;
  TGSPlot Plot;
};

// Paints Gs's pane into Bitmap, already cleared with Display.Background: frame, title and
// legend, scales, price bars, the draw list and the drawn objects; leaves Display.Plot.
// CursorMode -2: Cursor is a bar index; otherwise Cursor is an x (-1: none) and CursorMode
// the cursor's y (-1: none).
void PaintPane(TGS& Gs, TGSDisplay& Display, QImage& Bitmap, int FirstBar, int CursorMode,
               int Cursor, double BarWidth);

// How a pane writes its scale labels and legend values: seven significant places from the pane's
// highest value, and at least the product's own decimals where those places leave room for them,
// so that a four-decimal pair is not labelled in cents.
struct TChartNumberFormat {
  int Width = 7, Decimals = 0;
  double Divisor = 1;  // large values are written in units of Divisor
  static TChartNumberFormat For(double High, int Digits);
  std::string Text(double V) const;
};

// The value of a highest-high or lowest-low mark: in full, as the bars carry it, but never
// with fewer decimals than the product's, so that 1.2 on a four-decimal pair reads 1.2000.
std::string ExtremeText(double V, int Digits);
