/*
 * Reads and writes the workspace as a JSON object. TReader holds one Fault string, and each of its
 * methods checks one field; on failure it calls Fail, which records "<path>: <why>" and returns
 * false. Callers return at once on that false, so the first bad field stops the whole read.
 * ParseWorkspace builds into a fresh TWorkspace and hands it over only on success. WorkspaceJson
 * writes the same layout back: times go to the file as UTC text "yyyy.MM.dd hh:mm" and colours as
 * "#rrggbb", while in memory they are seconds since 1970 and 0x00BBGGRR.
 */
#include "client/model/UWorkspace.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimeZone>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <set>

// Quotes accepts only these names, each at most once, so the file lists at most five columns.
const char* const kWorkspaceQuoteColumns[5] = {"spread", "high", "low", "change", "time"};

namespace {

// ParseWorkspace reads "version" with both bounds set to this value, so any other value, or a
// missing one, refuses the file.
constexpr int kVersion = 1;
constexpr int kMaxSymbolChars = 16;
constexpr int kMaxNameChars = TWorkspace::kMaxNameChars;
// Upper bound, in minutes, for both "period" and "openedAt".
constexpr int kMaxPeriod = 43200;
// Shape accepts pane indexes 0 to kPanes - 1.
constexpr int kPanes = 10;
constexpr int kMaxFontSize = 100;
// Prices and indicator values of any product fit well inside this.
constexpr double kMaxValue = 1e12;
const QString kTimeFormat = QStringLiteral("yyyy.MM.dd hh:mm");
// Shape reads any kind from 0 to 99 but keeps only those listed here; kTextKind is the one that
// also needs text and a size.
constexpr int kShapeKinds[] = {2, 7, 10, 11, 19, 20, 24};
constexpr int kTextKind = 24;

// Fixed to UTC, so reading and writing times does not depend on the machine's time zone.
QDateTime Epoch() { return QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc()); }

// The format has no seconds, so a time 90 seconds past a whole minute is written as that minute
// and reads back 30 seconds earlier.
QString TimeText(int64_t Seconds) { return Epoch().addSecs(Seconds).toString(kTimeFormat); }

