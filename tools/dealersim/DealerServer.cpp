#include "tools/dealersim/DealerServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <openssl/crypto.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include "Public/AnsiCodec.h"
#include "Public/DebugLog.h"
#include "Public/ToolsUtils.h"
#include "tools/dealersim/BarHistory.h"
#include "tools/dealersim/NewsWriter.h"
#include "tools/dealersim/WireBytes.h"

namespace dealersim {

namespace {

// Requests are records of at most 8187 bytes; anything far larger is not a request of ours.
constexpr std::size_t kMaxTradeBody = 64 * 1024;
constexpr std::size_t kTradeHeader = 6;
constexpr std::size_t kMaxAdminLine = 4096;
// A history request is 152 bytes; a quote connection sends nothing but keep-alives.
constexpr std::size_t kMaxChartBody = 1024;
constexpr std::size_t kMaxQuoteBody = 1024;
// Bytes read from a trading connection per turn; before its login, when all it has to send is a
// login of a few hundred bytes, less, so that a flood of frames that fail is found out early.
constexpr qint64 kReadChunk = 64 * 1024;
constexpr qint64 kAnonymousReadChunk = 4 * 1024;
// Descriptors kept free of the trading, quote and chart connections: the database, the log,
// the news files and the admin connections.
constexpr rlim_t kSpareFiles = 64;
// Connections the system holds for us until we take them. Past these it drops new ones, and
// the client tries again only a second or more later: a storm of connections that are
// refused at once must not crowd out a trader's connection while the loop is busy.
constexpr int kListenBacklog = 1024;
// The admin control serves a script or two; its connections have a limit of their own, so that
// the others can never lock it out.
constexpr std::size_t kMaxAdminConnections = 8;
// Frames of a connection that fail to inflate before it is dropped.
constexpr int kMaxFailedFrames = 16;
// A client that stops reading is dropped before its backlog eats the memory.
constexpr qint64 kMaxBacklog = 16 << 20;
constexpr int kNewsIntervalMs = 15 * 60 * 1000;
constexpr int kRolloverCheckMs = 60 * 1000;
constexpr uint16_t kQuitPush = 108;
const char* const kEveryone = "*";

std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read seed file " + Path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Admin numbers are read whole and plain: digits, and for a price or an amount a point with
// decimals, nothing else. A stream reads "2.9" as 2 lots and "3abc" as 3, strtod takes "0x10" as
// 16 and "1e308" as a price, and an amount below the cent would be booked as 0.00.
struct TAdminNumber {
  const char* Name;
  std::size_t MaxDecimals;
  double Max;
};
constexpr TAdminNumber kAdminPrice{"BID", std::string::npos, 1e6};
constexpr TAdminNumber kAdminAmount{"AMOUNT", 2, 1e9};

bool AllDigits(std::string_view Text) {
  return !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number above 0 and at most Kind.Max: digits, optionally a point and up to MaxDecimals digits.
bool AdminDecimal(const std::string& Text, const TAdminNumber& Kind, double& Value) {
  const std::size_t point = Text.find('.');
  if (!AllDigits(std::string_view(Text).substr(0, point))) return false;
  if (point != std::string::npos) {
    const std::string_view decimals = std::string_view(Text).substr(point + 1);
    if (!AllDigits(decimals) || decimals.size() > Kind.MaxDecimals) return false;
  }
  // from_chars, unlike strtod, does not read the point by the locale that Qt set up.
  const auto read = std::from_chars(Text.data(), Text.data() + Text.size(), Value, std::chars_format::fixed);
  return read.ec == std::errc() && Value > 0 && Value <= Kind.Max;
}

std::string DecimalRefusal(const TAdminNumber& Kind) {
  std::ostringstream text;
  text << "error " << Kind.Name << " must be a plain decimal number above 0 and at most " << std::fixed
       << std::setprecision(0) << Kind.Max;
  if (Kind.MaxDecimals != std::string::npos) text << ", with at most " << Kind.MaxDecimals << " decimals";
  return text.str();
}

// A whole number of at most Max: digits only, so no sign, point or trailing letters.
bool AdminWhole(const std::string& Text, int64_t Max, int64_t& Value) {
  return AllDigits(Text) && std::from_chars(Text.data(), Text.data() + Text.size(), Value).ec == std::errc() &&
         Value <= Max;
}

}  // namespace

TDealerServer::TDealerServer(TDealerOptions Options, QObject* Parent)
    : QObject(Parent),
      Options_(std::move(Options)),
      Feed_(Options_.RandomSeed),
      TradeServer_(new QTcpServer(this)),
      QuoteServer_(new QTcpServer(this)),
      ChartServer_(new QTcpServer(this)),
      AdminServer_(new QTcpServer(this)) {
  connect(TradeServer_, &QTcpServer::newConnection, this, &TDealerServer::AcceptTrade);
  connect(QuoteServer_, &QTcpServer::newConnection, this, &TDealerServer::AcceptQuote);
  connect(ChartServer_, &QTcpServer::newConnection, this, &TDealerServer::AcceptChart);
  connect(AdminServer_, &QTcpServer::newConnection, this, &TDealerServer::AcceptAdmin);
  connect(&TickTimer_, &QTimer::timeout, this, &TDealerServer::QuoteStep);
  connect(&NewsTimer_, &QTimer::timeout, this, &TDealerServer::WriteNews);
  connect(&RolloverTimer_, &QTimer::timeout, this, &TDealerServer::CheckRollover);
  connect(&IdleTimer_, &QTimer::timeout, this, &TDealerServer::CloseIdle);
}

TDealerServer::~TDealerServer() {
  // Sockets are children of their servers; make sure none calls back into a dying book.
  for (QTcpServer* server : {TradeServer_, QuoteServer_, ChartServer_, AdminServer_})
    for (QTcpSocket* socket : server->findChildren<QTcpSocket*>()) socket->disconnect(this);
}

bool TDealerServer::Start(std::string& Error) {
  const QHostAddress host(QString::fromStdString(Options_.Host));
  const QHostAddress adminHost(QString::fromStdString(Options_.AdminHost));
  for (const auto& [address, text] : {std::pair{host, Options_.Host}, std::pair{adminHost, Options_.AdminHost}}) {
    if (address.isNull()) {
      Error = text + " is not an address";
      return false;
    }
  }
  if (!adminHost.isLoopback() && Options_.AdminSecret.empty()) {
    Error = "the admin control on " + Options_.AdminHost +
            " would be open to the network without a secret: give one with --admin-secret FILE";
    return false;
  }
  try {
    Store_ = std::make_unique<TDealerStore>(Options_.DbPath);
    Book_ = std::make_unique<TDealerBook>(*Store_);
    if (!Options_.SeedPath.empty()) Book_->Seed(ReadFile(Options_.SeedPath));
    Book_->Load();
    Feed_.KeepPricesIn(*Store_);
    for (const std::string& custId : Book_->UnbalancedAccounts())
      DebugLog("dealersim: account " + custId + ": balance is not the sum of its fund movements");
  } catch (const std::exception& e) {
    Error = e.what();
    return false;
  }
  Commands_ = std::make_unique<TTradeCommands>(*Book_);
  Commands_->RegistrationsPerMinute = Options_.RegistrationsPerMinute;
  // Past the descriptor limit accept fails and the port stays readable: the loop would spin.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
    Options_.MaxConnections = int(std::min<rlim_t>(rlim_t(Options_.MaxConnections),
                                                   files.rlim_cur > kSpareFiles ? files.rlim_cur - kSpareFiles : 1));
  if (Options_.MaxAnonymousConnections <= 0)
    Options_.MaxAnonymousConnections = std::max(1, Options_.MaxConnections / 2);
  Options_.MaxAnonymousConnections = std::min(Options_.MaxAnonymousConnections, Options_.MaxConnections);
  Book_->OnPush = [this](const std::string& CustId, uint16_t Code, const std::string& Payload) {
    PushToCustomer(CustId, Code, Payload);
  };
  const int32_t now = int32_t(UnixNow());
  Book_->AddProductsTo(Feed_, now);
  for (const TQuote& q : Feed_.Quotes()) {
    StartBids_.push_back(q.Bid);
    Book_->OnQuote(q);
  }
  const std::tuple<QTcpServer*, const QHostAddress&, uint16_t> ports[] = {
      {TradeServer_, host, Options_.TradePort},
      {QuoteServer_, host, Options_.QuotePort},
      {ChartServer_, host, Options_.ChartPort},
      {AdminServer_, adminHost, Options_.AdminPort}};
  for (const auto& [server, address, port] : ports) {
    server->setListenBacklogSize(kListenBacklog);
    if (!server->listen(address, port)) {
      Error = "cannot listen on " + address.toString().toStdString() + ":" + std::to_string(port) + ": " +
              server->errorString().toStdString();
      return false;
    }
  }
  if (Options_.TickMs > 0) TickTimer_.start(Options_.TickMs);
  if (!Options_.NewsDir.empty()) {
    WriteNews();
    NewsTimer_.start(kNewsIntervalMs);
  }
  RolloverDay_ = Book_->ClockSeconds() / 86400;
  RolloverTimer_.start(kRolloverCheckMs);
  Clock_.start();
  if (Options_.IdleTimeoutMs > 0) IdleTimer_.start(std::max(Options_.IdleTimeoutMs / 4, 10));
  return true;
}

uint16_t TDealerServer::TradePort() const { return TradeServer_->serverPort(); }
uint16_t TDealerServer::QuotePort() const { return QuoteServer_->serverPort(); }
uint16_t TDealerServer::ChartPort() const { return ChartServer_->serverPort(); }
uint16_t TDealerServer::AdminPort() const { return AdminServer_->serverPort(); }

// Nothing may leave an event handler: a failing database costs the one action, not the server.
void TDealerServer::Guarded(const char* What, const std::function<void()>& Action) {
  try {
    Action();
  } catch (const std::exception& e) {
    DebugLog(std::string("dealersim: ") + What + " failed: " + e.what());
  }
}

// --- Connections -----------------------------------------------------------------------------

std::vector<QTcpSocket*> TDealerServer::Admit(QTcpServer* Server) {
  std::vector<QTcpSocket*> admitted;
  while (QTcpSocket* socket = Server->nextPendingConnection()) {
    const std::string address = socket->peerAddress().toString().toStdString();
    const auto count = PerAddress_.find(address);
    if (int(Peers_.size()) >= Options_.MaxConnections ||
        (count != PerAddress_.end() && count->second >= Options_.MaxConnectionsPerAddress)) {
      Refuse(socket, "connection from " + address + " closed, too many connections");
      continue;
    }
    const bool trading = Server == TradeServer_;
    const bool anonymous = trading || !SignedInFrom(address);
    if (anonymous && AnonymousCount_ >= Options_.MaxAnonymousConnections) {
      QTcpSocket* evicted = AnonymousToEvict(address);
      DebugLog("dealersim: connection from " + Peers_[evicted].Address +
               " closed to make room, too many connections without a login");
      Forget(evicted);
      evicted->abort();
    }
    ++PerAddress_[address];
    if (anonymous) ++AnonymousCount_;
    Peers_[socket] = {address, trading, Clock_.elapsed(), anonymous};
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Forget(socket); });
    admitted.push_back(socket);
  }
  if (int(Peers_.size()) >= Options_.MaxConnections) PauseAccepting(true);
  return admitted;
}

