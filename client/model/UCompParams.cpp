/*
 * Declares the product-setting item's properties and looks items up by company and symbol, both
 * compared with SameText.
 */
#include "client/model/UCompParams.h"

#include "Public/ToolsUtils.h"

const TPropTable* TCompParamItem::PropTable() const {
  using T = TCompParamItem;
  static const TPropTable table({
      prop::Int("CanTrade", &T::CanTrade),
      prop::Double("Comm", &T::Comm),
      prop::Double("COMMCLOSE", &T::COMMCLOSE),
      prop::Str("CompId", &T::CompId),
      prop::Int("FCOMMCAL", &T::FCOMMCAL),
      prop::Double("PrmBuy", &T::PrmBuy),
      prop::Int("PRMCAL", &T::PRMCAL),
      prop::Double("PrmSell", &T::PrmSell),
      prop::Int("reserved_1", &T::reserved_1),
      prop::Int("reserved_2", &T::reserved_2),
      prop::Str("reserved_3", &T::reserved_3),
      prop::Str("reserved_4", &T::reserved_4),
      prop::Double("reserved_5", &T::reserved_5),
      prop::Double("reserved_6", &T::reserved_6),
      prop::Str("Symbol", &T::Symbol),
  });
  return &table;
}

// A linear scan where the first match wins, so a later item with the same pair is never seen.
TCompParamItem* TCompParams::FirstMatch(const std::string& CompId, const std::string& Symbol) const {
  for (int i = 0; i < Count(); ++i) {
    TCompParamItem* item = Items(i);
    if (SameText(item->CompId, CompId) && SameText(item->Symbol, Symbol)) return item;
  }
  return nullptr;
}

bool TCompParams::CanTradeSymbol(const std::string& CompId, const std::string& Symbol) const {
  const TCompParamItem* item = FirstMatch(CompId, Symbol);
  // Once an item exists, only CanTrade equal to 1 allows trading; 0 or any other value forbids it.
  return !item || item->CanTrade == 1;
}

bool TCompParams::Find(const std::string& CompId, const std::string& Symbol,
                       TCompParamItem*& Item) const {
  TListLock lock(*this);
  // Item is set to nullptr when nothing matches.
  Item = FirstMatch(CompId, Symbol);
  return Item != nullptr;
}
