// Debian's stock web server (python3 -m http.server) serving a folder on loopback, as a child
// process of the test. It logs one line per request, which the tests count.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

class THttpServer {
 public:
  ~THttpServer() { Stop(); }

  // Serves Root on Port (0: a free one); the port, or 0 when the server did not start.
  int Start(const QString& Root, int Port = 0) {
    Process_.start("/usr/bin/python3", {"-u", "-m", "http.server", QString::number(Port), "--bind", "127.0.0.1",
                                        "--directory", Root});
    const QRegularExpression Banner(R"(port (\d+))");
    QString Output;
    while (Process_.waitForReadyRead(15000)) {
      Output += QString::fromUtf8(Process_.readAllStandardOutput());
      const auto Match = Banner.match(Output);
      if (Match.hasMatch()) return Match.captured(1).toInt();
    }
    return 0;
  }

  void Stop() {
    if (Process_.state() == QProcess::NotRunning) return;
    Process_.kill();
    Process_.waitForFinished(5000);
  }

  // The requests for Path served so far (any status).
  int Requests(const QString& Path) {
    Log_ += QString::fromUtf8(Process_.readAllStandardError());
    return int(Log_.count("\"GET " + Path + " "));
  }

 private:
  QProcess Process_;
  QString Log_;
};
