/*
 * Drives TIPClientTrading against a loopback TTransportPeer that parses every compressed frame and
 * answers through the Answer hook. A request goes out under a nonzero tag and completes only when
 * a reply with that tag comes back before ReplyTimeout. Commands go out under tag 0 and wait for
 * nothing. Frames that complete no request are raised as OnTradingRecvData pushes: tag 0, an
 * unknown tag, or a reply that came after the wait ended. Further tests cover short frames, a
 * request made inside a push handler, more waiting requests than the pool has slots, and
 * ProbeServer.
 */
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "client/transport/UIPClientTrading.h"
#include "tests/transport/TransportPeer.h"

namespace {

struct TPeerRequest {
  uint32_t Tag;
  uint16_t Code;
  std::string Payload;
};

// Reads the frame body that TradingBody builds: a 4-byte little-endian tag, a 2-byte little-endian
// code, then the payload. Bytes 01 00 00 00 2D 01 give tag 1 and code 301. A body under 6 bytes
// gives tag 0, code 0 and an empty payload.
TPeerRequest Parse(const std::string& Body) {
  TPeerRequest R{0, 0, ""};
  if (Body.size() < 6) return R;
  for (int I = 0; I < 4; ++I) R.Tag |= uint32_t(uint8_t(Body[I])) << (8 * I);
  R.Code = uint16_t(uint8_t(Body[4]) | uint8_t(Body[5]) << 8);
  R.Payload = Body.substr(6);
  return R;
}

struct TPush {
  int Code;
  std::string Data;
};

class TradingChannel : public testing::Test {
 protected:
  TTransportPeer Peer;
  TIPClientTrading Client;
  std::vector<TPeerRequest> Requests;  // as the server saw them
  std::vector<TPush> Pushes;
  // The server's behaviour for each request.
  std::function<void(const TPeerRequest&)> Answer = [](const TPeerRequest&) {};

  // Compress is on, so every frame the peer receives is inflated before it is parsed. The peer
  // records each request before Answer runs, so Answer can always use Requests.back().
  void SetUp() override {
    Client.Endpoint.Host = "127.0.0.1";
    Client.Endpoint.Port = Peer.Port();
    Client.Compress = true;
    // Generous, so a loaded machine still gets its replies in time; the tests that expect no
    // reply shorten it.
    Client.ReplyTimeout = 5000;
    Peer.OnFrame = [this](const std::string& Raw) {
      Requests.push_back(Parse(PeerInflate(Raw)));
      Answer(Requests.back());
    };
    QObject::connect(&Client, &TIPClientTrading::OnTradingRecvData, &Client,
                     [this](int Code, const QByteArray& Data) {
                       Pushes.push_back({Code, std::string(Data.constData(), size_t(Data.size()))});
                     });
  }

  // The reply goes back compressed under the request's own tag, which is what lets the client
  // match it to the waiting slot.
  void Reply(const TPeerRequest& R, uint16_t Code, const std::string& Payload) {
    Peer.SendFrame(TradingBody(R.Tag, Code, Payload), true);
  }

