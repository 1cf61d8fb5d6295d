#include "tools/dealersim/AdminClient.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <cstdio>

namespace dealersim {

namespace {

// The control answers at once; a wait this long means the simulator is stuck.
constexpr int kWaitMs = 10000;
// An answer line is short; anything longer is not our control speaking.
constexpr qsizetype kMaxAnswer = 64 * 1024;

int Fail(const QString& Message) {
  std::fprintf(stderr, "dealersim admin: %s\n", qPrintable(Message));
  return kAdminNoAnswer;
}

}  // namespace

int RunAdminClient(const QStringList& Args) {
  if (Args.size() < 2) return Fail("usage: dealersim admin PORT COMMAND...");
  bool ok = false;
  const uint port = Args.front().toUInt(&ok);
  if (!ok || port == 0 || port > 65535) return Fail(Args.front() + " is not a port");
  const QByteArray line = Args.mid(1).join(' ').toUtf8();
  // A line break would smuggle a second command in after the first.
  if (line.contains('\n') || line.contains('\r')) return Fail("a command is one line");

  const QString where = QString("127.0.0.1:%1").arg(port);
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, quint16(port));
  if (!socket.waitForConnected(kWaitMs))
    return Fail("nothing listens on " + where + " (" + socket.errorString() +
                "); is the simulator running with this --admin-port?");
  socket.write(line + '\n');
  QByteArray answer;
  while (!answer.contains('\n') && answer.size() <= kMaxAnswer && socket.waitForReadyRead(kWaitMs))
    answer += socket.readAll();
  const qsizetype end = answer.indexOf('\n');
  if (end < 0) return Fail("no answer from " + where + " (" + socket.errorString() + ")");
  answer.truncate(end);
  if (answer.endsWith('\r')) answer.chop(1);
  std::printf("%s\n", answer.constData());
  return answer == "ok" || answer.startsWith("ok ") ? kAdminAnsweredOk : kAdminAnsweredError;
}

}  // namespace dealersim
