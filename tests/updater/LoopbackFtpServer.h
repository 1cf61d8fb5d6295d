// The test FTP server (ftpserver.py beside this file) as a child process of the test.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// How the server shapes its downloads, as a poor line would; everything off by default.
struct TFtpServerShape {
  int BytesPerSecond = 0;  // > 0: sent in small steady pieces at this rate
  int CutAfter = 0;        // > 0: the data connection drops after this many bytes
  bool Endless = false;    // claims 1 TiB and is sent again and again without end
  QString Only;            // not empty: only the file of this name is shaped
};

class TFtpServer {
 public:
  ~TFtpServer() { Stop(); }
  // Serves Root to the updater's account and answers the port, 0 when the server did not
  // start.
  int Start(const QString& Root, const TFtpServerShape& Shape = {}) {
    QStringList Args{UPDATER_TEST_DIR "/ftpserver.py", Root};
    if (Shape.BytesPerSecond > 0) Args << "--rate" << QString::number(Shape.BytesPerSecond);
    if (Shape.CutAfter > 0) Args << "--cut-after" << QString::number(Shape.CutAfter);
    if (Shape.Endless) Args << "--endless";
    if (!Shape.Only.isEmpty()) Args << "--only" << Shape.Only;
    Process_.setStandardErrorFile(QProcess::nullDevice());
    Process_.start("/usr/bin/python3", Args);
    if (!Process_.waitForReadyRead(30000)) return 0;
    return Process_.readLine().trimmed().toInt();
  }
  // Gone at once, as when the line drops: open connections die with the process.
  void Stop() {
    Process_.kill();
    Process_.waitForFinished(5000);
  }

 private:
  QProcess Process_;
};
