/*
 * Runs the dealer simulator as a child process and learns its four ports from the banner it prints
 * on standard output. Restart reuses those ports, and TProgramFolder writes a manifest that points
 * the desk at them on loopback. TDealerSimSuite keeps one simulator per suite: StartDealer creates
 * it, TearDownTestSuite deletes it, and SetUp gives each test empty account files and a fresh
 * folder. The other helpers answer modal boxes on a timer, log in and download an account, show
 * the main window and save screenshots.
 */
#include "DeskSim.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QWidget>
#include <fstream>
#include <sstream>

#include "Public/AnsiCodec.h"
#include "client/desk/base/UDeskSkin.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/model/UAccountFiles.h"
#include "client/session/UAppDM.h"
#include "tools/mkmanifest/ManifestText.h"

namespace {

// Bounds the wait for the process to start and each separate wait for banner output.
constexpr int kStartMs = 15000;

std::string ReadAll(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

}  // namespace

TDealerSimProcess::TDealerSimProcess(const std::string& ExtraSeed, int TickMs, bool KeepBook) {
  const QString Seed = Data_.filePath("test.seed");
  {
    std::ofstream Out(Seed.toStdString(), std::ios::binary);
    Out << ReadAll(QMX_SOURCE_DIR "/tools/dealersim/dealersim.seed") << "\n" << ExtraSeed;
  }
  const QString Book = KeepBook ? Data_.filePath("dealersim.db") : QStringLiteral(":memory:");
  Arguments_ = {"--data", Data_.path(), "--db", Book, "--seed", Seed, "--tick-ms", QString::number(TickMs)};
  Process_.setProgram(DEALERSIM_EXE);
  Process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The first start passes "0" for every port; the ports in use are read back from the banner.
  Start({"0", "0", "0", "0"});
}

TDealerSimProcess::~TDealerSimProcess() { Stop(); }

bool TDealerSimProcess::Restart() {
  Stop();
  // Saved before zeroing, because Start fills the fields only from a new banner, so Running stays
  // false unless the simulator announces itself again.
  const QStringList Ports = {QString::number(TradePort), QString::number(QuotePort), QString::number(ChartPort),
                             QString::number(AdminPort)};
  TradePort = QuotePort = ChartPort = AdminPort = 0;
  return Start(Ports);
}

bool TDealerSimProcess::Start(const QStringList& Ports) {
  Process_.setArguments(Arguments_ + QStringList{"--trade-port", Ports[0], "--quote-port", Ports[1], "--chart-port",
                                                 Ports[2], "--admin-port", Ports[3]});
  Process_.start();
  if (!Process_.waitForStarted(kStartMs)) return false;
  const QRegularExpression Banner(R"(trading [\d.]+:(\d+) quote (\d+) chart (\d+) admin (\d+))");
  QString Output;
  // Output accumulates because the banner may arrive split across reads; a read wait that times
  // out ends the loop with TradePort still 0.
  while (TradePort == 0 && Process_.waitForReadyRead(kStartMs)) {
    Output += QString::fromUtf8(Process_.readAllStandardOutput());
    const auto Match = Banner.match(Output);
    if (!Match.hasMatch()) continue;
    TradePort = Match.captured(1).toInt();
    QuotePort = Match.captured(2).toInt();
    ChartPort = Match.captured(3).toInt();
    AdminPort = Match.captured(4).toInt();
  }
  return Running();
}

void TDealerSimProcess::Stop() {
  Process_.terminate();
  // Forced kill only after five seconds without a graceful exit.
  if (!Process_.waitForFinished(5000)) Process_.kill();
  Process_.waitForFinished(2000);
}

std::string TDealerSimProcess::Admin(const std::string& Line) {
  QTcpSocket Socket;
  Socket.connectToHost("127.0.0.1", quint16(AdminPort));
  // Failures use the simulator's own "error ..." answer form, so callers check a single string.
  if (!Socket.waitForConnected(5000)) return "error no admin port";
  Socket.write(QByteArray::fromStdString(Line + "\n"));
  Socket.flush();
  // Waits until a whole line is buffered, allowing up to five seconds for each read.
  while (!Socket.canReadLine())
    if (!Socket.waitForReadyRead(5000)) return "error no answer";
  return Socket.readLine().trimmed().toStdString();
}

TProgramFolder::TProgramFolder(const TDealerSimProcess& Sim, const std::string& CustodyAddress,
                               const std::string& PayAddress) {
  TManifestSource Source;
  TSoftDistribution& M = Source.Record;
  M.SoftName = Utf8ToGbk("Orvalle 交易系统");
  M.CompHomepage = "www.example.com";
  M.CompShortName = "Orvalle";
  M.TradeHost = M.TradeHostB = "127.0.0.1";
  M.TradeHostName = Utf8ToGbk("模拟服务器");
  M.TradePort = Sim.TradePort;
  M.TickPort = Sim.QuotePort;
  M.DataHost = M.DataHost2 = "127.0.0.1";
  M.DataPort = Sim.ChartPort;
  M.TradeHost5B = CustodyAddress;
  M.CustPayUrl = PayAddress;
  Write("Distribution.dst", ManifestBytes(Source));
}

std::string TProgramFolder::File(const char* Name) const { return Dir_.filePath(Name).toStdString(); }

void TProgramFolder::Write(const char* Name, const std::string& Bytes) const {
  std::ofstream Out(File(Name), std::ios::binary);
  Out << Bytes;
}

// Shared by every test in a suite; null outside StartDealer and TearDownTestSuite.
TDealerSimProcess* TDealerSimSuite::Sim_ = nullptr;

void TDealerSimSuite::StartDealer(const std::string& ExtraSeed) {
  ApplyDeskSkin(*qApp);
  Sim_ = new TDealerSimProcess(ExtraSeed);
}

void TDealerSimSuite::TearDownTestSuite() {
  delete Sim_;
  Sim_ = nullptr;
}

// Each test starts as a desk that never ran: the files the desk keeps per account are those of
// the test's own windows only.
void TDealerSimSuite::SetUp() {
  // Clears what earlier tests left under the account root; the assertion then ends SetUp if the
  // simulator never started.
  QDir(TAccountFiles::DefaultRoot()).removeRecursively();
  ASSERT_TRUE(Sim_->Running());
  Folder_ = std::make_unique<TProgramFolder>(*Sim_);
}

TModalAnswerer::TModalAnswerer(QMessageBox::StandardButton Answer) : Answer_(Answer) {
  Timer_.setInterval(50);
  connect(&Timer_, &QTimer::timeout, this, &TModalAnswerer::Answer);
  Timer_.start();
}

void TModalAnswerer::Answer() {
  // Polled every 50 ms; a modal widget that is not a message box is left alone, and a box without
  // the wanted button is rejected.
  auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!Box) return;
  Texts << Box->text();
  if (QAbstractButton* Button = Box->button(Answer_))
    Button->click();
  else
    Box->reject();
}

