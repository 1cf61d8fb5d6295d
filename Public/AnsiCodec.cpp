#include "Public/AnsiCodec.h"

#include <iconv.h>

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

// The length of the well-formed UTF-8 sequence at p, or 1 when it is not well formed, so
// that a character GBK lacks turns into one '?' and a stray byte into another.
size_t Utf8SequenceLength(const char* p, size_t left) {
  const unsigned char lead = static_cast<unsigned char>(p[0]);
  size_t n = 1;
  if (lead >= 0xC2 && lead <= 0xDF) n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) n = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) n = 4;
  if (n > left) return 1;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
  return n;
}

size_t OneByte(const char*, size_t) { return 1; }

}  // namespace

std::string GbkToUtf8(const std::string& Gbk) {
  if (IsAscii(Gbk)) return Gbk;
  thread_local TConverter decoder("UTF-8", "GBK");
  return decoder.Convert(Gbk, "\xEF\xBF\xBD", OneByte);
}

std::string Utf8ToGbk(const std::string& Utf8) {
  if (IsAscii(Utf8)) return Utf8;
  thread_local TConverter encoder("GBK", "UTF-8");
  return encoder.Convert(Utf8, "?", Utf8SequenceLength);
}
