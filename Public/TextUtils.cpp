/*
 * Byte-level text helpers: trimming blank and control bytes, ASCII-only case folding and
 * case-insensitive comparison, and parsing a decimal number with std::from_chars. from_chars does
 * not follow the locale, so '.' is always the decimal point.
 */
#include "Public/TextUtils.h"

#include <charconv>
#include <cstddef>
#include <string_view>

namespace {

// The unsigned cast keeps bytes from 0x80 up, such as GBK bytes, from counting as blank where char
// is signed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string Trim(const std::string& S) {
  std::size_t first = 0, last = S.size();
  while (first < last && IsBlank(S[first])) ++first;
  while (last > first && IsBlank(S[last - 1])) --last;
  // When S is all blanks, first meets last and the result is empty.
  return S.substr(first, last - first);
}

std::string UpperCase(const std::string& S) {
  std::string r = S;
  for (char& c : r) c = UpperAscii(c);
  return r;
}

std::string LowerCase(const std::string& S) {
  std::string r = S;
  for (char& c : r) c = LowerAscii(c);
  return r;
}

bool SameText(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (UpperAscii(A[i]) != UpperAscii(B[i])) return false;
  return true;
}

std::string IfThenStr(bool Cond, const std::string& A, const std::string& B) { return Cond ? A : B; }

bool TryStrToFloat(const std::string& S, double& Value) {
  const std::string t = Trim(S);
  std::string_view v = t;
  // from_chars does not accept a leading '+', so one is dropped here. A second sign after it
  // ("+-5", "++5") is refused.
  if (!v.empty() && v[0] == '+') {
    v.remove_prefix(1);
    if (!v.empty() && (v[0] == '+' || v[0] == '-')) return false;
  }
  double parsed = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
  // The whole trimmed text must be used up, so "1.5x" and an empty text fail; Value is written
  // only after this check.
  if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return false;
  Value = parsed;
  return true;
}
