// How fast a product's price moves in the simulator: kept beside the products in the seed
// and the database, never sent to clients.
#pragma once

#include <string>

#include "Public/Serializer.h"

namespace dealersim {

class TQuoteSettingItem : public TCollectionDBItem {
 public:
  const char* ClassName() const override { return "TQuoteSettingItem"; }
  const TPropTable* PropTable() const override {
    static const TPropTable table({prop::Str("Symbol", &TQuoteSettingItem::Symbol),
                                   prop::Double("Volatility", &TQuoteSettingItem::Volatility)});
    return &table;
  }

  std::string Symbol;
  double Volatility = 1.0;  // standard deviation of one quote step, in pips
};

}  // namespace dealersim
