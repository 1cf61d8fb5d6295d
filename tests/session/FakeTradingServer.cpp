#include "FakeTradingServer.h"

#include <QTimer>

#include <cstring>
#include <stdexcept>

#include "Public/ToolsUtils.h"

namespace {
const QByteArray Terminator("SendOK");
}

FakeTradingServer::FakeTradingServer() {
  connect(&Server_, &QTcpServer::newConnection, this, &FakeTradingServer::Accept);
  Server_.listen(QHostAddress::LocalHost, 0);
}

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
  while (QTcpSocket* Socket = Server_.nextPendingConnection()) {
    if (Client_) Client_->deleteLater();
    Client_ = Socket;
    Buffer_.clear();
    connect(Socket, &QTcpSocket::readyRead, this, &FakeTradingServer::Read);
  }
}

void FakeTradingServer::Drop() {
  if (Client_) Client_->abort();
}

void FakeTradingServer::Read() {
  Buffer_ += Client_->readAll();
  for (qsizetype End = Buffer_.indexOf(Terminator); End >= 0; End = Buffer_.indexOf(Terminator)) {
    std::string Body = Buffer_.left(End).toStdString();
    Buffer_.remove(0, End + Terminator.size());
    try {
      DecompressStream(Body);
    } catch (const std::exception&) {
      continue;  // the client's keep-alive travels uncompressed
    }
    Handle(Body);
  }
}

void FakeTradingServer::Handle(const std::string& Body) {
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
  if (A.DelayMs == 0) return Send(Tag, A.Code, A.Payload);
  QTimer::singleShot(A.DelayMs, this, [this, Tag, A] { Send(Tag, A.Code, A.Payload); });
}

void FakeTradingServer::Push(uint16_t Code, const std::string& Payload) { Send(0, Code, Payload); }

void FakeTradingServer::Send(uint32_t Tag, uint16_t Code, const std::string& Payload) {
  if (!Client_) return;
  std::string Body(6, '\0');
  std::memcpy(Body.data(), &Tag, 4);
  std::memcpy(Body.data() + 4, &Code, 2);
  Body += Payload;
  CompressStream(Body);
  Client_->write(QByteArray::fromStdString(Body) + Terminator);
  Client_->flush();
}
