// The trade levels a chart draws across its price pane: a position's open price, stop and limit,
// a pending order's entry, stop and limit. Whoever knows the account hands them in as a plain
// list; the chart knows nothing of orders beyond it.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QPainter;
class QRect;
struct TValueScale;

struct TChartPriceLine {
  enum TKind { OpenPrice, Stop, Limit, Entry, EntryStop, EntryLimit };

  TKind Kind = OpenPrice;
  std::string Ticket;
  bool Buy = false;
  double Price = 0;
  // Written on the line, in the desk's language and figures.
  QString Label;

  // A stop or a limit can be moved; an order's entry price cannot once it is placed (the modify
  // request carries only the two levels), nor where a position opened.
  bool Movable() const { return Kind != OpenPrice && Kind != Entry; }
  // The same level of the same order, wherever it lies now.
  bool SameLevel(const TChartPriceLine& Other) const { return Kind == Other.Kind && Ticket == Other.Ticket; }
  bool operator==(const TChartPriceLine& Other) const = default;
};

// Draws each line inside the scale's range across Plot with its label above it (below at the
// top edge; moved right past a label it would cover), and its price with Digits decimals as a tag
// on the price scale, which starts at ScaleLeft and is ScaleWidth wide. The painter's clipping
// is kept.
void DrawPriceLines(QPainter& P, const std::vector<TChartPriceLine>& Lines, const TValueScale& Scale,
                    int ScaleLeft, int ScaleWidth, int Digits);
