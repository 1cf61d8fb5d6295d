// A minimal client of the simulator's three ports for the protocol tests: frames built and
// cut by hand, every wait pumping the one event loop that the server runs on too.
#pragma once

#include <QHostAddress>
#include <QTcpSocket>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TPeerFrame {
  uint32_t Tag = 0;
  uint16_t Code = 0;
  std::string Payload;
};

// Waits are bounded generously: a loaded machine may be slow, and a passing wait ends early.
constexpr int kPeerWaitMs = 20000;

// Runs the event loop until Done answers true or Ms pass; answers Done's last value.
bool PumpUntil(const std::function<bool()>& Done, int Ms = kPeerWaitMs);

class TTestPeer {
 public:
  // From a loopback address of its own (127.0.0.2 and on reach the server as other machines).
  bool Connect(uint16_t Port, const QHostAddress& From = QHostAddress::LocalHost);
  bool Connected() const { return Socket_.state() == QAbstractSocket::ConnectedState; }
  void SendRaw(const std::string& Bytes);
  // Compressed body plus the terminator.
  void SendBody(const std::string& Body);
  void Send(uint32_t Tag, uint16_t Code, const std::string& Payload);

  // Sends a request with a fresh tag and waits for the frame that echoes it.
  std::optional<TPeerFrame> Request(uint16_t Code, const std::string& Payload = {});
  // Waits for a trading frame with tag 0 and this code that Match accepts, and takes it.
  std::optional<TPeerFrame> WaitPush(uint16_t Code, const std::function<bool(const TPeerFrame&)>& Match = {},
                                     int Ms = kPeerWaitMs);
  // Waits for any received body (quote and chart connections) and takes the oldest.
  std::optional<std::string> WaitBody(int Ms = kPeerWaitMs);
  // Waits until the server closes the connection.
  bool WaitClosed(int Ms = kPeerWaitMs);
  void DropReceived() { Bodies_.clear(); }
  std::size_t Received() const { return Bodies_.size(); }

 private:
  void Read();

  QTcpSocket Socket_;
  std::string Buffer_;
  std::vector<std::string> Bodies_;
  uint32_t NextTag_ = 0x1000;
};

// The digest of the password as it travels: the first 16 hex digits of the MD5 of the
// trimmed, upper-cased password.
std::string Digest(const std::string& Password);
