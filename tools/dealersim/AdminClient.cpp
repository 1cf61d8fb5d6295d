#include "tools/dealersim/AdminClient.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>

#include <cstdio>
#include <optional>

namespace dealersim {

namespace {

// The control answers at once; a wait this long means the simulator is stuck.
constexpr int kWaitMs = 10000;
// An answer line is short; anything longer is not our control speaking.
constexpr qsizetype kMaxAnswer = 64 * 1024;
// Far below the control's longest line.
constexpr qsizetype kMaxSecret = 1024;

int Fail(const QString& Message) {
  std::fprintf(stderr, "dealersim admin: %s\n", qPrintable(Message));
  return kAdminNoAnswer;
}

// The next answer line, without its line end; none when the control says nothing more.
std::optional<QByteArray> NextAnswer(QTcpSocket& Socket, QByteArray& Received) {
  while (!Received.contains('\n') && Received.size() <= kMaxAnswer && Socket.waitForReadyRead(kWaitMs))
    Received += Socket.readAll();
  const qsizetype end = Received.indexOf('\n');
  if (end < 0) return std::nullopt;
  QByteArray answer = Received.left(end);
  Received.remove(0, end + 1);
  if (answer.endsWith('\r')) answer.chop(1);
  return answer;
}

}  // namespace

bool ReadAdminSecret(const QString& Path, std::string& Secret, QString& Error) {
  QFile file(Path);
  if (!file.open(QIODevice::ReadOnly)) {
    Error = "cannot be read: " + file.errorString();
    return false;
  }
  // One byte beyond the longest secret with its line end tells a longer line.
  QByteArray line = file.readLine(kMaxSecret + 4);
  if (line.endsWith('\n')) line.chop(1);
  if (line.endsWith('\r')) line.chop(1);
  if (line.isEmpty() || line.size() > kMaxSecret) {
    Error = QString("must start with a line of 1 to %1 bytes, the secret").arg(kMaxSecret);
    return false;
  }
  Secret = line.toStdString();
  return true;
}

int RunAdminClient(const QStringList& Arguments) {
  QStringList Args = Arguments;
  QString host = "127.0.0.1";
  std::string secret;
  while (Args.size() >= 2 && Args.front().startsWith("--")) {
    const QString option = Args.takeFirst();
    const QString value = Args.takeFirst();
    QString error;
    if (option == "--host")
      host = value;
    else if (option != "--secret")
      return Fail("unknown option " + option);
    else if (!ReadAdminSecret(value, secret, error))
      return Fail("--secret " + value + " " + error);
  }
  if (Args.size() < 2) return Fail("usage: dealersim admin [--host ADDR] [--secret FILE] PORT COMMAND...");
  bool ok = false;
  const uint port = Args.front().toUInt(&ok);
  if (!ok || port == 0 || port > 65535) return Fail(Args.front() + " is not a port");
  const QHostAddress address(host);
  if (address.isNull()) return Fail(host + " is not an address");
  const QByteArray line = Args.mid(1).join(' ').toUtf8();
  // A line break would smuggle a second command in after the first.
  if (line.contains('\n') || line.contains('\r')) return Fail("a command is one line");

  const QString where = QString("%1:%2").arg(host).arg(port);
  QTcpSocket socket;
  socket.connectToHost(address, quint16(port));
  if (!socket.waitForConnected(kWaitMs))
    return Fail("nothing listens on " + where + " (" + socket.errorString() +
                "); is the simulator running with this --admin-port?");
  if (!secret.empty()) socket.write(QByteArray::fromStdString(secret) + '\n');
  socket.write(line + '\n');
  QByteArray received;
  std::optional<QByteArray> answer = NextAnswer(socket, received);
  // The secret's line is answered first: "ok", or the refusal that ends the connection.
  if (answer && !secret.empty() && *answer == "ok") answer = NextAnswer(socket, received);
  if (!answer) return Fail("no answer from " + where + " (" + socket.errorString() + ")");
  std::printf("%s\n", answer->constData());
  return *answer == "ok" || answer->startsWith("ok ") ? kAdminAnsweredOk : kAdminAnsweredError;
}

}  // namespace dealersim
