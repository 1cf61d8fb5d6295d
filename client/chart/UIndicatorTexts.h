// The indicator library's display texts in the language the desk loaded. "Chart.ind" keeps its
// titles, groups, parameter titles and notes in simplified Chinese beside the formulas; the
// language tables translate them under the owner "TIndicators", keyed by the indicator's name
// ("MA.Title", "MA.Remark", and "MA.M1" for a parameter), so that one library file, and one copy
// of each formula, serves every language. A text the tables lack, such as that of an indicator
// the user added, shows as the file has it; so does every text when a chart has no tables.
#pragma once

#include <QString>
#include <span>
#include <string>

class TIndicator;
class TIndPara;
class TSYSResources;

// The library's groups as the file names them, with the keys of their menu captions under "TGP".
struct TIndicatorGroup {
  const char* Key;
  const char* Name;  // UTF-8
};
std::span<const TIndicatorGroup> IndicatorGroups();

QString IndicatorTitle(TSYSResources* Resources, const TIndicator& Indicator);
QString IndicatorRemark(TSYSResources* Resources, const TIndicator& Indicator);
QString IndicatorParaTitle(TSYSResources* Resources, const TIndicator& Indicator, const TIndPara& Para);
// A group the library does not know keeps the file's name.
QString IndicatorGroupName(TSYSResources* Resources, const std::string& GroupName);
