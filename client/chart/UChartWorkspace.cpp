/*
 * Converts a chart tab to and from its workspace record. Saving reads the tab's periods, its bar
 * style, its indicator names with the parameter values the chart runs them with, and the drawn
 * objects that can be dated. Restoring writes the indicator list and the chart's own values back
 * into the chart, sets the bar style and hands the objects to the form. The chart keeps GBK
 * strings while the record holds QStrings, so every text crosses through the two local converters.
 */
#include "client/chart/UChartWorkspace.h"

#include <algorithm>

#include "Public/AnsiCodec.h"
#include "Public/ToolsUtils.h"
#include "client/chart/UGP.h"
#include "client/chart/UIndicators.h"
#include "client/chart/UQVChartXMng.h"
#include "client/chart/UfrmStockChart.h"

namespace {

QString Text(const std::string& Gbk) { return QString::fromStdString(GbkToUtf8(Gbk)); }
std::string Gbk(const QString& Text) { return Utf8ToGbk(Text.toStdString()); }

// The times a workspace can hold: a point the chart could not date stays on the chart only.
bool Datable(const TTimedObject& Object) {
  constexpr int64_t kFirst = 365LL * 86400, kLast = 32503680000LL;  // 1971 to 3000
  // Every time of an object must fall in the range and on a whole minute; a single time failing
  // drops the whole object from the save.
  return std::all_of(Object.Times.begin(), Object.Times.end(),
                     [](int64_t T) { return T >= kFirst && T < kLast && T % 60 == 0; });
}

TWorkspaceShape ShapeOf(const TTimedObject& Object) {
  TWorkspaceShape Shape;
  Shape.Kind = Object.Line.Type;
  Shape.Pane = Object.Pane;
  // Only the 24 colour bits are kept; the top byte is dropped.
  Shape.Color = Object.Line.Color & 0xFFFFFF;
  // Only text labels carry text and a font size: the text is cut to the workspace's limit and the
  // size is kept within 0..100.
  if (Shape.Kind == XXLine::TextLabel) {
    Shape.Text = Text(Object.Line.Text).left(TWorkspace::kMaxTextChars);
    Shape.FontSize = std::clamp(Object.Line.FontSize, 0, 100);
  }
  // Each shape holds exactly two points: the times come from the object and the values from its
  // line.
  for (size_t K = 0; K < 2; ++K) Shape.Points[K] = {Object.Times[K], Object.Line.Values[K]};
  return Shape;
}

TTimedObject ObjectOf(const TWorkspaceShape& Shape) {
  TTimedObject Object;
  Object.Pane = Shape.Pane;
  Object.Line.Type = Shape.Kind;
  Object.Line.Color = Shape.Color;
  // For a shape that is not text, the empty text stays empty in GBK.
  Object.Line.Text = Gbk(Shape.Text);
  Object.Line.FontSize = Shape.FontSize;
  for (size_t K = 0; K < 2; ++K) {
    Object.Times[K] = Shape.Points[K].Time;
    Object.Line.Values[K] = Shape.Points[K].Value;
  }
  return Object;
}

}  // namespace

TWorkspaceChart SaveChartTab(const TQVChartTabSheet& Sheet, const TIndicators& Library) {
  // Both pointers are dereferenced without a check, so the tab must already hold a form with a
  // chart.
  const TfrmStockChart& Form = *Sheet.StockChart();
  const TGP& Chart = *Form.Chart();
  TWorkspaceChart Saved;
  Saved.Symbol = QString::fromStdString(Sheet.Symbol);
  Saved.Period = Form.Period;
  Saved.OpenedPeriod = Sheet.Period;
  Saved.Live = Sheet.LiveShown();
  Saved.BarStyle = Chart.Display(0).BarStyle;
  for (const std::string& Name : Chart.IndicatorNames) {
    TWorkspaceIndicator Indicator{Text(Name), {}};
    // An indicator that the library no longer has is still saved by name, with no values.
    if (const TIndicator* Found = Library.Find(Name))
      for (const auto& [Key, Value] : Chart.ValuesOf(*Found)) Indicator.Values[Text(Key)] = Text(Value);
    Saved.Indicators.push_back(Indicator);
  }
  for (const TTimedObject& Object : Form.TimedObjects())
    if (Datable(Object)) Saved.Shapes.push_back(ShapeOf(Object));
  return Saved;
}

void RestoreChartTab(TQVChartTabSheet& Sheet, const TWorkspaceChart& Saved, const TIndicators& Library) {
  Sheet.Period = Saved.OpenedPeriod;
  TfrmStockChart& Form = *Sheet.StockChart();
  TGP& Chart = *Form.Chart();
  // Both are cleared so that the saved list replaces the one loaded from the layout file instead
  // of adding to it.
  Chart.IndicatorNames.clear();
  Chart.OwnValues.clear();
  for (const TWorkspaceIndicator& Indicator : Saved.Indicators) {
    // Names are upper-cased as AddIndicator stores them, so a name saved twice is kept only once.
    const std::string Name = UpperCase(Gbk(Indicator.Name));
    if (std::find(Chart.IndicatorNames.begin(), Chart.IndicatorNames.end(), Name) != Chart.IndicatorNames.end())
      continue;
    Chart.IndicatorNames.push_back(Name);
    const TIndicator* Found = Library.Find(Name);
    // A name unknown to the library stays in the list with no values of its own.
    if (!Found) continue;
    std::map<std::string, std::string> Own;
    for (const auto& [Key, Value] : Indicator.Values) {
      const TIndPara* Parameter = Found->Parameters.Find(Gbk(Key));
      // Only parameters that the library knows and whose saved value differs become overrides: a
      // saved 12 against a library 12 leaves nothing, while 26 is kept.
      if (Parameter && Parameter->Value != Gbk(Value)) Own[Parameter->SName] = Gbk(Value);
    }
    if (!Own.empty()) Chart.OwnValues[Name] = Own;
  }
  Chart.SetKStyle(Saved.BarStyle);
  std::vector<TTimedObject> Objects;
  for (const TWorkspaceShape& Shape : Saved.Shapes) Objects.push_back(ObjectOf(Shape));
  // The form takes the objects and places them once bars arrive.
  Form.RestoreObjects(std::move(Objects));
}
