// A scripted trading peer on loopback: answers each command code with what the test says,
// optionally late, and can push frames of its own.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class FakeTradingServer : public QObject {
 public:
  struct Answer {
    bool Reply = true;  // false: stay silent
    uint16_t Code = 0;
    std::string Payload;
    int DelayMs = 0;
  };
  using Script = std::function<Answer(uint16_t Cmd, const std::string& Payload)>;

  static Answer Reply(uint16_t Code, std::string Payload = {}, int DelayMs = 0) {
    return Answer{true, Code, std::move(Payload), DelayMs};
  }
  static Answer Silent() { return Answer{false, 0, {}, 0}; }
  // A script that always gives the same answer.
  static Script Always(Answer A) {
    return [A](uint16_t, const std::string&) { return A; };
  }

  // Any free port on 127.0.0.1 unless told otherwise.
  explicit FakeTradingServer(const QString& Address = "127.0.0.1", int Port = 0);
  int Port() const { return int(Server_.serverPort()); }
  bool Listening() const { return Server_.isListening(); }

  // Answers for one command code; codes without a script get no answer.
  void On(uint16_t Cmd, Script Handler) { Scripts_[Cmd] = std::move(Handler); }
  void Push(uint16_t Code, const std::string& Payload);
  // Closes the newest connection from the server's side.
  void Drop();

  int Count(uint16_t Cmd) const;
  std::string LastPayload(uint16_t Cmd) const;

  static std::string Int32(int32_t V);

 private:
  void Accept();
  void Read(QTcpSocket* Socket);
  void Handle(QTcpSocket* Socket, const std::string& Body);
  static void Send(QTcpSocket* Socket, uint32_t Tag, uint16_t Code, const std::string& Payload);

  QPointer<QTcpSocket> Client_;  // the newest connection: pushes go there
  std::map<QTcpSocket*, QByteArray> Buffers_;
  std::map<uint16_t, Script> Scripts_;
  std::map<uint16_t, int> Counts_;
  std::map<uint16_t, std::string> LastPayloads_;
  // Last, so that its connections close while the state above still exists.
  QTcpServer Server_;
};
