/*
 * Strips the five-byte header from each quote body, reads its first two bytes as a little-endian
 * code, and emits the rest without a copy; a std::exception thrown by a connected slot is logged,
 * not propagated.
 */
#include "client/transport/UIPClientX.h"

#include <exception>

#include "Public/DebugLog.h"

namespace {
constexpr int kHeaderSize = 5;
}

void TIPClientX::DoClientRevData(const uint8_t* Data, int Len) {
  if (Len < kHeaderSize) return;
  int Code = Data[0] | Data[1] << 8;
  try {
    emit OnClientRecvDataX(Endpoint.Host,
                           QByteArray::fromRawData(reinterpret_cast<const char*>(Data + kHeaderSize), Len - kHeaderSize),
                           Code, Endpoint.Port);
  } catch (const std::exception& E) {
    DebugLog(std::string("TIPClientX.DoClientRevData Failed ") + E.what());
  }
}