// Red sits in the low byte: 0x00332211 is written as "#112233".
QString ColorText(uint32_t C) {
  return QStringLiteral("#%1%2%3")
      .arg(C & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((C >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((C >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

QJsonArray IntArray(const std::vector<int>& Values) {
  QJsonArray A;
  for (int V : Values) A.append(V);
  return A;
}

// One check a field: each returns false with Fault set to "<path>: <why>".
class TReader {
 public:
  // Overwritten by each Fail; since the first failure ends the read, it names that failure.
  QString Fault;

  bool Fail(const QString& Path, const char* Why) {
    Fault = Path + QStringLiteral(": ") + QLatin1String(Why);
    return false;
  }

  // A whole number within Lo to Hi: 3.0 gives 3, while 3.5 and anything out of bounds are "out of
  // range". The cast runs only after the range check.
  bool Int(const QJsonValue& V, const QString& Path, int Lo, int Hi, int& Out) {
    if (!V.isDouble()) return Fail(Path, "not a number");
    const double D = V.toDouble();
    if (D != std::floor(D) || D < Lo || D > Hi) return Fail(Path, "out of range");
    Out = int(D);
    return true;
  }

  bool Bool(const QJsonValue& V, const QString& Path, bool& Out) {
    if (!V.isBool()) return Fail(Path, "not true or false");
    Out = V.toBool();
    return true;
  }

  // Length counts UTF-16 units; text that is not valid UTF-16 is refused as "not a text".
  bool Text(const QJsonValue& V, const QString& Path, int MaxChars, QString& Out) {
    if (!V.isString() || !V.toString().isValidUtf16()) return Fail(Path, "not a text");
    if (V.toString().size() > MaxChars) return Fail(Path, "too long");
    Out = V.toString();
    return true;
  }

  // Names of grids, tabs, indicators and parameters: one line of printable characters.
  bool Name(const QJsonValue& V, const QString& Path, QString& Out) {
    if (!Text(V, Path, kMaxNameChars, Out)) return false;
    if (Out.isEmpty()) return Fail(Path, "empty");
    // isPrint refuses control characters such as tabs and line breaks.
    for (const QChar C : Out)
      if (!C.isPrint()) return Fail(Path, "not a name");
    return true;
  }

  bool Symbol(const QJsonValue& V, const QString& Path, QString& Out) {
    if (!Text(V, Path, kMaxSymbolChars, Out)) return false;
    if (Out.isEmpty()) return Fail(Path, "empty");
    // Printable ASCII without space: "EURUSD" passes, "EUR USD" is refused.
    for (const QChar C : Out)
      if (C.unicode() < 0x21 || C.unicode() > 0x7E) return Fail(Path, "not a symbol");
    return true;
  }

  // Runs Each on every element of an array of at most Max elements.
  bool Array(const QJsonValue& V, const QString& Path, int Max,
             const std::function<bool(const QJsonValue&, const QString&)>& Each) {
    if (!V.isArray()) return Fail(Path, "not a list");
    const QJsonArray A = V.toArray();
    // The count is checked before any element is read, and each element gets its own path, such as
    // "quotes.hidden[3]".
    if (A.size() > Max) return Fail(Path, "too many entries");
    for (int I = 0; I < A.size(); ++I)
      if (!Each(A[I], Path + QStringLiteral("[%1]").arg(I))) return false;
    return true;
  }

  bool Symbols(const QJsonValue& V, const QString& Path, QStringList& Out) {
    std::set<QString> Seen;
    return Array(V, Path, TWorkspace::kMaxSymbols, [&](const QJsonValue& E, const QString& At) {
      QString S;
      if (!Symbol(E, At, S)) return false;
      // Duplicates are found case-insensitively, so "eurusd" after "EURUSD" fails as "twice"; Out
      // keeps the case as written.
      if (!Seen.insert(S.toUpper()).second) return Fail(At, "twice");
      Out << S;
      return true;
    });
  }

  bool Ints(const QJsonValue& V, const QString& Path, int Max, int Lo, int Hi, std::vector<int>& Out) {
    return Array(V, Path, Max, [&](const QJsonValue& E, const QString& At) {
      int N = 0;
      if (!Int(E, At, Lo, Hi, N)) return false;
      Out.push_back(N);
      return true;
    });
  }

  bool Object(const QJsonValue& V, const QString& Path, QJsonObject& Out) {
    if (!V.isObject()) return Fail(Path, "not an object");
    Out = V.toObject();
    return true;
  }

  // "at" must be exactly "yyyy.MM.dd hh:mm", checked by formatting the parsed time back and
  // comparing. An hour written as "9:05" parses but formats as "09:05" and is refused. Years run
  // from 1971 to 2999, so Time is always positive and a multiple of 60.
  bool Point(const QJsonValue& V, const QString& Path, TWorkspacePoint& Out) {
    QJsonObject O;
    if (!Object(V, Path, O)) return false;
    QString At;
    if (!Text(O.value("at"), Path + ".at", 16, At)) return false;
    const QDateTime Utc(QDate::fromString(At.left(10), QStringLiteral("yyyy.MM.dd")),
                        QTime::fromString(At.mid(11), QStringLiteral("hh:mm")), QTimeZone::utc());
    // Written back exactly as read, or it is no time of ours.
    if (!Utc.isValid() || Utc.date().year() < 1971 || Utc.date().year() > 2999 || Utc.toString(kTimeFormat) != At)
      return Fail(Path + ".at", "not a time yyyy.mm.dd hh:mm");
    Out.Time = Epoch().secsTo(Utc);
    const QJsonValue Value = O.value("value");
    // The value must be finite and within kMaxValue either way.
    if (!Value.isDouble() || !std::isfinite(Value.toDouble()) || std::abs(Value.toDouble()) > kMaxValue)
      return Fail(Path + ".value", "not a price");
    Out.Value = Value.toDouble();
    return true;
  }

  bool Color(const QJsonValue& V, const QString& Path, uint32_t& Out) {
    QString S;
    if (!Text(V, Path, 7, S)) return false;
    // The unicode() < 0x80 test keeps non-ASCII characters away from isxdigit.
    const bool Hex = S.size() == 7 && S[0] == '#' &&
                     std::all_of(S.begin() + 1, S.end(), [](QChar C) { return C.unicode() < 0x80 && std::isxdigit(C.unicode()) != 0; });
    if (!Hex) return Fail(Path, "not a colour #rrggbb");
    const uint32_t Rgb = S.mid(1).toUInt(nullptr, 16);
    // Swaps red and blue, the inverse of ColorText: "#112233" gives Rgb 0x112233 and Out 0x332211.
    Out = (Rgb >> 16 & 0xFF) | (Rgb & 0xFF00) | (Rgb & 0xFF) << 16;
    return true;
  }

  // Text and size are required only for the text kind and ignored for the others; "points" must
  // hold exactly two entries.
  bool Shape(const QJsonValue& V, const QString& Path, TWorkspaceShape& Out) {
    QJsonObject O;
    if (!Object(V, Path, O)) return false;
    if (!Int(O.value("kind"), Path + ".kind", 0, 99, Out.Kind)) return false;
    if (std::find(std::begin(kShapeKinds), std::end(kShapeKinds), Out.Kind) == std::end(kShapeKinds))
      return Fail(Path + ".kind", "not a drawing tool");
    // A missing pane leaves Out.Pane as it was, 0 for a new shape, which matches ShapeJson leaving
    // out pane 0.
    if (O.contains("pane") && !Int(O.value("pane"), Path + ".pane", 0, kPanes - 1, Out.Pane)) return false;
    if (!Color(O.value("color"), Path + ".color", Out.Color)) return false;
    if (Out.Kind == kTextKind) {
      if (!Text(O.value("text"), Path + ".text", TWorkspace::kMaxTextChars, Out.Text)) return false;
      if (!Int(O.value("size"), Path + ".size", 0, kMaxFontSize, Out.FontSize)) return false;
    }
    if (!O.value("points").isArray() || O.value("points").toArray().size() != 2)
      return Fail(Path + ".points", "not two points");
    const QJsonArray Points = O.value("points").toArray();
    for (int I = 0; I < 2; ++I)
      if (!Point(Points[I], Path + QStringLiteral(".points[%1]").arg(I), Out.Points[size_t(I)])) return false;
    return true;
  }

  bool Indicator(const QJsonValue& V, const QString& Path, TWorkspaceIndicator& Out) {
    QJsonObject O;
    if (!Object(V, Path, O)) return false;
    if (!Name(O.value("name"), Path + ".name", Out.Name)) return false;
    // Without "values", the indicator keeps an empty map.
    if (!O.contains("values")) return true;
    QJsonObject Values;
    if (!Object(O.value("values"), Path + ".values", Values)) return false;
    if (Values.size() > TWorkspace::kMaxValues) return Fail(Path + ".values", "too many entries");
    for (auto It = Values.begin(); It != Values.end(); ++It) {
      QString Key, Value;
      // The key in the path is cut to kMaxNameChars, so an overlong key cannot stretch the fault
      // text; the Name check then refuses it.
      const QString At = Path + ".values." + It.key().left(kMaxNameChars);
      // Keys must be names, but values may be empty text of up to kMaxNameChars.
      if (!Name(It.key(), At, Key) || !Text(It.value(), At, kMaxNameChars, Value)) return false;
      Out.Values[Key] = Value;
    }
    return true;
  }

  bool Chart(const QJsonValue& V, const QString& Path, TWorkspaceChart& Out) {
    QJsonObject O;
    if (!Object(V, Path, O)) return false;
    if (!Symbol(O.value("symbol"), Path + ".symbol", Out.Symbol)) return false;
    if (!Int(O.value("period"), Path + ".period", 1, kMaxPeriod, Out.Period)) return false;
    // Without "openedAt", the tab counts as opened at its current period.
    Out.OpenedPeriod = Out.Period;
    if (O.contains("openedAt") && !Int(O.value("openedAt"), Path + ".openedAt", 1, kMaxPeriod, Out.OpenedPeriod))
      return false;
    if (O.contains("live") && !Bool(O.value("live"), Path + ".live", Out.Live)) return false;
    if (O.contains("kind")) {
      // A non-string "kind" reads as empty text and is refused as neither candles nor bars.
      const QString Kind = O.value("kind").toString();
      if (Kind != "candles" && Kind != "bars") return Fail(Path + ".kind", "neither candles nor bars");
      Out.BarStyle = Kind == "bars";
    }
    if (O.contains("indicators") &&
        !Array(O.value("indicators"), Path + ".indicators", TWorkspace::kMaxIndicators,
               [&](const QJsonValue& E, const QString& At) {
                 // The entry is added before it is checked; on failure the half-read chart stays
                 // only in the TWorkspace that ParseWorkspace discards.
                 Out.Indicators.emplace_back();
                 return Indicator(E, At, Out.Indicators.back());
               }))
      return false;
    return !O.contains("shapes") ||
           Array(O.value("shapes"), Path + ".shapes", TWorkspace::kMaxShapes, [&](const QJsonValue& E, const QString& At) {
             Out.Shapes.emplace_back();
             return Shape(E, At, Out.Shapes.back());
           });
  }

  bool Charts(const QJsonValue& V, TWorkspace& Out) {
    QJsonObject O;
    if (!Object(V, "charts", O)) return false;
    // "tabs" is required within "charts": if it is missing, Array fails with "not a list".
    if (!Array(O.value("tabs"), "charts.tabs", TWorkspace::kMaxCharts, [&](const QJsonValue& E, const QString& At) {
          Out.Charts.emplace_back();
          return Chart(E, At, Out.Charts.back());
        }))
      return false;
    if (O.contains("tradeLevels") && !Bool(O.value("tradeLevels"), "charts.tradeLevels", Out.TradeLevels)) return false;
    if (O.contains("autoScroll") && !Bool(O.value("autoScroll"), "charts.autoScroll", Out.AutoScroll)) return false;
    // Read after the tabs because its bound is the tab count: with three tabs "active" may be 0 to
    // 2, and with none only 0.
    return !O.contains("active") ||
           Int(O.value("active"), "charts.active", 0, std::max(0, int(Out.Charts.size()) - 1), Out.ActiveChart);
  }

  bool Quotes(const QJsonValue& V, TWorkspace& Out) {
    QJsonObject O;
    if (!Object(V, "quotes", O)) return false;
    if (O.contains("view")) {
      // A non-string "view" reads as empty text and is refused.
      const QString View = O.value("view").toString();
      if (View != "list" && View != "tiles") return Fail("quotes.view", "neither list nor tiles");
      Out.QuoteTiles = View == "tiles";
    }
    if (O.contains("width") && !Int(O.value("width"), "quotes.width", 0, TWorkspace::kMaxPixels, Out.QuoteWidth))
      return false;
    if (O.contains("columns") &&
        !Array(O.value("columns"), "quotes.columns", int(std::size(kWorkspaceQuoteColumns)),
               [&](const QJsonValue& E, const QString& At) {
                 const QString Column = E.toString();
                 if (std::none_of(std::begin(kWorkspaceQuoteColumns), std::end(kWorkspaceQuoteColumns),
                                  [&](const char* Known) { return Column == QLatin1String(Known); }))
                   return Fail(At, "not a column of the quote list");
                 // Unlike symbols, columns are matched by exact case.
                 if (Out.QuoteColumns.contains(Column)) return Fail(At, "twice");
                 Out.QuoteColumns << Column;
                 return true;
               }))
      return false;
    // Each of the two lists must be free of repeats on its own, but a symbol may appear in both.
    if (O.contains("hidden") && !Symbols(O.value("hidden"), "quotes.hidden", Out.HiddenSymbols)) return false;
    return !O.contains("order") || Symbols(O.value("order"), "quotes.order", Out.SymbolOrder);
  }

  bool Grid(const QJsonValue& V, const QString& Path, TWorkspaceGrid& Out) {
    QJsonObject O;
    if (!Object(V, Path, O)) return false;
    if (O.contains("widths") &&
        !Ints(O.value("widths"), Path + ".widths", TWorkspace::kMaxColumns, 0, TWorkspace::kMaxPixels, Out.Widths))
      return false;
    if (O.contains("order") &&
        !Ints(O.value("order"), Path + ".order", TWorkspace::kMaxColumns, 0, TWorkspace::kMaxColumns - 1, Out.Order))
      return false;
    // Order must hold each index from 0 to its length minus one exactly once. [2,0,1] sorts to
    // [0,1,2] and passes; [0,2] fails at the second place. A missing order stays empty and passes.
    std::vector<int> Sorted = Out.Order;
    std::sort(Sorted.begin(), Sorted.end());
    for (size_t I = 0; I < Sorted.size(); ++I)
      if (Sorted[I] != int(I)) return Fail(Path + ".order", "not an order of the columns");
    return true;
  }

  bool Grids(const QJsonValue& V, TWorkspace& Out) {
    QJsonObject O;
    if (!Object(V, "grids", O)) return false;
    // The count is checked before any grid is read.
    if (O.size() > TWorkspace::kMaxGrids) return Fail("grids", "too many entries");
    for (auto It = O.begin(); It != O.end(); ++It) {
      QString Key;
      const QString At = "grids." + It.key().left(kMaxNameChars);
      // Out.Grids[Key] creates the entry before Grid fills it.
      if (!Name(It.key(), At, Key) || !Grid(It.value(), At, Out.Grids[Key])) return false;
    }
    return true;
  }

  // Every field here is optional; a missing one keeps the default from TWorkspace.
  bool Layout(const QJsonObject& O, TWorkspace& Out) {
    if (O.contains("restore") && !Bool(O.value("restore"), "restore", Out.Restore)) return false;
    if (O.contains("charts") && !Charts(O.value("charts"), Out)) return false;
    if (O.contains("quotes") && !Quotes(O.value("quotes"), Out)) return false;
    if (O.contains("splitter")) {
      if (!Ints(O.value("splitter"), "splitter", 2, 0, TWorkspace::kMaxPixels, Out.WorkSplitter)) return false;
      // Ints already caps the list at two, so this refuses one size or none.
      if (Out.WorkSplitter.size() != 2) return Fail("splitter", "not two sizes");
    }
    if (O.contains("bottomTab") && !Name(O.value("bottomTab"), "bottomTab", Out.BottomTab)) return false;
    return !O.contains("grids") || Grids(O.value("grids"), Out);
  }
};

}  // namespace

// Reads into Read, so on failure Workspace is left as it was; on success Fault is left as it was.
bool ParseWorkspace(const QJsonObject& Object, TWorkspace& Workspace, QString& Fault) {
  TReader Reader;
  int Version = 0;
  TWorkspace Read;
  if (!Reader.Int(Object.value("version"), "version", kVersion, kVersion, Version) || !Reader.Layout(Object, Read)) {
    Fault = Reader.Fault;
    return false;
  }
  Workspace = std::move(Read);
  return true;
}

namespace {

QJsonObject ShapeJson(const TWorkspaceShape& S) {
  QJsonObject O{{"kind", S.Kind}, {"color", ColorText(S.Color)}};
  // Pane 0 is left out, and text and size are written only for the text kind, as Shape reads them.
  if (S.Pane != 0) O["pane"] = S.Pane;
  if (S.Kind == kTextKind) {
    O["text"] = S.Text;
    O["size"] = S.FontSize;
  }
  QJsonArray Points;
  for (const TWorkspacePoint& P : S.Points) Points.append(QJsonObject{{"at", TimeText(P.Time)}, {"value", P.Value}});
  O["points"] = Points;
  return O;
}

QJsonObject ChartJson(const TWorkspaceChart& C) {
  // Every BarStyle other than 1 is written as "candles".
  QJsonObject O{{"symbol", C.Symbol},
                {"period", C.Period},
                {"openedAt", C.OpenedPeriod},
                {"live", C.Live},
                {"kind", C.BarStyle == 1 ? "bars" : "candles"}};
  QJsonArray Indicators;
  for (const TWorkspaceIndicator& I : C.Indicators) {
    QJsonObject Values;
    // Each indicator is written with a "values" object, empty when it has no parameters.
    for (const auto& [Key, Value] : I.Values) Values[Key] = Value;
    Indicators.append(QJsonObject{{"name", I.Name}, {"values", Values}});
  }
  O["indicators"] = Indicators;
  QJsonArray Shapes;
  for (const TWorkspaceShape& S : C.Shapes) Shapes.append(ShapeJson(S));
  O["shapes"] = Shapes;
  return O;
}

}  // namespace

QJsonObject WorkspaceJson(const TWorkspace& W) {
  QJsonArray Tabs;
  for (const TWorkspaceChart& C : W.Charts) Tabs.append(ChartJson(C));
  QJsonObject Grids;
  // Both arrays are written even when empty; an empty order passes Grid's permutation check.
  for (const auto& [Name, G] : W.Grids) Grids[Name] = QJsonObject{{"widths", IntArray(G.Widths)}, {"order", IntArray(G.Order)}};
  QJsonObject O{
      {"version", kVersion},
      {"restore", W.Restore},
      {"charts", QJsonObject{{"tabs", Tabs},
                             {"active", W.ActiveChart},
                             {"tradeLevels", W.TradeLevels},
                             {"autoScroll", W.AutoScroll}}},
      {"quotes", QJsonObject{{"view", W.QuoteTiles ? "tiles" : "list"},
                             {"width", W.QuoteWidth},
                             {"columns", QJsonArray::fromStringList(W.QuoteColumns)},
                             {"hidden", QJsonArray::fromStringList(W.HiddenSymbols)},
                             {"order", QJsonArray::fromStringList(W.SymbolOrder)}}},
      {"grids", Grids},
  };
  // Left out when empty, so reading leaves WorkSplitter empty instead of failing the two-size
  // check.
  if (!W.WorkSplitter.empty()) O["splitter"] = IntArray(W.WorkSplitter);
  // An empty BottomTab would fail Name's "empty" check, so it is left out.
  if (!W.BottomTab.isEmpty()) O["bottomTab"] = W.BottomTab;
  return O;
}
