/*
 * Exercises TAccountFiles, which keeps per-account JSON object files under a root folder. A
 * written object reads back equal, and a missing file reads as an empty object with no complaint.
 * A file that cannot be read as an object within the size bound is moved aside to a .broken copy,
 * and the complaint names that copy. Each test uses its own QTemporaryDir as root, so nothing
 * carries over between cases.
 */
#include "client/model/UAccountFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

void WriteRaw(const QString& Path, const QByteArray& Data) {
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write(Data);
}

TEST(AccountFiles, WrittenObjectReadsBackWhole) {
  QTemporaryDir Root;
  const TAccountFiles Files(Root.path(), 100001);
  const QJsonObject Written{{"tabs", QJsonArray{"EURUSD", "XAUUSD"}}, {"active", 1}};
  QString Error;
  ASSERT_TRUE(Files.WriteObject("workspace.json", Written, Error)) << Error.toStdString();

  QString Complaint;
  EXPECT_EQ(Files.ReadObject("workspace.json", 1 << 20, Complaint), Written);
  EXPECT_TRUE(Complaint.isEmpty());
  EXPECT_FALSE(QFile::exists(Files.PathOf("workspace.json") + ".broken"));
}

TEST(AccountFiles, MissingFileIsAnEmptyObjectWithoutComplaint) {
  QTemporaryDir Root;
  QString Complaint;
  EXPECT_TRUE(TAccountFiles(Root.path(), 100001).ReadObject("alerts.json", 1024, Complaint).isEmpty());
  EXPECT_TRUE(Complaint.isEmpty());
}

TEST(AccountFiles, BrokenFileIsSetAsideAndTheNextWriteStartsClean) {
  struct Case {
    const char* Name;
    QByteArray Data;
  };
  const Case Cases[] = {
      {"truncated", R"({"tabs": ["EURUSD", )"},
      {"an array", "[1, 2, 3]"},
      {"binary", QByteArray("\x00\xff\xfe{", 4)},
      {"too large", "{\"pad\": \"" + QByteArray(2048, 'x') + "\"}"},
      {"nested deeper than the parser allows", QByteArray(5000, '[') + QByteArray(5000, ']')},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    QTemporaryDir Root;
    const TAccountFiles Files(Root.path(), 100001);
    QString Error;
    // A first good write makes the account folder that WriteRaw then writes into.
    ASSERT_TRUE(Files.WriteObject("workspace.json", {}, Error));
    WriteRaw(Files.PathOf("workspace.json"), C.Data);

    QString Complaint;
    EXPECT_TRUE(Files.ReadObject("workspace.json", 1024, Complaint).isEmpty());
    EXPECT_TRUE(Complaint.contains("workspace.json.broken")) << Complaint.toStdString();
    EXPECT_FALSE(QFile::exists(Files.PathOf("workspace.json")));

    QFile Aside(Files.PathOf("workspace.json.broken"));
    ASSERT_TRUE(Aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(Aside.readAll(), C.Data);

    const QJsonObject Fresh{{"active", 0}};
    // Once the broken file is set aside its name is free, and a fresh write reads back without
    // complaint.
    ASSERT_TRUE(Files.WriteObject("workspace.json", Fresh, Error));
    Complaint.clear();
    EXPECT_EQ(Files.ReadObject("workspace.json", 1024, Complaint), Fresh);
  }
}

TEST(AccountFiles, AccountsKeepSeparateFolders) {
  QTemporaryDir Root;
  QString Error, Complaint;
  ASSERT_TRUE(TAccountFiles(Root.path(), 100001).WriteObject("alerts.json", {{"n", 1}}, Error));
  // Same root but a different account number: the second account sees nothing the first wrote.
  EXPECT_TRUE(TAccountFiles(Root.path(), 100002).ReadObject("alerts.json", 1024, Complaint).isEmpty());
}

}  // namespace
