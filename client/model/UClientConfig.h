// Connection settings and remembered login choices, kept in "CntConfig.ini" and "user.cfg"
// in the program folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Public/PropTable.h"
#include "client/transport/UEndpoint.h"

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

  // Every connection goes through the one firewall the user set.
  TEndpoint TradeEndpoint() const { return {QMX_Host, Trade_Port, Firewall}; }
  TEndpoint TickEndpoint() const { return {QMX_Host, Tick_Port, Firewall}; }

  std::string QMX_Host;
  int32_t Trade_Port = 0;
  int32_t Tick_Port = 0;
  int32_t Tick_Interval = 0;
  std::string TickCenter_Host;
  int32_t TickCenter_Port = 0;
  // Declared as ProxyIs, ProxyHost, ProxyPort, ProxyUser and ProxyPassword.
  TFirewall Firewall;

  // The news feeds' server ("http://host:port"), from [News] of CntConfig.ini in every mode:
  // the dealer's feeds live apart from its trading servers. Empty fetches no news.
  std::string NewsHost;
  // Seconds between two fetches of the news feed.
  int32_t NewsInterval = 0;

  std::string SYSResourceFile;
  std::vector<std::string> UserList;
  std::string LastUser;
  int32_t LastUserType = 0;
  int32_t LastServer = 0;
  int32_t LastNet = 0;
  bool SavePassword = false;
  std::string UserPassword;
  // The market-entry agreement was accepted at a login: its box starts ticked.
  bool ConfirmAgreed = false;

 private:
  void ReadUserConfig();
  void ReadNewsConfig();
  void ApplyDefaults();
  std::string UserCfg() const;

  std::string Dir_;
};
