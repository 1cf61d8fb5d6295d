#include "client/transport/UIPClientBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <exception>

#include "Public/DebugLog.h"
#include "Public/ToolsUtils.h"
#include "client/transport/UFirewallHandshake.h"
#include "client/transport/UFrameInflater.h"
#include "client/transport/UFrameSplitter.h"

namespace {

constexpr size_t kReadChunk = 256 * 1024;
constexpr int kSocketNotConnected = 10057;
// How long a closing client waits for its last bytes to leave.
constexpr int kFlushWait = 1000;

// Socket errors keep the codes and texts of the platform's socket layer, which the log readers
// know; the firewall rows stand for failures of our own proxy exchanges.
struct TErrorRow {
  QAbstractSocket::SocketError Error;
  int Code;
  const char* Description;
};

constexpr TErrorRow kErrorTable[] = {
    {QAbstractSocket::ConnectionRefusedError, 10061, "Connection refused"},
    {QAbstractSocket::RemoteHostClosedError, 10054, "Connection reset by peer"},
    {QAbstractSocket::HostNotFoundError, 11001, "Host not found"},
    {QAbstractSocket::SocketAccessError, 10013, "Permission denied"},
    {QAbstractSocket::SocketResourceError, 10055, "No buffer space available"},
    {QAbstractSocket::SocketTimeoutError, 10060, "Connection timed out"},
    {QAbstractSocket::NetworkError, 10050, "Network is down"},
    {QAbstractSocket::AddressInUseError, 10048, "Address already in use"},
    {QAbstractSocket::SocketAddressNotAvailableError, 10049, "Cannot assign requested address"},
    {QAbstractSocket::UnsupportedSocketOperationError, 10045, "Operation not supported"},
    {QAbstractSocket::OperationError, kSocketNotConnected, "Socket is not connected"},
    {QAbstractSocket::ProxyConnectionRefusedError, 10061, "Connection refused by the firewall"},
    {QAbstractSocket::ProxyAuthenticationRequiredError, 10013, "Firewall authentication failed"},
    {QAbstractSocket::ProxyConnectionClosedError, 10054, "Firewall closed the connection"},
    {QAbstractSocket::ProxyProtocolError, 10053, "Firewall protocol error"},
};

QAbstractSocket::SocketError FirewallError(TFirewallHandshake::TFailure Failure) {
  switch (Failure) {
    case TFirewallHandshake::TFailure::Refused: return QAbstractSocket::ProxyConnectionRefusedError;
    case TFirewallHandshake::TFailure::AuthFailed: return QAbstractSocket::ProxyAuthenticationRequiredError;
    default: return QAbstractSocket::ProxyProtocolError;
  }
}

// SOCKS4 carries an address, not a name: names are resolved here.
std::string IPv4Of(const std::string& Host) {
  QHostAddress Addr;
  if (Addr.setAddress(QString::fromStdString(Host))) return Host;
  for (const QHostAddress& A : QHostInfo::fromName(QString::fromStdString(Host)).addresses())
    if (A.protocol() == QAbstractSocket::IPv4Protocol) return A.toString().toStdString();
  return Host;
}

}  // namespace

TIPClientBase::TIPClientBase(QObject* Owner)
    : QObject(Owner),
      EOL(kFrameEOL),
      Socket_(new QTcpSocket(this)),
      KeepAliveTimer_(new QTimer(this)),
      ConnectTimer_(new QTimer(this)),
      Splitter_(std::make_unique<TFrameSplitter>(kMaxDecompressedSize)),
      Inflater_(std::make_unique<TFrameInflater>(kMaxDecompressedSize)),
      Chunk_(kReadChunk),
      MaxFrame_(kMaxDecompressedSize) {
  KeepAliveTimer_->setInterval(kKeepAliveInterval);
  ConnectTimer_->setSingleShot(true);
  connect(KeepAliveTimer_, &QTimer::timeout, this, &TIPClientBase::KeepAliveTick);
  connect(ConnectTimer_, &QTimer::timeout, this, &TIPClientBase::ConnectTimedOut);
  connect(Socket_, &QTcpSocket::connected, this, &TIPClientBase::SocketConnected);
  connect(Socket_, &QTcpSocket::disconnected, this, &TIPClientBase::SocketDisconnected);
  connect(Socket_, &QTcpSocket::errorOccurred, this, &TIPClientBase::SocketFailed);
  // readyRead is not raised again while its handler runs, but a handler may wait for a reply
  // (a request made from a push); channelReadyRead is raised inside such waits as well.
  connect(Socket_, &QTcpSocket::channelReadyRead, this, [this](int) { SocketReadable(); });
}

