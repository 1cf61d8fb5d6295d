// The simulator's servers on one event loop: the trading, quote and chart-data ports, and a
// line-based admin control port for tests and demos.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/dealersim/DealerBook.h"
#include "tools/dealersim/DealerStore.h"
#include "tools/dealersim/FrameDecoder.h"
#include "tools/dealersim/QuoteFeed.h"
#include "tools/dealersim/TradeCommands.h"

class QTcpServer;
class QTcpSocket;

namespace dealersim {

struct TDealerOptions {
  std::string Host = "127.0.0.1";
  // 0 picks a free port.
  uint16_t TradePort = 9100;
  uint16_t QuotePort = 9101;
  uint16_t ChartPort = 9102;
  uint16_t AdminPort = 9103;
  std::string DbPath = ":memory:";
  std::string SeedPath;
  std::string NewsDir;  // empty: no news feeds
  int TickMs = 500;     // 0: quotes move only on the admin's "step"
  uint32_t RandomSeed = 20120304;
  // The admin control's own address: loopback, whatever Host says, unless given.
  std::string AdminHost = "127.0.0.1";
  // When set, the first line of every admin connection must be this. An admin address off
  // loopback needs one: Start refuses to open the control to the network without it.
  std::string AdminSecret;
  // Connections over the trading, quote and chart ports, in all and from one address; beyond
  // them a new connection is closed at once, and at the total the ports stop accepting. The
  // admin port counts against neither.
  int MaxConnections = 1000;
  int MaxConnectionsPerAddress = 200;
  // Of those, connections that no logged-in account vouches for (see TPeer::Anonymous); 0 is
  // half of MaxConnections. At this many, a new one takes the place of an older one.
  int MaxAnonymousConnections = 0;
  // A connection that no account vouches for is closed this long after it came, whatever it
  // sends; an admin connection, once past its secret, when it sends nothing this long. 0 keeps them.
  int IdleTimeoutMs = 60000;
  int RegistrationsPerMinute = 5;  // per address
};

class TDealerServer : public QObject {
  Q_OBJECT

 public:
  explicit TDealerServer(TDealerOptions Options, QObject* Parent = nullptr);
  ~TDealerServer() override;

  // Opens the database (seeding a new one), starts the quotes and listens; false with Error.
  bool Start(std::string& Error);

  uint16_t TradePort() const;
  uint16_t QuotePort() const;
  uint16_t ChartPort() const;
  uint16_t AdminPort() const;

  // The book, once Start has succeeded.
  const TDealerBook& Book() const { return *Book_; }

  // One admin command line in, one answer line out ("ok ..." or "error ...").
  std::string Admin(const std::string& Line);

 private:
  struct TTradeConn {
    TFrameDecoder Decoder;
    TSessionState State;
    bool TurnQueued = false;  // a further turn for frames that wait is on the event loop
  };
  // A connection of the trading, quote or chart port.
  struct TPeer {
    std::string Address;
    bool Trading = false;
    qint64 AcceptedMs = 0;
    // No logged-in account vouches for it: a trading connection before its login, a quote or
    // chart connection until a trading connection from its address has logged in. The client
    // logs in before it opens its quote and chart connections, which never log in themselves.
    bool Anonymous = true;
  };
  // A connection of the admin port.
  struct TAdminConn {
    std::string Address;
    std::string Pending;  // bytes after the last line
    qint64 AcceptedMs = 0;
    qint64 LastHeardMs = 0;
    bool Trusted = false;  // it gave the secret, or none is asked
  };

  // The pending connections of Server that the limits admit.
  std::vector<QTcpSocket*> Admit(QTcpServer* Server);
  QTcpSocket* AnonymousToEvict(const std::string& NewAddress) const;
  bool SignedInFrom(const std::string& Address) const;
  void SignedIn(QTcpSocket* Socket);
  void Refuse(QTcpSocket* Socket, const std::string& Why);
  void CloseIdle();
  void PauseAccepting(bool Pause);
  bool IsAdminSecret(const std::string& Line) const;

