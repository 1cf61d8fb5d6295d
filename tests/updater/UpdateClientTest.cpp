// The updater against a real FTP server on loopback, with stand-in programs that record
// how they were started.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "Public/AnsiCodec.h"
#include "tests/updater/LoopbackFtpServer.h"
#include "tools/mkmanifest/ManifestText.h"
#include "updater/UUpdateClient.h"
#include "updater/UUpdateItem.h"

// Readable failure messages for lists of names.
void PrintTo(const QString& Text, std::ostream* Out) { *Out << '"' << Text.toStdString() << '"'; }

namespace {

const char* const kChecking = "检查系统更新";
const char* const kDone = "更新完成.";

// One application object for the test program, gone before the library's own statics.
class TAppEnvironment : public testing::Environment {
 public:
  void SetUp() override { App_ = std::make_unique<QApplication>(Argc_, Argv_); }
  void TearDown() override { App_.reset(); }

 private:
  int Argc_ = 1;
  char Name_[16] = "test_updater";
  char* Argv_[2] = {Name_, nullptr};
  std::unique_ptr<QApplication> App_;
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new TAppEnvironment);

void WriteFile(const QString& Path, const QByteArray& Bytes) {
  QDir().mkpath(QFileInfo(Path).path());
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly)) << Path.toStdString();
  File.write(Bytes);
}

QByteArray ReadFile(const QString& Path) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

std::string Md5(const QByteArray& Bytes) {
  return QCryptographicHash::hash(Bytes, QCryptographicHash::Md5).toHex().toStdString();
}

// A program that writes its own name and arguments, prefixed by Tag, beside itself.
QByteArray StandIn(const char* Tag) {
  return QByteArray("#!/bin/sh\necho \"") + Tag +
         " $(basename \"$0\") $*\" > \"$(dirname \"$0\")/launched.txt\"\n";
}

TUpdateItem Item(const std::string& SourcePath, const std::string& DesPath, const std::string& FileName,
                 const std::string& CheckSum) {
  TUpdateItem Result;
  Result.SourcePath = SourcePath;
  Result.DesPath = DesPath;
  Result.FileName = FileName;
  Result.CheckSum = CheckSum;
  return Result;
}

