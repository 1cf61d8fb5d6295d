// A proxy's answers, cut anywhere, for each kind of firewall: the exchange ends Done or
// Failed or keeps waiting, and what follows a finished exchange is passed on untouched.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "client/transport/UFirewallHandshake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzedDataProvider In(Data, Size);
  const int Type = In.ConsumeIntegralInRange<int>(fwTunnel, fwSocks5);
  const std::string Host = In.ConsumeBool() ? "192.0.2.7" : "quotes.example";
  const std::string User = In.ConsumeBool() ? "trader" : "";
  TFirewallHandshake Handshake(Type, Host, 8801, User, "secret");
  if (Handshake.Start().empty()) return 0;

  std::string Fed, Send;
  TFirewallHandshake::TState State = TFirewallHandshake::TState::Waiting;
  while (In.remaining_bytes() > 0 && State == TFirewallHandshake::TState::Waiting) {
    const std::string Chunk = In.ConsumeRandomLengthString(64);
    Fed += Chunk;
    State = Handshake.Feed(Chunk.data(), Chunk.size(), Send);
  }
  if (State != Handshake.State()) std::abort();
  if (State == TFirewallHandshake::TState::Done) {
    // After SOCKS5 replies the handshake keeps only the unread part, so compare suffixes.
    const std::string_view Rest = Handshake.Rest();
    if (Rest.size() > Fed.size() || Fed.compare(Fed.size() - Rest.size(), Rest.size(), Rest) != 0)
      std::abort();
  }
  if (State == TFirewallHandshake::TState::Failed && Handshake.Error().empty()) std::abort();
  return 0;
}
