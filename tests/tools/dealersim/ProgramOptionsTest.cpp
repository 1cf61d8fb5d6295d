// The dealersim program itself: options it cannot use are refused before anything listens.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(DealerSimProgram, RefusesPortsAndLimitsOutOfRange) {
  struct Case {
    const char* Option;
    const char* Value;
    const char* Complaint;
  };
  const Case Cases[] = {{"--trade-port", "70000", "is not a port"},
                        {"--admin-port", "-1", "is not a port"},
                        {"--quote-port", "abc", "is not a port"},
                        {"--max-connections", "0", "is not a number of at least 1"},
                        {"--max-per-address", "many", "is not a number of at least 1"},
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
    const bool Ended = Program.waitForFinished(30000);
    if (!Ended) {
      Program.kill();
      Program.waitForFinished(5000);
    }
    ASSERT_TRUE(Ended) << "dealersim started with a bad option";
    EXPECT_EQ(Program.exitCode(), 1);
    EXPECT_NE(Program.readAllStandardError().indexOf(QByteArray(C.Option) + " " + C.Value + " " + C.Complaint), -1);
  }
}

}  // namespace
