// The update run without a window, against a real FTP server on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "tests/updater/Installation.h"
#include "updater/UUpdateEngine.h"
#include "updater/UUpdateItem.h"

void PrintTo(TUpdateState State, std::ostream* Out) {
  const char* const Names[] = {"Checking", "Downloading", "TargetStarted", "Finished"};
  *Out << Names[int(State)];
}

namespace {

using enum TUpdateState;

struct TRun {
  bool Ok = false;
  std::vector<TUpdateState> States;
};

// The whole sequence as the window runs it: the update, then the target started. Setup
// prepares the engine; OnState runs at each state change.
TRun RunEngine(const TInstallation& I, const std::function<void(TUpdateEngine&)>& Setup = {},
               const std::function<void(TUpdateState)>& OnState = {}) {
  TUpdateEngine Engine(I.Prog().toStdString());
  TRun Run;
  Engine.OnStateChanged = [&](TUpdateState State) {
    Run.States.push_back(State);
    if (OnState) OnState(State);
  };
  if (Setup) Setup(Engine);
  Run.Ok = Engine.RunUpdate();
  EXPECT_TRUE(Engine.LaunchTarget());
  return Run;
}

TEST(UpdateEngine, UpToDateInstallationDownloadsNothing) {
  TInstallation I;
  I.InstallStandIn("qmxpro");
  WriteFile(I.Prog("Chart.ind"), "local library");
  WriteFile(I.Server("files/Chart.ind"), "server library");
  TUpdateItem Chart = Item("files", "", "Chart.ind", "local library");
  Chart.CheckSum = QString::fromStdString(Chart.CheckSum).toUpper().toStdString();
  I.WriteList("client.lst", {Chart, Item("files", "", "qmxpro", StandIn("old"))});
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
  I.WriteList("client.lst", {Item("v2", "", "qmxpro", StandIn("new")),
                             Item("v2\\lang", "lang", "Simplified.lng", "new texts"),
                             Item("v2", "", "retired.dat", "retired"),
                             Item("/v2/", "./", "added.dat", "added")});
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
    bool LineDropsBeforeTheFile;
  };
  const Case Cases[] = {
      {"transfer cut", {.CutAfter = 4096, .Only = "qmxpro"}, Md5(NewClient), false},
      {"content differs from the checksum", {}, Md5("another build"), false},
      {"line drops before the file", {}, Md5(NewClient), true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TInstallation I;
    I.InstallStandIn("qmxpro");
    WriteFile(I.Server("v2/qmxpro"), NewClient);
    TUpdateItem Listed = Item("v2", "", "qmxpro", NewClient);
    Listed.CheckSum = C.CheckSum;
    I.WriteList("client.lst", {Listed});
    I.StartServer(C.Shape);

    const TRun Run = RunEngine(I, {}, [&](TUpdateState State) {
      if (C.LineDropsBeforeTheFile && State == Downloading) I.StopServer();
    });

    EXPECT_FALSE(Run.Ok);

    EXPECT_EQ(I.Launched(), "old qmxpro -QMXUM");
    EXPECT_EQ(I.ProgEntries(), QStringList({"Distribution.dst", "launched.txt", "qmxpro"}));
  }
}

TEST(UpdateEngine, TrickleFailsAtTheDeadlineAndTheClientStarts) {
  using namespace std::chrono_literals;
  struct Case {
    const char* Name;
    const char* Trickled;
    std::chrono::milliseconds FileDeadline;
    std::chrono::milliseconds RunDeadline;
    std::vector<TUpdateState> States;
  };
  const Case Cases[] = {
      {"file deadline", "qmxpro", 1s, 10min, {Checking, Downloading, Finished}},
      {"run deadline", "qmxpro", 10min, 2s, {Checking, Downloading, Finished}},
      {"update list past its file deadline", "client.lst", 1s, 10min, {Checking, Finished}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TInstallation I;
    I.InstallStandIn("qmxpro");
    WriteFile(I.Server("v2/qmxpro"), StandIn("new"));
    I.WriteList("client.lst", {Item("v2", "", "qmxpro", StandIn("new"))});
    I.StartServer({.BytesPerSecond = 2, .Only = C.Trickled});

    // Far beyond either deadline: when it strikes, the run did not end by itself.
    bool Hung = false;
    const TRun Run = RunEngine(I, [&](TUpdateEngine& Engine) {
      Engine.FileDeadline = C.FileDeadline;
      Engine.RunDeadline = C.RunDeadline;
      const auto GiveUp = std::chrono::steady_clock::now() + 30s;
      Engine.OnWork = [&Engine, &Hung, GiveUp] {
        if (std::chrono::steady_clock::now() < GiveUp) return;
        Hung = true;
        Engine.Abort();
      };
    });

    EXPECT_FALSE(Hung);
    EXPECT_FALSE(Run.Ok);
    EXPECT_EQ(Run.States, C.States);
    EXPECT_EQ(I.Launched(), "old qmxpro -QMXUM");
    EXPECT_EQ(I.ProgEntries(), QStringList({"Distribution.dst", "launched.txt", "qmxpro"}));
  }
}

// A server may claim any size and send without end: what is written stops at the size the update
// list declares, and the installed file stays.
TEST(UpdateEngine, DownloadStopsAsSoonAsItOutgrowsTheListedSize) {
  const QByteArray NewClient = StandIn("new") + "#" + QByteArray(64 * 1024, 'x') + "\n";
  struct Case {
    const char* Name;
    TFtpServerShape Shape;
    int32_t Listed;
  };
  const Case Cases[] = {
      {"endless download claiming 1 TiB", {.Endless = true, .Only = "qmxpro"}, int32_t(NewClient.size())},
      {"file longer than the list says", {}, int32_t(NewClient.size()) - 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TInstallation I;
    I.InstallStandIn("qmxpro");
    WriteFile(I.Server("v2/qmxpro"), NewClient);
    TUpdateItem Listed = Item("v2", "", "qmxpro", NewClient);
    Listed.FileSize = C.Listed;
    I.WriteList("client.lst", {Listed});
    I.StartServer(C.Shape);

    // The largest temporary file seen; one beyond the listed size ends the run at once, so that
    // a broken bound cannot fill the disk.
    qint64 Largest = 0;
    const TRun Run = RunEngine(I, [&](TUpdateEngine& Engine) {
      Engine.OnWork = [&] {
        for (const QFileInfo& Part : QDir(I.Prog()).entryInfoList({"qmxpro.*"}, QDir::Files))
          Largest = std::max(Largest, Part.size());
        if (Largest > C.Listed) Engine.Abort();
      };
    });

    EXPECT_LE(Largest, C.Listed);
    EXPECT_FALSE(Run.Ok);
    EXPECT_EQ(I.Launched(), "old qmxpro -QMXUM");
    EXPECT_EQ(I.ProgEntries(), QStringList({"Distribution.dst", "launched.txt", "qmxpro"}));
  }
}

// A list that gives no size for a file still updates it: the size bounds a download only where
// the list declares one.
TEST(UpdateEngine, FileListedWithoutASizeIsStillUpdated) {
  TInstallation I;
  I.InstallStandIn("qmxpro");
  const QByteArray NewClient = StandIn("new");
  WriteFile(I.Server("v2/qmxpro"), NewClient);
  TUpdateItem Listed = Item("v2", "", "qmxpro", NewClient);
  Listed.FileSize = 0;
  I.WriteList("client.lst", {Listed});
  I.StartServer();

  const TRun Run = RunEngine(I);

  EXPECT_TRUE(Run.Ok);
  EXPECT_EQ(I.Launched(), "new qmxpro -QMXUM");
}

// Once a transfer has run a while, a line slower than the minimum rate fails it rather than
// holding the start until a deadline; a slow but steady one is left to finish.
TEST(UpdateEngine, TransferBelowTheMinimumRateFails) {
  using namespace std::chrono_literals;
  const QByteArray NewClient = StandIn("new") + "#" + QByteArray(24 * 1024, 'x') + "\n";
  struct Case {
    const char* Name;
    int BytesPerSecond;
    bool Ok;
    const char* Launched;
  };
  const Case Cases[] = {
      {"trickle of 2 bytes a second", 2, false, "old qmxpro -QMXUM"},
      {"slow but steady line of 16 KiB a second", 16 * 1024, true, "new qmxpro -QMXUM"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TInstallation I;
    I.InstallStandIn("qmxpro");
    WriteFile(I.Server("v2/qmxpro"), NewClient);
    I.WriteList("client.lst", {Item("v2", "", "qmxpro", NewClient)});
    I.StartServer({.BytesPerSecond = C.BytesPerSecond, .Only = "qmxpro"});

    // Far beyond the time the rate is judged after: when it strikes, the run did not end by itself.
    bool Hung = false;
    const TRun Run = RunEngine(I, [&](TUpdateEngine& Engine) {
      Engine.MinBytesPerSecond = 1024;
      Engine.MinRateAfter = 1s;
      const auto GiveUp = std::chrono::steady_clock::now() + 30s;
      Engine.OnWork = [&Engine, &Hung, GiveUp] {
        if (std::chrono::steady_clock::now() < GiveUp) return;
        Hung = true;
        Engine.Abort();
      };
    });

    EXPECT_FALSE(Hung);
    EXPECT_EQ(Run.Ok, C.Ok);
    EXPECT_EQ(I.Launched(), C.Launched);
    EXPECT_EQ(I.ProgEntries(), QStringList({"Distribution.dst", "launched.txt", "qmxpro"}));
  }
}

// The run holds the client's start for the start deadline at most: then the installed client
// starts and the run goes on behind it, leaving what it downloads beside the files in use. The
// next start puts those in place before the client starts again.
TEST(UpdateEngine, ClientStartsAtTheStartDeadlineAndTheNextStartInstallsWhatFollowed) {
  using namespace std::chrono_literals;
  TInstallation I;
  I.InstallStandIn("qmxpro");
  WriteFile(I.Prog("retired.dat"), "stale");
  const QByteArray NewClient = StandIn("new") + "#" + QByteArray(8 * 1024, 'x') + "\n";
  WriteFile(I.Server("v2/qmxpro"), NewClient);
  I.WriteList("client.lst", {Item("v2", "", "qmxpro", NewClient), Item("v2", "", "retired.dat", "retired")});
  I.StartServer({.BytesPerSecond = 4096, .Only = "qmxpro"});  // about two seconds

  std::string StartedAtTheDeadline;
  const TRun First = RunEngine(
      I, [](TUpdateEngine& Engine) { Engine.StartDeadline = 300ms; },
      [&](TUpdateState State) {
        if (State != TargetStarted) return;
        StartedAtTheDeadline = I.Launched();
        QFile::remove(I.Prog("launched.txt"));
      });

  EXPECT_TRUE(First.Ok);
  EXPECT_EQ(First.States, std::vector<TUpdateState>({Checking, Downloading, TargetStarted, Finished}));
  EXPECT_EQ(StartedAtTheDeadline, "old qmxpro -QMXUM");
  // The files in use stay as they were; the new client waits beside the old one, whole.
  EXPECT_EQ(ReadFile(I.Prog("qmxpro")), StandIn("old"));
  EXPECT_EQ(ReadFile(I.Prog("qmxpro.qmxtum-new")), NewClient);
  EXPECT_EQ(I.ProgEntries(), QStringList({"Distribution.dst", "qmxpro", "qmxpro.qmxtum-new", "retired.dat"}));

  const TRun Second = RunEngine(I);

  EXPECT_TRUE(Second.Ok);
  EXPECT_EQ(Second.States, std::vector<TUpdateState>({Checking, Downloading, Finished}));
  EXPECT_EQ(I.Launched(), "new qmxpro -QMXUM");
  EXPECT_EQ(I.ProgEntries(), QStringList({"Distribution.dst", "launched.txt", "qmxpro"}));
}

TEST(UpdateEngine, NextRunRemovesWhatAKilledRunLeftBehind) {
  TInstallation I;
  I.InstallStandIn("qmxpro");
  ASSERT_TRUE(QFile::copy(QMX_BUILD_DIR "/updater/qmxtum", I.Prog("qmxtum")));
  WriteFile(I.Server("v2/Simplified.lng"), QByteArray(1024, 't'));
  I.WriteList("client.lst", {Item("v2", "lang", "Simplified.lng", QByteArray(1024, 't'))});
  QDir(I.Prog()).mkpath("lang");
  I.StartServer({.BytesPerSecond = 2, .Only = "Simplified.lng"});

  // The real updater, killed in the middle of its transfer.
  QProcess Updater;
  Updater.start(I.Prog("qmxtum"), {});
  QStringList Leftovers;
  for (int Tries = 0; Tries < 600 && Leftovers.isEmpty(); ++Tries) {
    QThread::msleep(50);
    Leftovers = QDir(I.Prog("lang")).entryList({"Simplified.lng.*"});
  }
  Updater.kill();
  Updater.waitForFinished(5000);
  ASSERT_EQ(Leftovers.size(), 1);
  ASSERT_TRUE(QFile::exists(I.Prog("lang/" + Leftovers[0])));

  // The next start finds a list that no longer names the file.
  I.WriteList("client.lst", {});
  EXPECT_TRUE(RunEngine(I).Ok);

  EXPECT_EQ(QDir(I.Prog("lang")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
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
       Item("files", "", "b.dat", "new b")},
      {"name outside the program folder", [](TInstallation&) {},
       Item("files", "../", "b.dat", "new b")},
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
    I.WriteList("client.lst", {Item("files", "", "a.dat", "new a"), C.B, Item("files", "", "c.dat", "new c")});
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
    I.WriteList("client.lst", {Item("files", C.DesPath, C.FileName, "evil")});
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
      I.WriteList(List, {Item("", "", Marker, "marker")});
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
  I.WriteList("client.lst", {Item("files", "", "new.dat", "new")}, QByteArray("\x10\0\0\0abc", 7));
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