// The oldest anonymous connection of the address that holds the most, the newcomer's counted
// with its own: a flood from a few addresses makes room out of its own connections, and a
// client's one connection on its way to a login is the last to go.
QTcpSocket* TDealerServer::AnonymousToEvict(const std::string& NewAddress) const {
  std::map<std::string, int> perAddress;
  for (const auto& entry : Peers_)
    if (entry.second.Anonymous) ++perAddress[entry.second.Address];
  const auto own = perAddress.find(NewAddress);
  if (own != perAddress.end()) ++own->second;
  const auto most = std::max_element(perAddress.begin(), perAddress.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  QTcpSocket* oldest = nullptr;
  qint64 oldestMs = 0;
  for (const auto& [socket, peer] : Peers_) {
    if (peer.Anonymous && peer.Address == most->first && (!oldest || peer.AcceptedMs < oldestMs)) {
      oldest = socket;
      oldestMs = peer.AcceptedMs;
    }
  }
  return oldest;
}

bool TDealerServer::SignedInFrom(const std::string& Address) const {
  return std::any_of(Trade_.begin(), Trade_.end(), [&](const auto& entry) {
    return entry.second.State.LoggedIn && entry.second.State.Address == Address;
  });
}

// A login vouches for its own connection and for the quote and chart connections of its address.
void TDealerServer::SignedIn(QTcpSocket* Socket) {
  const auto peer = Peers_.find(Socket);
  if (peer == Peers_.end() || !peer->second.Anonymous) return;
  for (auto& [socket, other] : Peers_) {
    if (other.Anonymous && (socket == Socket || (!other.Trading && other.Address == peer->second.Address))) {
      other.Anonymous = false;
      --AnonymousCount_;
    }
  }
}

void TDealerServer::Refuse(QTcpSocket* Socket, const std::string& Why) {
  DebugLog("dealersim: " + Why);
  Socket->abort();
  Socket->deleteLater();
}

void TDealerServer::PauseAccepting(bool Pause) {
  if (Pause == AcceptPaused_) return;
  AcceptPaused_ = Pause;
  DebugLog(Pause ? "dealersim: connection limit reached, not accepting" : "dealersim: accepting again");
  for (QTcpServer* server : {TradeServer_, QuoteServer_, ChartServer_})
    Pause ? server->pauseAccepting() : server->resumeAccepting();
}

// A login deadline rather than a silence timeout: keep-alives cost nothing to send, so a
// connection that only sends them would otherwise hold its place for ever.
void TDealerServer::CloseIdle() {
  const qint64 now = Clock_.elapsed();
  std::vector<std::pair<QTcpSocket*, std::string>> late;
  for (const auto& [socket, peer] : Peers_)
    if (peer.Anonymous && now - peer.AcceptedMs >= Options_.IdleTimeoutMs)
      late.emplace_back(socket, "connection from " + peer.Address + " closed, no login in time");
  for (const auto& [socket, admin] : Admins_)
    if (now - (admin.Trusted ? admin.LastHeardMs : admin.AcceptedMs) >= Options_.IdleTimeoutMs)
      late.emplace_back(socket, "admin connection from " + admin.Address +
                                    (admin.Trusted ? " closed, silent too long" : " closed, no secret in time"));
  for (const auto& [socket, why] : late) {
    DebugLog("dealersim: " + why);
    Forget(socket);
    socket->abort();
  }
}

void TDealerServer::AcceptTrade() {
  for (QTcpSocket* socket : Admit(TradeServer_)) {
    TTradeConn& conn = Trade_[socket];
    conn.State.Address = Peers_[socket].Address;
    // What a connection has sent and not yet had handled stays in the socket, bounded here.
    socket->setReadBufferSize(kReadChunk);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnTradeData(socket); });
  }
}

