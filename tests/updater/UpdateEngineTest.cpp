// The update run without a window, against a real FTP server on loopback.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>

#include "tests/updater/Installation.h"
#include "updater/UUpdateEngine.h"
#include "updater/UUpdateItem.h"

void PrintTo(TUpdateState State, std::ostream* Out) {
  const char* const Names[] = {"Checking", "Downloading", "Finished"};
  *Out << Names[int(State)];
}

namespace {

using enum TUpdateState;

struct TRun {
  bool Ok = false;
  std::vector<TUpdateState> States;
};

// The whole sequence as the window runs it: the update, then the target started.
TRun RunEngine(const TInstallation& I) {
  TUpdateEngine Engine(I.Prog().toStdString());
  TRun Run;
  Engine.OnStateChanged = [&Run](TUpdateState State) { Run.States.push_back(State); };
  Run.Ok = Engine.RunUpdate();
  EXPECT_TRUE(Engine.LaunchTarget());
  return Run;
}

TEST(UpdateEngine, UpToDateInstallationDownloadsNothing) {
  TInstallation I;
  I.InstallStandIn("qmxpro");
  WriteFile(I.Prog("Chart.ind"), "local library");
  WriteFile(I.Server("files/Chart.ind"), "server library");
  const std::string LocalSum = QString::fromStdString(Md5("local library")).toUpper().toStdString();
  I.WriteList("client.lst", {Item("files", "", "Chart.ind", LocalSum),
                             Item("files", "", "qmxpro", Md5(StandIn("old")))});
  I.StartServer();

  const TRun Run = RunEngine(I);

  EXPECT_EQ(ReadFile(I.Prog("Chart.ind")), "local library");
  EXPECT_EQ(I.Launched(), "old qmxpro -QMXUM");
  EXPECT_TRUE(Run.Ok);
  EXPECT_EQ(Run.States, std::vector<TUpdateState>({Checking, Downloading, Finished}));
}

TEST(UpdateEngine, ChangedFilesAreReplacedAndFilesGoneFromServerDeleted) {
  TInstallation I;
  I.InstallStandIn("qmxpro", "old");
  WriteFile(I.Server("v2/qmxpro"), StandIn("new"));
  WriteFile(I.Prog("lang/Simplified.lng"), "old texts");
  WriteFile(I.Server("v2/lang/Simplified.lng"), "new texts");
  WriteFile(I.Prog("retired.dat"), "stale");
  WriteFile(I.Server("v2/added.dat"), "added");
  I.WriteList("client.lst", {Item("v2", "", "qmxpro", Md5(StandIn("new"))),
                             Item("v2\\lang", "lang", "Simplified.lng", Md5("new texts")),
                             Item("v2", "", "retired.dat", Md5("retired")),
                             Item("/v2/", "./", "added.dat", Md5("added"))});
  I.StartServer();

  EXPECT_TRUE(RunEngine(I).Ok);

  EXPECT_EQ(Md5(ReadFile(I.Prog("qmxpro"))), Md5(StandIn("new")));
  EXPECT_EQ(ReadFile(I.Prog("lang/Simplified.lng")), "new texts");
  EXPECT_EQ(ReadFile(I.Prog("added.dat")), "added");
  // The replaced client keeps its permissions and is the one started.
  EXPECT_EQ(I.Launched(), "new qmxpro -QMXUM");
  EXPECT_EQ(I.ProgEntries(), QStringList({"Distribution.dst", "added.dat", "lang", "launched.txt", "qmxpro"}));
}

TEST(UpdateEngine, FailedDownloadKeepsTheInstalledFile) {
  // Long enough that a cut transfer has sent only part of it.
  const QByteArray NewClient = StandIn("new") + "#" + QByteArray(64 * 1024, 'x') + "\n";
  struct Case {
    const char* Name;
    TFtpServerShape Shape;
    std::string CheckSum;
  };
  const Case Cases[] = {
      {"transfer cut", {.CutAfter = 4096, .Only = "qmxpro"}, Md5(NewClient)},
      {"content differs from the checksum", {}, Md5("another build")},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TInstallation I;
    I.InstallStandIn("qmxpro");
    WriteFile(I.Server("v2/qmxpro"), NewClient);
    I.WriteList("client.lst", {Item("v2", "", "qmxpro", C.CheckSum)});
    I.StartServer(C.Shape);

    EXPECT_FALSE(RunEngine(I).Ok);

    EXPECT_EQ(I.Launched(), "old qmxpro -QMXUM");
    EXPECT_EQ(I.ProgEntries(), QStringList({"Distribution.dst", "launched.txt", "qmxpro"}));
  }
}

TEST(UpdateEngine, FailingRecordLeavesTheRestUnexamined) {
  struct Case {
    const char* Name;
    std::function<void(TInstallation&)> Prepare;  // makes record B fail
    TUpdateItem B;
  };
  const Case Cases[] = {
      {"local copy cannot be replaced",
       [](TInstallation& I) { WriteFile(I.Prog("b.dat/inside"), "x"); },
       Item("files", "", "b.dat", Md5("new b"))},
      {"name outside the program folder", [](TInstallation&) {},
       Item("files", "../", "b.dat", Md5("new b"))},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TInstallation I;
    I.InstallStandIn("qmxpro");
    WriteFile(I.Prog("a.dat"), "old a");
    WriteFile(I.Prog("c.dat"), "old c");
    for (const char* Name : {"a.dat", "b.dat", "c.dat"})
      WriteFile(I.Server(QString("files/") + Name), QByteArray("new ") + Name[0]);
    C.Prepare(I);
    I.WriteList("client.lst", {Item("files", "", "a.dat", Md5("new a")), C.B,
                               Item("files", "", "c.dat", Md5("new c"))});
    I.StartServer();

    const TRun Run = RunEngine(I);

    EXPECT_EQ(ReadFile(I.Prog("a.dat")), "new a");
    EXPECT_EQ(ReadFile(I.Prog("c.dat")), "old c");
    EXPECT_FALSE(QFile::exists(I.Root("b.dat")));
    EXPECT_FALSE(Run.Ok);
    EXPECT_EQ(Run.States.back(), Finished);
    EXPECT_EQ(I.Launched(), "old qmxpro -QMXUM");
  }
}

TEST(UpdateEngine, HostileListWritesNothingOutsideProgramFolder) {
  struct Case {
    const char* DesPath;
    const char* FileName;
  };
  const Case Cases[] = {{"../", "evil"}, {"", "../evil"}, {"lang/../..", "evil"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.DesPath) + " " + C.FileName);
    TInstallation I;
    I.InstallStandIn("qmxpro");
    WriteFile(I.Server("files/evil"), "evil");
    WriteFile(I.Server("evil"), "evil");
    I.WriteList("client.lst", {Item("files", C.DesPath, C.FileName, Md5("evil"))});
    I.StartServer();

    EXPECT_FALSE(RunEngine(I).Ok);

    EXPECT_EQ(QDir(I.Root("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"prog", "server"}));
    EXPECT_EQ(I.Launched(), "old qmxpro -QMXUM");
    EXPECT_EQ(I.ProgEntries(), QStringList({"Distribution.dst", "launched.txt", "qmxpro"}));
  }
}

TEST(UpdateEngine, InstalledProgramChoosesListAndTarget) {
  struct Case {
    std::vector<const char*> Installed;
    const char* List;
    const char* Target;
  };
  const Case Cases[] = {
      {{"qmxpro"}, "client.lst", "qmxpro"},
      {{"qmxpro", "qmxadmin"}, "admin.lst", "qmxadmin"},
      {{"qmxmanager"}, "manage.lst", "qmxmanager"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.List);
    TInstallation I;
    for (const char* Program : C.Installed) I.InstallStandIn(Program);
    for (const char* List : {"client.lst", "admin.lst", "manage.lst"}) {
      const std::string Marker = std::string("from-") + List;
      WriteFile(I.Server(QString::fromStdString(Marker)), "marker");
      I.WriteList(List, {Item("", "", Marker, Md5("marker"))});
    }
    I.StartServer();

    EXPECT_TRUE(RunEngine(I).Ok);

    const QStringList Markers = QDir(I.Prog()).entryList({"from-*"});
    EXPECT_EQ(Markers, QStringList({QString("from-") + C.List}));
    EXPECT_EQ(I.Launched(), std::string("old ") + C.Target + " -QMXUM");
  }
}

TEST(UpdateEngine, UnreachableServerStillStartsClient) {
  TInstallation I;
  I.InstallStandIn("qmxpro");
  I.WriteManifest(ClosedPort());

  const TRun Run = RunEngine(I);

  EXPECT_FALSE(Run.Ok);
  EXPECT_EQ(Run.States, std::vector<TUpdateState>({Checking, Finished}));
  EXPECT_EQ(I.Launched(), "old qmxpro -QMXUM");
}

TEST(UpdateEngine, ListThatDoesNotDecodeIsNotApplied) {
  TInstallation I;
  I.InstallStandIn("qmxpro");
  WriteFile(I.Server("files/new.dat"), "new");
  // A whole record followed by a string count that runs past the end.
  I.WriteList("client.lst", {Item("files", "", "new.dat", Md5("new"))}, QByteArray("\x10\0\0\0abc", 7));
  I.StartServer();

  const TRun Run = RunEngine(I);

  EXPECT_FALSE(QFile::exists(I.Prog("new.dat")));
  EXPECT_FALSE(Run.Ok);
  EXPECT_EQ(Run.States, std::vector<TUpdateState>({Checking, Finished}));
  EXPECT_EQ(I.Launched(), "old qmxpro -QMXUM");
}

TEST(UpdateEngine, MissingManifestStopsTheRunBeforeItStarts) {
  TInstallation I;
  EXPECT_THROW(TUpdateEngine Engine(I.Prog().toStdString()), std::runtime_error);
}

}  // namespace