TIPClientBase::~TIPClientBase() {
  KeepAliveTimer_->stop();
  ConnectTimer_->stop();
  Socket_->disconnect(this);
  // A command sent just before the end (the start command of a short run) is still in the
  // socket's buffer: let it leave, but never wait long on a server that does not read.
  Socket_->disconnectFromHost();
  if (Socket_->state() != QAbstractSocket::UnconnectedState) Socket_->waitForDisconnected(kFlushWait);
  Socket_->abort();
}

bool TIPClientBase::Connected() const {
  return Linked_ && Socket_->state() == QAbstractSocket::ConnectedState;
}

void TIPClientBase::SetKeepAliveInterval(int Millis) { KeepAliveTimer_->setInterval(Millis); }

void TIPClientBase::SetMaxFrameSize(size_t Bytes) {
  MaxFrame_ = Bytes;
  Splitter_ = std::make_unique<TFrameSplitter>(Bytes);
  Inflater_ = std::make_unique<TFrameInflater>(Bytes);
}

bool TIPClientBase::DispatchUntil(const std::function<bool()>& Done, int Millis) {
  QPointer<TIPClientBase> Self(this);
  QElapsedTimer Clock;
  Clock.start();
  // Wakes the loop at least every 10 ms, so the wait ends on time even when nothing happens.
  QTimer Tick;
  Tick.start(10);
  for (;;) {
    if (Done()) return true;
    if (Clock.elapsed() > Millis) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (!Self) return false;
  }
}

void TIPClientBase::SetConnected(bool Value) {
  if (!Value) {
    if (!Connected()) return;
    Socket_->disconnectFromHost();
    KeepAliveTimer_->stop();
    WasConnected = false;
    return;
  }
  if (Connected()) return;

  ConnectSignal_ = false;
  ErrorSeen = false;
  Splitter_->Clear();
  Firewall_.reset();
  Linked_ = false;
  Socket_->abort();

  const TFirewall& Firewall = Endpoint.Firewall;
  const bool Direct = Firewall.Type == fwNone;
  Socket_->connectToHost(QString::fromStdString(Direct ? Endpoint.Host : Firewall.Host),
                         quint16(Direct ? Endpoint.Port : Firewall.Port));
  ConnectTimer_->start(Timeout * 1000);
  if (!DispatchUntil([this] { return ConnectSignal_ || Connected() || ErrorSeen; }, ConnectWait)) {
    // Destroyed during the wait, or the attempt is still running: either way nothing more here.
    return;
  }
  if (!Connected()) return;
  WasConnected = true;
  QPointer<TIPClientBase> Self(this);
  emit OnConnected(Endpoint.Host, Endpoint.Port);
  if (Self && KeepAlive) KeepAliveTimer_->start();
}

void TIPClientBase::SendData(const uint8_t* Data, int Len) {
  if (!WriteFrame(std::string(reinterpret_cast<const char*>(Data), size_t(Len > 0 ? Len : 0))))
    DebugLog("Send Data failed");
}

bool TIPClientBase::WriteFrame(std::string Body) {
  if (!Connected()) return false;
  if (Compress) CompressStream(Body);
  Body += EOL;
  return Socket_->write(Body.data(), qint64(Body.size())) == qint64(Body.size());
}

void TIPClientBase::DoClientRevData(const uint8_t* Data, int Len) {
  emit OnClientRecvData(Endpoint.Host, QByteArray::fromRawData(reinterpret_cast<const char*>(Data), Len),
                        Endpoint.Port);
}

void TIPClientBase::DataIn(const char* Data, size_t Len) {
  QPointer<TIPClientBase> Self(this);
  Splitter_->Feed(Data, Len);
  std::string_view Body;
  for (;;) {
    TFrameSplitter::TResult Got = Splitter_->Next(Body);
    if (Got == TFrameSplitter::TResult::NeedMore) return;
    if (Got == TFrameSplitter::TResult::Dropped) {
      DebugLogFmt("Frame dropped: longer than %zu bytes without terminator", MaxFrame_);
      continue;
    }
    // The handler may wait, and the wait feeds the splitter again: keep a copy of our own.
    std::string Frame;
    if (!Compress) {
      Frame.assign(Body);
    } else if (Body == "\r") {
      continue;  // a keep-alive echoed by the server, never compressed
    } else if (!Inflater_->Inflate(Body, Frame)) {
      DebugLog("Frame dropped: " + Inflater_->Error());
      continue;
    }
    try {
      DoClientRevData(reinterpret_cast<const uint8_t*>(Frame.data()), int(Frame.size()));
    } catch (const std::exception& E) {
      DebugLog(std::string("TIPClientBase.DoClientRevData Failed ") + E.what());
    }
    if (!Self) return;
  }
}