void TDealerServer::AcceptQuote() {
  for (QTcpSocket* socket : Admit(QuoteServer_)) {
    Quote_.try_emplace(socket, kMaxQuoteBody);
    // A quote connection's client only sends keep-alives; they are read and dropped.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
      const QByteArray data = socket->readAll();
      const auto decoder = Quote_.find(socket);
      if (decoder == Quote_.end()) return;
      decoder->second.Feed(data.constData(), std::size_t(data.size()));
      if (Misbehaves(socket, decoder->second)) socket->abort();
    });
    std::vector<TQuote> quotes = Feed_.Quotes();
    Send(socket, QuoteFrameBody(quotes));
  }
}

void TDealerServer::AcceptChart() {
  for (QTcpSocket* socket : Admit(ChartServer_)) {
    Chart_.try_emplace(socket, kMaxChartBody);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnChartData(socket); });
  }
}

// Admin connections are not Peers_: no other port's crowd may keep the admin out.
void TDealerServer::AcceptAdmin() {
  while (QTcpSocket* socket = AdminServer_->nextPendingConnection()) {
    const std::string address = socket->peerAddress().toString().toStdString();
    if (Admins_.size() >= kMaxAdminConnections) {
      // A place held by a connection that has not given the secret goes to the newcomer.
      const auto untrusted =
          std::find_if(Admins_.begin(), Admins_.end(), [](const auto& entry) { return !entry.second.Trusted; });
      if (untrusted == Admins_.end()) {
        Refuse(socket, "admin connection from " + address + " closed, too many admin connections");
        continue;
      }
      QTcpSocket* evicted = untrusted->first;
      DebugLog("dealersim: admin connection from " + untrusted->second.Address + " closed to make room");
      Forget(evicted);
      evicted->abort();
    }
    const qint64 now = Clock_.elapsed();
    Admins_[socket] = {address, {}, now, now, Options_.AdminSecret.empty()};
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Forget(socket); });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnAdminData(socket); });
  }
}