  void AcceptTrade();
  void AcceptQuote();
  void AcceptChart();
  void AcceptAdmin();
  void OnTradeData(QTcpSocket* Socket);
  void OnTradeBody(QTcpSocket* Socket, const std::string& Body);
  void OnChartData(QTcpSocket* Socket);
  void OnAdminData(QTcpSocket* Socket);
  void SendTrade(QTcpSocket* Socket, uint32_t Tag, const TTradeMessage& Message, bool Delayed);
  void Send(QTcpSocket* Socket, const std::string& Body);
  void PushToCustomer(const std::string& CustId, uint16_t Code, const std::string& Payload);
  // True when the connection must go: a frame left open too long, or too many that fail.
  bool Misbehaves(QTcpSocket* Socket, const TFrameDecoder& Decoder);
  void Forget(QTcpSocket* Socket);
  void Drop(const std::string& CustId);
  // A market position for CustId, answered as an admin line: the ticket and price, or the refusal.
  std::string OpenPosition(const std::string& CustId, const std::string& Symbol, bool Buy, int32_t Lots);

  // The words of an admin line after its command.
  struct TAdminArgs {
    const std::string& Command;
    std::istream& In;
    // The rest of the line, leading blanks skipped.
    std::string Rest();
  };
  // The answer to one admin command; none when its arguments do not fit, which Admin answers
  // with the command's usage.
  using TAdminHandler = std::optional<std::string> (TDealerServer::*)(TAdminArgs&);
  struct TAdminCommand {
    const char* Name;
    TAdminHandler Handler;
    const char* Usage;
  };
  static const TAdminCommand kAdminCommands[];

  std::optional<std::string> AdminStatus(TAdminArgs&);
  std::optional<std::string> AdminPauseResume(TAdminArgs& Args);
  std::optional<std::string> AdminStep(TAdminArgs&);
  std::optional<std::string> AdminPrice(TAdminArgs& Args);
  std::optional<std::string> AdminDelay(TAdminArgs& Args);
  std::optional<std::string> AdminRefuse(TAdminArgs& Args);
  std::optional<std::string> AdminFundMovement(TAdminArgs& Args);
  std::optional<std::string> AdminOpen(TAdminArgs& Args);
  std::optional<std::string> AdminMail(TAdminArgs& Args);
  std::optional<std::string> AdminQuit(TAdminArgs& Args);
  std::optional<std::string> AdminDrop(TAdminArgs& Args);
  std::optional<std::string> AdminRollover(TAdminArgs&);
  std::optional<std::string> AdminNews(TAdminArgs&);

  void Guarded(const char* What, const std::function<void()>& Action);
  void QuoteStep();
  void PublishQuotes(const std::vector<TQuote>& Quotes);
  void WriteNews();
  void CheckRollover();

  TDealerOptions Options_;
  std::unique_ptr<TDealerStore> Store_;
  std::unique_ptr<TDealerBook> Book_;
  std::unique_ptr<TTradeCommands> Commands_;
  TQuoteFeed Feed_;
  std::vector<double> StartBids_;
  QTcpServer* TradeServer_;
  QTcpServer* QuoteServer_;
  QTcpServer* ChartServer_;
  QTcpServer* AdminServer_;
  std::map<QTcpSocket*, TTradeConn> Trade_;
  std::map<QTcpSocket*, TFrameDecoder> Quote_;
  std::map<QTcpSocket*, TFrameDecoder> Chart_;
  std::map<QTcpSocket*, TAdminConn> Admins_;
  std::map<QTcpSocket*, TPeer> Peers_;  // every connection of the trading, quote and chart ports
  std::map<std::string, int> PerAddress_;
  int AnonymousCount_ = 0;
  QElapsedTimer Clock_;
  QTimer IdleTimer_;
  bool AcceptPaused_ = false;
  QTimer TickTimer_;
  QTimer NewsTimer_;
  QTimer RolloverTimer_;
  bool QuotesPaused_ = false;
  int ReplyDelayMs_ = 0;
  int64_t RolloverDay_ = 0;
};

}  // namespace dealersim
