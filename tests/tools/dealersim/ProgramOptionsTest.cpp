// The dealersim program itself: options it cannot use are refused before anything listens.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(DealerSimProgram, RefusesPortsOutOfRange) {
  struct Case {
    const char* Option;
    const char* Value;
  };
  const Case Cases[] = {{"--trade-port", "70000"}, {"--admin-port", "-1"}, {"--quote-port", "abc"}};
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
    ASSERT_TRUE(Ended) << "dealersim started with a bad port";
    EXPECT_EQ(Program.exitCode(), 1);
    EXPECT_NE(Program.readAllStandardError().indexOf(QByteArray(C.Option) + " " + C.Value + " is not a port"), -1);
  }
}

}  // namespace