  // Copies the reply at once, because Data points into the client's buffer. Len starts at -1, so
  // the check that a failed request leaves Code and Len at 0 proves that Request writes both.
  bool Ask(uint16_t Cmd, const std::string& Payload, uint16_t& Code, std::string& ReplyText) {
    const uint8_t* Data = nullptr;
    int Len = -1;
    bool Ok = Client.Request(Cmd, reinterpret_cast<const uint8_t*>(Payload.data()), int(Payload.size()), Code, Data, Len);
    ReplyText = Ok ? std::string(reinterpret_cast<const char*>(Data), size_t(Len)) : std::string();
    EXPECT_TRUE(Ok || (Code == 0 && Len == 0));
    return Ok;
  }
};

// The cases cover an empty payload, a 100000-byte payload and the highest code. All three run over
// one connection: the first Request connects and the others reuse it.
TEST_F(TradingChannel, RequestConnectsAndGetsItsReply) {
  const struct {
    uint16_t Cmd;
    std::string Payload;
    uint16_t ReplyCode;
    std::string ReplyPayload;
  } Cases[] = {{301, "login record", 302, "account"}, {5301, "", 5302, ""}, {1, std::string(100000, 'p'), 65535, "r"}};
  for (const auto& C : Cases) {
    Answer = [&](const TPeerRequest& R) { Reply(R, C.ReplyCode, C.ReplyPayload); };
    uint16_t Code = 0;
    std::string Text;
    EXPECT_TRUE(Ask(C.Cmd, C.Payload, Code, Text)) << C.Cmd;
    EXPECT_EQ(Code, C.ReplyCode);
    EXPECT_TRUE(Text == C.ReplyPayload) << C.Cmd;
    ASSERT_FALSE(Requests.empty());
    EXPECT_EQ(Requests.back().Code, C.Cmd);
    EXPECT_NE(Requests.back().Tag, 0u);
    EXPECT_TRUE(Requests.back().Payload == C.Payload) << C.Cmd;
  }
  EXPECT_EQ(Peer.Connections(), 1);
  EXPECT_TRUE(Pushes.empty());
}

// SendCommand returns as soon as the frame is written, and the peer sees tag 0. After a
// disconnect, with the port pointing at nothing, the send has to connect first and reports that
// failure.
TEST_F(TradingChannel, CommandCarriesTagZeroAndWaitsForNothing) {
  const std::string Payload = "bill";
  EXPECT_TRUE(Client.SendCommand(5301, reinterpret_cast<const uint8_t*>(Payload.data()), int(Payload.size())));
  ASSERT_TRUE(Spin([&] { return !Requests.empty(); }));
  EXPECT_EQ(Requests[0].Tag, 0u);
  EXPECT_EQ(Requests[0].Code, 5301);
  EXPECT_EQ(Requests[0].Payload, Payload);

  Client.SetConnected(false);
  Client.Endpoint.Port = UnusedPort();
  EXPECT_FALSE(Client.SendCommand(5301, nullptr, 0));
}

// The reply is sent 1000 ms after the request, well past the 300 ms wait. Ask fails and resets
// Code from 1 to 0. The slot has been released by then, so the late reply matches nothing and is
// raised as a push.
TEST_F(TradingChannel, LateReplyArrivesAsPush) {
  Client.ReplyTimeout = 300;
  Answer = [this](const TPeerRequest& R) {
    QTimer::singleShot(Client.ReplyTimeout + 700, &Client, [this, R] { Reply(R, 402, "late"); });
  };
  uint16_t Code = 1;
  std::string Text;
  EXPECT_FALSE(Ask(401, "", Code, Text));
  EXPECT_EQ(Code, 0);
  ASSERT_TRUE(Spin([&] { return !Pushes.empty(); }));
  EXPECT_EQ(Pushes[0].Code, 402);
  EXPECT_EQ(Pushes[0].Data, "late");
}

// Neither frame can complete the request: tag 0 never matches, and R.Tag + 1000 belongs to no
// waiting slot. So the request times out, and exactly two pushes arrive in the order sent.
TEST_F(TradingChannel, PushWithTagZeroNeverCompletesARequest) {
  Client.ReplyTimeout = 300;
  Answer = [this](const TPeerRequest& R) {
    Peer.SendFrame(TradingBody(0, 302, "push"), true);
    Peer.SendFrame(TradingBody(R.Tag + 1000, 302, "stranger"), true);
  };
  uint16_t Code = 0;
  std::string Text;
  EXPECT_FALSE(Ask(301, "", Code, Text));
  ASSERT_TRUE(Spin([&] { return Pushes.size() >= 2; }));
  ASSERT_EQ(Pushes.size(), 2u);
  EXPECT_EQ(Pushes[0].Code, 302);
  EXPECT_EQ(Pushes[0].Data, "push");
  EXPECT_EQ(Pushes[1].Data, "stranger");
}

// Frames are fed through DataIn, uncompressed. A body of 0 to 5 bytes is shorter than the tag and
// code, so it raises neither a push nor the base OnClientRecvData. A 6-byte header with no payload
// raises each of them once.
TEST_F(TradingChannel, ShortFramesAreIgnored) {
  int Raw = 0;
  QObject::connect(&Client, &TIPClientBase::OnClientRecvData, &Client, [&] { ++Raw; });
  Client.Compress = false;
  for (size_t Len = 0; Len < 6; ++Len) {
    std::string Frame = std::string(Len, '\0') + "SendOK";
    Client.DataIn(Frame.data(), Frame.size());
  }
  EXPECT_TRUE(Pushes.empty());
  EXPECT_EQ(Raw, 0);
  std::string Header = TradingBody(0, 7, "") + "SendOK";
  Client.DataIn(Header.data(), Header.size());
  ASSERT_EQ(Pushes.size(), 1u);
  EXPECT_EQ(Pushes[0].Code, 7);
  EXPECT_EQ(Raw, 1);
}

// A push handler makes a request of its own while the first request still waits for its
// reply: both complete, each through its own slot.
TEST_F(TradingChannel, RequestInsideAPushHandlerWhileAnotherWaits) {
  Client.ReplyTimeout = 3000;
  Answer = [this](const TPeerRequest& R) {
    // The outer request (code 10) first gets a push. The push handler then makes the inner
    // request, which is answered at once, while the outer reply is still 100 ms away. So two
    // requests wait at the same time in different slots.
    if (R.Code == 10) {
      Peer.SendFrame(TradingBody(0, 99, "push"), true);
      QTimer::singleShot(100, &Client, [this, R] { Reply(R, 11, "outer"); });
    } else {
      Reply(R, 21, "inner");
    }
  };
  std::string Inner;
  QObject::connect(&Client, &TIPClientTrading::OnTradingRecvData, &Client, [&](int Code, const QByteArray&) {
    if (Code != 99) return;
    uint16_t C = 0;
    Ask(20, "", C, Inner);
  });
  uint16_t Code = 0;
  std::string Outer;
  EXPECT_TRUE(Ask(10, "", Code, Outer));
  EXPECT_EQ(Code, 11);
  EXPECT_EQ(Outer, "outer");
  EXPECT_EQ(Inner, "inner");
  // Exactly two requests reached the server, and they carry different tags.
  ASSERT_EQ(Requests.size(), 2u);
  EXPECT_NE(Requests[0].Tag, Requests[1].Tag);
}

// Each request starts the next one from inside its wait; the server never answers.
TEST_F(TradingChannel, PoolOverflowIsLogged) {
  Client.ReplyTimeout = 1000;
  // Connects before the chain starts, so no request spends its wait connecting.
  ASSERT_TRUE(Spin([&] {
    Client.SetConnected(true);
    return Client.Connected();
  }));
  std::vector<bool> Results;
  // Each call queues the next one before blocking in Ask. The next request therefore starts from
  // inside the event loop of the previous wait, and all requests are waiting at once. The guard
  // stops at 101, one more than the 100 tags the test expects to see. The request that finds no
  // free slot is logged and never reaches the server. Answer stays a no-op, so no request
  // succeeds.
  std::function<void()> Next = [&] {
    if (Results.size() + 1 > 101) return;
    Results.push_back(false);
    size_t Mine = Results.size() - 1;
    QTimer::singleShot(0, &Client, Next);
    uint16_t Code = 0;
    std::string Text;
    Results[Mine] = Ask(1, "", Code, Text);
  };
  TLogTail Log;
  QTimer::singleShot(0, &Client, Next);
  ASSERT_TRUE(Spin([&] { return Results.size() == 101; }));
  ASSERT_TRUE(Spin([&] { return Requests.size() == 100; }));
  EXPECT_NE(Log.Text().find("!!! Error TIPClientTrading Message pool to small"), std::string::npos);
  EXPECT_EQ(std::count(Results.begin(), Results.end(), true), 0);
  std::set<uint32_t> Tags;
  for (const auto& R : Requests) Tags.insert(R.Tag);
  EXPECT_EQ(Tags.size(), 100u) << "every waiting request has a tag of its own";
}

// ProbeServer sends code 65535 with a 1024-byte payload. It succeeds only when the reply has that
// same code. Either way it sets Timeout to 1, leaves Endpoint at the probed server, and leaves the
// channel disconnected after a probe that was answered. Millis gets the measured time.
TEST_F(TradingChannel, ProbeMeasuresAServer) {
  const struct {
    const char* Name;
    bool Listening;
    uint16_t ReplyCode;
    bool Ok;
  } Cases[] = {
      {"answers the probe", true, 65535, true},
      {"answers something else", true, 7, false},
      {"nobody there", false, 0, false},
  };
  for (const auto& C : Cases) {
    TTransportPeer Probed;
    std::vector<TPeerRequest> Seen;
    Probed.OnFrame = [&](const std::string& Raw) {
      Seen.push_back(Parse(PeerInflate(Raw)));
      Probed.SendFrame(TradingBody(Seen.back().Tag, C.ReplyCode, ""), true);
    };
    TIPClientTrading Channel;
    Channel.Compress = true;
    Channel.ReplyTimeout = 5000;
    Channel.Endpoint = {"main.host", 1234, {}};
    int Millis = -1;
    quint16 Port = C.Listening ? Probed.Port() : UnusedPort();
    EXPECT_EQ(Channel.ProbeServer({"127.0.0.1", Port, {}}, Millis), C.Ok) << C.Name;
    EXPECT_EQ(Channel.Timeout, 1) << C.Name;
    EXPECT_EQ(Channel.Endpoint.Port, Port) << C.Name << ": the probed server stays set";
    if (C.Listening) {
      ASSERT_EQ(Seen.size(), 1u) << C.Name;
      EXPECT_EQ(Seen[0].Code, 65535) << C.Name;
      EXPECT_EQ(Seen[0].Payload.size(), 1024u) << C.Name;
      EXPECT_GE(Millis, 0) << C.Name;
      EXPECT_FALSE(Channel.Connected()) << C.Name;
    }
  }
  int Millis = 0;
  // An empty host or port 0 fails without any connection attempt being visible here.
  EXPECT_FALSE(Client.ProbeServer({"", 1, {}}, Millis));
  EXPECT_FALSE(Client.ProbeServer({"127.0.0.1", 0, {}}, Millis));
}

}  // namespace