void TDealerServer::Forget(QTcpSocket* Socket) {
  Trade_.erase(Socket);
  Quote_.erase(Socket);
  Chart_.erase(Socket);
  Admins_.erase(Socket);
  const auto peer = Peers_.find(Socket);
  if (peer != Peers_.end()) {
    const auto count = PerAddress_.find(peer->second.Address);
    if (count != PerAddress_.end() && --count->second <= 0) PerAddress_.erase(count);
    if (peer->second.Anonymous) --AnonymousCount_;
    Peers_.erase(peer);
  }
  if (int(Peers_.size()) < Options_.MaxConnections) PauseAccepting(false);
  Socket->deleteLater();
}

// A client compresses every frame it sends; one whose frames keep failing to inflate is no
// client, and each failure costs the loop time that the other connections wait for.
bool TDealerServer::Misbehaves(QTcpSocket* Socket, const TFrameDecoder& Decoder) {
  if (Decoder.Overflowed()) return true;
  if (Decoder.Errors() < kMaxFailedFrames) return false;
  DebugLog("dealersim: connection from " + Socket->peerAddress().toString().toStdString() +
           " closed, its frames do not inflate");
  return true;
}

void TDealerServer::Send(QTcpSocket* Socket, const std::string& Body) {
  if (Socket->bytesToWrite() > kMaxBacklog) {
    DebugLog("dealersim: client stopped reading, dropped");
    // Later, from the event loop: a command may still be working on this connection's state.
    QMetaObject::invokeMethod(Socket, &QTcpSocket::abort, Qt::QueuedConnection);
    return;
  }
  const std::string frame = EncodeFrame(Body);
  Socket->write(frame.data(), qint64(frame.size()));
}

