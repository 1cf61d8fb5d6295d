/*
 * Paints the desk's pictures in code into transparent pixmaps, each named in a table with its size
 * and painting function. DeskPicture draws a picture the first time its name is asked for and
 * returns the cached pixmap after that. Unknown names are never cached and give a null pixmap on
 * each call.
 */
#include "client/desk/base/UDeskPictures.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <functional>

namespace {

using TPainterFn = std::function<void(QPainter&)>;

QPixmap Draw(int W, int H, const TPainterFn& Fn) {
  QPixmap pixmap(W, H);
  // A new QPixmap's contents are undefined, so it is cleared to transparent and whatever the
  // painter leaves untouched shows through.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  Fn(p);
  return pixmap;
}

// A small candlestick chart.
void PaintChart(QPainter& P) {
  // The two axis lines run along the left and bottom edges of the 16 by 16 picture.
  P.setPen(QPen(QColor(90, 110, 130), 1));
  P.drawLine(1, 15, 15, 15);
  P.drawLine(1, 1, 1, 15);
  struct Candle {
    int X, High, Top, Bottom, Low;
    bool Up;
  };
  // Smaller y is higher: the first candle has its wick from y 8 to 14 and a body from 9 to 13, 3
  // pixels wide and centred on x 4.
  const Candle candles[] = {{4, 8, 9, 13, 14, false}, {8, 4, 6, 10, 12, true}, {12, 2, 3, 7, 9, true}};
  for (const auto& c : candles) {
    // Up candles are red and down candles green, the desk's rise and fall convention.
    const QColor colour = c.Up ? QColor(230, 60, 50) : QColor(40, 170, 90);
    P.setPen(QPen(colour, 1));
    P.drawLine(c.X, c.High, c.X, c.Low);
    P.fillRect(QRect(c.X - 1, c.Top, 3, c.Bottom - c.Top), colour);
  }
}

void PaintNews(QPainter& P) {
  P.setPen(QPen(QColor(70, 90, 110), 1));
  P.setBrush(QColor(245, 247, 250));
  P.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
  // A blue block stands for the picture, with two short text lines beside it and two long ones
  // beneath.
  P.fillRect(QRect(4, 5, 4, 3), QColor(40, 120, 200));
  P.setPen(QPen(QColor(110, 120, 130), 1));
  for (int y : {5, 7}) P.drawLine(9, y, 12, y);
  for (int y : {9, 11}) P.drawLine(4, y, 12, y);
}

// A tile's background: a dark face lit from the corner the price moved towards.
void PaintTick(QPainter& P, bool Up) {
  const QRect r(0, 0, 198, 114);
  const QColor tint = Up ? QColor(150, 30, 30) : QColor(20, 110, 50);
  QLinearGradient face(r.topLeft(), r.bottomLeft());
  face.setColorAt(0, QColor(28, 32, 38));
  face.setColorAt(1, QColor(12, 14, 18));
  P.fillRect(r, face);
  // A rising tile glows from the bottom middle (99, 114), a falling one from the top middle, with
  // a radius of 0.7 of the width, about 139 pixels.
  QRadialGradient glow(Up ? QPointF(r.width() * 0.5, r.height()) : QPointF(r.width() * 0.5, 0), r.width() * 0.7);
  glow.setColorAt(0, QColor(tint.red(), tint.green(), tint.blue(), 150));
  glow.setColorAt(1, QColor(tint.red(), tint.green(), tint.blue(), 0));
  P.fillRect(r, glow);
  // A faint white band across the top 22 pixels.
  P.fillRect(QRect(0, 0, r.width(), 22), QColor(255, 255, 255, 18));
}

void PaintArrow(QPainter& P, bool Up) {
  P.setPen(Qt::NoPen);
  P.setBrush(Up ? QColor(220, 40, 40) : QColor(0, 140, 60));
  QPainterPath path;
  // The up arrow points up with its apex at (5, 1); the down arrow points down with its tip at (5,
  // 9), both inside the 10 by 10 picture.
  if (Up) {
    path.moveTo(5, 1);
    path.lineTo(9.5, 8);
    path.lineTo(0.5, 8);
  } else {
    path.moveTo(0.5, 2);
    path.lineTo(9.5, 2);
    path.lineTo(5, 9);
  }
  path.closeSubpath();
  P.drawPath(path);
}

struct TPictureDef {
  const char* Name;
  int W, H;
  TPainterFn Paint;
};

// A name must match DeskPicture's argument exactly, case included; each size here is the pixmap's
// size and the area its painter draws in.
const TPictureDef kPictures[] = {
    {"CHART", 16, 16, PaintChart},
    {"NEWS", 16, 16, PaintNews},
    {"TICK_UP", 198, 114, [](QPainter& P) { PaintTick(P, true); }},
    {"TICK_DOWN", 198, 114, [](QPainter& P) { PaintTick(P, false); }},
    {"ARROW_UP3", 10, 10, [](QPainter& P) { PaintArrow(P, true); }},
    {"ARROW_DOWN3", 10, 10, [](QPainter& P) { PaintArrow(P, false); }},
};

}  // namespace

QPixmap DeskPicture(const QString& Name) {
  static QHash<QString, QPixmap> cache;
  auto it = cache.find(Name);
  if (it != cache.end()) return *it;
  for (const auto& def : kPictures) {
    // The assignment stores the new pixmap in the cache and returns it in one step.
    if (Name == QLatin1String(def.Name)) return cache[Name] = Draw(def.W, def.H, def.Paint);
  }
  return {};
}
