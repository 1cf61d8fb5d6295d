/*
 * Tests the framing and connection handling of TIPClientBase and the quote frames of TIPClientX.
 * Bytes are either fed straight into DataIn or sent through a TTransportPeer on loopback. Frames
 * end in "SendOK". With Compress on, the body carries the 4-byte length prefix and a zlib stream,
 * and SetMaxFrameSize bounds both unterminated data and declared lengths. The rest covers
 * connecting, keep-alive reconnects, the last frame at destruction, and how socket errors are
 * logged.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "client/transport/UFirewallHandshake.h"
#include "client/transport/UIPClientBase.h"
#include "client/transport/UIPClientX.h"
#include "tests/transport/TransportPeer.h"

namespace {

std::string Str(const QByteArray& A) { return std::string(A.constData(), size_t(A.size())); }

// Records the payload of every OnClientRecvData signal, in arrival order.
struct TReceiver {
  std::vector<std::string> Frames;
  explicit TReceiver(TIPClientBase& Client) {
    QObject::connect(&Client, &TIPClientBase::OnClientRecvData, &Client,
                     [this](const std::string&, const QByteArray& Data, int) { Frames.push_back(Str(Data)); });
  }
};

// Feeds bytes straight into DataIn, as if they had arrived on the socket.
void Feed(TIPClientBase& Client, const std::string& Bytes) { Client.DataIn(Bytes.data(), Bytes.size()); }

// The header is five bytes: a 4-byte body raises nothing, and a 5-byte body raises with an empty
// payload. The code comes from the first two bytes, as the all-0xff pair giving 65535 shows.
TEST(IPClientX, QuoteFramesCarryTheirCodeAndPayload) {
  const struct {
    const char* Name;
    std::string Body;
    bool Raised;
    int Code;
    std::string Payload;
  } Cases[] = {
      {"quote frame", std::string("\x91\x01\x07\x00\x09tick", 9), true, 401, "tick"},
      {"header only", std::string("\x91\x01\x00\x00\x00", 5), true, 401, ""},
      {"high code", std::string("\xff\xff\x00\x00\x00z", 6), true, 65535, "z"},
      {"shorter than the header", std::string("\x91\x01\x00\x00", 4), false, 0, ""},
      {"empty", "", false, 0, ""},
  };
  for (const auto& C : Cases) {
    TIPClientX Client;
    int Calls = 0, Code = -1;
    std::string Payload;
    QObject::connect(&Client, &TIPClientX::OnClientRecvDataX, &Client,
                     [&](const std::string&, const QByteArray& Data, int Cd, int) {
                       ++Calls;
                       Code = Cd;
                       Payload = Str(Data);
                     });
    Feed(Client, C.Body + "SendOK");
    EXPECT_EQ(Calls, C.Raised ? 1 : 0) << C.Name;
    if (C.Raised) {
      EXPECT_EQ(Code, C.Code) << C.Name;
      EXPECT_EQ(Payload, C.Payload) << C.Name;
    }
  }
}

// An exception thrown by a handler is caught and logged with its message. The next frame in the
// same input still reaches the handler.
TEST(IPClientX, FailingHandlerIsLoggedAndTheStreamGoesOn) {
  TIPClientX Client;
  std::vector<int> Codes;
  QObject::connect(&Client, &TIPClientX::OnClientRecvDataX, &Client,
                   [&](const std::string&, const QByteArray&, int Code, int) {
                     if (Code == 1) throw std::runtime_error("bad tick");
                     Codes.push_back(Code);
                   });
  TLogTail Log;
  // The length is given explicitly because the literal holds zero bytes.
  Feed(Client, std::string("\x01\x00\x00\x00\x00SendOK\x02\x00\x00\x00\x00SendOK", 22));
  EXPECT_EQ(Codes, std::vector<int>{2});
  EXPECT_NE(Log.Text().find("TIPClientX.DoClientRevData Failed bad tick"), std::string::npos);
}

// Each bad piece is followed by a good frame, which must come through untouched.
TEST(IPClientBase, BadFramesAreDroppedAndLogged) {
  const size_t Max = 1024;
  std::string Absurd = PeerDeflate("body");
  // Byte 3 is the top byte of the little-endian size prefix, so the declared length becomes far
  // larger than Max.
  Absurd[3] = '\x7f';
  std::string Damaged = PeerDeflate(std::string(100, 'q'));
  // Flips bits inside the zlib stream, so inflation fails.
  Damaged[8] = char(Damaged[8] ^ 0x5A);
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Logged;  // nullptr: dropped silently
  } Cases[] = {
      {"no terminator for too long", std::string(5000, 'x') + "SendOK", "Frame dropped: longer than 1024"},
      {"absurd declared length", Absurd + "SendOK", "over the limit"},
      {"damaged stream", Damaged + "SendOK", "Frame dropped: compressed frame"},
      {"shorter than the length field", "abSendOK", "shorter than its length field"},
      {"keep-alive echoed by the server", "\rSendOK", nullptr},
  };
  for (const auto& C : Cases) {
    TIPClientBase Client;
    Client.Compress = true;
    Client.SetMaxFrameSize(Max);
    TReceiver Got(Client);
    TLogTail Log;
    // Feeds 100 bytes at a time. For the first case, the 5000 unterminated bytes pass the 1024
    // limit before the terminator arrives. The good frame that follows shows that the stream is
    // back in step after each drop. A lone "\r" frame, the keep-alive, is dropped without a log.
    for (size_t At = 0; At < C.Bytes.size(); At += 100) Feed(Client, C.Bytes.substr(At, 100));
    Feed(Client, PeerDeflate("after") + "SendOK");
    EXPECT_EQ(Got.Frames, std::vector<std::string>{"after"}) << C.Name;
    if (C.Logged)
      EXPECT_NE(Log.Text().find(C.Logged), std::string::npos) << C.Name << ": " << Log.Text();
    else
      EXPECT_EQ(Log.Text().find("Frame dropped"), std::string::npos) << C.Name << ": " << Log.Text();
  }
}

class TransportLoopback : public testing::Test {
 protected:
  TTransportPeer Peer;
  TIPClientBase Client;

  void SetUp() override {
    Client.Endpoint.Host = "127.0.0.1";
    Client.Endpoint.Port = Peer.Port();
    Client.ConnectWait = 3000;
  }
};

// Each body is sent by the client and echoed in from the peer, both plain and compressed. The
// 70000-byte body spans many 4099-byte pieces.
TEST_F(TransportLoopback, FramesCrossTheSocketWhateverTheCuts) {
  // No empty body: an empty buffer is sent without compression, so it cannot be told apart.
  const std::vector<std::string> Bodies = {"one", std::string(70000, 'L') + "end", "\x01", "three"};
  for (bool Compress : {false, true}) {
    TIPClientBase C;
    C.Endpoint = Client.Endpoint;
    C.Compress = Compress;
    TReceiver Got(C);
    std::vector<std::string> AtPeer;
    Peer.OnFrame = [&](const std::string& Raw) { AtPeer.push_back(Compress ? PeerInflate(Raw) : Raw); };
    // SetConnected(true) waits for the connection, so Connected() holds right after it returns.
    C.SetConnected(true);
    ASSERT_TRUE(C.Connected());

    std::string Stream;
    for (const std::string& B : Bodies) {
      Stream += (Compress ? PeerDeflate(B) : B) + "SendOK";
      C.SendData(reinterpret_cast<const uint8_t*>(B.data()), int(B.size()));
    }
    // Odd-sized pieces with pauses, so that terminators and headers fall across reads.
    for (size_t At = 0; At < Stream.size(); At += 4099) {
      Peer.Send(Stream.substr(At, 4099));
      // Pauses only after the first three pieces. This keeps the early reads separate and lets the
      // rest arrive quickly.
      if (At < 3 * 4099) SpinFor(5);
    }
    EXPECT_TRUE(Spin([&] { return Got.Frames.size() >= Bodies.size() && AtPeer.size() >= Bodies.size(); }));
    EXPECT_TRUE(Got.Frames == Bodies) << "compress " << Compress << ", frames " << Got.Frames.size();
    EXPECT_TRUE(AtPeer == Bodies) << "compress " << Compress << ", frames " << AtPeer.size();
    C.SetConnected(false);
  }
}

// Nothing connects before SetConnected, even with keep-alive on. Once connected, a "\r" frame goes
// out at each 40 ms interval. After a drop, the keep-alive reconnects. WasConnected is cleared
// only by a requested disconnect on a live connection, and only that ends the reconnects.
TEST_F(TransportLoopback, KeepAliveOnlyAfterConnectAndReconnectsAfterDrop) {
  Client.Compress = true;
  Client.KeepAlive = true;
  Client.SetKeepAliveInterval(40);
  int Connects = 0, Disconnects = 0;
  QObject::connect(&Client, &TIPClientBase::OnConnected, &Client, [&] { ++Connects; });
  QObject::connect(&Client, &TIPClientBase::OnDisconnected, &Client, [&] { ++Disconnects; });

  SpinFor(200);
  EXPECT_EQ(Peer.Connections(), 0) << "never connected: nothing to keep alive";

  Client.SetConnected(true);
  ASSERT_TRUE(Client.Connected());
  EXPECT_TRUE(Client.WasConnected);
  EXPECT_EQ(Connects, 2) << "from the socket and from the end of the wait";
  // Sent as is, never compressed.
  EXPECT_TRUE(Spin([&] { return Peer.Received().find("\rSendOK\rSendOK") == 0; }));

  Peer.Drop();
  EXPECT_TRUE(Spin([&] { return Disconnects == 1; }));
  EXPECT_TRUE(Client.WasConnected);
  EXPECT_TRUE(Spin([&] { return Peer.Connections() == 2 && Client.Connected(); })) << "reconnected by the keep-alive";

  // A requested disconnect on a dropped connection changes nothing: the reconnects go on.
  Peer.Drop();
  ASSERT_TRUE(Spin([&] { return !Client.Connected(); }));
  Client.SetConnected(false);
  EXPECT_TRUE(Client.WasConnected);
  EXPECT_TRUE(Spin([&] { return Peer.Connections() == 3 && Client.Connected(); }));

  // A requested disconnect on a live connection ends the keep-alive and the reconnects.
  Client.SetConnected(false);
  EXPECT_FALSE(Client.WasConnected);
  SpinFor(200);
  EXPECT_EQ(Peer.Connections(), 3);
  EXPECT_FALSE(Client.Connected());
}

// The client is destroyed right after SendData, and the peer must still receive the whole
// 100000-byte frame. The peer compares raw bytes, since Compress is left unset here.
TEST_F(TransportLoopback, LastFrameLeavesBeforeTheClientCloses) {
  std::vector<std::string> AtPeer;
  Peer.OnFrame = [&](const std::string& Raw) { AtPeer.push_back(Raw); };
  const std::string Last(100000, 'L');
  {
    TIPClientBase Leaving;
    Leaving.Endpoint = Client.Endpoint;
    Leaving.SetConnected(true);
    ASSERT_TRUE(Leaving.Connected());
    Leaving.SendData(reinterpret_cast<const uint8_t*>(Last.data()), int(Last.size()));
  }
  ASSERT_TRUE(Spin([&] { return !AtPeer.empty(); })) << "the frame was discarded";
  EXPECT_EQ(AtPeer.size(), 1u);
  EXPECT_TRUE(AtPeer[0] == Last);
}

// For a direct connection and for each firewall type, a refused connection makes SetConnected
// leave Connected() false and set ErrorSeen. It leaves WasConnected false and writes the 10061
// line to the log.
TEST(IPClientBase, FailedConnectIsSilentButLogged) {
  const quint16 Closed = UnusedPort();
  const struct {
    const char* Name;
    int FirewallType;
  } Cases[] = {{"direct", fwNone}, {"tunnel", fwTunnel}, {"socks4", fwSocks4}, {"socks5", fwSocks5}};
  for (const auto& C : Cases) {
    TIPClientBase Client;
    Client.Endpoint = {"127.0.0.1", Closed, {C.FirewallType, "127.0.0.1", Closed, "", ""}};
    TLogTail Log;
    Client.SetConnected(true);
    EXPECT_FALSE(Client.Connected()) << C.Name;
    EXPECT_TRUE(Client.ErrorSeen) << C.Name;
    EXPECT_FALSE(Client.WasConnected) << C.Name;
    EXPECT_NE(Log.Text().find(";!!Error: 10061 Connection refused\r\n"), std::string::npos) << C.Name;
  }
}

// A proxy that accepts the connection and never answers: the attempt ends after Timeout.
TEST_F(TransportLoopback, SilentFirewallTimesOut) {
  // Port 1 is never dialled; only the proxy at the peer is. The peer must receive exactly the
  // client's first three bytes and nothing after them, and the attempt must end with a logged
  // 10060.
  Client.Endpoint.Port = 1;
  Client.Endpoint.Firewall = {fwSocks5, "127.0.0.1", Peer.Port(), "", ""};
  Client.Timeout = 1;
  TLogTail Log;
  Client.SetConnected(true);
  EXPECT_FALSE(Client.Connected());
  EXPECT_TRUE(Client.ErrorSeen);
  EXPECT_EQ(Peer.Received(), std::string("\x05\x01\x00", 3));
  EXPECT_NE(Log.Text().find("!!Error: 10060 Connection timed out"), std::string::npos) << Log.Text();
}

// SendData without a connection logs the failure and does not try to connect.
TEST_F(TransportLoopback, SendDataNeitherConnectsNorPassesFailureOn) {
  TLogTail Log;
  const std::string Body = "order";
  Client.SendData(reinterpret_cast<const uint8_t*>(Body.data()), int(Body.size()));
  EXPECT_NE(Log.Text().find("Send Data failed"), std::string::npos);
  SpinFor(100);
  EXPECT_EQ(Peer.Connections(), 0);
}

// Exposes the protected SocketError so the test can call it directly.
class TErrorClient : public TIPClientBase {
 public:
  using TIPClientBase::SocketError;
};

// ErrorCode maps a Qt socket error to a numeric code and fills in a description. SocketError
// always sets ErrorSeen but writes no log line for 10057.
TEST(IPClientBase, EveryErrorButSocketNotConnectedIsLogged) {
  const struct {
    QAbstractSocket::SocketError Error;
    int Code;
    bool Logged;
  } Cases[] = {
      {QAbstractSocket::OperationError, 10057, false},
      {QAbstractSocket::ConnectionRefusedError, 10061, true},
      {QAbstractSocket::SocketTimeoutError, 10060, true},
      {QAbstractSocket::HostNotFoundError, 11001, true},
      {QAbstractSocket::ProxyAuthenticationRequiredError, 10013, true},
  };
  for (const auto& C : Cases) {
    std::string Description;
    int Code = TIPClientBase::ErrorCode(C.Error, Description);
    EXPECT_EQ(Code, C.Code);
    TErrorClient Client;
    TLogTail Log;
    Client.SocketError(Code, Description);
    EXPECT_TRUE(Client.ErrorSeen);
    EXPECT_EQ(Log.Text().find("!!Error: " + std::to_string(C.Code) + " " + Description) != std::string::npos,
              C.Logged)
        << C.Code;
  }
}

}  // namespace
