/*
 * Tests typed lookups on the system parameter list. A fixture adds items with an id, a value and a
 * state, and each getter returns a value only from an item in force; otherwise it returns the
 * caller's default. The server time zone is covered as well: how an item's state changes it, the
 * local-to-server time shift it drives, and when its value is cached.
 */
#include <gtest/gtest.h>

#include <string>

#include "Public/ToolsUtils.h"
#include "client/model/USYSParams.h"

namespace {

struct ParamsFixture : ::testing::Test {
  // New items default to state 1, which the tests treat as in force.
  void Add(const char* id, const char* value, int state = 1) {
    TSYSParamItem& p = *params.AddItem();
    p.ParamId = id;
    p.ParamValue = value;
    p.State = state;
  }
  TSYSParams params;
};

TEST_F(ParamsFixture, TypedGettersAnswerOnlyForParametersInForce) {
  Add("PendBillUseMrg", "1");
  Add("BatchCloseAll", "true");
  Add("Account_ForceSell", "50", 0);
  Add("Account_ForceSell", "60");  // the first item of a name decides
  Add("SYSBalancePF", "3");
  Add("BadNumber", "12x");
  // Parameter ids are matched without regard to letter case.
  EXPECT_TRUE(params.GetBool("pendbillusemrg", false));
  EXPECT_FALSE(params.GetBool("BatchCloseAll", true)) << "only \"1\" is true";
  // DisablePendBill was never added, so the default comes back.
  EXPECT_TRUE(params.GetBool("DisablePendBill", true));
  // The first Account_ForceSell item has state 0. Because the first item of a name decides, GetInt
  // returns the default 70 even though a later item is in force with 60.
  EXPECT_EQ(params.GetInt("Account_ForceSell", 70), 70);
  EXPECT_EQ(params.GetInt("PendBillUseMrg", 0), 1);
  // "12x" is not a whole number, so the default 7 is returned rather than a partial parse.
  EXPECT_EQ(params.GetInt("BadNumber", 7), 7);
  EXPECT_EQ(params.GetStr("SYSBalancePF", ""), "3");
  EXPECT_EQ(params.GetStr("Missing", "d"), "d");
}

TEST_F(ParamsFixture, ServerTimeZone) {
  struct Case {
    const char* value;
    int state;
    int expected;
  } cases[] = {{"8", 1, 8}, {"8", 0, -5}, {"-3", 1, -3}};
  for (const Case& c : cases) {
    TSYSParams p;
    TSYSParamItem& item = *p.AddItem();
    item.ParamId = "ServerTimeZone";
    item.ParamValue = c.value;
    item.State = c.state;
    EXPECT_EQ(p.ServerTimeZone(), c.expected) << c.value;
    const TDateTime t = 46000.5;
    // TDateTime counts days, so the zone difference in hours is divided by 24. For zone 8 on a
    // host at zone 0, that adds 8/24 of a day.
    EXPECT_DOUBLE_EQ(p.LocalToServer(t), t + (c.expected - LocalZoneHours()) / 24.0);
  }
}

TEST_F(ParamsFixture, ZoneZeroIsReadAgainEachTime) {
  Add("ServerTimeZone", "0");
  EXPECT_EQ(params.ServerTimeZone(), 0);
  // Zero is never cached, so the next call reads the changed value. The 2 read here is then kept,
  // and the later change to "3" goes unseen.
  params.Items(0)->ParamValue = "2";
  EXPECT_EQ(params.ServerTimeZone(), 2);
  params.Items(0)->ParamValue = "3";
  EXPECT_EQ(params.ServerTimeZone(), 2) << "a non-zero zone is cached";
}

}  // namespace
