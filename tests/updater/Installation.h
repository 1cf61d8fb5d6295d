// A program folder beside an FTP server's folder, with stand-in programs that record how
// they were started: what the updater's engine and window tests run against.
#pragma once

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "tests/updater/LoopbackFtpServer.h"
#include "tools/mkmanifest/ManifestText.h"
#include "updater/UUpdateItem.h"

// Readable failure messages for lists of names.
inline void PrintTo(const QString& Text, std::ostream* Out) { *Out << '"' << Text.toStdString() << '"'; }

inline void WriteFile(const QString& Path, const QByteArray& Bytes) {
  QDir().mkpath(QFileInfo(Path).path());
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly)) << Path.toStdString();
  File.write(Bytes);
}

inline QByteArray ReadFile(const QString& Path) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

inline std::string Md5(const QByteArray& Bytes) {
  return QCryptographicHash::hash(Bytes, QCryptographicHash::Md5).toHex().toStdString();
}

// A program that writes its own name and arguments, prefixed by Tag, beside itself.
inline QByteArray StandIn(const char* Tag) {
  return QByteArray("#!/bin/sh\necho \"") + Tag +
         " $(basename \"$0\") $*\" > \"$(dirname \"$0\")/launched.txt\"\n";
}

// The list's record of a file that holds Content: its checksum and size.
inline TUpdateItem Item(const std::string& SourcePath, const std::string& DesPath, const std::string& FileName,
                        const QByteArray& Content) {
  TUpdateItem Result;
  Result.SourcePath = SourcePath;
  Result.DesPath = DesPath;
  Result.FileName = FileName;
  Result.CheckSum = Md5(Content);
  Result.FileSize = int32_t(Content.size());
  return Result;
}

// A loopback port that nobody listens on: bound once by the system's choice, then released.
inline int ClosedPort() {
  int Fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t Len = sizeof Address;
  bind(Fd, reinterpret_cast<sockaddr*>(&Address), Len);
  getsockname(Fd, reinterpret_cast<sockaddr*>(&Address), &Len);
  close(Fd);
  return ntohs(Address.sin_port);
}

class TInstallation {
 public:
  TInstallation() {
    QDir(Root_.path()).mkpath("prog");
    QDir(Root_.path()).mkpath("server");
  }

  QString Prog(const QString& Name = {}) const { return Root_.filePath("prog/" + Name); }
  QString Server(const QString& Name = {}) const { return Root_.filePath("server/" + Name); }
  QString Root(const QString& Name) const { return Root_.filePath(Name); }

  void InstallStandIn(const QString& Name, const char* Tag = "old") {
    WriteFile(Prog(Name), StandIn(Tag));
    chmod(Prog(Name).toLocal8Bit().constData(), 0755);
  }

  void WriteManifest(int Port, const std::string& SoftName = "Orvalle Trade",
                     const std::string& CompanyName = "Orvalle") {
    TManifestSource Manifest;
    Manifest.Record.SoftName = SoftName;
    Manifest.Record.CompanyName = CompanyName;
    Manifest.Record.UpdateHost = "127.0.0.1";
    Manifest.Record.UpdatePort = Port;
    Manifest.Record.ClientUpdateFile = "client.lst";
    Manifest.Record.AdminUpdateFile = "admin.lst";
    Manifest.Record.ManageUpdateFile = "manage.lst";
    WriteFile(Prog("Distribution.dst"), QByteArray::fromStdString(ManifestBytes(Manifest)));
  }

  void WriteList(const QString& Name, const std::vector<TUpdateItem>& Items, const QByteArray& Tail = {}) {
    std::string Block;
    for (const TUpdateItem& I : Items) ASSERT_TRUE(I.WriteToStream(Block));
    WriteFile(Server(Name), QByteArray::fromStdString(Block) + Tail);
  }

  void StartServer(const TFtpServerShape& Shape = {}) {
    int Port = Server_.Start(Server(), Shape);
    ASSERT_GT(Port, 0) << "FTP server did not start";
    WriteManifest(Port);
  }

  void StopServer() { Server_.Stop(); }

  // What the started program wrote, once it has run; a loaded machine may take its time.
  std::string Launched() {
    const QString Path = Prog("launched.txt");
    for (int I = 0; I < 600 && ReadFile(Path).isEmpty(); ++I) QThread::msleep(50);
    return ReadFile(Path).trimmed().toStdString();
  }

  QStringList ProgEntries() const {
    return QDir(Prog()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  }

 private:
  QTemporaryDir Root_;
  TFtpServer Server_;
};