// --- Trading ---------------------------------------------------------------------------------

// One turn of a trading connection: the frames that wait from its last turn, else what it
// sent since, up to the decoder's budget. Frames left over get another turn after the other
// connections have had theirs, so that one sender cannot hold the server.
void TDealerServer::OnTradeData(QTcpSocket* Socket) {
  auto conn = Trade_.find(Socket);
  if (conn == Trade_.end()) return;
  conn->second.TurnQueued = false;
  TFrameDecoder& decoder = conn->second.Decoder;
  std::vector<std::string> bodies;
  if (decoder.Waiting()) {
    bodies = decoder.Take();
  } else {
    const auto peer = Peers_.find(Socket);
    const bool anonymous = peer == Peers_.end() || peer->second.Anonymous;
    const QByteArray data = Socket->read(anonymous ? kAnonymousReadChunk : kReadChunk);
    bodies = decoder.Feed(data.constData(), std::size_t(data.size()));
  }
  if (Misbehaves(Socket, decoder)) {
    Socket->abort();
    return;
  }
  for (const std::string& body : bodies) {
    // A reply may have dropped the connection (admin, backlog): stop at once.
    if (!Trade_.count(Socket)) return;
    OnTradeBody(Socket, body);
  }
  conn = Trade_.find(Socket);
  if (conn == Trade_.end() || conn->second.TurnQueued) return;
  if (conn->second.Decoder.Waiting() || Socket->bytesAvailable() > 0) {
    conn->second.TurnQueued = true;
    QTimer::singleShot(0, Socket, [this, Socket] { OnTradeData(Socket); });
  }
}

void TDealerServer::OnTradeBody(QTcpSocket* Socket, const std::string& Body) {
  if (Body.size() < kTradeHeader || Body.size() > kMaxTradeBody) {
    DebugLog("dealersim: trading frame of " + std::to_string(Body.size()) + " bytes dropped");
    return;
  }
  const uint32_t tag = wire::Get<uint32_t>(Body, 0);
  const uint16_t code = wire::Get<uint16_t>(Body, 4);
  std::vector<TTradeMessage> ownPushes;
  std::optional<TTradeMessage> reply = Refusal(kUnknownError);
  TSessionState& state = Trade_[Socket].State;
  Guarded("command", [&] { reply = Commands_->Handle(state, code, Body.substr(kTradeHeader), ownPushes); });
  if (state.LoggedIn) SignedIn(Socket);
  if (reply) SendTrade(Socket, tag, *reply, true);
  for (const TTradeMessage& push : ownPushes) SendTrade(Socket, 0, push, true);
}

void TDealerServer::SendTrade(QTcpSocket* Socket, uint32_t Tag, const TTradeMessage& Message, bool Delayed) {
  std::string body;
  wire::Put(body, Tag);
  wire::Put(body, Message.Code);
  body += Message.Payload;
  if (Delayed && ReplyDelayMs_ > 0)
    QTimer::singleShot(ReplyDelayMs_, Socket, [this, Socket, body] { Send(Socket, body); });
  else
    Send(Socket, body);
}

