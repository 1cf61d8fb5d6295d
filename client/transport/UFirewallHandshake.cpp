/*
 * Runs the proxy exchange as a state machine. Start builds the first request and sets Step_. Each
 * Feed appends the proxy's bytes to In_, and Parse dispatches on Step_. A step either waits for
 * more bytes, fails through Fail (which records kind and text), or moves to the next SOCKS5 step
 * after appending that step's request to Send. The last step ends through Finish, which notes how
 * many bytes the final answer used. Rest then hands out the bytes past that answer.
 */
#include "client/transport/UFirewallHandshake.h"

#include <arpa/inet.h>

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// An HTTP proxy's answer is a few header lines; more than this is not a proxy talking.
constexpr size_t kMaxHttpReply = 8192;

// Only an IPv4 literal is accepted; a name fails here and is not resolved.
bool ParseIPv4(const std::string& Host, uint8_t (&Out)[4]) {
  in_addr Addr{};
  if (inet_pton(AF_INET, Host.c_str(), &Addr) != 1) return false;
  std::memcpy(Out, &Addr.s_addr, 4);  // network order
  return true;
}

// High byte first, as both SOCKS versions carry the port; e.g. 8080 becomes 0x1F 0x90.
void PutPort(std::string& S, int Port) {
  S += char((Port >> 8) & 0xFF);
  S += char(Port & 0xFF);
}

}  // namespace

TFirewallHandshake::TFirewallHandshake(int Type, std::string Host, int Port, std::string User,
                                       std::string Password)
    : Type_(Type), Host_(std::move(Host)), Port_(Port), User_(std::move(User)), Password_(std::move(Password)) {}

// Returns Failed, so a step can end with return Fail(...).
TFirewallHandshake::TState TFirewallHandshake::Fail(TFailure Kind, std::string Why) {
  State_ = TState::Failed;
  Failure_ = Kind;
  Error_ = std::move(Why);
  return State_;
}

// Used is the count of In_ bytes taken by the proxy's final answer; Rest starts there.
TFirewallHandshake::TState TFirewallHandshake::Finish(size_t Used) {
  Used_ = Used;
  State_ = TState::Done;
  return State_;
}

std::string_view TFirewallHandshake::Rest() const {
  // Before Done, In_ still holds proxy bytes, so nothing is offered.
  if (State_ != TState::Done) return {};
  return std::string_view(In_).substr(Used_);
}

std::string TFirewallHandshake::Start() {
  // Every request carries the port, SOCKS in two bytes. On failure Start returns empty with State
  // Failed.
  if (Port_ <= 0 || Port_ > 0xFFFF) {
    Fail(TFailure::Protocol, "server port out of range for the firewall");
    return {};
  }
  std::string Out;
  switch (Type_) {
    case fwTunnel: {
      // host:port serves both as the CONNECT target and as the Host header.
      std::string Target = Host_ + ":" + std::to_string(Port_);
      Out = "CONNECT " + Target + " HTTP/1.0\r\nHost: " + Target + "\r\n";
      if (!User_.empty()) {
        // Basic scheme: base64 of user:password, sent only when a user is set.
        QByteArray Cred = QByteArray::fromStdString(User_ + ":" + Password_).toBase64();
        Out += "Proxy-Authorization: Basic " + Cred.toStdString() + "\r\n";
      }
      Out += "\r\n";
      Step_ = TStep::HttpReply;
      return Out;
    }
    case fwSocks4: {
      uint8_t Ip[4];
      if (!ParseIPv4(Host_, Ip)) {
        Fail(TFailure::Protocol, "SOCKS4 needs an IPv4 address, not " + Host_);
        return {};
      }
      // SOCKS4 version and connect command, then port, IPv4 address, user id and a closing zero
      // byte.
      Out = {'\x04', '\x01'};
      PutPort(Out, Port_);
      Out.append(reinterpret_cast<const char*>(Ip), 4);
      Out += User_;
      Out += '\0';
      Step_ = TStep::Socks4Reply;
      return Out;
    }
    case fwSocks5:
      // Each SOCKS5 name travels after a one-byte length, so 255 bytes is the most it can
      // describe.
      if (User_.size() > 255 || Password_.size() > 255 || Host_.size() > 255) {
        Fail(TFailure::Protocol, "SOCKS5 names are limited to 255 bytes");
        return {};
      }
      Step_ = TStep::Socks5Method;
      // Offer user/password only when there is one, so that the proxy cannot pick it empty.
      return User_.empty() ? std::string("\x05\x01\x00", 3) : std::string("\x05\x02\x00\x02", 4);
    default:
      Fail(TFailure::Protocol, "unknown firewall type " + std::to_string(Type_));
      return {};
  }
}

TFirewallHandshake::TState TFirewallHandshake::Feed(const char* Data, size_t Len, std::string& Send) {
  // After Done or Failed, input is neither stored nor parsed, so Rest stays as Finish left it.
  if (State_ != TState::Waiting) return State_;
  In_.append(Data, Len);
  return Parse(Send);
}

TFirewallHandshake::TState TFirewallHandshake::Parse(std::string& Send) {
  switch (Step_) {
    case TStep::HttpReply: return HttpReply();
    case TStep::Socks4Reply: return Socks4Reply();
    case TStep::Socks5Method: return Socks5Method(Send);
    case TStep::Socks5Auth: return Socks5Auth(Send);
    case TStep::Socks5Reply: return Socks5Reply();
  }
  return State_;
}

