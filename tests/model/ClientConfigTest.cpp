/*
 * Exercises TClientConfig against a fresh temporary directory for each test. LoadConfig reads
 * CntConfig.ini and user.cfg from the given directory, and its debug flag decides whether the
 * SvrConfig section is honoured. SaveUserConfig writes user.cfg back. The fixture creates and
 * deletes the directory, and Write drops a file into it before a config is loaded. One test works
 * without the fixture and drives the property table and the endpoint builders directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Public/IniFile.h"
#include "client/model/UClientConfig.h"

namespace fs = std::filesystem;

namespace {

// The directory name carries the running test's name, so tests sharing the temp root never see
// each other's files. Removing the directory first clears anything left by an earlier aborted run.
struct ConfigFixture : ::testing::Test {
  ConfigFixture() {
    dir = fs::temp_directory_path() /
          ("model-cfg-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // Deleting the whole tree keeps files written by SaveUserConfig from reaching later tests.
  ~ConfigFixture() override { fs::remove_all(dir); }
  // Write truncates any existing file. The temporary stream is flushed and closed at the end of
  // the statement, before LoadConfig opens the file.
  void Write(const char* name, const std::string& text) const { std::ofstream(dir / name) << text; }
  fs::path dir;
};

TEST_F(ConfigFixture, FreshInstallationGetsTheDefaults) {
  TClientConfig cfg;
  // With an empty directory neither file exists, so every value asserted below is a class default.
  cfg.LoadConfig(dir.string(), false);
  EXPECT_TRUE(cfg.UserList.empty());
  EXPECT_EQ(cfg.LastUserType, 0);
  EXPECT_EQ(cfg.SYSResourceFile, "Simplified");
  EXPECT_EQ(cfg.Firewall.Type, 0);
  EXPECT_EQ(cfg.Firewall.Port, 1080);
  EXPECT_FALSE(cfg.ConfirmAgreed);  // nobody has accepted the agreement yet
  EXPECT_EQ(cfg.QMX_Host, "127.0.0.1");
  EXPECT_EQ(cfg.Trade_Port, 4791);
  EXPECT_EQ(cfg.Tick_Port, 4792);
  EXPECT_EQ(cfg.TickCenter_Host, "127.0.0.1");
  EXPECT_EQ(cfg.TickCenter_Port, 4792);
  EXPECT_EQ(cfg.Tick_Interval, 500);
}

// The same two files are loaded once with debug true and once with false. Only the SvrConfig
// values differ between the two runs. The firewall read from user.cfg is the same in both, and the
// Proxy keys in CntConfig.ini never reach Firewall.
TEST_F(ConfigFixture, ServerSectionIsReadOnlyInDebugModeAndFirewallOnlyFromUserCfg) {
  Write("CntConfig.ini",
        "[SvrConfig]\r\nQMX_Host=10.0.0.5\r\nTick_Port=5000\r\nProxyIs=3\r\nProxyHost=evil\r\n"
        "ProxyPort=9\r\n[Client]\r\nDebug=1\r\n");
  Write("user.cfg", "[NetSetting]\r\nFirewallTypes=2\r\nFirewallHost=proxy.lan\r\n");
  struct Case {
    bool debug;
    const char* host;
    int tickPort;
  } cases[] = {{true, "10.0.0.5", 5000}, {false, "127.0.0.1", 4792}};
  for (const Case& c : cases) {
    TClientConfig cfg;
    cfg.LoadConfig(dir.string(), c.debug);
    EXPECT_EQ(cfg.QMX_Host, c.host);
    EXPECT_EQ(cfg.Tick_Port, c.tickPort);
    EXPECT_EQ(cfg.Trade_Port, 4791) << "absent from the section: the default";
    EXPECT_EQ(cfg.Firewall.Type, 2);
    EXPECT_EQ(cfg.Firewall.Host, "proxy.lan");
    // user.cfg gives no port, so the port stays at 1080 even though CntConfig.ini holds
    // ProxyPort=9.
    EXPECT_EQ(cfg.Firewall.Port, 1080);
  }
}

// The declared firewall properties are the settings every connection takes.
TEST(ClientConfig, FirewallPropertiesAreTheConnectionsFirewall) {
  TClientConfig cfg;
  const struct {
    const char* name;
    TPropValue value;
  } cases[] = {{"ProxyIs", int64_t(fwSocks4)}, {"ProxyHost", std::string("gate.lan")}, {"ProxyPort", int64_t(1090)},
               {"ProxyUser", std::string("me")}, {"ProxyPassword", std::string("pw")}};
  for (const auto& c : cases) {
    // Each property is looked up by name. The ASSERT stops the case before Set is called through a
    // null row.
    const TPropInfo* row = cfg.PropTable()->Find(c.name);
    ASSERT_NE(row, nullptr) << c.name;
    row->Set(cfg, c.value);
    EXPECT_EQ(row->Get(cfg), c.value) << c.name;
  }
  cfg.QMX_Host = "trade.lan";
  cfg.Trade_Port = 5001;
  cfg.Tick_Port = 5002;
  // Both endpoints take QMX_Host and differ only in port. Each carries the complete firewall
  // settings that were written through the rows above.
  const TEndpoint trade = cfg.TradeEndpoint();
  const TEndpoint tick = cfg.TickEndpoint();
  EXPECT_EQ(trade.Host, "trade.lan");
  EXPECT_EQ(trade.Port, 5001);
  EXPECT_EQ(tick.Host, "trade.lan");
  EXPECT_EQ(tick.Port, 5002);
  for (const TEndpoint& e : {trade, tick}) {
    EXPECT_EQ(e.Firewall.Type, fwSocks4);
    EXPECT_EQ(e.Firewall.Host, "gate.lan");
    EXPECT_EQ(e.Firewall.Port, 1090);
    EXPECT_EQ(e.Firewall.User, "me");
    EXPECT_EQ(e.Firewall.Password, "pw");
  }
}

// Each file text is loaded in both modes, which shows the News section does not depend on the
// debug flag. A negative interval is replaced by 901. With no News section at all, the host is
// empty and the interval is the same 901.
TEST_F(ConfigFixture, NewsSectionIsReadInEveryModeWithTheQuarterHourByDefault) {
  struct Case {
    const char* text;
    const char* host;
    int interval;
  } cases[] = {
      {"[News]\r\nHost=http://127.0.0.1:8080\r\nInterval=5\r\n", "http://127.0.0.1:8080", 5},
      {"[News]\r\nHost=news.example.com\r\nInterval=-3\r\n", "news.example.com", 901},
      {"[Client]\r\nDebug=1\r\n", "", 901},
  };
  for (const Case& c : cases) {
    // Each outer pass overwrites the file, replacing the previous case's contents.
    Write("CntConfig.ini", c.text);
    for (bool debug : {false, true}) {
      TClientConfig cfg;
      cfg.LoadConfig(dir.string(), debug);
      EXPECT_EQ(cfg.NewsHost, c.host) << c.text;
      EXPECT_EQ(cfg.NewsInterval, c.interval) << c.text;
    }
  }
}

TEST_F(ConfigFixture, UserConfigRoundTripsThroughTheFile) {
  TClientConfig cfg;
  cfg.LoadConfig(dir.string(), false);
  cfg.SYSResourceFile = "\xbc\xf2\xcc\xe5\xd6\xd0\xce\xc4";  // GBK bytes stay bytes
  cfg.LastUser = "8001";
  cfg.LastUserType = 1;
  cfg.LastServer = 2;
  cfg.LastNet = 1;
  cfg.SavePassword = true;
  cfg.UserPassword = "0123456789abcdef";
  cfg.ConfirmAgreed = true;
  cfg.Firewall.Type = 3;
  cfg.Firewall.Host = "socks.lan";
  cfg.Firewall.Port = 1081;
  cfg.Firewall.User = "u";
  cfg.Firewall.Password = "p w";
  // Three saves run in sequence: 8001, then 8002, then 8001 again. The list read back holds each
  // user once, in first-saved order, so saving a known user neither duplicates nor moves it.
  ASSERT_TRUE(cfg.SaveUserConfig());
  cfg.LastUser = "8002";
  ASSERT_TRUE(cfg.SaveUserConfig());
  cfg.LastUser = "8001";  // logging in again with a known account
  ASSERT_TRUE(cfg.SaveUserConfig());

  // A second object loaded from disk shows that every field passed through user.cfg rather than
  // staying in memory.
  TClientConfig back;
  back.LoadConfig(dir.string(), false);
  EXPECT_EQ(back.SYSResourceFile, cfg.SYSResourceFile);
  EXPECT_EQ(back.LastUser, "8001");
  EXPECT_EQ(back.UserList, (std::vector<std::string>{"8001", "8002"}));
  EXPECT_EQ(back.LastUserType, 1);
  EXPECT_EQ(back.LastServer, 2);
  EXPECT_EQ(back.LastNet, 1);
  EXPECT_TRUE(back.SavePassword);
  EXPECT_EQ(back.UserPassword, "0123456789abcdef");
  EXPECT_TRUE(back.ConfirmAgreed);
  EXPECT_EQ(back.Firewall.Type, 3);
  EXPECT_EQ(back.Firewall.Host, "socks.lan");
  EXPECT_EQ(back.Firewall.Port, 1081);
  EXPECT_EQ(back.Firewall.User, "u");
  EXPECT_EQ(back.Firewall.Password, "p w");

  // Reads the raw file to check its layout on disk: userlisg holds one key per user, and each
  // key's value is the user id itself.
  const TIniFile ini((dir / "user.cfg").string());
  EXPECT_EQ(ini.ReadSection("userlisg"), (std::vector<std::string>{"8001", "8002"}));
  EXPECT_EQ(ini.ReadString("userlisg", "8002", ""), "8002");
}

// An empty LastUser adds nothing to userlisg, but the lastuser key is still written. savepassword
// false is stored as an empty value: a missing key would return the default "x" instead.
TEST_F(ConfigFixture, UnrememberedLoginIsNotAddedToTheList) {
  TClientConfig cfg;
  cfg.LoadConfig(dir.string(), false);
  cfg.LastUser = "";
  cfg.SavePassword = false;
  ASSERT_TRUE(cfg.SaveUserConfig());
  const TIniFile ini((dir / "user.cfg").string());
  EXPECT_TRUE(ini.ReadSection("userlisg").empty());
  EXPECT_TRUE(ini.ValueExists("userConfig", "lastuser"));
  EXPECT_EQ(ini.ReadString("userConfig", "savepassword", "x"), "");
}

}  // namespace