// A loopback port that nobody listens on: bound once by the system's choice, then released.
int ClosedPort() {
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

// A program folder beside the server's folder, both in one temporary root.
class TInstallation {
 public:
  TInstallation() {
    QDir(Root_.path()).mkpath("prog");
    QDir(Root_.path()).mkpath("server");
  }

  QString Prog(const QString& Name = {}) const { return Root_.filePath("prog/" + Name); }
  QString Server(const QString& Name = {}) const { return Root_.filePath("server/" + Name); }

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

  void StartServer(int BytesPerSecond = 0) {
    int Port = Server_.Start(Server(), BytesPerSecond);
    ASSERT_GT(Port, 0) << "FTP server did not start";
    WriteManifest(Port);
  }

  // Runs the window's whole sequence, from its start timer to the program launch, and
  // answers the statuses it showed. During returns to the event loop, OnWork runs.
  std::vector<std::string> RunForm(const std::function<void(TfrmUpdateClient&)>& OnWork = {}) {
    std::vector<std::string> Statuses;
    TfrmUpdateClient Form(Prog().toStdString());
    QEventLoop Loop;
    QObject::connect(&Form, &TfrmUpdateClient::StatusChanged, [&](const QString& Text) {
      Statuses.push_back(Text.toStdString());
      if (Text == QString::fromUtf8(kDone)) Loop.quit();
    });
    QTimer Work;
    if (OnWork) QObject::connect(&Work, &QTimer::timeout, [&] { OnWork(Form); });
    Work.start(50);
    QTimer::singleShot(60000, &Loop, &QEventLoop::quit);
    Form.show();
    Loop.exec();
    return Statuses;
  }

  // What the started program wrote, once it has run; a loaded machine may take its time.
  std::string Launched() {
    const QString Path = Prog("launched.txt");
    for (int I = 0; I < 600 && ReadFile(Path).isEmpty(); ++I) QThread::msleep(50);
    return ReadFile(Path).trimmed().toStdString();
  }

  QStringList ProgEntries() const {
    return QDir(Prog()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  }

  QString Root(const QString& Name) const { return Root_.filePath(Name); }

 private:
  QTemporaryDir Root_;
  TFtpServer Server_;
};

TEST(UpdateClient, UpToDateInstallationDownloadsNothing) {
  TInstallation I;
  I.InstallStandIn("qmxpro");
  WriteFile(I.Prog("Chart.ind"), "local library");
  WriteFile(I.Server("files/Chart.ind"), "server library");
  const std::string LocalSum = QString::fromStdString(Md5("local library")).toUpper().toStdString();
  I.WriteList("client.lst", {Item("files", "", "Chart.ind", LocalSum),
                           Item("files", "", "qmxpro", Md5(StandIn("old")))});
  I.StartServer();

  const auto Statuses = I.RunForm();

  EXPECT_EQ(ReadFile(I.Prog("Chart.ind")), "local library");
  EXPECT_EQ(I.Launched(), "old qmxpro -QMXUM");
  EXPECT_EQ(Statuses.back(), kDone);
}

TEST(UpdateClient, ChangedFilesAreReplacedAndFilesGoneFromServerDeleted) {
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

  I.RunForm();

  EXPECT_EQ(Md5(ReadFile(I.Prog("qmxpro"))), Md5(StandIn("new")));
  EXPECT_EQ(ReadFile(I.Prog("lang/Simplified.lng")), "new texts");
  EXPECT_EQ(ReadFile(I.Prog("added.dat")), "added");
  // The replaced client keeps its permissions and is the one started.
  EXPECT_EQ(I.Launched(), "new qmxpro -QMXUM");
  EXPECT_EQ(I.ProgEntries(), QStringList({"Distribution.dst", "added.dat", "lang", "launched.txt", "qmxpro"}));
}

TEST(UpdateClient, FailingRecordLeavesTheRestUnexamined) {
  struct Case {
    const char* Name;
    std::function<void(TInstallation&)> Prepare;  // makes record B fail
    TUpdateItem B;
  };
  const Case Cases[] = {
      {"local copy cannot be deleted",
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

    const auto Statuses = I.RunForm();

    EXPECT_EQ(ReadFile(I.Prog("a.dat")), "new a");
    EXPECT_EQ(ReadFile(I.Prog("c.dat")), "old c");
    EXPECT_FALSE(QFile::exists(I.Root("b.dat")));
    EXPECT_EQ(Statuses.back(), kDone);
    EXPECT_EQ(I.Launched(), "old qmxpro -QMXUM");
  }
}

TEST(UpdateClient, HostileListWritesNothingOutsideProgramFolder) {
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

    I.RunForm();

    EXPECT_EQ(QDir(I.Root("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"prog", "server"}));
    EXPECT_EQ(I.Launched(), "old qmxpro -QMXUM");
    EXPECT_EQ(I.ProgEntries(), QStringList({"Distribution.dst", "launched.txt", "qmxpro"}));
  }
}

TEST(UpdateClient, InstalledProgramChoosesListAndTarget) {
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

    I.RunForm();

    const QStringList Markers = QDir(I.Prog()).entryList({"from-*"});
    EXPECT_EQ(Markers, QStringList({QString("from-") + C.List}));
    EXPECT_EQ(I.Launched(), std::string("old ") + C.Target + " -QMXUM");
  }
}

TEST(UpdateClient, UnreachableServerStillStartsClient) {
  TInstallation I;
  I.InstallStandIn("qmxpro");
  I.WriteManifest(ClosedPort());

  const auto Statuses = I.RunForm();

  EXPECT_EQ(Statuses, std::vector<std::string>({kChecking, kDone}));
  EXPECT_EQ(I.Launched(), "old qmxpro -QMXUM");
}

TEST(UpdateClient, ListThatDoesNotDecodeIsNotApplied) {
  TInstallation I;
  I.InstallStandIn("qmxpro");
  WriteFile(I.Server("files/new.dat"), "new");
  // A whole record followed by a string count that runs past the end.
  I.WriteList("client.lst", {Item("files", "", "new.dat", Md5("new"))}, QByteArray("\x10\0\0\0abc", 7));
  I.StartServer();

  const auto Statuses = I.RunForm();

  EXPECT_FALSE(QFile::exists(I.Prog("new.dat")));
  EXPECT_EQ(Statuses.back(), kDone);
  EXPECT_EQ(I.Launched(), "old qmxpro -QMXUM");
}

TEST(UpdateClient, TransferAnimatesAndClosePictureAbortsIt) {
  TInstallation I;
  I.InstallStandIn("qmxpro");
  WriteFile(I.Prog("big.dat"), "old big");
  WriteFile(I.Prog("c.dat"), "old c");
  const QByteArray Big(1 << 20, 'x');
  WriteFile(I.Server("files/big.dat"), Big);
  WriteFile(I.Server("files/c.dat"), "new c");
  I.WriteList("client.lst", {Item("files", "", "big.dat", Md5(Big)), Item("files", "", "c.dat", Md5("new c"))});
  I.StartServer(64 * 1024);

  bool Clicked = false;
  bool Answered = false;
  std::vector<std::string> Shown;
  I.RunForm([&](TfrmUpdateClient& Form) {
    if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      Answered = Box->windowTitle() == QString::fromUtf8("询问");
      Box->button(QMessageBox::Yes)->click();
      return;
    }
    const std::string Status = Form.findChild<QLabel*>("Label2")->text().toStdString();
    if (Shown.empty() || Shown.back() != Status) Shown.push_back(Status);
    // The window lives through the transfer: its animation runs a whole round before the click.
    const bool Transferring = !QDir(I.Prog()).entryList({"big.dat.*"}).isEmpty();
    if (Clicked || !Transferring || Status != "正在更新 . . .") return;
    Clicked = true;
    // Posted, so that this timer keeps running while the question is open.
    QLabel* Close = Form.findChild<QLabel*>("Image2");
    QTimer::singleShot(0, Close, [Close] {
      QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(8, 8), Close->mapToGlobal(QPointF(8, 8)),
                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(Close, &Release);
    });
  });

  EXPECT_TRUE(Clicked);
  EXPECT_TRUE(Answered);
  const auto Round = std::find(Shown.begin(), Shown.end(), "正在更新");
  ASSERT_GE(Shown.end() - Round, 4);
  EXPECT_EQ(std::vector<std::string>(Round, Round + 4),
            std::vector<std::string>({"正在更新", "正在更新 .", "正在更新 . .", "正在更新 . . ."}));
  EXPECT_EQ(I.Launched(), "old qmxpro -QMXUM");
  // The stale copy was deleted before the transfer and nothing cut short replaced it.
  EXPECT_EQ(I.ProgEntries(), QStringList({"Distribution.dst", "c.dat", "launched.txt", "qmxpro"}));
  EXPECT_EQ(ReadFile(I.Prog("c.dat")), "old c");
}

TEST(UpdateClient, MissingManifestStopsWindowCreation) {
  TInstallation I;
  EXPECT_THROW(TfrmUpdateClient Form(I.Prog().toStdString()), std::runtime_error);
}

TEST(UpdateClient, WindowScreenshot) {
  TInstallation I;
  const std::string SoftName = Utf8ToGbk("奥维尔交易系统");
  const std::string CompanyName = Utf8ToGbk("奥维尔贵金属有限公司");
  I.WriteManifest(ClosedPort(), SoftName, CompanyName);
  TfrmUpdateClient Form(I.Prog().toStdString());
  Form.show();
  QCoreApplication::processEvents();

  EXPECT_EQ(Form.size(), QSize(417, 344));
  EXPECT_TRUE(Form.windowFlags() & Qt::FramelessWindowHint);
  // 7032358 holds red in its low byte.
  EXPECT_EQ(Form.palette().color(QPalette::Window), QColor(0x26, 0x4E, 0x6B));
  EXPECT_EQ(Form.windowTitle(), QString::fromUtf8("奥维尔交易系统"));
  EXPECT_EQ(Form.findChild<QLabel*>("lblTitle")->text(), QString::fromUtf8("奥维尔交易系统"));
  EXPECT_EQ(Form.findChild<QLabel*>("Label1")->text(), QString::fromUtf8("奥维尔贵金属有限公司"));
  EXPECT_EQ(Form.findChild<QLabel*>("Label2")->text(), QString::fromUtf8("系统正在启动. . . "));
  const QLabel* Close = Form.findChild<QLabel*>("Image2");
  EXPECT_EQ(Close->size(), QSize(17, 17));
  EXPECT_GT(Close->x(), 417 / 2);
  EXPECT_LT(Close->y(), 344 / 2);
  EXPECT_EQ(Close->cursor().shape(), Qt::PointingHandCursor);

  const QString Png = QMX_BUILD_DIR "/updater_window.png";
  EXPECT_TRUE(Form.grab().save(Png));
}

}  // namespace
