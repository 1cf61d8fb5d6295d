// The store against a quote server on loopback: frames of compressed ticks behind the
// five-byte header arrive through the store's own connection.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstring>
#include <string>
#include <vector>

#include "ModelFixtures.h"
#include "Public/ToolsUtils.h"
#include "client/model/UTickContainer.h"
#include "client/model/UTickUpdateObserver.h"

namespace {

// Pumps the Qt event loop in 20 ms slices until done holds or millis pass. It then tests done once
// more, so a condition met in the last slice still counts.
bool WaitFor(const std::function<bool()>& done, int millis = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < millis) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// The first two header bytes hold the code, low byte first, and the other three stay zero. The raw
// TTick structs follow the header. CompressStream compresses header and ticks together, and SendOK
// is appended after the compressed bytes.
std::string QuoteFrame(int code, const std::vector<TTick>& ticks) {
  std::string body(5, '\0');
  body[0] = char(code & 0xff);
  body[1] = char(code >> 8);
  for (const TTick& t : ticks) body.append(reinterpret_cast<const char*>(&t), sizeof t);
  CompressStream(body);
  return body + "SendOK";
}

// The server listens on a free loopback port, and SetActive makes the store connect to it. Code
// 401 frames are delivered, while the 999 frame between them is passed over. The observer
// therefore sees the bids 1.1, 1.3 and 1.5 in order.
TEST(QuoteConnection, TicksArriveThroughTheStoresConnection) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));

  TTickContainer store;
  store.FindOrAddSymbol("EURUSD", "EURUSD", 0.0001, 2);
  std::vector<double> bids;
  TTickUpdateObserver observer;
  observer.OnTickUpdate = [&](TTickUpdateObserver*, const TTick& t) { bids.push_back(t.Bid); };
  store.AddObserver(&observer);
  store.Endpoint.Host = "127.0.0.1";
  store.Endpoint.Port = server.serverPort();
  store.SetActive(true);

  ASSERT_TRUE(WaitFor([&] { return server.hasPendingConnections(); }));
  QTcpSocket* peer = server.nextPendingConnection();
  const std::string frames = QuoteFrame(401, {MakeTick("EURUSD", 1.1, 1.2), MakeTick("EURUSD", 1.3, 1.4)}) +
                             QuoteFrame(999, {MakeTick("EURUSD", 9, 9)}) +
                             QuoteFrame(401, {MakeTick("EURUSD", 1.5, 1.6)});
  // Sent in two pieces, cutting the first frame, as a stream may arrive.
  peer->write(frames.data(), 20);
  // Flushing and one event pass send the first 20 bytes alone, so the store must hold a cut frame
  // until the rest arrives.
  peer->flush();
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  peer->write(frames.data() + 20, qint64(frames.size() - 20));
  ASSERT_TRUE(WaitFor([&] { return bids.size() >= 3; }));
  EXPECT_EQ(bids, (std::vector<double>{1.1, 1.3, 1.5}));

  // Once the store is stopped, a further frame is written. The 200 ms wait, whose condition never
  // holds, gives any delivery time to happen before the count is checked.
  store.SetActive(false);
  const std::string late = QuoteFrame(401, {MakeTick("EURUSD", 1.7, 1.8)});
  peer->write(late.data(), qint64(late.size()));
  WaitFor([] { return false; }, 200);
  EXPECT_EQ(bids.size(), 3u) << "a stopped store takes no more ticks";
}

// Listening and then closing leaves a loopback port with no server behind it. SetActive(true)
// returns normally, and the store still reports itself active.
TEST(QuoteConnection, FailedOpenIsSwallowed) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  closed.close();
  TTickContainer store;
  store.Endpoint.Host = "127.0.0.1";
  store.Endpoint.Port = port;
  store.SetActive(true);
  EXPECT_TRUE(store.Active()) << "the keep-alive retries later";
}

}  // namespace
