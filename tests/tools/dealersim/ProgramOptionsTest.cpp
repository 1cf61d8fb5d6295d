// The dealersim program itself: options it cannot use are refused before anything listens; the
// start-up banner; the admin client "dealersim admin PORT COMMAND...".
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fstream>

#include "Public/ToolsUtils.h"
#include "tools/dealersim/DealerBook.h"
#include "tools/dealersim/DealerStore.h"

namespace {

// Bound on each wait for the program, its banner and the admin client.
constexpr int kProgramWaitMs = 30000;

// Exit code and captured output streams of one admin client run.
struct TAdminRun {
  int ExitCode = -1;
  QByteArray Out;
  QByteArray Err;
};

// "dealersim admin [OPTIONS] PORT ARGS..." run to its end.
TAdminRun RunAdmin(uint16_t Port, const QStringList& Args, const QStringList& Options = {}) {
  QProcess client;
  // Options go between admin and the port and the command words after it, each as one argument, so
  // a word holding spaces stays whole.
  client.start(DEALERSIM_EXE, QStringList{"admin"} + Options + QStringList{QString::number(Port)} + Args);
  // A client that hangs is killed and the test fails, but what it printed is still returned.
  if (!client.waitForFinished(kProgramWaitMs)) {
    client.kill();
    client.waitForFinished(5000);
    ADD_FAILURE() << "the admin client did not end";
  }
  return {client.exitCode(), client.readAllStandardOutput(), client.readAllStandardError()};
}

// The simulator as a program over a data folder, on free ports, quotes moved only on "step";
// Extra are further options of the program, AdminOptions those its admin client needs.
class TDealerProgram {
 public:
  explicit TDealerProgram(const QString& Data, const QStringList& Extra = {}, const QStringList& AdminOptions = {})
      : Data_(Data), Extra_(Extra), AdminOptions_(AdminOptions) {}
  ~TDealerProgram() { Stop(); }

  // Starts it and waits until its admin control answers, which it does only once the banner
  // is out.
  bool Start() {
    Output_.clear();
    // Merged channels bring error output into Output_ too, so Stop can return everything printed,
    // warnings included.
    Dealer_.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList ports = {"--trade-port", "0", "--quote-port", "0", "--chart-port", "0", "--admin-port", "0"};
    Dealer_.start(DEALERSIM_EXE, QStringList{"--data", Data_, "--seed", DEALERSIM_SEED, "--tick-ms", "0"} + ports + Extra_);
    // Multiline mode lets ^ and $ match at each line of the growing output; the admin port is the
    // last number on the line that starts with the trading port.
    const QRegularExpression adminPort("^dealersim: trading .* admin (\\d+)$", QRegularExpression::MultilineOption);
    QRegularExpressionMatch found;
    // The whole output is matched again each time more arrives.
    while (!(found = adminPort.match(QString::fromUtf8(Output_))).hasMatch()) {
      if (!Dealer_.waitForReadyRead(kProgramWaitMs)) return false;
      Output_ += Dealer_.readAll();
    }
    AdminPort = uint16_t(found.captured(1).toUInt());
    // A status command that exits 0 shows the admin control takes commands with these options.
    return RunAdmin(AdminPort, {"status"}, AdminOptions_).ExitCode == 0;
  }

  // Ends it; answers everything it printed.
  QByteArray Stop() {
    if (Dealer_.state() != QProcess::NotRunning) {
      Dealer_.terminate();
      if (!Dealer_.waitForFinished(kProgramWaitMs)) {
        Dealer_.kill();
        Dealer_.waitForFinished(5000);
      }
    }
    // What was printed after the banner, output at shutdown included, is added here; Output_ keeps
    // growing until the next Start clears it.
    Output_ += Dealer_.readAll();
    return Output_;
  }

  // The tests open this database between runs to change what the next start finds.
  QString DbPath() const { return QDir(Data_).filePath("dealersim.db"); }

  uint16_t AdminPort = 0;

