// Connections through real proxy servers started on loopback: tinyproxy for the HTTP tunnel,
// dante for SOCKS4 and SOCKS5.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include "client/transport/UFirewallHandshake.h"
#include "client/transport/UIPClientTrading.h"
#include "tests/transport/TransportPeer.h"

namespace {

// Runs a proxy program as a child process, with a generated configuration in its own temporary
// directory, and stops the program when destroyed.
class TProxy {
 public:
  // Conf holds "%PORT%" where the listening port goes.
  TProxy(const QString& Program, const std::string& Conf, const QStringList& ArgsBeforeConf,
         const QStringList& ArgsAfterConf)
      : Port_(UnusedPort()) {
    std::string Text = Conf;
    Text.replace(Text.find("%PORT%"), 6, std::to_string(Port_));
    QString File = Dir_.filePath("proxy.conf");
    FILE* F = std::fopen(File.toLocal8Bit().constData(), "w");
    std::fputs(Text.c_str(), F);
    std::fclose(F);
    Process_.setStandardOutputFile(QProcess::nullDevice());
    Process_.setStandardErrorFile(QProcess::nullDevice());
    Process_.start(Program, ArgsBeforeConf + QStringList{File} + ArgsAfterConf);
    // waitForStarted only shows that the process launched, so callers poll Ready before
    // connecting.
    Process_.waitForStarted(3000);
  }
  ~TProxy() {
    // terminate asks the proxy to stop, kill follows if it has not ended within three seconds, and
    // the last wait collects the killed process.
    Process_.terminate();
    if (!Process_.waitForFinished(3000)) Process_.kill();
    Process_.waitForFinished(1000);
  }
  quint16 Port() const { return Port_; }
  bool Ready() {
    // Tries up to 50 times: a connect with a 100 ms wait, then a 100 ms pause. It gives up as soon
    // as the process is no longer running.
    for (int I = 0; I < 50 && Process_.state() == QProcess::Running; ++I) {
      QTcpSocket S;
      S.connectToHost("127.0.0.1", Port_);
      if (S.waitForConnected(100)) return true;
      SpinFor(100);
    }
    return false;
  }

 private:
  QTemporaryDir Dir_;
  quint16 Port_;
  QProcess Process_;
};

std::unique_ptr<TProxy> StartTinyproxy(const std::string& Extra = "") {
  // tinyproxy listens and accepts only on loopback. Extra appends directives such as BasicAuth,
  // and the configuration file follows -c.
  return std::make_unique<TProxy>("tinyproxy",
                                  "Port %PORT%\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 60\nLogLevel Error\n" + Extra,
                                  QStringList{"-d", "-c"}, QStringList{});
}

std::unique_ptr<TProxy> StartDante(const std::string& SocksMethod) {
  // dante takes its configuration from -f and runs one worker with -N 1. SocksMethod is none, or
  // username for checks against system accounts.
  return std::make_unique<TProxy>("/usr/sbin/danted",
                                  "logoutput: stderr\n"
                                  "internal: 127.0.0.1 port = %PORT%\n"
                                  "external: 127.0.0.1\n"
                                  "clientmethod: none\n"
                                  "socksmethod: " + SocksMethod + "\n"
                                  "user.privileged: root\n"
                                  "user.unprivileged: nobody\n"
                                  "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                                  "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n",
                                  QStringList{"-f"}, QStringList{"-N", "1"});
}

struct Case {
  const char* Name;
  int Type;
  std::string User;
  std::string Password;
  bool ServerUp;
  // False when the proxy must fail: ServerUp false points the client at an unused port, and bad
  // credentials fail authentication.
  bool Connects;
  const char* Logged;  // the error line of a failed connect
};

// Connects through the proxy and makes one request, which the server behind it answers.
void Check(const Case& C, quint16 ProxyPort) {
  TTransportPeer Server;
  Server.OnFrame = [&](const std::string& Raw) {
    std::string Body = PeerInflate(Raw);
    // Inflates each request, keeps its first four bytes, and puts 0x2a 0x00 in the next two. That
    // pair is the code 42 the client checks. "through " then goes before the rest of the payload,
    // so the reply shows the request crossed the proxy.
    Server.SendFrame(Body.substr(0, 4) + std::string("\x2a\x00", 2) + "through " + Body.substr(6), true);
  };
  TIPClientTrading Client;
  Client.Compress = true;
  // With ServerUp false the target is an unused port, so the proxy's own connect fails and the
  // client must report the refusal.
  Client.Endpoint = {"127.0.0.1", C.ServerUp ? Server.Port() : UnusedPort(),
                     {C.Type, "127.0.0.1", ProxyPort, C.User, C.Password}};
  TLogTail Log;

  Client.SetConnected(true);
  // Connected is read right after SetConnected(true), so the test expects the connect and the
  // proxy handshake to be finished by then.
  ASSERT_EQ(Client.Connected(), C.Connects) << C.Name << ": " << Log.Text();
  if (!C.Connects) {
    EXPECT_TRUE(Client.ErrorSeen) << C.Name;
    EXPECT_NE(Log.Text().find(C.Logged), std::string::npos) << C.Name << ": " << Log.Text();
    return;
  }
  const std::string Payload = "the proxy";
  uint16_t Code = 0;
  const uint8_t* Reply = nullptr;
  int Len = 0;
  // Request 7 carries "the proxy", which the server rewrites into "through the proxy" with code
  // 42.
  ASSERT_TRUE(Client.Request(7, reinterpret_cast<const uint8_t*>(Payload.data()), int(Payload.size()), Code, Reply, Len))
      << C.Name;
  EXPECT_EQ(Code, 42) << C.Name;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Reply), size_t(Len)), "through the proxy") << C.Name;
}

