// Price alerts fire once at the quote that reaches their level; their file is taken whole or
// not at all.
#include "client/model/UAlertsFile.h"
#include "client/model/UPriceAlerts.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>

#include "ModelFixtures.h"

namespace {

// Fields not passed, such as Armed, keep TPriceAlert's defaults.
TPriceAlert Alert(const char* Symbol, TPriceAlert::TSide Side, TPriceAlert::TWhen When, double Price, bool Repeat) {
  TPriceAlert A;
  A.Symbol = Symbol;
  A.Side = Side;
  A.When = When;
  A.Price = Price;
  A.Repeat = Repeat;
  return A;
}

// Quotes one after another, and which alerts each one fires.
TEST(PriceAlerts, FireOnceAtTheQuoteThatReachesTheLevelAndRepeatOnlyAfterGoingBack) {
  // Alert 1 is written in lower case and still matches EURUSD quotes. Alert 2 watches GBPUSD, so
  // no EURUSD quote can fire it. ApplyTick returns the indexes of the alerts it fired.
  TPriceAlerts Alerts;
  Alerts.Add(Alert("EURUSD", TPriceAlert::Bid, TPriceAlert::AtOrAbove, 1.1050, false));  // 0
  Alerts.Add(Alert("eurusd", TPriceAlert::Ask, TPriceAlert::AtOrBelow, 1.1000, true));   // 1
  Alerts.Add(Alert("GBPUSD", TPriceAlert::Bid, TPriceAlert::AtOrAbove, 1.0, false));     // 2
  struct Case {
    const char* Symbol;
    double Bid, Ask;
    std::vector<size_t> Fired;
  };
  // The first EURUSD quote sits below alert 0's level and above alert 1's, so it fires nothing.
  // Each later row relies on the state that the rows before it left behind.
  const Case Cases[] = {
      {"EURUSD", 1.1040, 1.1042, {}},
      {"GBPUSD", 0, 0, {}},               // a missing price reaches no level
      {"EURUSD", 1.1050, 1.1052, {0}},    // the bid reaches 1.1050 exactly
      {"EURUSD", 1.1060, 1.1062, {}},     // still beyond: fired already
      {"EURUSD", 1.0990, 1.0999, {1}},    // the ask falls to 1.1000 or below
      {"EURUSD", 1.0980, 1.0985, {}},     // still below: disarmed
      {"EURUSD", 1.1005, 1.1007, {}},     // back above: the repeating alert arms again
      {"EURUSD", 1.0995, 1.0998, {1}},    // and fires at the next crossing
      {"GBPUSD", 1.2500, 1.2502, {2}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Symbol) + " " + std::to_string(C.Bid));
    EXPECT_EQ(Alerts.ApplyTick(MakeTick(C.Symbol, C.Bid, C.Ask)), C.Fired);
  }
  // Alert 0 is one-shot and stays off after firing. Alert 1 has just fired at its last crossing
  // and is still below its level.
  EXPECT_FALSE(Alerts.Items()[0].Armed);
  EXPECT_FALSE(Alerts.Items()[1].Armed);
}

// After Replace, index 0 watches XAUUSD, so a EURUSD quote at 1.3 fires nothing. Removing index 0
// moves the USDJPY alert to index 0, which is the index its quote then reports. The XAUUSD quote
// fires nothing because that alert is gone.
TEST(PriceAlerts, RemovedAndReplacedAlertsAreCheckedUnderTheirNewProduct) {
  TPriceAlerts Alerts;
  Alerts.Add(Alert("EURUSD", TPriceAlert::Bid, TPriceAlert::AtOrAbove, 1.2, false));
  Alerts.Add(Alert("USDJPY", TPriceAlert::Bid, TPriceAlert::AtOrBelow, 150, false));
  Alerts.Replace(0, Alert("XAUUSD", TPriceAlert::Ask, TPriceAlert::AtOrAbove, 2000, false));
  EXPECT_EQ(Alerts.ApplyTick(MakeTick("EURUSD", 1.3, 1.3)), std::vector<size_t>{});
  Alerts.Remove(0);
  EXPECT_EQ(Alerts.ApplyTick(MakeTick("XAUUSD", 2100, 2101)), std::vector<size_t>{});
  EXPECT_EQ(Alerts.ApplyTick(MakeTick("USDJPY", 149, 149.1)), std::vector<size_t>{0});
}

// Add refuses once kMaxAlerts alerts are held, and the count stays at the limit.
TEST(PriceAlerts, ListIsBounded) {
  TPriceAlerts Alerts;
  for (size_t I = 0; I < TPriceAlerts::kMaxAlerts; ++I)
    ASSERT_TRUE(Alerts.Add(Alert("EURUSD", TPriceAlert::Bid, TPriceAlert::AtOrAbove, 1 + I, false)));
  EXPECT_FALSE(Alerts.Add(Alert("EURUSD", TPriceAlert::Bid, TPriceAlert::AtOrAbove, 1, false)));
  EXPECT_EQ(Alerts.Count(), TPriceAlerts::kMaxAlerts);
}

