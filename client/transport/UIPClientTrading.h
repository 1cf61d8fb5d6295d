// The trading connection: requests that wait for their reply, commands that expect none, and
// pushes, all on one connection. A request is tagged with its waiting slot; the server echoes
// the tag in the reply and sends tag 0 in pushes.
#pragma once

#include <cstdint>
#include <memory>

#include "client/transport/UIPClientBase.h"

class TMessagePool;

class TIPClientTrading : public TIPClientBase {
  Q_OBJECT

 public:
  static constexpr uint16_t kProbeCode = 65535;
  static constexpr int kProbeSize = 1024;

  explicit TIPClientTrading(QObject* Owner = nullptr);
  ~TIPClientTrading() override;

  int ReplyTimeout = 5000;

  // On success ReplyData points at the reply payload; it stays readable until a later reply
  // lands in the same slot, so decode it at once. Code and ReplyLen are 0 on failure.
  bool Request(uint16_t Cmd, const uint8_t* Data, int Len, uint16_t& Code, const uint8_t*& ReplyData,
               int& ReplyLen);
  bool SendCommand(uint16_t Cmd, const uint8_t* Data, int Len);
  // Points this channel at Server, where it stays: a probe is made on a channel of its own,
  // never on one that carries trading.
  bool ProbeServer(const TEndpoint& Server, int& Millis);

 signals:
  // Pushes, and replies that found no waiting request. Data wraps the frame without a copy:
  // valid during the call only.
  void OnTradingRecvData(int Code, const QByteArray& Data);

 protected:
  void DoClientRevData(const uint8_t* Data, int Len) override;

 private:
  std::unique_ptr<TMessagePool> Pool_;
};