 private:
  QString Data_;
  QStringList Extra_;
  QStringList AdminOptions_;
  QProcess Dealer_;
  QByteArray Output_;
};

TEST(DealerSimProgram, RefusesPortsAndLimitsOutOfRange) {
  struct Case {
    const char* Option;
    const char* Value;
    const char* Complaint;
  };
  // Each case gives one bad value; the complaint must repeat the option and the value as given,
  // then the reason.
  const Case Cases[] = {{"--trade-port", "70000", "is not a port"},
                        {"--admin-port", "-1", "is not a port"},
                        {"--quote-port", "abc", "is not a port"},
                        {"--max-connections", "0", "is not a number of at least 1"},
                        {"--max-per-address", "many", "is not a number of at least 1"},
                        {"--max-anonymous", "0", "is not a number of at least 1"},
                        {"--admin-secret", "/nonexistent/secret", "cannot be read"},
                        {"--idle-timeout-ms", "-5", "is not a number of at least 0"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Option) + " " + C.Value);
    QTemporaryDir Data;
    QProcess Program;
    // Free ports first, so that a program that wrongly starts takes none that is in use; the
    // case's option comes last and wins.
    Program.start(DEALERSIM_EXE, {"--data", Data.path(), "--db", ":memory:", "--seed", DEALERSIM_SEED,
                                  "--trade-port", "0", "--quote-port", "0", "--chart-port", "0",
                                  "--admin-port", "0", C.Option, C.Value});
    // A program that did not end accepted the bad value; it is killed so it does not outlive the
    // test.
    const bool Ended = Program.waitForFinished(30000);
    if (!Ended) {
      Program.kill();
      Program.waitForFinished(5000);
    }
    ASSERT_TRUE(Ended) << "dealersim started with a bad option";
    // Exit code 1 marks a refused option.
    EXPECT_EQ(Program.exitCode(), 1);
    EXPECT_NE(Program.readAllStandardError().indexOf(QByteArray(C.Option) + " " + C.Value + " " + C.Complaint), -1);
  }
}

TEST(DealerSimProgram, AdminClientPrintsTheAnswerAndExitsByIt) {
  QTemporaryDir Data;
  TDealerProgram Dealer(Data.path());
  ASSERT_TRUE(Dealer.Start());
  struct Case {
    QStringList Args;
    const char* Answer;  // the start of the one line printed
    int ExitCode;
  };
  // Ok answers exit 0 and error answers 1; a lot count of 2.9 is refused though it reads as a
  // number.
  const Case Cases[] = {
      {{"status"}, "ok trade=", 0},
      {{"mail", "100001", "Notice|Market closes early"}, "ok\n", 0},  // the words make one line
      {{"open", "100001", "EURUSD", "buy", "1"}, "ok 1", 0},
      {{"price", "NOSUCH", "1.08"}, "error unknown symbol NOSUCH\n", 1},
      {{"open", "100001", "EURUSD", "buy", "2.9"}, "error LOTS must be a whole number", 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Args.join(' ').toStdString());
    const TAdminRun Run = RunAdmin(Dealer.AdminPort, C.Args);
    EXPECT_TRUE(Run.Out.startsWith(C.Answer)) << Run.Out.toStdString();
    // Every answer, ok or error, is exactly one line.
    EXPECT_EQ(Run.Out.count('\n'), 1);
    EXPECT_EQ(Run.ExitCode, C.ExitCode);
  }

  Dealer.Stop();
  // Once the program is gone the client exits 2, prints nothing on standard output and names the
  // address it tried on standard error.
  const TAdminRun Closed = RunAdmin(Dealer.AdminPort, {"status"});
  EXPECT_EQ(Closed.ExitCode, 2);
  EXPECT_TRUE(Closed.Out.isEmpty());
  EXPECT_NE(Closed.Err.indexOf("nothing listens on 127.0.0.1:" + QByteArray::number(Dealer.AdminPort)), -1)
      << Closed.Err.toStdString();
}