void TDealerServer::PushToCustomer(const std::string& CustId, uint16_t Code, const std::string& Payload) {
  std::vector<QTcpSocket*> targets;
  for (auto& [socket, conn] : Trade_)
    if (conn.State.PushesStarted && (CustId == kEveryone || SameText(conn.State.CustId, CustId)))
      targets.push_back(socket);
  for (QTcpSocket* socket : targets) SendTrade(socket, 0, {Code, Payload}, false);
}

void TDealerServer::Drop(const std::string& CustId) {
  std::vector<QTcpSocket*> targets;
  for (auto& [socket, conn] : Trade_)
    if (CustId == kEveryone || SameText(conn.State.CustId, CustId)) targets.push_back(socket);
  if (CustId == kEveryone) {
    for (auto& entry : Quote_) targets.push_back(entry.first);
    for (auto& entry : Chart_) targets.push_back(entry.first);
  }
  for (QTcpSocket* socket : targets) {
    Forget(socket);
    socket->abort();
  }
}

// --- Quotes and charts -----------------------------------------------------------------------

void TDealerServer::QuoteStep() { PublishQuotes(Feed_.Step(int32_t(UnixNow()))); }

void TDealerServer::PublishQuotes(const std::vector<TQuote>& Quotes) {
  Guarded("quote", [&] {
    for (const TQuote& q : Quotes) Book_->OnQuote(q);
  });
  if (Quote_.empty()) return;
  const std::string body = QuoteFrameBody(Quotes);
  std::vector<QTcpSocket*> targets;
  for (auto& entry : Quote_) targets.push_back(entry.first);
  for (QTcpSocket* socket : targets) Send(socket, body);
}

void TDealerServer::OnChartData(QTcpSocket* Socket) {
  const auto conn = Chart_.find(Socket);
  if (conn == Chart_.end()) return;
  const QByteArray data = Socket->readAll();
  const std::vector<std::string> bodies = conn->second.Feed(data.constData(), std::size_t(data.size()));
  if (Misbehaves(Socket, conn->second)) {
    Socket->abort();
    return;
  }
  for (const std::string& body : bodies) {
    const std::optional<THistoryRequest> request = DecodeHistoryRequest(body);
    if (!request) {
      DebugLog("dealersim: chart request of " + std::to_string(body.size()) + " bytes dropped");
      continue;
    }
    const TProductItem* product = Book_->FindProductByDSymbol(request->DSymbol);
    const std::vector<TBar> bars = product ? Feed_.Bars(product->Symbol, request->Period) : std::vector<TBar>();
    Send(Socket, HistoryReplyBody(*request, bars));
  }
}

// --- News and interest -----------------------------------------------------------------------

void TDealerServer::WriteNews() {
  std::vector<TNewsQuote> items;
  const std::vector<TQuote>& quotes = Feed_.Quotes();
  for (std::size_t i = 0; i < quotes.size(); ++i) {
    const TProductItem* product = Book_->FindProduct(quotes[i].Symbol);
    const TPriceWalk* walk = Feed_.FindWalk(quotes[i].Symbol);
    items.push_back({quotes[i].Symbol, product ? GbkToUtf8(product->sName) : quotes[i].Symbol, quotes[i].Bid,
                     quotes[i].Bid - StartBids_[i], walk ? walk->Digit : 4});
  }
  if (!WriteNewsFeeds(Options_.NewsDir, items, Book_->ClockSeconds())) DebugLog("dealersim: news feeds not written");
}

void TDealerServer::CheckRollover() {
  const int64_t day = Book_->ClockSeconds() / 86400;
  if (day == RolloverDay_) return;
  RolloverDay_ = day;
  Guarded("rollover", [this] { Book_->Rollover(); });
}

// --- Admin control ---------------------------------------------------------------------------

