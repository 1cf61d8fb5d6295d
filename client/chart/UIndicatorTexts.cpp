/*
 * Each text is looked up in the language tables with the indicator's name plus a suffix as its
 * key, and the library file's own text is the fallback. Group names are compared with a fixed
 * table of the library's groups and then translated under "TGP"; a group not in that table keeps
 * its own name.
 */
#include "client/chart/UIndicatorTexts.h"

#include "Public/AnsiCodec.h"
#include "Public/TextUtils.h"
#include "client/chart/UChartShapes.h"
#include "client/chart/UIndicators.h"
#include "client/model/USYSResources.h"

namespace {

const TIndicatorGroup kGroups[] = {{"TrendIndicators", "趋向类指标"},
                                   {"Oscillators", "反趋向类指标"},
                                   {"VolumeIndicators", "能量类指标"},
                                   {"SupportResistance", "压力支撑指标"},
                                   {"OtherIndicators", "其他指标"}};

// Default is the file's GBK text.
QString LibraryText(TSYSResources* Resources, const std::string& Key, const std::string& Default) {
  // The file's text is passed to GetText as the default, so a key the tables lack still gives that
  // text. With no tables, the text goes straight to ChartText.
  return ChartText(Resources ? Resources->GetText("TIndicators", Key, Default) : Default);
}

}  // namespace

std::span<const TIndicatorGroup> IndicatorGroups() { return kGroups; }

QString IndicatorTitle(TSYSResources* Resources, const TIndicator& Indicator) {
  return LibraryText(Resources, Indicator.SName + ".Title", Indicator.STitle);
}

QString IndicatorRemark(TSYSResources* Resources, const TIndicator& Indicator) {
  return LibraryText(Resources, Indicator.SName + ".Remark", Indicator.Remark);
}

QString IndicatorParaTitle(TSYSResources* Resources, const TIndicator& Indicator, const TIndPara& Para) {
  // A dot joins the indicator's and the parameter's names, so indicator "MA" with parameter "M1"
  // is looked up as "MA.M1".
  return LibraryText(Resources, Indicator.SName + "." + Para.SName, Para.STitle);
}

QString IndicatorGroupName(TSYSResources* Resources, const std::string& GroupName) {
  // GroupName comes in the file's GBK while the table's names are UTF-8, so each table name is
  // converted before the case-ignoring comparison.
  for (const TIndicatorGroup& Group : kGroups)
    if (SameText(GroupName, Utf8ToGbk(Group.Name))) return ChartCaption(Resources, "TGP", Group.Key, Group.Name);
  return ChartText(GroupName);
}
