// The updater's window over a real update run against an FTP server on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "Public/AnsiCodec.h"
#include "tests/updater/Installation.h"
#include "updater/UUpdateClient.h"
#include "updater/UUpdateEngine.h"

namespace {

// StatusChanged carries exactly these texts, and kDone is also what ends RunForm's loop, so if the
// window's final status text changes, each RunForm call waits out its 60-second guard.
const char* const kChecking = "检查系统更新";
const char* const kDone = "更新完成.";

// One application object for the test program, gone before the library's own statics.
class TAppEnvironment : public testing::Environment {
 public:
  // QApplication keeps references to its argc and argv, so they are members here and live as long
  // as the application object they are given to.
  void SetUp() override { App_ = std::make_unique<QApplication>(Argc_, Argv_); }
  void TearDown() override { App_.reset(); }

 private:
  int Argc_ = 1;
  // A writable array, because QApplication takes char**; Argv_ ends in nullptr as an argv array
  // does.
  char Name_[16] = "test_updater";
  char* Argv_[2] = {Name_, nullptr};
  std::unique_ptr<QApplication> App_;
};

// The call runs during static initialization, so the environment is registered before the tests
// start; Google Test takes ownership of the object passed in.
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new TAppEnvironment);

// Runs the window's whole sequence, from its start timer to the program launch, and
// answers the statuses it showed. During returns to the event loop, OnWork runs; Setup prepares
// the window's run.
std::vector<std::string> RunForm(const TInstallation& I, const std::function<void(TfrmUpdateClient&)>& OnWork = {},
                                 const std::function<void(TUpdateEngine&)>& Setup = {}) {
  std::vector<std::string> Statuses;
  // Construction reads the manifest and throws when there is none, so Setup only ever sees a
  // window that was built.
  TfrmUpdateClient Form(I.Prog().toStdString());
  // Setup runs before the event loop, so deadlines set on the engine are in force before any of
  // the window's timers can fire.
  if (Setup) Setup(Form.Engine());
  QEventLoop Loop;
  // Every status is recorded in order, and only kDone ends the loop, so Statuses ends with kDone
  // unless the guard fired.
  QObject::connect(&Form, &TfrmUpdateClient::StatusChanged, [&](const QString& Text) {
    Statuses.push_back(Text.toStdString());
    if (Text == QString::fromUtf8(kDone)) Loop.quit();
  });
  QTimer Work;
  // The timer runs every 50 ms even without OnWork; its ticks also arrive while a modal dialog
  // runs its own loop.
  if (OnWork) QObject::connect(&Work, &QTimer::timeout, [&] { OnWork(Form); });
  Work.start(50);
  // Guard: without kDone the loop ends after 60 s, and the missing kDone then fails the test
  // instead of hanging it.
  QTimer::singleShot(60000, &Loop, &QEventLoop::quit);
  Form.show();
  Loop.exec();
  return Statuses;
}

