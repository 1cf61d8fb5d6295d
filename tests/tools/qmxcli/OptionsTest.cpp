// qmxcli's command line: numbers that do not read are refused before anything connects.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Each case passes one malformed number or port, and expects exit status 2 with the option named
// in standard error.
TEST(QmxCliOptions, RefusesNumbersThatDoNotRead) {
  struct Case {
    std::vector<const char*> Args;
    const char* Message;
  };
  const Case Cases[] = {
      {{"--stop", "1.2x", "modify", "7"}, "--stop: 1.2x is not a number"},
      {{"--limit", "nan", "buy", "EURUSD", "1"}, "--limit: nan is not a number"},
      {{"--port", "70000", "account"}, "--port: 70000 is not a port"},
      {{"--tick-port", "abc", "account"}, "--tick-port: abc is not a port"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Message);
    // Account and host are valid in every run, so the option under test is the only fault. The
    // password is supplied through QMX_PASSWORD.
    QStringList Args{"--account", "100001", "--host", "127.0.0.1"};
    for (const char* A : C.Args) Args << A;
    QProcess Program;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("QMX_PASSWORD", "demo1234");
    Program.setProcessEnvironment(Env);
    Program.start(QMXCLI_EXE, Args);
    // A hung program is killed after 30 seconds, so the test fails instead of blocking.
    const bool Ended = Program.waitForFinished(30000);
    if (!Ended) Program.kill();
    ASSERT_TRUE(Ended);
    EXPECT_EQ(Program.exitCode(), 2);
    EXPECT_NE(Program.readAllStandardError().indexOf(C.Message), -1);
  }
}

}  // namespace
