/*
 * Implements the test peer: frames are compressed and closed with the text SendOK, received bytes
 * are cut at each SendOK and decompressed into a list of bodies, and every wait pumps the Qt event
 * loop until a body it wants appears. Trading bodies begin with a 4-byte tag and a 2-byte code;
 * Request and WaitPush pick bodies by those, while WaitBody takes them in arrival order.
 */
#include "TestPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <cstring>

#include "Public/ToolsUtils.h"

// Done is checked before the clock, so a condition already true returns even with Ms 0; each pass
// processes events for at most 10 ms.
bool PumpUntil(const std::function<bool()>& Done, int Ms) {
  QElapsedTimer timer;
  timer.start();
  while (!Done()) {
    if (timer.elapsed() > Ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

std::string Digest(const std::string& Password) { return PasswordDigest(Password); }

bool TTestPeer::Connect(uint16_t Port, const QHostAddress& From) {
  QObject::connect(&Socket_, &QTcpSocket::readyRead, [this] { Read(); });
  // Binding to From first sets the source address the server sees.
  if (!Socket_.bind(From)) return false;
  Socket_.connectToHost(QHostAddress::LocalHost, Port);
  return PumpUntil([this] { return Connected(); });
}

void TTestPeer::SendRaw(const std::string& Bytes) { Socket_.write(Bytes.data(), qint64(Bytes.size())); }

void TTestPeer::SendBody(const std::string& Body) {
  std::string frame = Body;
  CompressStream(frame);
  SendRaw(frame + "SendOK");
}

void TTestPeer::Send(uint32_t Tag, uint16_t Code, const std::string& Payload) {
  std::string body(6, '\0');
  std::memcpy(body.data(), &Tag, 4);
  std::memcpy(body.data() + 4, &Code, 2);
  SendBody(body + Payload);
}

void TTestPeer::Read() {
  const QByteArray data = Socket_.readAll();
  Buffer_.append(data.constData(), std::size_t(data.size()));
  // Every frame in the buffer is cut out; a partial frame stays in Buffer_ until its SendOK
  // arrives.
  for (std::size_t end; (end = Buffer_.find("SendOK")) != std::string::npos;) {
    std::string body = Buffer_.substr(0, end);
    Buffer_.erase(0, end + 6);
    DecompressStream(body);
    Bodies_.push_back(body);
  }
}

std::optional<TPeerFrame> TTestPeer::Request(uint16_t Code, const std::string& Payload) {
  // Tags start at 0x1001 and only grow, so they never equal the 0 that pushes carry.
  const uint32_t tag = ++NextTag_;
  Send(tag, Code, Payload);
  std::optional<TPeerFrame> found;
  PumpUntil([&] {
    // Bodies shorter than a header and frames with other tags stay for other waits.
    for (auto it = Bodies_.begin(); it != Bodies_.end(); ++it) {
      if (it->size() < 6) continue;
      TPeerFrame frame;
      std::memcpy(&frame.Tag, it->data(), 4);
      if (frame.Tag != tag) continue;
      std::memcpy(&frame.Code, it->data() + 4, 2);
      frame.Payload = it->substr(6);
      Bodies_.erase(it);
      found = frame;
      return true;
    }
    return false;
  });
  return found;
}

std::optional<TPeerFrame> TTestPeer::WaitPush(uint16_t Code, const std::function<bool(const TPeerFrame&)>& Match,
                                              int Ms) {
  std::optional<TPeerFrame> found;
  PumpUntil(
      [&] {
        for (auto it = Bodies_.begin(); it != Bodies_.end(); ++it) {
          if (it->size() < 6) continue;
          TPeerFrame frame;
          std::memcpy(&frame.Tag, it->data(), 4);
          std::memcpy(&frame.Code, it->data() + 4, 2);
          frame.Payload = it->substr(6);
          // Only tag-0 frames of this code that Match accepts are taken; an empty Match accepts
          // all.
          if (frame.Tag != 0 || frame.Code != Code || (Match && !Match(frame))) continue;
          Bodies_.erase(it);
          found = frame;
          return true;
        }
        return false;
      },
      Ms);
  return found;
}

std::optional<std::string> TTestPeer::WaitBody(int Ms) {
  // Times out with nullopt; otherwise the oldest body is removed and returned.
  if (!PumpUntil([this] { return !Bodies_.empty(); }, Ms)) return std::nullopt;
  std::string body = Bodies_.front();
  Bodies_.erase(Bodies_.begin());
  return body;
}

bool TTestPeer::WaitClosed(int Ms) {
  return PumpUntil([this] { return Socket_.state() == QAbstractSocket::UnconnectedState; }, Ms);
}
