// Typed property tables: every serializable class declares its properties once, as
// (name, kind, subtype, member) entries, and the serializer, the ini reader, the table
// copy and AssignTo all walk that one table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "Public/DateTime.h"

enum class TTypeKind {
  Integer,      // 8/16/32-bit, see TOrdType
  Int64,
  Enumeration,  // Boolean is an enumeration of two values
  Float,        // see TFloatType; date-time is a double
  String,       // see TStrType: only the plain string type travels
  WString,      // UTF-16
  Method,       // events: in the table, never converted
  Other         // char, set, class, variant, array, record, interface: never converted
};

enum class TOrdType { S8, U8, S16, U16, S32, U32 };
enum class TFloatType { Single, Double, Extended, Comp, Currency, DateTime };
enum class TStrType { Plain, Named, Short };

// A property value as the walkers see it: ordinals and 64-bit integers as int64_t,
// every floating-point kind as long double (wide enough for the 80-bit extended),
// strings as bytes, wide strings as UTF-16.
using TPropValue = std::variant<int64_t, long double, std::string, std::u16string>;

class TPersistentEx;

struct TPropInfo {
  std::string Name;
  TTypeKind Kind = TTypeKind::Other;
  int Subtype = 0;  // a TOrdType, TFloatType or TStrType according to Kind
  std::function<TPropValue(const TPersistentEx&)> Get;
  std::function<void(TPersistentEx&, const TPropValue&)> Set;
};

// True when every floating-point property of Record is a number a price, a sum or a date can be:
// finite and at most 1e12 either way; otherwise false with the first failing property's name.
bool NumbersPlausible(const TPersistentEx& Record, std::string& Field);

// AND 0xDF on every byte, then unsigned byte comparison; the shorter name first on a tie.
bool WireNameLess(const std::string& a, const std::string& b);

class TPropTable {
 public:
  TPropTable() = default;
  explicit TPropTable(std::vector<TPropInfo> props);
  // The ancestor's entries first, then the class's own.
  TPropTable(const TPropTable& ancestor, std::vector<TPropInfo> own);
  // The orders point into Declared_, so a copy rebuilds them.
  TPropTable(const TPropTable& other);
  TPropTable& operator=(const TPropTable&) = delete;

  const std::vector<TPropInfo>& Declared() const { return Declared_; }
  // Events excluded, sorted once by WireNameLess.
  const std::vector<const TPropInfo*>& WireOrder() const { return WireOrder_; }
  // Events included (the copy walk visits and skips them).
  const std::vector<const TPropInfo*>& AllInNameOrder() const { return AllInNameOrder_; }
  // Case-insensitive (ASCII) lookup; nullptr when absent.
  const TPropInfo* Find(const std::string& name) const;
  bool Empty() const { return Declared_.empty(); }

 private:
  void BuildOrder();
  std::vector<TPropInfo> Declared_;
  std::vector<const TPropInfo*> WireOrder_;
  std::vector<const TPropInfo*> AllInNameOrder_;
};

// Root of every class that has a property table.
class TPersistentEx {
 public:
  virtual ~TPersistentEx() = default;
  virtual const char* ClassName() const = 0;
  // nullptr for a class without a property table.
  virtual const TPropTable* PropTable() const { return nullptr; }
};

namespace prop {

template <class C, class M>
TPropInfo Member(const char* name, TTypeKind kind, int subtype, M C::*m) {
  TPropInfo p;
  p.Name = name;
  p.Kind = kind;
  p.Subtype = subtype;
  p.Get = [m](const TPersistentEx& o) -> TPropValue {
    const M& v = static_cast<const C&>(o).*m;
    if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, std::u16string>)
      return v;
    else if constexpr (std::is_floating_point_v<M>)
      return static_cast<long double>(v);
    else
      return static_cast<int64_t>(v);
  };
  p.Set = [m](TPersistentEx& o, const TPropValue& v) {
    M& dst = static_cast<C&>(o).*m;
    if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, std::u16string>)
      dst = std::get<M>(v);
    else if constexpr (std::is_floating_point_v<M>)
      dst = static_cast<M>(std::get<long double>(v));
    else
      dst = static_cast<M>(std::get<int64_t>(v));
  };
  return p;
}

template <class C> TPropInfo Int(const char* n, int32_t C::*m) { return Member(n, TTypeKind::Integer, int(TOrdType::S32), m); }
template <class C> TPropInfo UInt(const char* n, uint32_t C::*m) { return Member(n, TTypeKind::Integer, int(TOrdType::U32), m); }
template <class C> TPropInfo Int16(const char* n, int16_t C::*m) { return Member(n, TTypeKind::Integer, int(TOrdType::S16), m); }
template <class C> TPropInfo UInt16(const char* n, uint16_t C::*m) { return Member(n, TTypeKind::Integer, int(TOrdType::U16), m); }
template <class C> TPropInfo Int8(const char* n, int8_t C::*m) { return Member(n, TTypeKind::Integer, int(TOrdType::S8), m); }
template <class C> TPropInfo UInt8(const char* n, uint8_t C::*m) { return Member(n, TTypeKind::Integer, int(TOrdType::U8), m); }
template <class C> TPropInfo Int64(const char* n, int64_t C::*m) { return Member(n, TTypeKind::Int64, 0, m); }
template <class C> TPropInfo Bool(const char* n, bool C::*m) { return Member(n, TTypeKind::Enumeration, 0, m); }
// Any other enumeration held as its ordinal.
template <class C> TPropInfo Enum(const char* n, int32_t C::*m) { return Member(n, TTypeKind::Enumeration, 0, m); }
template <class C> TPropInfo Double(const char* n, double C::*m) { return Member(n, TTypeKind::Float, int(TFloatType::Double), m); }
template <class C> TPropInfo DateTime(const char* n, TDateTime C::*m) { return Member(n, TTypeKind::Float, int(TFloatType::DateTime), m); }
template <class C> TPropInfo Single(const char* n, float C::*m) { return Member(n, TTypeKind::Float, int(TFloatType::Single), m); }
template <class C> TPropInfo Extended(const char* n, long double C::*m) { return Member(n, TTypeKind::Float, int(TFloatType::Extended), m); }
// Comp and currency are held as doubles; the serializer rounds them on the wire.
template <class C> TPropInfo Comp(const char* n, double C::*m) { return Member(n, TTypeKind::Float, int(TFloatType::Comp), m); }
template <class C> TPropInfo Currency(const char* n, double C::*m) { return Member(n, TTypeKind::Float, int(TFloatType::Currency), m); }
template <class C> TPropInfo Str(const char* n, std::string C::*m) { return Member(n, TTypeKind::String, int(TStrType::Plain), m); }
// A string of another string type: copied by AssignTo, never on the wire.
template <class C> TPropInfo NamedStr(const char* n, std::string C::*m) { return Member(n, TTypeKind::String, int(TStrType::Named), m); }
template <class C> TPropInfo WStr(const char* n, std::u16string C::*m) { return Member(n, TTypeKind::WString, 0, m); }
// Kinds never converted (events, sets, object references...): name only.
inline TPropInfo Unconverted(const char* n, TTypeKind kind) {
  TPropInfo p;
  p.Name = n;
  p.Kind = kind;
  return p;
}

}  // namespace prop
