/*
 * Reads the dealer's named settings from id, value and state items, and converts local time to
 * server time. Lookups match ids case-insensitively under the list lock, and only an item whose
 * State is 1 counts; in every other case the caller's default comes back. The server zone is read
 * from the ServerTimeZone parameter on demand and cached, while the local zone is taken once at
 * construction.
 */
#include "client/model/USYSParams.h"

#include <charconv>

#include "Public/ToolsUtils.h"

const TPropTable* TSYSParamItem::PropTable() const {
  using T = TSYSParamItem;
  static const TPropTable table({
      prop::Str("ParamId", &T::ParamId),
      prop::Str("ParamValue", &T::ParamValue),
      prop::Int("State", &T::State),
  });
  return &table;
}

TSYSParams::TSYSParams() : LocalZone_(LocalZoneHours()) {}

bool TSYSParams::Find(const std::string& ParamId, TSYSParamItem*& Item) const {
  TListLock lock(*this);
  for (int i = 0; i < Count(); ++i) {
    if (SameText(Items(i)->ParamId, ParamId)) {
      Item = Items(i);
      return true;
    }
  }
  return false;
}

const TSYSParamItem* TSYSParams::InForce(const std::string& ParamId) const {
  TSYSParamItem* item = nullptr;
  if (!Find(ParamId, item) || item->State != 1) return nullptr;
  return item;
}

bool TSYSParams::GetBool(const std::string& ParamId, bool Default) const {
  const TSYSParamItem* item = InForce(ParamId);
  // Only the exact text 1 is true; values such as true or 01 read as false, not as the default.
  return item ? item->ParamValue == "1" : Default;
}

int TSYSParams::GetInt(const std::string& ParamId, int Default) const {
  const TSYSParamItem* item = InForce(ParamId);
  if (!item) return Default;
  const std::string& s = item->ParamValue;
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole value must parse: 12 gives 12, but 12a, an empty value, a leading space or a value
  // out of int range gives Default.
  return ec == std::errc() && end == s.data() + s.size() ? value : Default;
}

std::string TSYSParams::GetStr(const std::string& ParamId, const std::string& Default) const {
  const TSYSParamItem* item = InForce(ParamId);
  return item ? item->ParamValue : Default;
}

int TSYSParams::ServerTimeZone() {
  // A zone of 0 cannot be told from "not read yet", so it is read again each time.
  if (ServerZone_ == 0) ServerZone_ = GetInt("ServerTimeZone", -5);
  return ServerZone_;
}

TDateTime TSYSParams::LocalToServer(TDateTime T) {
  return ShiftZoneHours(LocalZone_, ServerTimeZone(), T);
}

TDateTime TSYSParams::ServerNow() { return LocalToServer(UnixToDateTime(UnixNow())); }
