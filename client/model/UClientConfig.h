// Connection settings and remembered login choices, kept in "CntConfig.ini" and "user.cfg"
// in the program folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Public/PropTable.h"

class TClientConfig : public TPersistentEx {
 public:
  TClientConfig();
  const char* ClassName() const override { return "TClientConfig"; }
  // Also the keys of [SvrConfig] in CntConfig.ini.
  const TPropTable* PropTable() const override;

  // Reads both files from Dir ([SvrConfig] of CntConfig.ini only in debug mode) and fills
  // the defaults; the folder is kept for SaveUserConfig.
  void LoadConfig(const std::string& Dir, bool DebugMode);
  // Writes user.cfg; false when the file cannot be written.
  bool SaveUserConfig();

  // Every connection goes through the one firewall the user set: Target is a connection or
  // the quote store, which hands the settings on to its own.
  template <class TTarget>
  void CopyFirewallTo(TTarget& Target) const {
    Target.FirewallType = ProxyIs;
    Target.FirewallHost = ProxyHost;
    Target.FirewallPort = ProxyPort;
    Target.FirewallUser = ProxyUser;
    Target.FirewallPassword = ProxyPassword;
  }

  std::string QMX_Host;
  int32_t Trade_Port = 0;
  int32_t Tick_Port = 0;
  int32_t Tick_Interval = 0;
  std::string TickCenter_Host;
  int32_t TickCenter_Port = 0;
  int32_t ProxyIs = 0;  // 0 none, 1 HTTP tunnel, 2 SOCKS4, 3 SOCKS5
  std::string ProxyHost;
  int32_t ProxyPort = 0;
  std::string ProxyUser;
  std::string ProxyPassword;

  std::string SYSResourceFile;
  std::vector<std::string> UserList;
  std::string LastUser;
  int32_t LastUserType = 0;
  int32_t LastServer = 0;
  int32_t LastNet = 0;
  bool SavePassword = false;
  std::string UserPassword;

 private:
  void ReadUserConfig();
  void ApplyDefaults();
  std::string UserCfg() const;

  std::string Dir_;
};
