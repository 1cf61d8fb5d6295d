// The geometry shared by the chart view's drawing preview and the engine's drawn objects,
// and the small helpers of painting with the system's colours and texts.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class QPainter;
class TSYSResources;

// A system colour (0x00BBGGRR) as a Qt colour.
inline QColor SysColor(uint32_t C) { return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); }

// GBK bytes as display text.
QString ChartText(const std::string& Gbk);

// A caption of the chart area from the language table the desk loaded; a chart without one
// (a tool, a test) keeps the built-in simplified Chinese. Default is UTF-8.
QString ChartCaption(TSYSResources* Resources, const char* Owner, const char* Key, const char* Default);

// The font of scale labels and legends ("Tahoma" 8 points, or the nearest the system has,
// with a CJK fallback so that Chinese names render).
QFont ChartFont(int PointSize = 8);

// The value scale of a plot: Y(v) and its inverse, safe for a plot without height.
struct TValueScale {
  QRect Plot;
  double High = 1, Low = 0;
  int Y(double V) const;
  double Value(int Y) const;
};

// A bar's "date" series value (yyyymmdd) as the desk writes dates: "yyyy.mm.dd".
QString BarDateText(int Date);

// One line of the golden-section (kind 10) or percentage (kind 11) tool: its price and its
// label, the ratio and the price in the product's decimals.
struct TSectionLevel {
  double Value;
  QString Label;
};
// The base, the top, then the levels between them, in that order.
std::vector<TSectionLevel> SectionLevels(int Kind, double Base, double Top, int Digits);

// Draws the shape of drawing kind Kind between P1 and P2 inside Plot with the painter's pen:
// the preview of the chart view and the drawn objects of a pane alike; prices are written with
// Digits decimals. Text (24) is not a shape.
void DrawToolShape(QPainter& P, int Kind, QPoint P1, QPoint P2, const TValueScale& Scale, int Digits);
