// Language tables as a translator might write them: any bytes either parse or are refused with
// a line named, and what parses dumps to a table that parses to the very same entries.
#include <cstdlib>
#include <string>

#include "LanguageTable.h"

namespace {

std::string Bytes(const TLanguageEntries& Entries) {
  std::string out;
  for (int i = 0; i < Entries.Count(); ++i) {
    const TResItem& e = *Entries.Items(i);
    out += e.ClassId + '\0' + e.ResID + '\0' + e.Resource + '\0';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TLanguageEntries first;
  std::string error;
  if (!ParseLanguageTable(std::string(reinterpret_cast<const char*>(Data), Size), first, error)) {
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  TLanguageEntries second;
  if (!ParseLanguageTable(DumpLanguageTable(first), second, error)) std::abort();
  if (Bytes(first) != Bytes(second)) std::abort();
  return 0;
}
