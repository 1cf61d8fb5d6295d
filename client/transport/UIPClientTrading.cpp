/*
 * Each trading frame body starts with a six-byte header: a four-byte little-endian tag, then a
 * two-byte little-endian command or code. Request takes a pool slot whose tag goes into that
 * header, writes the frame, then runs the event loop until the slot is marked replied or
 * ReplyTimeout passes. On the way in, DoClientRevData hands a tagged body to the pool, emits it as
 * OnTradingRecvData when no waiting slot claims it, and then passes it on to the base class.
 */
#include "client/transport/UIPClientTrading.h"

#include <QElapsedTimer>
#include <QPointer>
#include <string>

#include "Public/DebugLog.h"
#include "client/transport/UMessagePool.h"

namespace {

constexpr int kHeaderSize = 6;

// Example: Tag 0x01020304 with Cmd 0x1389 gives the bytes 04 03 02 01 89 13.
std::string Header(uint32_t Tag, uint16_t Cmd) {
  std::string H(kHeaderSize, '\0');
  for (int I = 0; I < 4; ++I) H[I] = char((Tag >> (8 * I)) & 0xFF);
  H[4] = char(Cmd & 0xFF);
  H[5] = char(Cmd >> 8);
  return H;
}

// Reads bytes 4 and 5 in the same low-byte-first order that Header writes them.
uint16_t CodeOf(const uint8_t* Body) { return uint16_t(Body[4] | Body[5] << 8); }

void Append(std::string& Body, const uint8_t* Data, int Len) {
  if (Data && Len > 0) Body.append(reinterpret_cast<const char*>(Data), size_t(Len));
}

}  // namespace

TIPClientTrading::TIPClientTrading(QObject* Owner)
    : TIPClientBase(Owner), Pool_(std::make_unique<TMessagePool>()) {}

TIPClientTrading::~TIPClientTrading() = default;

bool TIPClientTrading::Request(uint16_t Cmd, const uint8_t* Data, int Len, uint16_t& Code,
                               const uint8_t*& ReplyData, int& ReplyLen) {
  Code = 0;
  ReplyLen = 0;
  // SetConnected and DispatchUntil run the event loop, which may destroy this object; Self is then
  // null and no member may be touched.
  QPointer<TIPClientTrading> Self(this);
  if (!Connected()) SetConnected(true);
  if (!Self || !Connected()) return false;

  int Slot = Pool_->Acquire();
  if (Slot < 0) {
    DebugLog("!!! Error TIPClientTrading Message pool to small");
    return false;
  }
  std::string Body = Header(Pool_->Tag(Slot), Cmd);
  Append(Body, Data, Len);
  if (!WriteFrame(std::move(Body))) {
    DebugLog("Client.SetDataToSend Error");
    Pool_->Release(Slot);
    return false;
  }

  // Replied becomes true once DoClientRevData delivers a body carrying this slot's tag.
  bool Replied = DispatchUntil([this, Slot] { return Pool_->Replied(Slot); }, ReplyTimeout);
  if (!Self) return false;
  if (Replied) {
    const std::string& Reply = Pool_->Reply(Slot);
    ReplyData = reinterpret_cast<const uint8_t*>(Reply.data()) + kHeaderSize;
    ReplyLen = int(Reply.size()) - kHeaderSize;
    Code = CodeOf(reinterpret_cast<const uint8_t*>(Reply.data()));
  }
  // The slot is freed on timeout too, so a late reply for this tag finds no waiting slot and is
  // emitted instead.
  Pool_->Release(Slot);
  return Replied;
}

bool TIPClientTrading::SendCommand(uint16_t Cmd, const uint8_t* Data, int Len) {
  QPointer<TIPClientTrading> Self(this);
  if (!Connected()) SetConnected(true);
  if (!Self || !Connected()) return false;
  // Tag 0 is never matched by the pool, so any answer to a command is emitted like a push.
  std::string Body = Header(0, Cmd);
  Append(Body, Data, Len);
  return WriteFrame(std::move(Body));
}

bool TIPClientTrading::ProbeServer(const TEndpoint& Server, int& Millis) {
  if (Server.Host.empty() || Server.Port == 0) return false;
  SetConnected(false);
  // A one-second connect limit, so an unreachable server fails the probe quickly.
  Timeout = 1;
  Endpoint = Server;
  QPointer<TIPClientTrading> Self(this);
  SetConnected(true);
  if (!Self || !Connected()) return false;

  QElapsedTimer Clock;
  Clock.start();
  const std::string Filler(kProbeSize, '\0');
  uint16_t Code = 0;
  const uint8_t* Reply = nullptr;
  int ReplyLen = 0;
  bool Ok = Request(kProbeCode, reinterpret_cast<const uint8_t*>(Filler.data()), kProbeSize, Code, Reply, ReplyLen) &&
            Code == kProbeCode;
  if (!Self) return false;
  // Millis covers only the request round trip, not the connect.
  Millis = int(Clock.elapsed());
  SetConnected(false);
  return Ok;
}

void TIPClientTrading::DoClientRevData(const uint8_t* Data, int Len) {
  // Shorter bodies are dropped without reaching the base class either.
  if (Len < kHeaderSize) return;
  uint32_t Tag = uint32_t(Data[0]) | uint32_t(Data[1]) << 8 | uint32_t(Data[2]) << 16 | uint32_t(Data[3]) << 24;
  if (!Pool_->Deliver(Tag, Data, size_t(Len))) {
    QPointer<TIPClientTrading> Self(this);
    emit OnTradingRecvData(CodeOf(Data),
                           QByteArray::fromRawData(reinterpret_cast<const char*>(Data + kHeaderSize), Len - kHeaderSize));
    if (!Self) return;
  }
  TIPClientBase::DoClientRevData(Data, Len);
}
