// What the desk's window tests stand on: the dealer simulator in a process of its own on
// loopback ports, a program folder whose manifest points at it, and helpers that answer the
// desk's modal message boxes and wait for the event loop.
#pragma once

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

class TAppDM;
class TfrmExplorer;

class TDealerSimProcess {
 public:
  // Extra [Customer] and other seed sections appended to the shipped seed; TickMs 0 moves prices
  // only on the admin's "step". KeepBook puts the database in the data folder, so that a restart
  // finds the book as it was; otherwise it is kept in memory.
  explicit TDealerSimProcess(const std::string& ExtraSeed = {}, int TickMs = 0, bool KeepBook = false);
  ~TDealerSimProcess();

  bool Running() const { return TradePort > 0; }
  // Stops the simulator and starts it again on the same ports; false when it did not come back.
  bool Restart();
  // The simulator's data folder; its news feeds are under "news".
  QString DataDir() const { return Data_.path(); }
  // One admin line; the answer line ("ok ..." or "error ...").
  std::string Admin(const std::string& Line);

  int TradePort = 0;
  int QuotePort = 0;
  int ChartPort = 0;
  int AdminPort = 0;

 private:
  bool Start(const QStringList& Ports);
  void Stop();

  QTemporaryDir Data_;
  QProcess Process_;
  QStringList Arguments_;
};

// A program folder with a "Distribution.dst" naming the simulator's ports.
class TProgramFolder {
 public:
  // CustodyAddress is the manifest's TradeHost5B, the funding address of the custody entry;
  // PayAddress its CustPayUrl, the deposit page's.
  explicit TProgramFolder(const TDealerSimProcess& Sim, const std::string& CustodyAddress = {},
                          const std::string& PayAddress = {});
  std::string Path() const { return Dir_.path().toStdString(); }
  std::string File(const char* Name) const;
  void Write(const char* Name, const std::string& Bytes) const;

 private:
  QTemporaryDir Dir_;
};

// A suite over one simulator for all its tests, each test with a program folder of its own.
class TDealerSimSuite : public testing::Test {
 protected:
  // The desk's skin, and a simulator seeded with ExtraSeed (see TDealerSimProcess).
  static void StartDealer(const std::string& ExtraSeed = {});
  static void TearDownTestSuite();
  void SetUp() override;

  static TDealerSimProcess* Sim_;
  std::unique_ptr<TProgramFolder> Folder_;
};

// Answers every modal message box that comes up with Answer and keeps the boxes' texts.
class TModalAnswerer : public QObject {
 public:
  explicit TModalAnswerer(QMessageBox::StandardButton Answer);
  QStringList Texts;

 private:
  void Answer();
  QMessageBox::StandardButton Answer_;
  QTimer Timer_;
};

// Runs the event loop until Done holds or TimeoutMs pass; the final value of Done.
bool WaitFor(const std::function<bool()>& Done, int TimeoutMs = 10000);

// Logs Account in through the controller and downloads it, as the login dialog does.
bool LoginAndDownload(TAppDM& DM, const std::string& Account, const std::string& Password, int AccountType = 0);

// The main window over a logged-in DM at the tests' size, shown and past its first idle tick.
std::unique_ptr<TfrmExplorer> ShowDesk(TAppDM& DM);

// Saves a window's picture under the build folder's "screenshots" for a person to look at.
void SaveScreenshot(QWidget* Window, const char* Name);

constexpr const char* kDemoAccount = "100001";
constexpr const char* kDemoPassword = "demo1234";
