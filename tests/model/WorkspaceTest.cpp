/*
 * Tests saving and restoring the workspace. Sample builds a desk with two charts, drawings,
 * indicators, and quote and grid layout, WorkspaceJson writes it, and ParseWorkspace fills a
 * caller's workspace or returns false with a fault message. A written workspace must read back
 * equal, and a version-only object must give the default desk. Every damaged field must refuse the
 * whole file, name its path, and leave the caller's workspace untouched.
 */
#include "client/model/UWorkspace.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Sample moves many fields away from their defaults, so a field lost on write or on read breaks
// the equality. It includes a line shape of kind 2, a text shape of kind 24 on pane 1 with
// non-ASCII text, and a negative point value.
TWorkspace Sample() {
  TWorkspace W;
  W.Restore = false;
  TWorkspaceChart Euro;
  Euro.Symbol = "EURUSD";
  Euro.Period = 60;
  Euro.OpenedPeriod = 30;
  Euro.BarStyle = 1;
  Euro.Indicators = {{"MA", {{"M1", "12"}, {"M2", "20"}}}, {"MACD", {}}};
  TWorkspaceShape Line;
  Line.Kind = 2;
  Line.Color = 0xC0C0C0;
  // Each point pairs Unix seconds with a value; these two are 3600 seconds apart.
  Line.Points = {TWorkspacePoint{1'700'000'040, 1.0825}, TWorkspacePoint{1'700'003'640, 1.09125}};
  TWorkspaceShape Label;
  Label.Kind = 24;
  Label.Pane = 1;
  Label.Color = 0x0000FF;
  Label.Text = QStringLiteral("回调买入");
  Label.FontSize = 12;
  Label.Points = {TWorkspacePoint{1'700'000'040, -3.5}, TWorkspacePoint{1'700'007'240, 0}};
  Euro.Shapes = {Line, Label};
  TWorkspaceChart Gold;
  Gold.Symbol = "XAUUSD";
  Gold.Live = true;
  W.Charts = {Euro, Gold};
  W.ActiveChart = 1;
  W.QuoteTiles = true;
  W.QuoteWidth = 420;
  W.WorkSplitter = {480, 250};
  W.BottomTab = "JournalList";
  // A grid entry holds column widths and then a display order. The order is a permutation of 0 to
  // 4, as the "order with a gap" case requires.
  W.Grids["TQVRateGrid"] = {{20, 90, 0, 78, 28}, {0, 1, 3, 2, 4}};
  W.QuoteColumns = {"spread", "time"};
  W.HiddenSymbols = {"USDX"};
  W.SymbolOrder = {"XAUUSD", "EURUSD"};
  return W;
}

QJsonObject Reparsed(const QJsonObject& O) {
  // The object goes to JSON text and is parsed again, so the reader sees values as they come from
  // a file rather than the objects the writer built.
  return QJsonDocument::fromJson(QJsonDocument(O).toJson()).object();
}

TEST(Workspace, WrittenWorkspaceReadsBackWhole) {
  const TWorkspace Written = Sample();
  TWorkspace Read;
  QString Fault;
  ASSERT_TRUE(ParseWorkspace(Reparsed(WorkspaceJson(Written)), Read, Fault)) << Fault.toStdString();
  EXPECT_EQ(Read, Written);
}

TEST(Workspace, FieldsLeftOutKeepTheDefaultDesk) {
  TWorkspace Read = Sample();
  QString Fault;
  // Read starts as Sample, yet a version-only object yields the default desk. Absent fields reset
  // rather than keep what the caller held, unlike a refused file.
  ASSERT_TRUE(ParseWorkspace(QJsonObject{{"version", 1}}, Read, Fault)) << Fault.toStdString();
  EXPECT_EQ(Read, TWorkspace());
}

