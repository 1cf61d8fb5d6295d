#include "client/model/USYSParams.h"

#include <charconv>
#include <chrono>
#include <ctime>

#include "Public/ToolsUtils.h"
#include "client/model/UListLock.h"

const TPropTable* TSYSParamItem::PropTable() const {
  using T = TSYSParamItem;
  static const TPropTable table({
      prop::Str("ParamId", &T::ParamId),
      prop::Str("ParamValue", &T::ParamValue),
      prop::Int("State", &T::State),
  });
  return &table;
}

namespace {

// The local date and time now as a day count, to the millisecond.
TDateTime LocalNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&secs, &local);
  const double ms = double(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  const double localSecs = double(secs) + double(local.tm_gmtoff) + ms / 1000.0;
  return localSecs / 86400.0 + 25569.0;  // 25569: days from 1899-12-30 to 1970-01-01
}

}  // namespace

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
  return item ? item->ParamValue == "1" : Default;
}

int TSYSParams::GetInt(const std::string& ParamId, int Default) const {
  const TSYSParamItem* item = InForce(ParamId);
  if (!item) return Default;
  const std::string& s = item->ParamValue;
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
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

TDateTime TSYSParams::ServerNow() { return LocalToServer(LocalNow()); }