void TDealerServer::OnAdminData(QTcpSocket* Socket) {
  const auto conn = Admins_.find(Socket);
  if (conn == Admins_.end()) return;
  conn->second.LastHeardMs = Clock_.elapsed();
  const QByteArray data = Socket->readAll();
  std::string& pending = conn->second.Pending;
  pending.append(data.constData(), std::size_t(data.size()));
  for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
    std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string answer = "error failed";
    if (!conn->second.Trusted) {
      if (!IsAdminSecret(line)) {
        DebugLog("dealersim: admin connection from " + conn->second.Address + " closed, wrong secret");
        Socket->write("error wrong secret\n");
        // Nothing more is read from it; what was written leaves before the close.
        disconnect(Socket, &QTcpSocket::readyRead, this, nullptr);
        Socket->disconnectFromHost();
        return;
      }
      conn->second.Trusted = true;
      answer = "ok";
    } else {
      Guarded("admin", [&] { answer = Admin(line); });
    }
    answer += "\n";
    Socket->write(answer.data(), qint64(answer.size()));
  }
  if (pending.size() > kMaxAdminLine) {
    Socket->write("error line too long\n");
    Socket->disconnectFromHost();
    pending.clear();
  }
}

// Every byte of the secret is compared whatever the line holds, so that the time of a refusal
// does not tell how much of a guess was right.
bool TDealerServer::IsAdminSecret(const std::string& Line) const {
  const std::string& secret = Options_.AdminSecret;
  std::string guess = Line;
  guess.resize(secret.size());
  return (CRYPTO_memcmp(guess.data(), secret.data(), secret.size()) == 0) & (Line.size() == secret.size());
}

// Commands in the order of the README's table; several names may share a handler, which
// tells them apart by Args.Command.
const TDealerServer::TAdminCommand TDealerServer::kAdminCommands[] = {
    {"status", &TDealerServer::AdminStatus, ""},
    {"pause", &TDealerServer::AdminPauseResume, ""},
    {"resume", &TDealerServer::AdminPauseResume, ""},
    {"step", &TDealerServer::AdminStep, ""},
    {"price", &TDealerServer::AdminPrice, "price SYMBOL BID"},
    {"delay", &TDealerServer::AdminDelay, "delay MS"},
    {"refuse", &TDealerServer::AdminRefuse, "refuse on|off"},
    {"open", &TDealerServer::AdminOpen, "open CUSTID SYMBOL buy|sell LOTS"},
    {"deposit", &TDealerServer::AdminFundMovement, "deposit CUSTID AMOUNT"},
    {"withdraw", &TDealerServer::AdminFundMovement, "withdraw CUSTID AMOUNT"},
    {"dividend", &TDealerServer::AdminFundMovement, "dividend CUSTID AMOUNT"},
    {"mail", &TDealerServer::AdminMail, "mail CUSTID|* SUBJECT|CONTENT"},
    {"quit", &TDealerServer::AdminQuit, "quit CUSTID|*"},
    {"drop", &TDealerServer::AdminDrop, "drop CUSTID|*"},
    {"rollover", &TDealerServer::AdminRollover, ""},
    {"news", &TDealerServer::AdminNews, ""},
};

std::string TDealerServer::TAdminArgs::Rest() {
  std::string text;
  std::getline(In >> std::ws, text);
  return text;
}

std::string TDealerServer::Admin(const std::string& Line) {
  std::istringstream in(Line);
  std::string command;
  in >> command;
  for (const TAdminCommand& entry : kAdminCommands) {
    if (command != entry.Name) continue;
    TAdminArgs args{command, in};
    const std::optional<std::string> answer = (this->*entry.Handler)(args);
    return answer ? *answer : "error usage: " + std::string(entry.Usage);
  }
  return "error unknown command " + command;
}

std::optional<std::string> TDealerServer::AdminStatus(TAdminArgs&) {
  return "ok trade=" + std::to_string(TradePort()) + " quote=" + std::to_string(QuotePort()) +
         " chart=" + std::to_string(ChartPort()) + " sessions=" + std::to_string(Trade_.size()) +
         " connections=" + std::to_string(Peers_.size()) + " anonymous=" + std::to_string(AnonymousCount_) +
         " quotes=" + (QuotesPaused_ ? "paused" : "running");
}

std::optional<std::string> TDealerServer::AdminPauseResume(TAdminArgs& Args) {
  QuotesPaused_ = Args.Command == "pause";
  if (QuotesPaused_) TickTimer_.stop();
  else if (Options_.TickMs > 0) TickTimer_.start(Options_.TickMs);
  return "ok";
}

std::optional<std::string> TDealerServer::AdminStep(TAdminArgs&) {
  QuoteStep();
  return "ok";
}

