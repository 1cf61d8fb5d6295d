// The transport of every connection: a TCP client, optionally through a firewall, that sends
// and receives frames ended by "SendOK", optionally compressed, with a keep-alive that also
// reconnects.
#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/transport/UEndpoint.h"

class QTcpSocket;
class QTimer;
class TFrameSplitter;
class TFrameInflater;
class TFirewallHandshake;

class TIPClientBase : public QObject {
  Q_OBJECT

 public:
  static constexpr int kKeepAliveInterval = 5000;
  static constexpr int kConnectWait = 5000;

  explicit TIPClientBase(QObject* Owner = nullptr);
  ~TIPClientBase() override;

  TEndpoint Endpoint;
  const std::string EOL;  // kFrameEOL: what is sent after a frame is what the splitter cuts at
  bool Compress = false;
  bool KeepAlive = false;
  bool WasConnected = false;
  bool ErrorSeen = false;
  // Seconds a connect attempt may take, the proxy's answers included.
  int Timeout = 60;
  // How long SetConnected(true) keeps the event loop running while it waits.
  int ConnectWait = kConnectWait;

  bool Connected() const;
  void SetConnected(bool Value);
  void SendData(const uint8_t* Data, int Len);

  void SetKeepAliveInterval(int Millis);
  // Neither a frame nor its inflated body may be larger; 64 MiB unless changed.
  void SetMaxFrameSize(size_t Bytes);

  // Bytes as they come from the server, after any firewall exchange.
  void DataIn(const char* Data, size_t Len);

  // The code and description that the error line gives for a socket error.
  static int ErrorCode(QAbstractSocket::SocketError Error, std::string& Description);

 signals:
  void OnConnected(const std::string& RemoteHost, int RemotePort);
  void OnDisconnected(const std::string& RemoteHost, int RemotePort);
  // Data wraps the frame without a copy: it is valid during the call only.
  void OnClientRecvData(const std::string& RemoteHost, const QByteArray& Data, int RemotePort);

 protected:
  // Receives every complete frame body, inflated when Compress is set.
  virtual void DoClientRevData(const uint8_t* Data, int Len);
  // Compresses when asked, appends the terminator and hands the frame to the socket.
  bool WriteFrame(std::string Body);
  // Keeps the event loop running until Done() or Millis have passed. False when Done() was
  // never true, or when this object was destroyed meanwhile (then nothing may be touched).
  bool DispatchUntil(const std::function<bool()>& Done, int Millis);
  // The socket's error event: sets ErrorSeen and writes the error line.
  void SocketError(int Code, const std::string& Description);

 private:
  void SocketConnected();
  void SocketReadable();
  void SocketDisconnected();
  void SocketFailed(QAbstractSocket::SocketError Error);
  void FirewallIn(const char* Data, size_t Len);
  void FirewallFailed();
  void Linked();
  void KeepAliveTick();
  void ConnectTimedOut();

  QTcpSocket* Socket_;
  QTimer* KeepAliveTimer_;
  QTimer* ConnectTimer_;
  std::unique_ptr<TFrameSplitter> Splitter_;
  std::unique_ptr<TFrameInflater> Inflater_;
  std::unique_ptr<TFirewallHandshake> Firewall_;
  std::vector<char> Chunk_;
  size_t MaxFrame_;
  bool ConnectSignal_ = false;
  bool Linked_ = false;  // connected to the server itself, past any firewall
};
