// Where a connection goes: the server, and the proxy it is reached through.
#pragma once

#include <cstdint>
#include <string>

enum TFirewallType : int32_t { fwNone = 0, fwTunnel = 1, fwSocks4 = 2, fwSocks5 = 3 };

struct TFirewall {
  int32_t Type = fwNone;  // TFirewallType
  std::string Host;
  int32_t Port = 0;
  std::string User;
  std::string Password;
};

struct TEndpoint {
  std::string Host;
  int32_t Port = 0;
  TFirewall Firewall;
};