// At 64 KiB a second the 1 MiB big.dat takes about 16 seconds, long enough for a whole animation
// round and a click in mid-transfer; c.dat, listed after it, must stay old.
TEST(UpdateClient, TransferAnimatesAndClosePictureAbortsIt) {
  TInstallation I;
  I.InstallStandIn("qmxpro");
  WriteFile(I.Prog("big.dat"), "old big");
  WriteFile(I.Prog("c.dat"), "old c");
  const QByteArray Big(1 << 20, 'x');
  WriteFile(I.Server("files/big.dat"), Big);
  WriteFile(I.Server("files/c.dat"), "new c");
  I.WriteList("client.lst", {Item("files", "", "big.dat", Big), Item("files", "", "c.dat", "new c")});
  I.StartServer({.BytesPerSecond = 64 * 1024});

  bool Clicked = false;
  bool Answered = false;
  std::vector<std::string> Shown;
  const auto Statuses = RunForm(I, [&](TfrmUpdateClient& Form) {
    // The question opened by the close click is answered Yes from this tick, and its title is
    // recorded.
    if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      Answered = Box->windowTitle() == QString::fromUtf8("询问");
      Box->button(QMessageBox::Yes)->click();
      return;
    }
    // Shown keeps each distinct label text once per change, so the animation can be checked as a
    // sequence later.
    const std::string Status = Form.findChild<QLabel*>("Label2")->text().toStdString();
    if (Shown.empty() || Shown.back() != Status) Shown.push_back(Status);
    // The window lives through the transfer: its animation runs a whole round before the click.
    const bool Transferring = !QDir(I.Prog()).entryList({"big.dat.*"}).isEmpty();
    // Clicks once, on the last animation step, so Shown already holds a whole round.
    if (Clicked || !Transferring || Status != "正在更新 . . .") return;
    Clicked = true;
    // Posted, so that this timer keeps running while the question is open.
    QLabel* Close = Form.findChild<QLabel*>("Image2");
    // Only a button release is sent, at (8, 8), inside the 17 by 17 picture that WindowScreenshot
    // checks.
    QTimer::singleShot(0, Close, [Close] {
      QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(8, 8), Close->mapToGlobal(QPointF(8, 8)),
                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(Close, &Release);
    });
  });

  EXPECT_TRUE(Clicked);
  EXPECT_TRUE(Answered);
  // The animation texts appear only on Label2: StatusChanged reports just the two statuses.
  EXPECT_EQ(Statuses, std::vector<std::string>({kChecking, kDone}));
  // The four texts after the first plain one must be the whole round, from no dot to three;
  // ASSERT_GE keeps the slice in range.
  const auto Round = std::find(Shown.begin(), Shown.end(), "正在更新");
  ASSERT_GE(Shown.end() - Round, 4);
  EXPECT_EQ(std::vector<std::string>(Round, Round + 4),
            std::vector<std::string>({"正在更新", "正在更新 .", "正在更新 . .", "正在更新 . . ."}));
  EXPECT_EQ(I.Launched(), "old qmxpro -QMXUM");
  // The interrupted transfer replaced nothing and left nothing behind.
  EXPECT_EQ(I.ProgEntries(), QStringList({"Distribution.dst", "big.dat", "c.dat", "launched.txt", "qmxpro"}));
  EXPECT_EQ(ReadFile(I.Prog("big.dat")), "old big");
  EXPECT_EQ(ReadFile(I.Prog("c.dat")), "old c");
}

// The client started at the start deadline is not covered by the window while the run goes on.
TEST(UpdateClient, WindowGivesWayToTheClientStartedAtTheStartDeadline) {
  using namespace std::chrono_literals;
  TInstallation I;
  I.InstallStandIn("qmxpro");
  // 16 KiB at 8 KiB a second is about two seconds, well past the 300 ms StartDeadline, so the
  // deadline strikes mid-download.
  const QByteArray Big(16 * 1024, 'x');
  WriteFile(I.Server("files/big.dat"), Big);
  I.WriteList("client.lst", {Item("files", "", "big.dat", Big)});
  I.StartServer({.BytesPerSecond = 8 * 1024, .Only = "big.dat"});

  bool HiddenWhileDownloading = false;
  const auto Statuses = RunForm(
      I,
      [&](TfrmUpdateClient& Form) {
        // Set only when the window is hidden while a big.dat.* download file still exists.
        if (!Form.isVisible() && !QDir(I.Prog()).entryList({"big.dat.*"}).isEmpty()) HiddenWhileDownloading = true;
      },
      [](TUpdateEngine& Engine) { Engine.StartDeadline = 300ms; });

  EXPECT_TRUE(HiddenWhileDownloading);
  EXPECT_EQ(Statuses, std::vector<std::string>({kChecking, kDone}));
  EXPECT_EQ(I.Launched(), "old qmxpro -QMXUM");
  // The finished download waits under the qmxtum-new name rather than being installed during this
  // run.
  EXPECT_EQ(ReadFile(I.Prog("big.dat.qmxtum-new")), Big);
}

TEST(UpdateClient, MissingManifestStopsWindowCreation) {
  TInstallation I;
  EXPECT_THROW(TfrmUpdateClient Form(I.Prog().toStdString()), std::runtime_error);
}

TEST(UpdateClient, WindowScreenshot) {
  TInstallation I;
  const std::string SoftName = Utf8ToGbk("奥维尔交易系统");
  const std::string CompanyName = Utf8ToGbk("奥维尔贵金属有限公司");
  // The names are written as GBK bytes; the title and label checks below show the window turns
  // them back into the same characters.
  I.WriteManifest(ClosedPort(), SoftName, CompanyName);
  TfrmUpdateClient Form(I.Prog().toStdString());
  Form.show();
  // Lets the events from show() be handled before the sizes are read and the window is grabbed.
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
  // Together these place the close picture in the window's top-right quarter.
  EXPECT_GT(Close->x(), 417 / 2);
  EXPECT_LT(Close->y(), 344 / 2);
  EXPECT_EQ(Close->cursor().shape(), Qt::PointingHandCursor);

  const QString Png = QMX_BUILD_DIR "/updater_window.png";
  EXPECT_TRUE(Form.grab().save(Png));
}

}  // namespace