void TIPClientBase::SocketConnected() {
  const TFirewall& Firewall = Endpoint.Firewall;
  if (Firewall.Type == fwNone) {
    Linked();
    return;
  }
  std::string Target = Firewall.Type == fwSocks4 ? IPv4Of(Endpoint.Host) : Endpoint.Host;
  Firewall_ = std::make_unique<TFirewallHandshake>(Firewall.Type, Target, Endpoint.Port, Firewall.User,
                                                   Firewall.Password);
  std::string Hello = Firewall_->Start();
  if (Firewall_->State() == TFirewallHandshake::TState::Failed) {
    FirewallFailed();
    return;
  }
  Socket_->write(Hello.data(), qint64(Hello.size()));
}

void TIPClientBase::SocketReadable() {
  QPointer<TIPClientBase> Self(this);
  while (Self && Socket_->bytesAvailable() > 0) {
    qint64 N = Socket_->read(Chunk_.data(), qint64(Chunk_.size()));
    if (N <= 0) return;
    // DataIn copies the chunk before any handler runs, so a nested read may reuse Chunk_.
    if (Firewall_)
      FirewallIn(Chunk_.data(), size_t(N));
    else if (Linked_)
      DataIn(Chunk_.data(), size_t(N));
  }
}

void TIPClientBase::FirewallIn(const char* Data, size_t Len) {
  std::string Send;
  TFirewallHandshake::TState State = Firewall_->Feed(Data, Len, Send);
  if (!Send.empty()) Socket_->write(Send.data(), qint64(Send.size()));
  if (State == TFirewallHandshake::TState::Failed) {
    FirewallFailed();
  } else if (State == TFirewallHandshake::TState::Done) {
    std::string Rest(Firewall_->Rest());
    Firewall_.reset();
    QPointer<TIPClientBase> Self(this);
    Linked();
    if (Self && !Rest.empty() && Linked_) DataIn(Rest.data(), Rest.size());
  }
}

void TIPClientBase::FirewallFailed() {
  QAbstractSocket::SocketError Error = FirewallError(Firewall_->Failure());
  std::string Detail = Firewall_->Error();
  Firewall_.reset();
  ConnectTimer_->stop();
  Socket_->abort();
  std::string Description;
  int Code = ErrorCode(Error, Description);
  SocketError(Code, Description + ": " + Detail);
}

void TIPClientBase::Linked() {
  ConnectTimer_->stop();
  Linked_ = true;
  ConnectSignal_ = true;
  emit OnConnected(Endpoint.Host, Endpoint.Port);
}

void TIPClientBase::SocketDisconnected() {
  ConnectTimer_->stop();
  bool WasLinked = Linked_;
  Linked_ = false;
  if (WasLinked) emit OnDisconnected(Endpoint.Host, Endpoint.Port);
}

void TIPClientBase::SocketFailed(QAbstractSocket::SocketError Error) {
  if (Error == QAbstractSocket::RemoteHostClosedError) {
    // The server ending the connection is a disconnect, not an error; the proxy doing it in the
    // middle of its exchange is a failed connect.
    if (!Firewall_) return;
    Error = QAbstractSocket::ProxyConnectionClosedError;
    Firewall_.reset();
  }
  ConnectTimer_->stop();
  std::string Description;
  int Code = ErrorCode(Error, Description);
  SocketError(Code, Description);
}

void TIPClientBase::SocketError(int Code, const std::string& Description) {
  ErrorSeen = true;
  if (Code != kSocketNotConnected) DebugLogFmt("!!Error: %d %s", Code, Description.c_str());
}

int TIPClientBase::ErrorCode(QAbstractSocket::SocketError Error, std::string& Description) {
  for (const TErrorRow& Row : kErrorTable) {
    if (Row.Error == Error) {
      Description = Row.Description;
      return Row.Code;
    }
  }
  Description = "Socket error " + std::to_string(int(Error));
  return 10000 + int(Error);
}

void TIPClientBase::ConnectTimedOut() {
  if (Linked_) return;
  Firewall_.reset();
  Socket_->abort();
  std::string Description;
  SocketError(ErrorCode(QAbstractSocket::SocketTimeoutError, Description), Description);
}

void TIPClientBase::KeepAliveTick() {
  KeepAliveTimer_->stop();
  QPointer<TIPClientBase> Self(this);
  if (KeepAlive && WasConnected) {
    if (!Connected())
      SetConnected(true);
    else
      Socket_->write("\r" + QByteArray::fromStdString(EOL));
  }
  if (Self) KeepAliveTimer_->start();
}