// Each damage refuses the whole file, names the field, and leaves what the caller held.
TEST(Workspace, AnyFaultyFieldRefusesTheFile) {
  // Tab wraps one valid chart, with its given fields overriding symbol and period, into a
  // version-1 document. Faults in it are therefore reported under charts.tabs[0].
  const auto Tab = [](QJsonObject Fields) {
    QJsonObject Chart{{"symbol", "EURUSD"}, {"period", 30}};
    for (auto It = Fields.begin(); It != Fields.end(); ++It) Chart[It.key()] = It.value();
    return QJsonObject{{"version", 1}, {"charts", QJsonObject{{"tabs", QJsonArray{Chart}}}}};
  };
  // ShapeObject starts from a valid two-point shape of kind 2 and applies the given fields. Shape
  // places it as the first shape of such a tab.
  const auto ShapeObject = [](QJsonObject Fields) {
    QJsonObject S{{"kind", 2}, {"color", "#c0c0c0"},
                  {"points", QJsonArray{QJsonObject{{"at", "2026.12.11 10:30"}, {"value", 1.1}},
                                        QJsonObject{{"at", "2026.12.11 11:30"}, {"value", 1.2}}}}};
    for (auto It = Fields.begin(); It != Fields.end(); ++It) S[It.key()] = It.value();
    return S;
  };
  const auto Shape = [&](QJsonObject Fields) { return Tab({{"shapes", QJsonArray{ShapeObject(Fields)}}}); };
  QJsonArray SixTabs, ManyShapes;
  // Six tabs are refused. The shape list is one past kMaxShapes, and the fault names the list
  // rather than an element.
  for (int I = 0; I < 6; ++I) SixTabs.append(QJsonObject{{"symbol", "EURUSD"}, {"period", 30}});
  for (int I = 0; I < TWorkspace::kMaxShapes + 1; ++I) ManyShapes.append(ShapeObject({}));
  struct Case {
    const char* Name;
    QJsonObject Object;
    const char* Field;
  };
  // Fault paths point at the offending element. A product hidden twice differs only in letter case
  // and is reported at index 1, the second occurrence. A bad calendar day is reported at
  // points[0].at. A shape with a single point is reported on its points list.
  const Case Cases[] = {
      {"no version", QJsonObject{}, "version"},
      {"a later version", QJsonObject{{"version", 2}}, "version"},
      {"restore as text", QJsonObject{{"version", 1}, {"restore", "yes"}}, "restore"},
      {"six tabs", QJsonObject{{"version", 1}, {"charts", QJsonObject{{"tabs", SixTabs}}}}, "charts.tabs"},
      {"active beyond the tabs", QJsonObject{{"version", 1}, {"charts", QJsonObject{{"tabs", QJsonArray{}}, {"active", 3}}}},
       "charts.active"},
      {"symbol with a space", Tab({{"symbol", "EUR USD"}}), "charts.tabs[0].symbol"},
      {"symbol too long", Tab({{"symbol", QString(17, 'A')}}), "charts.tabs[0].symbol"},
      {"period of a year", Tab({{"period", 525600}}), "charts.tabs[0].period"},
      {"fractional period", Tab({{"period", 30.5}}), "charts.tabs[0].period"},
      {"unknown chart kind", Tab({{"kind", "renko"}}), "charts.tabs[0].kind"},
      {"too many shapes", Tab({{"shapes", ManyShapes}}), "charts.tabs[0].shapes"},
      {"unknown drawing tool", Shape({{"kind", 3}}), "charts.tabs[0].shapes[0].kind"},
      {"pane beyond the ten", Shape({{"pane", 10}}), "charts.tabs[0].shapes[0].pane"},
      {"colour by name", Shape({{"color", "silver"}}), "charts.tabs[0].shapes[0].color"},
      {"colour with a sign", Shape({{"color", "#+c0c0c"}}), "charts.tabs[0].shapes[0].color"},
      {"one point", Shape({{"points", QJsonArray{QJsonObject{{"at", "2026.12.11 10:30"}, {"value", 1}}}}}),
       "charts.tabs[0].shapes[0].points"},
      {"no such day", Shape({{"points", QJsonArray{QJsonObject{{"at", "2026.02.30 10:30"}, {"value", 1}},
                                                   QJsonObject{{"at", "2026.02.28 10:30"}, {"value", 1}}}}}),
       "charts.tabs[0].shapes[0].points[0].at"},
      {"value beyond any price", Shape({{"points", QJsonArray{QJsonObject{{"at", "2026.02.27 10:30"}, {"value", 1e300}},
                                                              QJsonObject{{"at", "2026.02.28 10:30"}, {"value", 1}}}}}),
       "charts.tabs[0].shapes[0].points[0].value"},
      {"text without text", Shape({{"kind", 24}, {"size", 8}}), "charts.tabs[0].shapes[0].text"},
      {"text too long", Shape({{"kind", 24}, {"size", 8}, {"text", QString(1001, 'x')}}), "charts.tabs[0].shapes[0].text"},
      // It would not be written back as it was read.
      {"half a character", Shape({{"kind", 24}, {"size", 8}, {"text", QString(QChar(0xD800))}}),
       "charts.tabs[0].shapes[0].text"},
      {"indicator without name", Tab({{"indicators", QJsonArray{QJsonObject{}}}}), "charts.tabs[0].indicators[0].name"},
      {"parameter value as number",
       Tab({{"indicators", QJsonArray{QJsonObject{{"name", "MA"}, {"values", QJsonObject{{"M1", 5}}}}}}}),
       "charts.tabs[0].indicators[0].values.M1"},
      {"unknown quote view", QJsonObject{{"version", 1}, {"quotes", QJsonObject{{"view", "grid"}}}}, "quotes.view"},
      {"unknown quote column", QJsonObject{{"version", 1}, {"quotes", QJsonObject{{"columns", QJsonArray{"volume"}}}}},
       "quotes.columns[0]"},
      {"a product hidden twice",
       QJsonObject{{"version", 1}, {"quotes", QJsonObject{{"hidden", QJsonArray{"USDX", "usdx"}}}}}, "quotes.hidden[1]"},
      {"negative width", QJsonObject{{"version", 1}, {"quotes", QJsonObject{{"width", -5}}}}, "quotes.width"},
      {"three splitter sizes", QJsonObject{{"version", 1}, {"splitter", QJsonArray{1, 2, 3}}}, "splitter"},
      {"order with a gap",
       QJsonObject{{"version", 1}, {"grids", QJsonObject{{"TQVRateGrid", QJsonObject{{"order", QJsonArray{0, 2}}}}}}},
       "grids.TQVRateGrid.order"},
      {"width of a mile",
       QJsonObject{{"version", 1}, {"grids", QJsonObject{{"TQVRateGrid", QJsonObject{{"widths", QJsonArray{1e9}}}}}}},
       "grids.TQVRateGrid.widths[0]"},
  };
  // Each case starts from a fresh Sample so that a parse which writes partway before failing is
  // caught by the last check.
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TWorkspace Held = Sample();
    QString Fault;
    EXPECT_FALSE(ParseWorkspace(C.Object, Held, Fault));
    // The fault must begin with the field path followed by a colon, so a different field with the
    // same prefix does not match.
    EXPECT_TRUE(Fault.startsWith(QLatin1String(C.Field) + ":")) << Fault.toStdString();
    // On refusal, the caller's workspace must still equal Sample, which means nothing was written
    // into it.
    EXPECT_EQ(Held, Sample());
  }
}

}  // namespace
