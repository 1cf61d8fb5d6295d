// The trader's workspace of one account: the chart tabs with their indicators and drawn
// objects, the quote area and its list, the splitters, the grids' columns and the bottom tab,
// as kept in "workspace.json". Reading checks every field (type, range, count) and refuses the
// whole file at the first fault, so that a damaged or hostile file gives the default desk.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

struct TWorkspacePoint {
  // Seconds since 1970 of the dealer's clock, as the chart shows its bars; whole minutes.
  int64_t Time = 0;
  double Value = 0;
  bool operator==(const TWorkspacePoint&) const = default;
};

// An object drawn on a chart pane; its points are times, not bars, since the bars a chart holds
// shift from one load to the next.
struct TWorkspaceShape {
  int Kind = 2;  // the drawing kind: 2, 7, 10, 11, 19, 20 or 24 (text)
  int Pane = 0;
  uint32_t Color = 0;  // 0x00BBGGRR
  QString Text;        // the text tool's only
  int FontSize = 0;
  std::array<TWorkspacePoint, 2> Points{};
  bool operator==(const TWorkspaceShape&) const = default;
};

struct TWorkspaceIndicator {
  QString Name;
  // The values the chart ran it with, by parameter name.
  std::map<QString, QString> Values;
  bool operator==(const TWorkspaceIndicator&) const = default;
};

struct TWorkspaceChart {
  QString Symbol;
  int Period = 30;        // minutes, as the chart shows it
  int OpenedPeriod = 30;  // the period the tab was opened with
  bool Live = false;      // the tick line in front
  int BarStyle = 0;       // 0 candlesticks, 1 bars
  std::vector<TWorkspaceIndicator> Indicators;
  std::vector<TWorkspaceShape> Shapes;
  bool operator==(const TWorkspaceChart&) const = default;
};

struct TWorkspaceGrid {
  std::vector<int> Widths;  // by column; 0 keeps the column's own width
  std::vector<int> Order;   // the column shown at each place, left to right
  bool operator==(const TWorkspaceGrid&) const = default;
};

struct TWorkspace {
  static constexpr int kMaxCharts = 5;
  static constexpr int kMaxIndicators = 16;
  static constexpr int kMaxValues = 32;
  static constexpr int kMaxShapes = 500;
  static constexpr int kMaxTextChars = 1000;
  static constexpr int kMaxNameChars = 64;  // of indicators, parameters, values, grids, tabs
  static constexpr int kMaxGrids = 32;
  static constexpr int kMaxColumns = 64;
  static constexpr int kMaxSymbols = 1000;
  static constexpr int kMaxPixels = 10000;
  // What the file may weigh, far above what the bounds above allow.
  static constexpr qint64 kMaxFileBytes = 1 << 20;
  static constexpr const char* kFileName = "workspace.json";

  // The desk restores the workspace at its start; off, it starts as the default desk.
  bool Restore = true;
  std::vector<TWorkspaceChart> Charts;
  int ActiveChart = 0;
  bool TradeLevels = true;  // the charts' option that draws the account's orders
  bool AutoScroll = true;   // the charts' option that follows new bars
  bool QuoteTiles = false;
  int QuoteWidth = 0;  // 0 keeps the default
  std::vector<int> WorkSplitter;  // upper part and account tabs, or empty
  QString BottomTab;              // the object name of the tab in view, or empty
  std::map<QString, TWorkspaceGrid> Grids;  // by grid class
  QStringList QuoteColumns;                 // the quote list's optional columns shown
  QStringList HiddenSymbols;
  QStringList SymbolOrder;  // the quote list's products top to bottom
  bool operator==(const TWorkspace&) const = default;
};

// The quote list's optional columns by their names in the file.
extern const char* const kWorkspaceQuoteColumns[5];

// Fills Workspace from Object; false with Fault naming the first field that failed its check,
// Workspace then as it was.
bool ParseWorkspace(const QJsonObject& Object, TWorkspace& Workspace, QString& Fault);
QJsonObject WorkspaceJson(const TWorkspace& Workspace);
