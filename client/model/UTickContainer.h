// The quote store: the most recent ticks of every tradable symbol, fed by the quote
// connection and fanned out to the observers in registration order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Public/Serializer.h"
#include "client/model/USymbolTicks.h"
#include "client/model/UTick.h"
#include "client/transport/UEndpoint.h"

class TIPClientX;

class TTickContainer : public TCollectionOf<TSymbolTicks, TCollectionEx> {
 public:
  static constexpr int kTickCode = 401;

  TTickContainer();
  ~TTickContainer() override;
  const char* ClassName() const override { return "TTickContainer"; }

  bool Active() const { return Active_; }
  // True copies the connection settings into the quote connection and opens it unless it is
  // open; a failure to open is left to the connection's keep-alive. False closes it.
  void SetActive(bool Value);
  TIPClientX& IPClient() const { return *IPClient_; }

  TSymbolTicks* FindOrAddSymbol(const std::string& Symbol, const std::string& DSymbol, double dUnit,
                                int32_t Pips);
  bool FindSymbol(const std::string& Symbol, TSymbolTicks*& Entry) const;
  bool GetLastTick(const std::string& Symbol, TTick& Tick) const;

  void AddObserver(TCollectionEx* Observer);
  void RemoveObserver(TCollectionEx* Observer);

  // One frame of the quote connection: code 401 carries whole 45-byte ticks.
  void OnIPClientRecvDataX(int Code, const uint8_t* Data, int64_t Len);
  virtual void DoUpdateTick(const TTick& Tick);

  // Filled by the owner before SetActive(true).
  TEndpoint Endpoint;

  const int32_t MaxTicks = 30;

 private:
  void IngestTick(TTick Tick);

  bool Active_ = false;
  std::vector<TCollectionEx*> Observers_;  // not owned
  // Declared last: destroyed first, so no frame arrives while the rest is torn down.
  std::unique_ptr<TIPClientX> IPClient_;
};
