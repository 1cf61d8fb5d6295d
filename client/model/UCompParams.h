// Per-company product settings: which products a dealer company may trade.
#pragma once

#include <cstdint>
#include <string>

#include "Public/Serializer.h"

class TCompParamItem : public TCollectionDBItem {
 public:
  const char* ClassName() const override { return "TCompParamItem"; }
  const TPropTable* PropTable() const override;

  int32_t CanTrade = 0;
  double Comm = 0;
  double COMMCLOSE = 0;
  std::string CompId;
  int32_t FCOMMCAL = 0;
  double PrmBuy = 0;
  int32_t PRMCAL = 0;
  double PrmSell = 0;
  int32_t reserved_1 = 0;
  int32_t reserved_2 = 0;
  std::string reserved_3;
  std::string reserved_4;
  double reserved_5 = 0;
  double reserved_6 = 0;
  std::string Symbol;
};

class TCompParams : public TCollectionOf<TCompParamItem> {
 public:
  const char* ClassName() const override { return "TCompParams"; }

  // True when no item names the pair: a company without settings may trade everything.
  bool CanTradeSymbol(const std::string& CompId, const std::string& Symbol) const;
  bool Find(const std::string& CompId, const std::string& Symbol, TCompParamItem*& Item) const;

 private:
  TCompParamItem* FirstMatch(const std::string& CompId, const std::string& Symbol) const;
};