TEST(AlertsFile, WrittenFileReadsBackWhole) {
  TAlertsFile Written;
  Written.Muted = true;
  Written.MarginSound = false;
  Written.Alerts = {Alert("EURUSD", TPriceAlert::Ask, TPriceAlert::AtOrBelow, 1.08125, true),
                    Alert("XAUUSD", TPriceAlert::Bid, TPriceAlert::AtOrAbove, 2051.5, false)};
  // The second alert is written disarmed, so the Armed field is shown to survive the file as well.
  Written.Alerts[1].Armed = false;
  // Through the bytes, as the file holds them.
  const QJsonObject Object = QJsonDocument::fromJson(QJsonDocument(Written.ToJson()).toJson()).object();
  TAlertsFile Read;
  QString Why;
  ASSERT_TRUE(TAlertsFile::Parse(Object, Read, Why)) << Why.toStdString();
  EXPECT_EQ(Read.Alerts, Written.Alerts);
  EXPECT_TRUE(Read.Muted);
  EXPECT_FALSE(Read.MarginSound);
}

// Each case is a file with exactly one fault. Parse must refuse it, give a reason in Why, and
// leave the target's alerts exactly as they were, so a bad file never partly replaces the list.
TEST(AlertsFile, AnyBadFieldRefusesTheWholeFile) {
  const QJsonObject Good{{"symbol", "EURUSD"}, {"side", "bid"}, {"when", "above"}, {"price", 1.1}};
  // Builds a list in which the good alert is followed by a copy with one key changed. The fault
  // therefore sits in an entry that comes after a valid one.
  const auto With = [&](const char* Key, const QJsonValue& Value) {
    QJsonObject A = Good;
    A[Key] = Value;
    return QJsonObject{{"alerts", QJsonArray{Good, A}}};
  };
  // Holds one alert more than kMaxAlerts, all valid, so only the length is wrong.
  QJsonArray TooMany;
  for (size_t I = 0; I <= TPriceAlerts::kMaxAlerts; ++I) TooMany.append(Good);
  struct Case {
    const char* Name;
    QJsonObject File;
  };
  // Besides wrong types, the cases bound the values. A symbol must be non-empty, ASCII, free of
  // spaces and no longer than a tick's. A price of 0, a negative price and 1e300 are all refused.
  const Case Cases[] = {
      {"alerts not a list", {{"alerts", "EURUSD"}}},
      {"an alert not an object", {{"alerts", QJsonArray{Good, 3}}}},
      {"too many alerts", {{"alerts", TooMany}}},
      {"mute not a switch", {{"mute", "yes"}}},
      {"margin sound a number", {{"marginSound", 1}}},
      {"no symbol", With("symbol", QJsonValue())},
      {"empty symbol", With("symbol", "")},
      {"symbol longer than a quote's", With("symbol", "EURUSDXYZ")},
      {"symbol with a space", With("symbol", "EUR USD")},
      {"symbol beyond ASCII", With("symbol", QString::fromUtf8("欧元"))},
      {"unknown side", With("side", "mid")},
      {"side as a number", With("side", 0)},
      {"unknown condition", With("when", "across")},
      {"price as text", With("price", "1.1")},
      {"price of 0", With("price", 0)},
      {"negative price", With("price", -1.1)},
      {"price without end", With("price", 1e300)},
      {"repeat as text", With("repeat", "true")},
      {"armed as a number", With("armed", 0)},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TAlertsFile File;
    File.Alerts = {Alert("USDJPY", TPriceAlert::Bid, TPriceAlert::AtOrAbove, 150, false)};
    // Before is a copy taken so the check below can prove that Parse wrote nothing on failure.
    const TAlertsFile Before = File;
    QString Why;
    EXPECT_FALSE(TAlertsFile::Parse(C.File, File, Why));
    EXPECT_FALSE(Why.isEmpty());
    EXPECT_EQ(File.Alerts, Before.Alerts);
  }
}

// No key is required. Without any keys the file gives no alerts, not muted, with the margin sound
// on.
TEST(AlertsFile, EmptyObjectIsNoAlertsWithTheSoundsOn) {
  TAlertsFile File;
  QString Why;
  ASSERT_TRUE(TAlertsFile::Parse({}, File, Why));
  EXPECT_TRUE(File.Alerts.empty());
  EXPECT_FALSE(File.Muted);
  EXPECT_TRUE(File.MarginSound);
}

}  // namespace
