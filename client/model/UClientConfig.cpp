/*
 * Loads and saves the client's settings from two INI files in one folder. LoadConfig reads
 * [SvrConfig] of CntConfig.ini through the property table only in debug mode, then user.cfg, then
 * [News], and last fills defaults for whatever is still zero or empty. SaveUserConfig writes
 * user.cfg back. The Proxy* rows of the table reach into the Firewall member through member
 * pointers, so the serializer handles them as plain properties.
 */
#include "client/model/UClientConfig.h"

#include <algorithm>

#include "Public/IniFile.h"
#include "Public/Serializer.h"
#include "Public/ToolsUtils.h"

namespace {

// The section of remembered account numbers is spelt this way in existing files.
const char kUserListSection[] = "userlisg";
const char kUserConfig[] = "userConfig";
const char kNetSetting[] = "NetSetting";
const char kNews[] = "News";
constexpr int32_t kNewsInterval = 901;

// The firewall's properties keep their declared names and places; their values live in the
// settings every connection takes.
TPropInfo FirewallProp(const char* Name, int32_t TFirewall::*Field) {
  // The overload is chosen by the field's type; integers travel widened to int64_t and are
  // narrowed back on Set, where std::get throws if the value holds another alternative.
  TPropInfo Row{Name, TTypeKind::Integer, int(TOrdType::S32), {}, {}};
  Row.Get = [Field](const TPersistentEx& O) -> TPropValue {
    // The cast relies on these rows living only in TClientConfig's own table.
    return int64_t(static_cast<const TClientConfig&>(O).Firewall.*Field);
  };
  Row.Set = [Field](TPersistentEx& O, const TPropValue& V) {
    static_cast<TClientConfig&>(O).Firewall.*Field = int32_t(std::get<int64_t>(V));
  };
  return Row;
}

TPropInfo FirewallProp(const char* Name, std::string TFirewall::*Field) {
  TPropInfo Row{Name, TTypeKind::String, int(TStrType::Plain), {}, {}};
  Row.Get = [Field](const TPersistentEx& O) -> TPropValue {
    return static_cast<const TClientConfig&>(O).Firewall.*Field;
  };
  Row.Set = [Field](TPersistentEx& O, const TPropValue& V) {
    static_cast<TClientConfig&>(O).Firewall.*Field = std::get<std::string>(V);
  };
  return Row;
}

}  // namespace

// Dir_ starts at the program folder, so UserCfg has a path before LoadConfig runs.
TClientConfig::TClientConfig() : Dir_(AppDir()) {}

const TPropTable* TClientConfig::PropTable() const {
  using T = TClientConfig;
  static const TPropTable table({
      prop::Str("QMX_Host", &T::QMX_Host),
      prop::Int("Trade_Port", &T::Trade_Port),
      prop::Int("Tick_Port", &T::Tick_Port),
      prop::Int("Tick_Interval", &T::Tick_Interval),
      prop::Str("TickCenter_Host", &T::TickCenter_Host),
      prop::Int("TickCenter_Port", &T::TickCenter_Port),
      FirewallProp("ProxyIs", &TFirewall::Type),
      FirewallProp("ProxyHost", &TFirewall::Host),
      FirewallProp("ProxyPort", &TFirewall::Port),
      FirewallProp("ProxyUser", &TFirewall::User),
      FirewallProp("ProxyPassword", &TFirewall::Password),
  });
  return &table;
}

std::string TClientConfig::UserCfg() const { return JoinPath({Dir_, "user.cfg"}); }

void TClientConfig::LoadConfig(const std::string& Dir, bool DebugMode) {
  Dir_ = Dir;
  // Outside debug mode, host and ports keep their values, which are zero or empty on a fresh
  // object, and ApplyDefaults fills them.
  if (DebugMode) TIniSerializer().ReadFromIni(JoinPath({Dir_, "CntConfig.ini"}), this, "SvrConfig");
  ReadUserConfig();
  ReadNewsConfig();
  ApplyDefaults();
}

void TClientConfig::ReadNewsConfig() {
  const TIniFile ini(JoinPath({Dir_, "CntConfig.ini"}));
  NewsHost = ini.ReadString(kNews, "Host", "");
  // A missing key reads as 0, which ApplyDefaults replaces with kNewsInterval, as it does any
  // negative value.
  NewsInterval = ini.ReadInteger(kNews, "Interval", 0);
}

