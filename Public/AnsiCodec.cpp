#include "Public/AnsiCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace {

// One descriptor per direction and thread: iconv_t is not safe to share, and opening one
// per call would cost more than most conversions.
class TConverter {
 public:
  TConverter(const char* To, const char* From) : Cd_(iconv_open(To, From)) {}
  ~TConverter() {
    if (Valid()) iconv_close(Cd_);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;

  bool Valid() const { return Cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts In; at a sequence that cannot be converted, appends Replacement and skips
  // SkipLength(rest) bytes. Without the converter (a C library lacking GBK) the bytes pass
  // unchanged, which still shows every ASCII text right.
  template <class Skip>
  std::string Convert(const std::string& In, const std::string& Replacement, Skip SkipLength) {
    std::string out;
    if (!Valid()) return In;
    iconv(Cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(In.data());
    size_t srcLeft = In.size();
    char buf[4096];
    while (srcLeft > 0) {
      char* dst = buf;
      size_t dstLeft = sizeof buf;
      size_t rc = iconv(Cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buf, static_cast<size_t>(dst - buf));
      if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
      // EILSEQ, or EINVAL for a sequence cut short at the end.
      out += Replacement;
      size_t skip = SkipLength(src, srcLeft);
      src += skip;
      srcLeft -= skip;
      iconv(Cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t Cd_;
};

bool IsAscii(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// A character GBK lacks turns into one '?', and so does each stray byte.
size_t Utf8SkipLength(const char* p, size_t left) { return std::max<size_t>(1, Utf8SequenceLength(p, left)); }

size_t OneByte(const char*, size_t) { return 1; }

}  // namespace

size_t Utf8SequenceLength(const char* P, size_t Left) {
  if (Left == 0) return 0;
  const unsigned char lead = static_cast<unsigned char>(P[0]);
  if (lead < 0x80) return 1;
  // The range of the second byte keeps out overlong forms, surrogates and code points
  // above U+10FFFF; later bytes are plain continuation bytes.
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (n == 0 || n > Left) return 0;
  const unsigned char second = static_cast<unsigned char>(P[1]);
  if (second < low || second > high) return 0;
  for (size_t i = 2; i < n; ++i)
    if ((static_cast<unsigned char>(P[i]) & 0xC0) != 0x80) return 0;
  return n;
}

bool IsValidUtf8(const std::string& S) {
  for (size_t i = 0; i < S.size();) {
    const size_t n = Utf8SequenceLength(S.data() + i, S.size() - i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string GbkToUtf8(const std::string& Gbk) {
  if (IsAscii(Gbk)) return Gbk;
  thread_local TConverter decoder("UTF-8", "GBK");
  return decoder.Convert(Gbk, "\xEF\xBF\xBD", OneByte);
}

std::string Utf8ToGbk(const std::string& Utf8) {
  if (IsAscii(Utf8)) return Utf8;
  thread_local TConverter encoder("GBK", "UTF-8");
  return encoder.Convert(Utf8, "?", Utf8SkipLength);
}
