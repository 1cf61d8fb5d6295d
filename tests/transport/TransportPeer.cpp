/*
 * Provides the helpers for the transport tests and the loopback peer they talk to. Spin runs the
 * Qt event loop until a condition holds or time runs out. PeerDeflate and PeerInflate use zlib
 * one-shot calls behind a 4-byte little-endian prefix that holds the uncompressed size.
 * TTransportPeer accepts one client at a time and keeps every byte it received. It cuts that
 * stream at each "SendOK" and hands the body before it to OnFrame.
 */
#include "tests/transport/TransportPeer.h"

#include <zlib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <fstream>
#include <stdexcept>

#include "Public/DebugLog.h"

// The 5 ms timer wakes WaitForMoreEvents regularly, so the deadline is checked even when no other
// event arrives. Done() is asked once more at the end, so a condition met at the deadline still
// counts.
bool Spin(const std::function<bool()>& Done, int Millis) {
  QElapsedTimer Clock;
  Clock.start();
  QTimer Tick;
  Tick.start(5);
  while (!Done() && Clock.elapsed() < Millis)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return Done();
}

void SpinFor(int Millis) { Spin([] { return false; }, Millis); }

// Writes the uncompressed size into the prefix. A body of 70003 bytes gives 73 11 01 00. Out
// starts at the worst-case size from compressBound and is cut down to the size compress2 reports.
std::string PeerDeflate(const std::string& Body) {
  uLongf Size = compressBound(Body.size());
  std::string Out(4 + Size, '\0');
  for (int I = 0; I < 4; ++I) Out[I] = char((Body.size() >> (8 * I)) & 0xFF);
  if (compress2(reinterpret_cast<Bytef*>(&Out[4]), &Size, reinterpret_cast<const Bytef*>(Body.data()), Body.size(),
                Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::runtime_error("compress2 failed");
  Out.resize(4 + Size);
  return Out;
}

// Uses the size in the prefix as the output capacity. Instead of throwing, it returns marker
// strings, so tests can still compare bodies.
std::string PeerInflate(const std::string& Packed) {
  if (Packed.size() < 4) return "<short>";
  uLongf Size = uint8_t(Packed[0]) | uint8_t(Packed[1]) << 8 | uint8_t(Packed[2]) << 16 | uLongf(uint8_t(Packed[3])) << 24;
  std::string Out(Size, '\0');
  if (uncompress(reinterpret_cast<Bytef*>(Out.data()), &Size, reinterpret_cast<const Bytef*>(Packed.data() + 4),
                 Packed.size() - 4) != Z_OK)
    return "<damaged>";
  Out.resize(Size);
  return Out;
}

std::string TradingBody(uint32_t Tag, uint16_t Code, const std::string& Payload) {
  std::string B;
  for (int I = 0; I < 4; ++I) B += char((Tag >> (8 * I)) & 0xFF);
  B += char(Code & 0xFF);
  B += char(Code >> 8);
  return B + Payload;
}

// Listening on port 0 lets the system pick a free port. The server closes when S goes out of
// scope, which leaves the port unused.
quint16 UnusedPort() {
  QTcpServer S;
  S.listen(QHostAddress::LocalHost, 0);
  return S.serverPort();
}

namespace {
std::string ReadLog() {
  std::ifstream F(DebugLogFileName(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(F), {});
}
}  // namespace

// Start_ is the size of the log file at construction. Text returns only the bytes written after
// that, or nothing if the file has not grown.
TLogTail::TLogTail() : Start_(ReadLog().size()) {}

std::string TLogTail::Text() const {
  std::string All = ReadLog();
  return All.size() > Start_ ? All.substr(Start_) : std::string();
}

TTransportPeer::TTransportPeer() {
  connect(&Server_, &QTcpServer::newConnection, this, &TTransportPeer::Accept);
  if (!Server_.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("peer cannot listen");
}

bool TTransportPeer::HasClient() const {
  return Client_ && Client_->state() == QAbstractSocket::ConnectedState;
}

// A new connection replaces the current client. The old socket is deleted later, and the buffer
// and the cut position start over.
void TTransportPeer::Accept() {
  while (QTcpSocket* S = Server_.nextPendingConnection()) {
    if (Client_) Client_->deleteLater();
    Client_ = S;
    Received_.clear();
    Cut_ = 0;
    ++Accepted_;
    connect(S, &QTcpSocket::readyRead, this, &TTransportPeer::Read);
  }
}

// Cut_ marks where the unsplit bytes begin, and Received_ is never trimmed, so Received() shows
// the whole stream. A frame split across reads waits until its terminator has arrived.
void TTransportPeer::Read() {
  if (!Client_) return;
  Received_ += Client_->readAll().toStdString();
  for (size_t End; (End = Received_.find("SendOK", Cut_)) != std::string::npos; Cut_ = End + 6) {
    std::string Body = Received_.substr(Cut_, End - Cut_);
    if (OnFrame) OnFrame(Body);
  }
}

void TTransportPeer::Send(const std::string& Bytes) {
  if (!Client_) return;
  Client_->write(Bytes.data(), qint64(Bytes.size()));
  Client_->flush();
}

void TTransportPeer::SendFrame(const std::string& Body, bool Compressed) {
  Send((Compressed ? PeerDeflate(Body) : Body) + "SendOK");
}

// abort closes at once without flushing, so the client sees the connection drop.
void TTransportPeer::Drop() {
  if (Client_) Client_->abort();
}
