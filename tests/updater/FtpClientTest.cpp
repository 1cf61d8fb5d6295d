/*
 * Runs TFtpClient against a loopback TFtpServer that serves a temporary folder holding three
 * files. The fixture only fills in the login fields, and Connect performs the login. The tests
 * cover size lookups on differently written remote names and downloads into memory with a byte
 * limit. They also cover failure without a login, after Abort, and after a passed deadline, each
 * of which holds until a successful Connect.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/updater/LoopbackFtpServer.h"
#include "updater/UFtpClient.h"

namespace {

class FtpClientTest : public ::testing::Test {
 protected:
  // Writes an empty file and names with spaces before the server starts, so all three are there
  // from its first listing.
  void SetUp() override {
    Put("sub/a.txt", "hello!");
    Put("empty.txt", "");
    Put("dir with space/b c.txt", "spaced");
    Port_ = Server_.Start(Root_.path());
    ASSERT_GT(Port_, 0) << "FTP server did not start";
  }

  void Put(const QString& Name, const QByteArray& Bytes) {
    // Creates the parent folders first, so QFile can open the file.
    QDir(Root_.path()).mkpath(QFileInfo(Root_.filePath(Name)).path());
    QFile File(Root_.filePath(Name));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
  }

  void Login(TFtpClient& Client, const std::string& Password = "Jb4nqTe8wYx") {
    Client.Host = "127.0.0.1";
    Client.Port = Port_;
    Client.Username = "ftpacct";
    Client.Password = Password;
  }

  // Members are destroyed in reverse order, so Server_ stops before Root_ deletes the folder it
  // serves.
  QTemporaryDir Root_;
  TFtpServer Server_;
  int Port_ = 0;
};

TEST_F(FtpClientTest, SizeOfRemoteNames) {
  struct Case {
    const char* Name;
    int64_t Size;
  };
  // Backslashes, a leading slash and doubled slashes all reach the same file. A missing file or
  // folder gives -1, a size value, unlike the nullopt returned when there is no session.
  const Case Cases[] = {
      {"sub/a.txt", 6},        {"sub\\a.txt", 6},        {"/sub//a.txt", 6},
      {"empty.txt", 0},        {"sub/missing.txt", -1},  {"nodir/a.txt", -1},
      {"dir with space/b c.txt", 6},
  };
  TFtpClient Client;
  Login(Client);
  ASSERT_TRUE(Client.Connect());
  for (const Case& C : Cases) EXPECT_EQ(Client.Size(C.Name), C.Size) << C.Name;
}

TEST_F(FtpClientTest, DownloadIntoMemoryIsBounded) {
  TFtpClient Client;
  Login(Client);
  ASSERT_TRUE(Client.Connect());
  std::string Bytes;
  // The last argument is a byte limit. The 6-byte file fits a limit of 6 and is refused under a
  // limit of 5.
  EXPECT_TRUE(Client.Get("sub/a.txt", Bytes, 6));
  EXPECT_EQ(Bytes, "hello!");
  EXPECT_FALSE(Client.Get("sub/a.txt", Bytes, 5));
  EXPECT_FALSE(Client.Get("sub/missing.txt", Bytes, 100));
  // The connection survives the refused transfers.
  EXPECT_TRUE(Client.Get("dir with space/b c.txt", Bytes, 100));
  EXPECT_EQ(Bytes, "spaced");
}

TEST_F(FtpClientTest, NothingWithoutLogin) {
  TFtpClient Client;
  Login(Client, "wrong");
  // With a wrong password, Connect fails and leaves no session. So Get fails and Size gives
  // nullopt rather than -1.
  EXPECT_FALSE(Client.Connect());
  EXPECT_FALSE(Client.Connected());
  std::string Bytes;
  EXPECT_FALSE(Client.Get("sub/a.txt", Bytes, 100));
  EXPECT_EQ(Client.Size("sub/a.txt"), std::nullopt);
}

TEST_F(FtpClientTest, AbortFailsEveryOperationUntilReconnect) {
  TFtpClient Client;
  Login(Client);
  ASSERT_TRUE(Client.Connect());
  // After Abort, every call fails until Connect opens a new session.
  Client.Abort();
  std::string Bytes;
  EXPECT_FALSE(Client.Get("sub/a.txt", Bytes, 100));
  EXPECT_EQ(Client.Size("sub/a.txt"), std::nullopt);
  ASSERT_TRUE(Client.Connect());
  EXPECT_TRUE(Client.Get("sub/a.txt", Bytes, 100));
}

TEST_F(FtpClientTest, DeadlineFailsEveryOperationOnceItHasPassed) {
  TFtpClient Client;
  Login(Client);
  ASSERT_TRUE(Client.Connect());
  // A deadline of now has already passed, so even Connect fails. Setting the deadline to
  // time_point::max() lifts the limit again.
  Client.SetDeadline(TFtpClient::TClock::now());
  std::string Bytes;
  EXPECT_FALSE(Client.Get("sub/a.txt", Bytes, 100));
  EXPECT_EQ(Client.Size("sub/a.txt"), std::nullopt);
  EXPECT_FALSE(Client.Connect());
  Client.SetDeadline(TFtpClient::TClock::time_point::max());
  ASSERT_TRUE(Client.Connect());
  EXPECT_TRUE(Client.Get("sub/a.txt", Bytes, 100));
}

}  // namespace
