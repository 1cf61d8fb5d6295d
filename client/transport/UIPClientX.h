// The quote connection: frame bodies start with a five-byte header carrying the message code.
#pragma once

#include "client/transport/UIPClientBase.h"

class TIPClientX : public TIPClientBase {
  Q_OBJECT

 public:
  using TIPClientBase::TIPClientBase;

 signals:
  // Data (the body after the header) wraps the frame without a copy: valid during the call only.
  void OnClientRecvDataX(const std::string& RemoteHost, const QByteArray& Data, int Code, int RemotePort);

 protected:
  void DoClientRevData(const uint8_t* Data, int Len) override;
};
