/*
 * Listens on a loopback port and splits each client's byte stream into frames, using a fixed
 * terminator. A frame is a compressed body holding a 4-byte tag, a 2-byte command code and a
 * payload. For each frame it counts the code, keeps the code's last payload and asks the test's
 * script for that code how to answer. A reply echoes the request's tag, either at once or after a
 * timer. Pushes use tag 0. Each socket has its own reassembly buffer. The newest socket is the
 * target of Push and Drop.
 */
#include "FakeTradingServer.h"

#include <QTimer>

#include <cstring>
#include <stdexcept>

#include "Public/ToolsUtils.h"

namespace {
const QByteArray Terminator("SendOK");
}

FakeTradingServer::FakeTradingServer(const QString& Address, int Port) {
  connect(&Server_, &QTcpServer::newConnection, this, &FakeTradingServer::Accept);
  Server_.listen(QHostAddress(Address), quint16(Port));
}

// Copies the four bytes of the value in native byte order, so tests can build payload fields that
// match what Handle reads with memcpy.
std::string FakeTradingServer::Int32(int32_t V) {
  std::string S(4, '\0');
  std::memcpy(S.data(), &V, 4);
  return S;
}

int FakeTradingServer::Count(uint16_t Cmd) const {
  const auto It = Counts_.find(Cmd);
  return It == Counts_.end() ? 0 : It->second;
}

std::string FakeTradingServer::LastPayload(uint16_t Cmd) const {
  const auto It = LastPayloads_.find(Cmd);
  return It == LastPayloads_.end() ? std::string() : It->second;
}

void FakeTradingServer::Accept() {
  // Drains every pending connection. Each one in turn becomes Client_, so the last one accepted
  // receives pushes. On disconnect, its partial buffer is dropped before the socket is deleted.
  while (QTcpSocket* Socket = Server_.nextPendingConnection()) {
    Client_ = Socket;
    connect(Socket, &QTcpSocket::readyRead, this, [this, Socket] { Read(Socket); });
    connect(Socket, &QTcpSocket::disconnected, this, [this, Socket] {
      Buffers_.erase(Socket);
      Socket->deleteLater();
    });
  }
}

void FakeTradingServer::Drop() {
  if (Client_) Client_->abort();
}

void FakeTradingServer::Read(QTcpSocket* Socket) {
  QByteArray& Buffer = Buffers_[Socket];
  Buffer += Socket->readAll();
  // Loops while a terminator remains. Several frames that arrive in one read are each handled, and
  // a frame cut short stays in the buffer until its terminator arrives.
  for (qsizetype End = Buffer.indexOf(Terminator); End >= 0; End = Buffer.indexOf(Terminator)) {
    std::string Body = Buffer.left(End).toStdString();
    Buffer.remove(0, End + Terminator.size());
    try {
      DecompressStream(Body);
    } catch (const std::exception&) {
      continue;  // the client's keep-alive travels uncompressed
    }
    Handle(Socket, Body);
  }
}

void FakeTradingServer::Handle(QTcpSocket* Socket, const std::string& Body) {
  // A body shorter than tag plus code is ignored and is not counted. Counting and recording the
  // payload happen before the script lookup, so codes with no script are still visible to Count
  // and LastPayload.
  if (Body.size() < 6) return;
  uint32_t Tag;
  uint16_t Cmd;
  std::memcpy(&Tag, Body.data(), 4);
  std::memcpy(&Cmd, Body.data() + 4, 2);
  const std::string Payload = Body.substr(6);
  ++Counts_[Cmd];
  LastPayloads_[Cmd] = Payload;
  const auto It = Scripts_.find(Cmd);
  if (It == Scripts_.end()) return;
  const Answer A = It->second(Cmd, Payload);
  if (!A.Reply) return;
  // A guarded pointer becomes null if the socket is deleted before a delayed reply fires. Send
  // then returns without writing.
  QPointer<QTcpSocket> To(Socket);
  if (A.DelayMs == 0) return Send(To, Tag, A.Code, A.Payload);
  QTimer::singleShot(A.DelayMs, this, [To, Tag, A] { Send(To, Tag, A.Code, A.Payload); });
}

// With no client, or a client that has gone, Send returns without writing and the push is lost.
void FakeTradingServer::Push(uint16_t Code, const std::string& Payload) { Send(Client_, 0, Code, Payload); }

void FakeTradingServer::Send(QTcpSocket* Socket, uint32_t Tag, uint16_t Code, const std::string& Payload) {
  if (!Socket || Socket->state() != QAbstractSocket::ConnectedState) return;
  std::string Body(6, '\0');
  std::memcpy(Body.data(), &Tag, 4);
  std::memcpy(Body.data() + 4, &Code, 2);
  Body += Payload;
  CompressStream(Body);
  Socket->write(QByteArray::fromStdString(Body) + Terminator);
  Socket->flush();
}