TFirewallHandshake::TState TFirewallHandshake::HttpReply() {
  // Waits for the blank line that ends the headers; bytes after it are the server's.
  size_t End = In_.find("\r\n\r\n");
  if (End == std::string::npos) {
    if (In_.size() > kMaxHttpReply) return Fail(TFailure::Protocol, "HTTP proxy answer too long");
    return State_;
  }
  std::string Status = In_.substr(0, In_.find("\r\n"));
  int Code = 0;
  // Code stays 0 unless the line starts with HTTP/ and a number follows the first space; e.g.
  // "HTTP/1.0 200 Connection established" gives 200.
  if (Status.compare(0, 5, "HTTP/") == 0) {
    size_t Space = Status.find(' ');
    if (Space != std::string::npos) Code = std::atoi(Status.c_str() + Space + 1);
  }
  if (Code == 0) return Fail(TFailure::Protocol, "not an HTTP proxy answer: " + Status);
  // Some proxies answer a refused password with 401 rather than 407.
  if (Code == 401 || Code == 407) return Fail(TFailure::AuthFailed, Status);
  // Only a 2xx status opens the tunnel; any other status is a refusal.
  if (Code < 200 || Code > 299) return Fail(TFailure::Refused, Status);
  return Finish(End + 4);
}

TFirewallHandshake::TState TFirewallHandshake::Socks4Reply() {
  // A SOCKS4 answer has a fixed 8 bytes: a zero byte, the result code (90 is granted), then port
  // and address.
  if (In_.size() < 8) return State_;
  if (In_[0] != 0) return Fail(TFailure::Protocol, "not a SOCKS4 answer");
  uint8_t Cd = uint8_t(In_[1]);
  if (Cd != 90) return Fail(TFailure::Refused, "SOCKS4 request refused, code " + std::to_string(Cd));
  return Finish(8);
}

std::string TFirewallHandshake::Socks5Connect() const {
  // SOCKS5 version, connect command and a reserved zero. Then the address: type 1 with four bytes,
  // or type 3 with a length-prefixed name.
  std::string Out{'\x05', '\x01', '\x00'};
  uint8_t Ip[4];
  if (ParseIPv4(Host_, Ip)) {
    Out += '\x01';
    Out.append(reinterpret_cast<const char*>(Ip), 4);
  } else {
    Out += '\x03';
    Out += char(Host_.size());
    Out += Host_;
  }
  PutPort(Out, Port_);
  return Out;
}

TFirewallHandshake::TState TFirewallHandshake::Socks5Method(std::string& Send) {
  if (In_.size() < 2) return State_;
  if (In_[0] != 5) return Fail(TFailure::Protocol, "not a SOCKS5 answer");
  uint8_t Method = uint8_t(In_[1]);
  // The method answer is removed so that the next step finds its own answer at the start of In_.
  In_.erase(0, 2);
  if (Method == 0) {
    Send += Socks5Connect();
    Step_ = TStep::Socks5Reply;
  } else if (Method == 2 && !User_.empty()) {
    // Sub-negotiation version 1, then user and password, each after a one-byte length; Start's 255
    // check keeps both in range.
    Send += '\x01';
    Send += char(User_.size());
    Send += User_;
    Send += char(Password_.size());
    Send += Password_;
    Step_ = TStep::Socks5Auth;
  } else {
    return Fail(TFailure::AuthFailed, "SOCKS5 proxy accepts none of the offered methods");
  }
  // The proxy's next answer may have come in the same read. Parsing again handles it without
  // waiting for another Feed.
  return In_.empty() ? State_ : Parse(Send);
}

TFirewallHandshake::TState TFirewallHandshake::Socks5Auth(std::string& Send) {
  if (In_.size() < 2) return State_;
  // The second byte is the status; 0 accepts the credentials.
  if (In_[1] != 0) return Fail(TFailure::AuthFailed, "SOCKS5 user or password refused");
  In_.erase(0, 2);
  Send += Socks5Connect();
  Step_ = TStep::Socks5Reply;
  return In_.empty() ? State_ : Parse(Send);
}

TFirewallHandshake::TState TFirewallHandshake::Socks5Reply() {
  // The reply code is judged as soon as two bytes arrive, so a refusal fails without waiting for
  // the address.
  if (In_.size() < 2) return State_;
  if (In_[0] != 5) return Fail(TFailure::Protocol, "not a SOCKS5 answer");
  uint8_t Rep = uint8_t(In_[1]);
  if (Rep != 0) return Fail(TFailure::Refused, "SOCKS5 request refused, reply " + std::to_string(Rep));
  // Byte 3 is the address type and, for a name, byte 4 is its length. Five bytes are needed to
  // know the total.
  if (In_.size() < 5) return State_;
  size_t AddrLen = 0;
  switch (In_[3]) {
    case 1: AddrLen = 4; break;
    case 3: AddrLen = 1 + uint8_t(In_[4]); break;
    case 4: AddrLen = 16; break;
    default: return Fail(TFailure::Protocol, "SOCKS5 answer with unknown address type");
  }
  // E.g. an IPv4 answer is 4 + 4 + 2 = 10 bytes; anything after that belongs to the server.
  size_t Total = 4 + AddrLen + 2;
  if (In_.size() < Total) return State_;
  return Finish(Total);
}
