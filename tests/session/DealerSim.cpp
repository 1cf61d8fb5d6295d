/*
 * Runs the dealer simulator as a child process with every port set to 0, then reads the first line
 * it prints to learn the ports it bound. Admin opens a new connection for each line and returns
 * one trimmed reply line. The destructor kills the process and waits for it to exit.
 */
#include "DealerSim.h"

#include <QRegularExpression>
#include <QTcpSocket>

DealerSim::DealerSim(const QStringList& Extra) {
  const QString Program = QStringLiteral(QMX_BINARY_DIR) + "/tools/dealersim/dealersim";
  QStringList Args{"--data",       Data_.path(), "--db",          ":memory:", "--trade-port", "0",
                   "--quote-port", "0",          "--chart-port",  "0",        "--admin-port", "0",
                   "--tick-ms",    "100"};
  Process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  Process_.start(Program, Args + Extra);
  // If the process fails to start, or its first line does not match the pattern, every port stays
  // 0, so Started() returns false.
  if (!Process_.waitForStarted(5000)) return;
  const QRegularExpression Ports("trading [^:]+:(\\d+) quote (\\d+) chart \\d+ admin (\\d+)");
  QByteArray Out;
  while (!Out.contains('\n') && Process_.waitForReadyRead(10000)) Out += Process_.readAllStandardOutput();
  // The pattern needs all four port fields but keeps only the trade, quote and admin ports. The
  // trading host is skipped up to the colon before its port.
  const QRegularExpressionMatch M = Ports.match(QString::fromUtf8(Out));
  if (!M.hasMatch()) return;
  TradePort = M.captured(1).toInt();
  QuotePort = M.captured(2).toInt();
  AdminPort = M.captured(3).toInt();
}

DealerSim::~DealerSim() {
  Process_.kill();
  Process_.waitForFinished(5000);
}

std::string DealerSim::Admin(const std::string& Line) {
  QTcpSocket Socket;
  Socket.connectToHost("127.0.0.1", quint16(AdminPort));
  // Without a connection the caller gets this text, so a check that the reply begins with "ok"
  // fails and no exception is thrown.
  if (!Socket.waitForConnected(5000)) return "error no admin connection";
  Socket.write(QByteArray::fromStdString(Line + "\n"));
  while (!Socket.canReadLine() && Socket.waitForReadyRead(5000)) {
  }
  return Socket.readLine().trimmed().toStdString();
}
