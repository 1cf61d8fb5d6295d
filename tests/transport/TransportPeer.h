// A loopback server for the transport tests, written without the transport's own classes: it
// splits at the terminator with a plain search and compresses with zlib's one-shot calls.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdint>
#include <functional>
#include <string>

// Keeps the event loop running until Done() or Millis have passed; answers Done().
bool Spin(const std::function<bool()>& Done, int Millis = 5000);
void SpinFor(int Millis);

std::string PeerDeflate(const std::string& Body);
std::string PeerInflate(const std::string& Packed);
// tag, code, payload: the trading connection's frame body.
std::string TradingBody(uint32_t Tag, uint16_t Code, const std::string& Payload);
// A port on loopback that nothing listens on.
quint16 UnusedPort();

// What the debug log gained since construction.
class TLogTail {
 public:
  TLogTail();
  std::string Text() const;

 private:
  size_t Start_;
};

class TTransportPeer : public QObject {
 public:
  TTransportPeer();
  quint16 Port() const { return Server_.serverPort(); }
  int Connections() const { return Accepted_; }
  bool HasClient() const;
  // Every byte the current client sent.
  const std::string& Received() const { return Received_; }
  void Send(const std::string& Bytes);
  void SendFrame(const std::string& Body, bool Compressed);
  void Drop();

  // Raw bodies as they arrive, split at the terminator.
  std::function<void(const std::string& Body)> OnFrame;

 private:
  void Accept();
  void Read();

  QTcpServer Server_;
  QPointer<QTcpSocket> Client_;
  std::string Received_;
  size_t Cut_ = 0;
  int Accepted_ = 0;
};
