// The quote record: 45 packed little-endian bytes, identical on the wire and in memory.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#pragma pack(push, 1)
struct TTick {
  char Symbol[8];  // NUL-filled when shorter; 8 characters leave no terminator
  double Bid;
  double Ask;
  double High;
  double Low;
  int32_t Time;  // seconds since 1970 on the client's local clock
  int8_t Direction;
};
#pragma pack(pop)

static_assert(sizeof(TTick) == 45, "a tick is 45 bytes on the wire");
static_assert(std::endian::native == std::endian::little, "ticks are copied as they travel");

// The tick's symbol without its NUL fill.
inline std::string_view TickSymbol(const TTick& Tick) {
  std::string_view s(Tick.Symbol, sizeof Tick.Symbol);
  return s.substr(0, s.find('\0'));
}

// Symbols compare with ASCII letters folded, other bytes as they are. Inline: the quote path
// compares every tick's symbol with every product, position and pending order.
inline bool SameSymbol(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    unsigned char a = A[i], b = B[i];
    if (a == b) continue;
    if (unsigned(a - 'a') < 26u) a -= 32;
    if (unsigned(b - 'a') < 26u) b -= 32;
    if (a != b) return false;
  }
  return true;
}

// Quote matching: the first 8 characters of Symbol against a tick's symbol (TickSymbol).
inline bool SameTickSymbol(std::string_view Symbol, std::string_view TickSym) {
  return SameSymbol(Symbol.substr(0, sizeof(TTick::Symbol)), TickSym);
}

// Fills the symbol field, truncating at 8 characters.
inline void SetTickSymbol(TTick& Tick, std::string_view Symbol) {
  for (size_t i = 0; i < sizeof Tick.Symbol; ++i) Tick.Symbol[i] = i < Symbol.size() ? Symbol[i] : '\0';
}
