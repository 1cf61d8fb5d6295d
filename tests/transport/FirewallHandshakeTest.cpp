/*
 * Checks TFirewallHandshake, which builds the opening bytes for an HTTP CONNECT tunnel, a SOCKS4
 * proxy or a SOCKS5 proxy, then consumes the proxy's replies. Each case fixes the hello that Start
 * returns, the bytes fed in as the proxy's answer and the bytes Feed appends to send back. It also
 * fixes the final state, the failure kind and the bytes left over. Bytes that follow the proxy's
 * answer belong to the server and must come back through Rest untouched. A second test covers
 * settings the handshake cannot encode: Start then fails and returns an empty hello.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/transport/UFirewallHandshake.h"

namespace {

using TState = TFirewallHandshake::TState;
using TFailure = TFirewallHandshake::TFailure;

// Builds a byte string from integers, so protocol bytes, zeros included, can be written inline.
std::string B(std::initializer_list<int> Bytes) {
  std::string S;
  for (int X : Bytes) S += char(X);
  return S;
}

struct Case {
  const char* Name;
  int Type;
  std::string Host;
  int Port;
  std::string User, Password;
  std::string Hello;       // what goes to the proxy first
  std::string FromProxy;   // everything the proxy answers, possibly followed by server bytes
  std::string ToProxy;     // what goes to the proxy after the hello
  TState State;
  TFailure Failure;
  // Server bytes that followed the proxy's answer and must reach the caller unchanged.
  std::string Rest;
};

TEST(FirewallHandshake, SpeaksEachProxyProtocol) {
  const std::string Socks5Ok = B({5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90});
  const Case Cases[] = {
      {"tunnel", fwTunnel, "srv.example", 8443, "", "",
       "CONNECT srv.example:8443 HTTP/1.0\r\nHost: srv.example:8443\r\n\r\n",
       "HTTP/1.0 200 Connection established\r\nProxy-agent: p\r\n\r\nframe", "", TState::Done, TFailure::None, "frame"},
      {"tunnel with password", fwTunnel, "10.0.0.1", 80, "u", "p",
       "CONNECT 10.0.0.1:80 HTTP/1.0\r\nHost: 10.0.0.1:80\r\nProxy-Authorization: Basic dTpw\r\n\r\n",
       "HTTP/1.1 200 OK\r\n\r\n", "", TState::Done, TFailure::None, ""},
      {"tunnel refused", fwTunnel, "h", 1, "", "", "CONNECT h:1 HTTP/1.0\r\nHost: h:1\r\n\r\n",
       "HTTP/1.0 403 Filtered\r\n\r\n", "", TState::Failed, TFailure::Refused, ""},
      {"tunnel wants a password", fwTunnel, "h", 1, "", "", "CONNECT h:1 HTTP/1.0\r\nHost: h:1\r\n\r\n",
       "HTTP/1.0 407 Proxy Authentication Required\r\n\r\n", "", TState::Failed, TFailure::AuthFailed, ""},
      {"tunnel refuses the password", fwTunnel, "h", 1, "", "", "CONNECT h:1 HTTP/1.0\r\nHost: h:1\r\n\r\n",
       "HTTP/1.0 401 Unauthorized\r\n\r\n", "", TState::Failed, TFailure::AuthFailed, ""},
      {"tunnel answer that never ends", fwTunnel, "h", 1, "", "", "CONNECT h:1 HTTP/1.0\r\nHost: h:1\r\n\r\n",
       "HTTP/1.0 200 OK\r\n" + std::string(9000, 'x'), "", TState::Failed, TFailure::Protocol, ""},
      {"socks4", fwSocks4, "127.0.0.1", 8080, "me", "", B({4, 1, 0x1F, 0x90, 127, 0, 0, 1, 'm', 'e', 0}),
       B({0, 90, 0, 0, 0, 0, 0, 0}) + "abc", "", TState::Done, TFailure::None, "abc"},
      {"socks4 refused", fwSocks4, "10.1.2.3", 1, "", "", B({4, 1, 0, 1, 10, 1, 2, 3, 0}),
       B({0, 91, 0, 0, 0, 0, 0, 0}), "", TState::Failed, TFailure::Refused, ""},
      {"socks5 without password", fwSocks5, "srv.example", 443, "", "", B({5, 1, 0}),
       B({5, 0}) + B({5, 0, 0, 3, 4}) + "name" + B({1, 0xBB}) + "x",
       B({5, 1, 0, 3, 11}) + "srv.example" + B({1, 0xBB}), TState::Done, TFailure::None, "x"},
      {"socks5 with password", fwSocks5, "127.0.0.1", 8080, "ab", "xyz", B({5, 2, 0, 2}),
       B({5, 2}) + B({1, 0}) + Socks5Ok,
       B({1, 2, 'a', 'b', 3, 'x', 'y', 'z'}) + B({5, 1, 0, 1, 127, 0, 0, 1, 0x1F, 0x90}), TState::Done,
       TFailure::None, ""},
      {"socks5 password refused", fwSocks5, "127.0.0.1", 8080, "ab", "bad", B({5, 2, 0, 2}), B({5, 2}) + B({1, 1}),
       B({1, 2, 'a', 'b', 3, 'b', 'a', 'd'}), TState::Failed, TFailure::AuthFailed, ""},
      {"socks5 no acceptable method", fwSocks5, "127.0.0.1", 1, "", "", B({5, 1, 0}), B({5, 0xFF}), "",
       TState::Failed, TFailure::AuthFailed, ""},
      {"socks5 connect refused", fwSocks5, "127.0.0.1", 1, "", "", B({5, 1, 0}), B({5, 0}) + B({5, 5, 0, 1}),
       B({5, 1, 0, 1, 127, 0, 0, 1, 0, 1}), TState::Failed, TFailure::Refused, ""},
      {"not a socks5 proxy", fwSocks5, "127.0.0.1", 1, "", "", B({5, 1, 0}), "HTTP/1.0 400", "", TState::Failed,
       TFailure::Protocol, ""},
  };
  for (const Case& C : Cases) {
    // The proxy's bytes may come in one read or one byte per read: the outcome is the same.
    for (bool OneByOne : {false, true}) {
      // A fresh handshake for each feeding style, so the two styles are checked independently.
      TFirewallHandshake H(C.Type, C.Host, C.Port, C.User, C.Password);
      EXPECT_EQ(H.Start(), C.Hello) << C.Name;
      std::string Sent;
      std::string Unfed;
      if (OneByOne) {
        size_t I = 0;
        // Feeding stops as soon as the state leaves Waiting, so in this mode the bytes after the
        // answer never reach the handshake and are kept in Unfed.
        for (; I < C.FromProxy.size() && H.State() == TState::Waiting; ++I) H.Feed(C.FromProxy.data() + I, 1, Sent);
        Unfed = C.FromProxy.substr(I);  // the transport hands these straight to the frame splitter
      } else {
        H.Feed(C.FromProxy.data(), C.FromProxy.size(), Sent);
      }
      std::string How = std::string(C.Name) + (OneByOne ? ", byte by byte" : ", at once");
      EXPECT_EQ(Sent, C.ToProxy) << How;
      EXPECT_EQ(H.State(), C.State) << How;
      EXPECT_EQ(H.Failure(), C.Failure) << How;
      // Rest plus Unfed must equal the expected server bytes in both modes, so no byte is lost or
      // duplicated. After a failure, the unfed bytes do not count.
      EXPECT_EQ(std::string(H.Rest()) + (C.State == TState::Done ? Unfed : ""), C.Rest) << How;
      // An error text is present exactly when the handshake did not finish.
      EXPECT_EQ(H.Error().empty(), C.State == TState::Done) << How;
    }
  }
}

// The cases are a host name with SOCKS4, a port above 65535, and a 256-byte SOCKS5 user name, one
// more than a length byte can state. The last is an unknown proxy type.
TEST(FirewallHandshake, RefusesSettingsItCannotSend) {
  const struct {
    const char* Name;
    int Type;
    std::string Host;
    int Port;
    std::string User;
  } Cases[] = {
      {"socks4 with a name", fwSocks4, "srv.example", 80, ""},
      {"port out of range", fwSocks5, "127.0.0.1", 70000, ""},
      {"socks5 user too long", fwSocks5, "127.0.0.1", 80, std::string(256, 'u')},
      {"unknown type", 7, "127.0.0.1", 80, ""},
  };
  for (const auto& C : Cases) {
    TFirewallHandshake H(C.Type, C.Host, C.Port, C.User, "");
    EXPECT_EQ(H.Start(), "") << C.Name;
    EXPECT_EQ(H.State(), TState::Failed) << C.Name;
    EXPECT_FALSE(H.Error().empty()) << C.Name;
  }
}

}  // namespace