TEST(FirewallProxy, HttpTunnelThroughTinyproxy) {
  auto Proxy = StartTinyproxy();
  ASSERT_TRUE(Proxy->Ready()) << "tinyproxy did not start";
  // A closed target behind the proxy must be logged as error 10061, distinct from the 10013 of a
  // failed proxy login.
  const Case Cases[] = {
      {"tunnel", fwTunnel, "", "", true, true, nullptr},
      {"tunnel to a closed server", fwTunnel, "", "", false, false, "!!Error: 10061 Connection refused by the firewall"},
  };
  for (const Case& C : Cases) Check(C, Proxy->Port());
}

TEST(FirewallProxy, HttpTunnelWithPassword) {
  // BasicAuth makes tinyproxy demand credentials, so both a wrong password and a missing user must
  // fail authentication.
  auto Proxy = StartTinyproxy("BasicAuth qmx s3cret\n");
  ASSERT_TRUE(Proxy->Ready()) << "tinyproxy did not start";
  const Case Cases[] = {
      {"right password", fwTunnel, "qmx", "s3cret", true, true, nullptr},
      {"wrong password", fwTunnel, "qmx", "wrong", true, false, "!!Error: 10013 Firewall authentication failed"},
      {"no user", fwTunnel, "", "", true, false, "!!Error: 10013 Firewall authentication failed"},
  };
  for (const Case& C : Cases) Check(C, Proxy->Port());
}

TEST(FirewallProxy, SocksThroughDante) {
  auto Proxy = StartDante("none");
  ASSERT_TRUE(Proxy->Ready()) << "danted did not start";
  const Case Cases[] = {
      {"socks4", fwSocks4, "", "", true, true, nullptr},
      {"socks5", fwSocks5, "", "", true, true, nullptr},
      {"socks4 to a closed server", fwSocks4, "", "", false, false, "!!Error: 10061 Connection refused by the firewall"},
      {"socks5 to a closed server", fwSocks5, "", "", false, false, "!!Error: 10061 Connection refused by the firewall"},
  };
  for (const Case& C : Cases) Check(C, Proxy->Port());
}

// dante checks user and password against the system's users, so the test makes one of its own.
TEST(FirewallProxy, Socks5PasswordThroughDante) {
  // Creating a system account needs root, so the test is skipped for any other user.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to create a throwaway system user for dante's password check";
  // The pid keeps the name apart from concurrent runs, and the modulo keeps the suffix to at most
  // five digits.
  const std::string User = "qmxsocks" + std::to_string(getpid() % 100000);
  const std::string Password = "Pw-" + std::to_string(getpid());
  ASSERT_EQ(std::system(("useradd -M -N -s /usr/sbin/nologin " + User).c_str()), 0);
  // The destructor deletes the account when the test leaves, including after a failed ASSERT
  // further down.
  struct TDropUser {
    std::string Name;
    ~TDropUser() { std::system(("userdel " + Name).c_str()); }
  } Drop{User};
  ASSERT_EQ(std::system(("echo '" + User + ":" + Password + "' | chpasswd").c_str()), 0);

  // With username, dante checks the SOCKS5 user and password against the system's accounts.
  auto Proxy = StartDante("username");
  ASSERT_TRUE(Proxy->Ready()) << "danted did not start";
  const Case Cases[] = {
      {"right password", fwSocks5, User, Password, true, true, nullptr},
      {"wrong password", fwSocks5, User, Password + "x", true, false, "!!Error: 10013 Firewall authentication failed"},
      {"no user", fwSocks5, "", "", true, false, "!!Error: 10013 Firewall authentication failed"},
  };
  for (const Case& C : Cases) Check(C, Proxy->Port());
}

}  // namespace