TEST(DealerSimProgram, AdminControlOffLoopbackTakesCommandsOnlyWithItsSecret) {
  QTemporaryDir Data;
  const QStringList Ports = {"--data", Data.path(), "--db", ":memory:", "--seed", DEALERSIM_SEED, "--trade-port", "0",
                             "--quote-port", "0", "--chart-port", "0", "--admin-port", "0"};
  QProcess Open;
  // An admin host off loopback without a secret must be refused at start: the program exits 1
  // instead of listening.
  Open.start(DEALERSIM_EXE, Ports + QStringList{"--admin-host", "0.0.0.0"});
  ASSERT_TRUE(Open.waitForFinished(kProgramWaitMs)) << "dealersim opened its admin control to the network";
  EXPECT_EQ(Open.exitCode(), 1);
  EXPECT_NE(Open.readAllStandardError().indexOf("dealersim: the admin control on 0.0.0.0 would be open to the network "
                                                "without a secret: give one with --admin-secret FILE"),
            -1);

  const QString Secret = Data.filePath("secret"), Wrong = Data.filePath("wrong");
  std::ofstream(Secret.toStdString()) << "k3y of the desk\n";
  // This file differs from the secret by one character, so a near match must be refused too.
  std::ofstream(Wrong.toStdString()) << "k3y of the desk.\n";
  // The program takes its secret from the file, and the status check in Start sends the same file.
  TDealerProgram Dealer(Data.path(), {"--admin-host", "0.0.0.0", "--admin-secret", Secret}, {"--secret", Secret});
  ASSERT_TRUE(Dealer.Start());
  struct Case {
    QStringList Options;
    const char* Answer;
    int ExitCode;
  };
  // No secret, the wrong one, the right one, and the right one from another loopback address: only
  // the right secret gets ok, from either source.
  const Case Cases[] = {{{}, "error wrong secret\n", 1},
                        {{"--secret", Wrong}, "error wrong secret\n", 1},
                        {{"--secret", Secret}, "ok trade=", 0},
                        {{"--host", "127.0.0.2", "--secret", Secret}, "ok trade=", 0}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Options.join(' ').toStdString());
    const TAdminRun Run = RunAdmin(Dealer.AdminPort, {"status"}, C.Options);
    EXPECT_TRUE(Run.Out.startsWith(C.Answer)) << Run.Out.toStdString() << Run.Err.toStdString();
    EXPECT_EQ(Run.ExitCode, C.ExitCode);
  }
  const QByteArray Banner = Dealer.Stop();
  // The banner must state where the admin control listens and that it requires a secret.
  EXPECT_NE(Banner.indexOf("dealersim: admin control on 0.0.0.0:" + QByteArray::number(Dealer.AdminPort) +
                           ", secret required\n"),
            -1)
      << Banner.toStdString();
}

TEST(DealerSimProgram, BannerShowsTheSeedPasswordOnlyOfAccountsThatStillHaveIt) {
  QTemporaryDir Data;
  TDealerProgram Dealer(Data.path());
  ASSERT_TRUE(Dealer.Start());
  // A fresh database gives account 100002 its seed password, and the banner prints it.
  const QByteArray Changed = "dealersim: practice account 100002 password demo1234\n";
  ASSERT_NE(Dealer.Stop().indexOf(Changed), -1);
  {
    dealersim::TDealerStore Store(Dealer.DbPath().toStdString());
    dealersim::TDealerBook Book(Store);
    Book.Load();
    // The test requires ChangePassword to answer 0 here.
    ASSERT_EQ(Book.ChangePassword("100002", PasswordDigest("secret99")), 0);
  }
  ASSERT_TRUE(Dealer.Start());
  const QByteArray Banner = Dealer.Stop();
  // After the change the banner names 100002 nowhere, while accounts that kept their seed password
  // are still shown.
  EXPECT_EQ(Banner.indexOf("account 100002"), -1) << Banner.toStdString();
  EXPECT_NE(Banner.indexOf("dealersim: practice account 100001 password demo1234\n"), -1) << Banner.toStdString();
  EXPECT_NE(Banner.indexOf("dealersim: live account 200001 password live1234\n"), -1) << Banner.toStdString();
}

TEST(DealerSimProgram, AccountWhoseBalanceDoesNotAddUpIsNamedOnTheConsole) {
  QTemporaryDir Data;
  TDealerProgram Dealer(Data.path());
  ASSERT_TRUE(Dealer.Start());
  const QByteArray Warning = "dealersim: account 100002: balance is not the sum of its fund movements\n";
  // The first run must not warn; it also creates the database the test then edits.
  ASSERT_EQ(Dealer.Stop().indexOf(Warning), -1);
  sqlite3* Db = nullptr;
  ASSERT_EQ(sqlite3_open(Dealer.DbPath().toUtf8().constData(), &Db), SQLITE_OK);
  // A cent added to the balance with no matching fund movement makes the balance and the movements
  // disagree.
  EXPECT_EQ(sqlite3_exec(Db, "UPDATE Customers SET Balance = Balance + 0.01 WHERE CustId = '100002'", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(Db);
  ASSERT_TRUE(Dealer.Start());
  const QByteArray Output = Dealer.Stop();
  EXPECT_NE(Output.indexOf(Warning), -1) << Output.toStdString();
  // Only the altered account is named; an untouched one gets no line.
  EXPECT_EQ(Output.indexOf("account 100001:"), -1) << Output.toStdString();
}

}  // namespace
