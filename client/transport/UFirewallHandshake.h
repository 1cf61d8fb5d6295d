// The exchange with a proxy that opens the way to the server before the framed traffic
// starts: HTTP tunnel (CONNECT), SOCKS4, or SOCKS5 with or without user and password.
// Fed the proxy's bytes; performs no I/O itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "client/transport/UEndpoint.h"

class TFirewallHandshake {
 public:
  enum class TState { Waiting, Done, Failed };
  enum class TFailure { None, Refused, AuthFailed, Protocol };

  // Host and Port name the server behind the proxy; SOCKS4 carries no names, so there Host
  // must be a dotted IPv4 address.
  TFirewallHandshake(int Type, std::string Host, int Port, std::string User, std::string Password);

  // The first bytes for the proxy; empty (and Failed) when the settings cannot be sent.
  std::string Start();
  // Appends to Send whatever must go to the proxy next.
  TState Feed(const char* Data, size_t Len, std::string& Send);

  TState State() const { return State_; }
  TFailure Failure() const { return Failure_; }
  const std::string& Error() const { return Error_; }
  // Bytes that followed the proxy's last answer: the server's own, already part of the stream.
  std::string_view Rest() const;

 private:
  enum class TStep { HttpReply, Socks4Reply, Socks5Method, Socks5Auth, Socks5Reply };

  TState Parse(std::string& Send);
  TState Fail(TFailure Kind, std::string Why);
  TState Finish(size_t Used);
  TState HttpReply();
  TState Socks4Reply();
  TState Socks5Method(std::string& Send);
  TState Socks5Auth(std::string& Send);
  TState Socks5Reply();
  std::string Socks5Connect() const;

  int Type_;
  std::string Host_;
  int Port_;
  std::string User_;
  std::string Password_;
  TStep Step_ = TStep::HttpReply;
  TState State_ = TState::Waiting;
  TFailure Failure_ = TFailure::None;
  std::string Error_;
  std::string In_;
  size_t Used_ = 0;
};
