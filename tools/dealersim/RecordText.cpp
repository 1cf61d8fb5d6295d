/*
 * Looks a property up by name in the object's table and stores Text in it, parsed by the
 * property's kind. A missing table, an unknown name or a property without a setter gives false and
 * changes nothing.
 */
#include "tools/dealersim/RecordText.h"

#include <cerrno>
#include <cstdlib>

#include "Public/PropTable.h"

namespace dealersim {

bool SetPropText(TPersistentEx& Obj, const std::string& Name, const std::string& Text) {
  const TPropTable* table = Obj.PropTable();
  const TPropInfo* prop = table ? table->Find(Name) : nullptr;
  if (!prop || !prop->Set) return false;
  char* end = nullptr;
  // Cleared so that only this parse's ERANGE can refuse the text. Base 0 reads "0x1F" as 31 and
  // "010" as 8, and a trailing space fails the *end check.
  errno = 0;
  switch (prop->Kind) {
    case TTypeKind::Integer:
    case TTypeKind::Int64:
    case TTypeKind::Enumeration: {
      const long long value = std::strtoll(Text.c_str(), &end, 0);
      if (Text.empty() || *end || errno) return false;
      prop->Set(Obj, TPropValue(int64_t(value)));
      return true;
    }
    case TTypeKind::Float: {
      const long double value = std::strtold(Text.c_str(), &end);
      if (Text.empty() || *end || errno) return false;
      prop->Set(Obj, TPropValue(value));
      return true;
    }
    case TTypeKind::String:
      prop->Set(Obj, TPropValue(Text));
      return true;
    default:
      return false;
  }
}

}  // namespace dealersim
