// The quote store: the most recent ticks of every tradable symbol, fed by the quote
// connection and fanned out to the observers in registration order.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Public/Serializer.h"
#include "client/model/USymbolTicks.h"
#include "client/model/UTick.h"

class TTickContainer : public TCollectionOf<TSymbolTicks, TCollectionEx> {
 public:
  static constexpr int kTickCode = 401;

  TTickContainer();
  ~TTickContainer() override;
  const char* ClassName() const override { return "TTickContainer"; }

  bool Active() const { return Active_; }
  void SetActive(bool Value);

  TSymbolTicks* FindOrAddSymbol(const std::string& Symbol, const std::string& DSymbol, double dUnit,
                                int32_t Pips);
  bool FindSymbol(const std::string& Symbol, TSymbolTicks*& Entry) const;
  bool GetLastTick(const std::string& Symbol, TTick& Tick) const;

  void AddObserver(TCollectionEx* Observer);
  void RemoveObserver(TCollectionEx* Observer);

  // One frame of the quote connection: code 401 carries whole 45-byte ticks.
  void OnIPClientRecvDataX(int Code, const uint8_t* Data, int64_t Len);
  virtual void DoUpdateTick(const TTick& Tick);

  // Connection settings, filled by the owner before SetActive(true).
  std::string Host;
  int32_t Port = 0;
  int32_t FirewallType = 0;
  std::string FirewallHost;
  int32_t FirewallPort = 0;
  std::string FirewallUser;
  std::string FirewallPassword;

  const int32_t MaxTicks = 30;

 private:
  void IngestTick(TTick Tick);

  bool Active_ = false;
  std::vector<TCollectionEx*> Observers_;  // not owned
  mutable std::recursive_mutex ObserversLock_;
};
