// The account's trading switches as "trading.json" holds them: what reads back, and what a
// damaged or hand-edited file gives up, field by field.
#include "client/model/UTradingSettings.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// QJsonDocument::object() returns an empty object when the text is not valid JSON or not an
// object. A malformed case would therefore read like "{}".
QJsonObject Parse(const char* Json) { return QJsonDocument::fromJson(Json).object(); }

TEST(TradingSettings, WrittenSettingsReadBackWhole) {
  TTradingSettings Written;
  Written.OneClick = true;
  Written.OneClickConfirmed = true;
  // The ticket mixes letters, a dash and an underscore and the points are set to the allowed
  // maximum, so the round trip covers the edge of what SetTrailing accepts.
  ASSERT_TRUE(Written.SetTrailing("100023", 20));
  ASSERT_TRUE(Written.SetTrailing("A-7_b", TTradingSettings::MaxPoints));
  QStringList Faults;
  // Reading back what ToJson wrote must give equal settings and report no faults.
  EXPECT_EQ(TTradingSettings::FromJson(Written.ToJson(), Faults), Written);
  EXPECT_TRUE(Faults.isEmpty()) << Faults.join("; ").toStdString();
}

TEST(TradingSettings, EachRefusedFieldIsToldAndTheRestIsKept) {
  struct Case {
    const char* Name;
    const char* Json;
    bool OneClick;
    std::vector<TTrailingStop> Kept;
    int Faults;
  };
  // Each case gives the expected OneClick, the trailing stops kept, and the fault count. OneClick
  // true without confirmation reads as false with one fault. In the mixed list, only "100023" at
  // 20 and "100030" at 1 survive. The other nine are refused: zero, fractional or huge points; a
  // path-like, numeric or over-long ticket; a bare string; missing points; and a repeated
  // "100023", where the first entry stays.
  const Case Cases[] = {
      {"empty", "{}", false, {}, 0},
      {"a switch as text", R"({"oneClick": "yes", "oneClickConfirmed": true})", false, {}, 1},
      {"on but never confirmed", R"({"oneClick": true})", false, {}, 1},
      {"trailing stops not a list", R"({"oneClick": true, "oneClickConfirmed": true, "trailingStops": 5})", true, {}, 1},
      {"bad entries among good ones",
       R"({"trailingStops": [{"ticket": "100023", "points": 20}, {"ticket": "100024", "points": 0},
                             {"ticket": "100025", "points": 2.5}, {"ticket": "100026", "points": 1e9},
                             {"ticket": "../x", "points": 5}, {"ticket": 100027, "points": 5}, "100028",
                             {"ticket": "100029"}, {"ticket": "1234567890123456789012345678901234", "points": 5},
                             {"ticket": "100023", "points": 30}, {"ticket": "100030", "points": 1}]})",
       false, {{"100023", 20}, {"100030", 1}}, 9},
  };
  // SCOPED_TRACE labels every failure in the loop with the case name.
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    QStringList Faults;
    const TTradingSettings Read = TTradingSettings::FromJson(Parse(C.Json), Faults);
    EXPECT_EQ(Read.OneClick, C.OneClick);
    EXPECT_EQ(Read.TrailingStops, C.Kept);
    EXPECT_EQ(Faults.size(), C.Faults) << Faults.join("; ").toStdString();
  }
}

TEST(TradingSettings, TrailingStopsStopAtTheirBound) {
  QJsonArray Many;
  // Ten entries past the bound are offered. Exactly MaxTrailingStops are kept, and the overflow is
  // reported as a single fault, not ten.
  for (int I = 0; I < TTradingSettings::MaxTrailingStops + 10; ++I)
    Many.append(QJsonObject{{"ticket", QString::number(100000 + I)}, {"points", 10}});
  QStringList Faults;
  TTradingSettings Read = TTradingSettings::FromJson(QJsonObject{{"trailingStops", Many}}, Faults);
  EXPECT_EQ(int(Read.TrailingStops.size()), TTradingSettings::MaxTrailingStops);
  EXPECT_EQ(Faults.size(), 1);
  // A full list takes no new ticket but still changes a distance it holds.
  EXPECT_FALSE(Read.SetTrailing("999999", 10));
  EXPECT_TRUE(Read.SetTrailing("100000", 15));
  EXPECT_EQ(Read.FindTrailing("100000")->Points, 15);
  // Removing a ticket frees a slot, so a new ticket is then accepted; removing the same ticket
  // twice fails the second time.
  EXPECT_TRUE(Read.RemoveTrailing("100000"));
  EXPECT_FALSE(Read.RemoveTrailing("100000"));
  EXPECT_TRUE(Read.SetTrailing("999999", 10));
}

}  // namespace
