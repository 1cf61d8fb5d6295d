// The test FTP server (ftpserver.py beside this file) as a child process of the test.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

class TFtpServer {
 public:
  ~TFtpServer() {
    Process_.kill();
    Process_.waitForFinished(5000);
  }
  // Serves Root to the updater's account and answers the port, 0 when the server did not
  // start; BytesPerSecond > 0 throttles the transfers.
  int Start(const QString& Root, int BytesPerSecond = 0) {
    QStringList Args{UPDATER_TEST_DIR "/ftpserver.py", Root};
    if (BytesPerSecond > 0) Args << QString::number(BytesPerSecond);
    Process_.setStandardErrorFile(QProcess::nullDevice());
    Process_.start("/usr/bin/python3", Args);
    if (!Process_.waitForReadyRead(30000)) return 0;
    return Process_.readLine().trimmed().toInt();
  }

 private:
  QProcess Process_;
};
