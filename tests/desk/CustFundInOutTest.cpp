// The deposit page window against a page served on loopback by a stock web server.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <unistd.h>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <fstream>

#include "DeskSim.h"
#include "client/desk/account/UfrmCustFundInOut.h"
#include "client/model/USYSResources.h"

TEST(CustFundInOut, ShowsTheServedPage) {
  QTemporaryDir Root;
  std::ofstream(Root.filePath("pay.html").toStdString()) << "<html><head><title>Deposit 100001</title></head>"
                                                            "<body>deposit</body></html>";
  QTcpServer Probe;
  ASSERT_TRUE(Probe.listen(QHostAddress::LocalHost));
  const int Port = Probe.serverPort();
  Probe.close();
  QProcess Server;
  Server.start("python3", {"-m", "http.server", QString::number(Port), "--bind", "127.0.0.1", "--directory", Root.path()});
  ASSERT_TRUE(Server.waitForStarted());
  ASSERT_TRUE(WaitFor([&] {
    QTcpSocket Socket;
    Socket.connectToHost(QHostAddress::LocalHost, quint16(Port));
    return Socket.waitForConnected(200);
  }));
  // The browser engine refuses to start its sandbox as root, which test machines often are.
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  TSYSResources Resources;
  TfrmCustFundInOut Dialog(Resources);
  EXPECT_EQ(Dialog.size(), QSize(1049, 606));
  bool Loaded = false;
  QObject::connect(Dialog.Browser(), &QWebEngineView::loadFinished, [&](bool Ok) { Loaded = Ok; });
  Dialog.show();
  Dialog.Navigate(QStringLiteral("http://127.0.0.1:%1/pay.html").arg(Port));
  EXPECT_TRUE(WaitFor([&] { return Loaded && Dialog.Browser()->title() == "Deposit 100001"; }, 20000));
  SaveScreenshot(&Dialog, "fund-in-out");
  Server.terminate();
  Server.waitForFinished(3000);
}

// The deposit page opens web pages only: an address of another kind in the manifest must not let
// the window read the trader's files.
TEST(CustFundInOut, OpensWebAddressesOnly) {
  struct Case {
    const char* Address;
    bool Web;
  } Cases[] = {{"https://pay.example.com/deposit?id=100001", true}, {"http://127.0.0.1:9104/pay", true},
               {"www.example.com/pay", true},  // written without its scheme, as manifests do
               {"file:///etc/passwd", false},   {"ftp://example.com/pay", false},
               {"data:text/html,<b>x</b>", false}, {"javascript:alert(1)", false}};
  for (const Case& C : Cases) EXPECT_EQ(TfrmCustFundInOut::IsWebAddress(C.Address), C.Web) << C.Address;
}