bool WaitFor(const std::function<bool()>& Done, int TimeoutMs) { return QTest::qWaitFor(Done, TimeoutMs); }

bool LoginAndDownload(TAppDM& DM, const std::string& Account, const std::string& Password, int AccountType) {
  std::string ErrorText;
  int ServerIndex = 0;
  int NetLine = 0;
  if (!DM.Login(Account, Password, ErrorText, ServerIndex, NetLine, AccountType)) {
    ADD_FAILURE() << "login: " << GbkToUtf8(ErrorText);
    return false;
  }
  if (!DM.DownloadAccount(ErrorText)) {
    ADD_FAILURE() << "download: " << GbkToUtf8(ErrorText);
    return false;
  }
  return true;
}

std::unique_ptr<TfrmExplorer> ShowDesk(TAppDM& DM) {
  auto Window = std::make_unique<TfrmExplorer>(DM);
  Window->resize(1280, 760);
  Window->show();
  // Runs the first idle tick directly, so its work is done before the window is returned.
  Window->Timer_IdleTimer();
  return Window;
}

void SaveScreenshot(QWidget* Window, const char* Name) {
  const QString Dir = QStringLiteral(QMX_BINARY_DIR "/screenshots");
  QDir().mkpath(Dir);
  EXPECT_TRUE(Window->grab().save(Dir + "/" + Name + ".png")) << Name;
}