void TClientConfig::ReadUserConfig() {
  const TIniFile ini(UserCfg());
  SYSResourceFile = ini.ReadString(kUserConfig, "SYSResourceFile", "");
  LastUser = ini.ReadString(kUserConfig, "lastuser", "");
  LastUserType = ini.ReadInteger(kUserConfig, "LastUserType", 0);
  LastServer = ini.ReadInteger(kUserConfig, "LastServer", 0);
  LastNet = ini.ReadInteger(kUserConfig, "LastNet", 0);
  UserList = ini.ReadSection(kUserListSection);
  // The firewall lives in user.cfg only: whatever CntConfig.ini said is replaced.
  Firewall.Type = ini.ReadInteger(kNetSetting, "FirewallTypes", 0);
  Firewall.Host = ini.ReadString(kNetSetting, "FirewallHost", "");
  // The port falls back to 1080 when user.cfg has no such key.
  Firewall.Port = ini.ReadInteger(kNetSetting, "FirewallPort", 1080);
  Firewall.User = ini.ReadString(kNetSetting, "FirewallUser", "");
  Firewall.Password = ini.ReadString(kNetSetting, "FirewallPassword", "");
  // Only the exact text "1" counts as true, matching what SaveUserConfig writes.
  SavePassword = ini.ReadString(kUserConfig, "savepassword", "") == "1";
  UserPassword = ini.ReadString(kUserConfig, "userpassword", "");
  ConfirmAgreed = ini.ReadString(kUserConfig, "ConfirmAgreed", "") == "1";
}

// Zero and empty mean unset, so a file cannot keep a port of 0 or an empty host; each field is
// filled on its own.
void TClientConfig::ApplyDefaults() {
  if (TickCenter_Host.empty()) TickCenter_Host = "127.0.0.1";
  if (TickCenter_Port == 0) TickCenter_Port = 4792;
  if (Tick_Interval == 0) Tick_Interval = 500;
  if (QMX_Host.empty()) QMX_Host = "127.0.0.1";
  if (Trade_Port == 0) Trade_Port = 4791;
  if (Tick_Port == 0) Tick_Port = 4792;
  if (SYSResourceFile.empty()) SYSResourceFile = "Simplified";
  if (NewsInterval <= 0) NewsInterval = kNewsInterval;
}

bool TClientConfig::SaveUserConfig() {
  TIniFile ini(UserCfg());
  ini.WriteString(kUserConfig, "SYSResourceFile", SYSResourceFile);
  ini.WriteString(kUserConfig, "lastuser", LastUser);
  ini.WriteInteger(kUserConfig, "LastUserType", LastUserType);
  ini.WriteInteger(kUserConfig, "LastServer", LastServer);
  ini.WriteInteger(kUserConfig, "LastNet", LastNet);
  // False is written as an empty value, which reads back as false.
  ini.WriteString(kUserConfig, "savepassword", SavePassword ? "1" : "");
  ini.WriteString(kUserConfig, "userpassword", UserPassword);
  ini.WriteString(kUserConfig, "ConfirmAgreed", ConfirmAgreed ? "1" : "");

  // LastUser joins the remembered list once, before the section is erased and rewritten in full,
  // so removed entries vanish; the list in memory keeps the change even when the write fails.
  if (!LastUser.empty() && std::find(UserList.begin(), UserList.end(), LastUser) == UserList.end())
    UserList.push_back(LastUser);
  ini.EraseSection(kUserListSection);
  for (const std::string& user : UserList) ini.WriteString(kUserListSection, user, user);

  ini.WriteInteger(kNetSetting, "FirewallTypes", Firewall.Type);
  ini.WriteString(kNetSetting, "FirewallHost", Firewall.Host);
  ini.WriteInteger(kNetSetting, "FirewallPort", Firewall.Port);
  ini.WriteString(kNetSetting, "FirewallUser", Firewall.User);
  ini.WriteString(kNetSetting, "FirewallPassword", Firewall.Password);
  return ini.UpdateFile();
}