std::optional<std::string> TDealerServer::AdminPrice(TAdminArgs& Args) {
  std::string symbol, text;
  if (!(Args.In >> symbol >> text)) return std::nullopt;
  double bid = 0;
  if (!AdminDecimal(text, kAdminPrice, bid)) return DecimalRefusal(kAdminPrice);
  TQuote quote;
  if (!Feed_.SetPrice(symbol, bid, int32_t(UnixNow()), quote)) return "error unknown symbol " + symbol;
  PublishQuotes({quote});
  return "ok " + quote.Symbol + " " + std::to_string(quote.Bid) + " " + std::to_string(quote.Ask);
}

std::optional<std::string> TDealerServer::AdminDelay(TAdminArgs& Args) {
  std::string text;
  int64_t ms = 0;
  if (!(Args.In >> text) || !AdminWhole(text, INT_MAX, ms)) return std::nullopt;
  ReplyDelayMs_ = int(ms);
  return "ok";
}

std::optional<std::string> TDealerServer::AdminRefuse(TAdminArgs& Args) {
  std::string state;
  Args.In >> state;
  if (state != "on" && state != "off") return std::nullopt;
  Commands_->RefuseLogins = state == "on";
  return "ok";
}

std::optional<std::string> TDealerServer::AdminFundMovement(TAdminArgs& Args) {
  std::string custId, text;
  if (!(Args.In >> custId >> text)) return std::nullopt;
  double amount = 0;
  if (!AdminDecimal(text, kAdminAmount, amount)) return DecimalRefusal(kAdminAmount);
  const int refused = Book_->Deposit(custId, Args.Command == "withdraw" ? -amount : amount, Args.Rest(),
                                     Args.Command == "dividend" ? "DV" : "");
  return refused ? "error " + std::to_string(refused) : "ok";
}

std::optional<std::string> TDealerServer::AdminOpen(TAdminArgs& Args) {
  std::string custId, symbol, side, text;
  if (!(Args.In >> custId >> symbol >> side >> text) || (side != "buy" && side != "sell")) return std::nullopt;
  // 0 lots reads, and is refused by the book as a client's order of 0 would be.
  int64_t lots = 0;
  if (!AdminWhole(text, INT32_MAX, lots)) return "error LOTS must be a whole number of at most " + std::to_string(INT32_MAX);
  return OpenPosition(custId, symbol, side == "buy", int32_t(lots));
}

std::optional<std::string> TDealerServer::AdminMail(TAdminArgs& Args) {
  std::string custId;
  Args.In >> custId;
  const std::string text = Args.Rest();
  const std::size_t bar = text.find('|');
  if (custId.empty() || bar == std::string::npos) return std::nullopt;
  Book_->AddMail(custId, Utf8ToGbk(text.substr(0, bar)), Utf8ToGbk(text.substr(bar + 1)));
  return "ok";
}

std::optional<std::string> TDealerServer::AdminQuit(TAdminArgs& Args) {
  std::string custId;
  if (!(Args.In >> custId)) return std::nullopt;
  PushToCustomer(custId, kQuitPush, {});
  return "ok";
}

std::optional<std::string> TDealerServer::AdminDrop(TAdminArgs& Args) {
  std::string custId;
  if (!(Args.In >> custId)) return std::nullopt;
  Drop(custId);
  return "ok";
}

std::optional<std::string> TDealerServer::AdminRollover(TAdminArgs&) {
  Book_->Rollover();
  return "ok";
}

std::optional<std::string> TDealerServer::AdminNews(TAdminArgs&) {
  if (Options_.NewsDir.empty()) return "error no news folder";
  WriteNews();
  return "ok";
}

// The position takes the road of a client's market order, so the dealer's checks, book and
// pushes are the same; only the order result has no connection to go to.
std::string TDealerServer::OpenPosition(const std::string& CustId, const std::string& Symbol, bool Buy,
                                        int32_t Lots) {
  TCustBillItem order;
  order.CustId = CustId;
  order.Symbol = Symbol;
  order.itype = Buy ? 1 : 0;
  order.stype = "MO";
  order.Qty = Lots;
  uint16_t pushCode = 0;
  const TOrderResult result = Book_->PlaceOrder(CustId, order, pushCode);
  if (result.Code != kOrderOk) return "error " + std::to_string(result.MsgId);
  return "ok " + result.BillId + " " + std::to_string(result.Price);
}

}  // namespace dealersim
