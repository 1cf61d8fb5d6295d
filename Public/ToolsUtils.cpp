/*
 * Shared helpers for the programs, grouped by section: GBK-aware path cleanup, MD5 digests through
 * OpenSSL, zlib buffers carrying a 4-byte little-endian length prefix, and decimal-rounded number
 * formatting. It also builds quantity lists, handles date-times as a day count since 1899-12-30,
 * finds and ends processes through /proc, cuts tokens out of text, and reads ini values. The
 * sections share no state. Only the time helpers depend on the process's time zone settings.
 */
#include "Public/ToolsUtils.h"

#include <dirent.h>
#include <openssl/evp.h>
#include <signal.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "Public/AnsiCodec.h"
#include "Public/BuildVersion.h"
#include "Public/IniFile.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// --- Paths -------------------------------------------------------------------------------

namespace {

// Marks the bytes that are the second half of a double-byte GBK character. Paths from the
// file system are UTF-8, where no byte of a multi-byte character is ever '\' or '/', so
// only a text that is not UTF-8 is read as GBK.
std::vector<bool> TrailBytes(const std::string& s) {
  std::vector<bool> trail(s.size(), false);
  // Text that is valid UTF-8 gets no trail marks, so every '/' and '\' in it counts as a
  // separator.
  if (IsValidUtf8(s)) return trail;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    // A lead byte in 0x81..0xFE needs a following byte to form a pair. A lead in the last position
    // is left unmarked.
    if (lead < 0x81 || lead > 0xFE || i + 1 >= s.size()) continue;
    const unsigned char next = static_cast<unsigned char>(s[i + 1]);
    // Marking the trail byte and stepping over it means it is never reread as a lead. In the pair
    // 0xB0 0x5C, the 0x5C is therefore not treated as '\'.
    if (next >= 0x40 && next <= 0xFE && next != 0x7F) trail[++i] = true;
  }
  return trail;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string ExeFileName() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  // readlink does not add a terminating NUL, so only n bytes are taken. A failed call (-1) gives
  // an empty name.
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string AppDir() {
  std::string exe = ExeFileName();
  std::string::size_type slash = exe.rfind('/');
  // The directory has no trailing slash, so "/opt/app/run" gives "/opt/app". A name with no '/'
  // gives an empty string.
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

std::string StripTrailingBackslash(const std::string& S) {
  // At most one trailing separator is removed, and not when that byte is the second half of a GBK
  // character. For example, "a//" becomes "a/".
  if (S.empty() || !IsSeparator(S.back()) || TrailBytes(S).back()) return S;
  return S.substr(0, S.size() - 1);
}

std::string NormalizePath(const std::string& S) {
  const std::vector<bool> trail = TrailBytes(S);
  std::string unified = S;
  for (std::size_t i = 0; i < unified.size(); ++i)
    if (!trail[i] && IsSeparator(unified[i])) unified[i] = '/';
  std::string out;
  out.reserve(unified.size());
  for (std::size_t i = 0; i < unified.size(); ++i) {
    out += unified[i];
    // One pass merges pairs of slashes, so "a//b" becomes "a/b" but "a///b" only becomes "a//b".
    if (unified[i] == '/' && i + 1 < unified.size() && unified[i + 1] == '/') ++i;
  }
  return out;
}

std::string JoinPath(const std::vector<std::string>& Parts) {
  std::string joined;
  for (const std::string& p : Parts) joined += p + "/";
  // For example, {"/opt", "app/"} joins to "/opt/app//", normalizes to "/opt/app/", and ends as
  // "/opt/app". The second pass merges slashes that the first pass left.
  return StripTrailingBackslash(NormalizePath(NormalizePath(joined)));
}

// --- Digests -----------------------------------------------------------------------------

namespace {

std::string Hex(const unsigned char* bytes, unsigned int n) {
  static const char digits[] = "0123456789abcdef";
  std::string r;
  for (unsigned int i = 0; i < n; ++i) {
    // Lowercase hex, high nibble first, two characters per byte.
    r += digits[bytes[i] >> 4];
    r += digits[bytes[i] & 0x0F];
  }
  return r;
}

}  // namespace

std::string PasswordDigest(const std::string& Password) {
  // Trimming and ASCII uppercasing make " abc " and "ABC" give the same digest.
  const std::string text = UpperCase(Trim(Password));
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!EVP_Digest(text.data(), text.size(), md, &n, EVP_md5(), nullptr))
    throw std::runtime_error("PasswordDigest: MD5 unavailable");
  // MD5 yields 16 bytes, which is 32 hex characters; only the first 16 characters (8 bytes) are
  // returned.
  return Hex(md, n).substr(0, 16);
}

std::string FileMD5(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  // An unopenable file gives an empty string, the same as any OpenSSL failure below.
  if (!in) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || !EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr)) return {};
  char buf[64 * 1024];
  // A full chunk keeps the loop going. The final partial read fails but has gcount > 0, so those
  // bytes are still hashed before !in ends the loop. An empty file hashes no bytes.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    if (!EVP_DigestUpdate(ctx.get(), buf, static_cast<size_t>(in.gcount()))) return {};
    if (!in) break;
  }
  // eof and fail are expected at the end; only badbit signals a read error.
  if (in.bad()) return {};
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!EVP_DigestFinal_ex(ctx.get(), md, &n)) return {};
  return Hex(md, n);
}

// --- Compressed buffer -------------------------------------------------------------------

namespace {

constexpr std::size_t kLengthSize = 4;

void PutLength(std::string& out, uint32_t n) {
  // Least significant byte first: 300 is stored as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

uint32_t GetLength(const std::string& in) {
  uint32_t n = 0;
  // Reads the same four-byte order back. The caller must first make sure at least four bytes
  // exist.
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(in[i]);
  return n;
}

}  // namespace

double CompressStream(std::string& Stream, int Level) {
  // An empty buffer is left untouched, and -1 tells the caller nothing was compressed.
  if (Stream.empty()) return -1;
  if (Stream.size() > UINT32_MAX) throw std::length_error("CompressStream: buffer too large");
  uLong bound = compressBound(static_cast<uLong>(Stream.size()));
  std::string out;
  out.reserve(kLengthSize + bound);
  PutLength(out, static_cast<uint32_t>(Stream.size()));
  // Resizing after PutLength keeps the prefix. compress2 writes behind it, and the buffer is then
  // cut to the packed size.
  out.resize(kLengthSize + bound);
  uLongf packed = bound;
  int rc = compress2(reinterpret_cast<Bytef*>(out.data() + kLengthSize), &packed,
                     reinterpret_cast<const Bytef*>(Stream.data()),
                     static_cast<uLong>(Stream.size()), Level);
  if (rc != Z_OK) throw std::runtime_error(std::string("CompressStream: ") + zError(rc));
  out.resize(kLengthSize + packed);
  // The ratio includes the 4-byte prefix: 1000 bytes packed to 196 gives 200 / 1000 = 0.2.
  double ratio = static_cast<double>(out.size()) / static_cast<double>(Stream.size());
  Stream.swap(out);
  return ratio;
}

void DecompressStream(std::string& Stream, std::size_t MaxSize) {
  if (Stream.size() < kLengthSize) throw std::runtime_error("DecompressStream: buffer too short");
  const uint32_t declared = GetLength(Stream);
  // MaxSize limits the output before any inflating, so a damaged prefix cannot demand a huge
  // buffer.
  if (declared > MaxSize) throw std::runtime_error("DecompressStream: declared length too large");

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw std::runtime_error("DecompressStream: inflateInit failed");
  zs.next_in = reinterpret_cast<Bytef*>(Stream.data() + kLengthSize);
  // avail_in is a uInt, hence the cap at UINT_MAX.
  zs.avail_in = static_cast<uInt>(std::min<std::size_t>(Stream.size() - kLengthSize, UINT_MAX));

  // The output grows with what the input really yields, so a false length costs nothing.
  constexpr std::size_t kChunk = 64 * 1024;
  std::string out;
  int rc = Z_OK;
  // The loop ends on Z_STREAM_END, on any error code, or once the declared length is filled.
  while (rc == Z_OK && out.size() < declared) {
    std::size_t have = out.size();
    // The buffer grows by at least 64 KiB, or doubles once larger, and never past declared. For a
    // declared length of 200000 the sizes are 65536, 131072 and 200000.
    out.resize(std::min<std::size_t>(declared, have + std::max(kChunk, have)));
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + have);
    zs.avail_out = static_cast<uInt>(out.size() - have);
    rc = inflate(&zs, Z_NO_FLUSH);
    // Cuts the output back to what inflate actually wrote.
    out.resize(out.size() - zs.avail_out);
  }
  // A stream that holds more than the declared length must still end there.
  if (rc == Z_OK && out.size() == declared) {
    Bytef probe;
    zs.next_out = &probe;
    zs.avail_out = 1;
    // A one-byte probe: if the stream yields another byte, the data is longer than declared and
    // becomes Z_DATA_ERROR. Otherwise inflate should now report Z_STREAM_END.
    rc = inflate(&zs, Z_NO_FLUSH);
    if (zs.avail_out == 0) rc = Z_DATA_ERROR;
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END || out.size() != declared)
    throw std::runtime_error(std::string("DecompressStream: damaged data (") +
                             (rc == Z_STREAM_END || rc == Z_OK ? "length mismatch" : zError(rc)) + ")");
  // Stream is replaced only on success; after any throw the caller's buffer is unchanged.
  Stream.swap(out);
}

// --- Numbers -----------------------------------------------------------------------------

namespace {

// |X| rounded to Decimals places, as the digits of |X| * 10^Decimals. The value is first
// written with the 15 significant digits a double holds, then rounded half away from zero
// on those digits, so 2.5 gives 3 and 1.005 gives 1.01 as a reader expects, where rounding
// the binary value would give 2 and 1.00.
std::string ScaledDigits(double X, int Decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(X));
  // The mantissa keeps all 15 significant digits without the point. For 1.005 with 2 decimals,
  // "%.14e" gives 1.00500000000000e+00, the mantissa is "100500000000000", the exponent is 0, and
  // keep is 3.
  std::string mantissa = std::string(1, buf[0]) + std::string(buf + 2, 14);
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  const int keep = exponent + 1 + Decimals;  // significant digits left of the rounding place
  // With keep below zero, even the first significant digit lies beyond the rounding place, so the
  // value rounds to 0.
  if (keep < 0) return "0";
  std::string digits = mantissa.substr(0, std::min<std::size_t>(keep, mantissa.size()));
  // Pads with zeros when more digits are kept than the mantissa has, such as large values with
  // many decimals.
  digits.resize(static_cast<std::size_t>(keep), '0');
  if (keep < static_cast<int>(mantissa.size()) && mantissa[keep] >= '5') {
    int i = keep - 1;
    // Continuing 1.005: digits "100" and mantissa[3] = '5' round up to "101". A carry through
    // nines turns "99" into "100".
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    // With keep 0, the carry starts before the first digit. For 0.6 at 0 decimals, keep = -1 + 1 +
    // 0 = 0, and the result is "1".
    if (i < 0) digits.insert(digits.begin(), '1');
    else ++digits[i];
  }
  std::size_t nonZero = digits.find_first_not_of('0');
  // Leading zeros are dropped, and all zeros become "0".
  return nonZero == std::string::npos ? "0" : digits.substr(nonZero);
}

std::string FormatNumber(double X, int Decimals, bool Thousands) {
  if (std::isnan(X)) return "NAN";
  if (std::isinf(X)) return X > 0 ? "INF" : "-INF";
  Decimals = std::clamp(Decimals, 0, 7);
  std::string digits = ScaledDigits(X, Decimals);
  // The sign is kept only when something nonzero remains, so -0.001 at 2 decimals prints "0.00"
  // and not "-0.00".
  const bool negative = X < 0 && digits != "0";
  if (digits.size() <= static_cast<std::size_t>(Decimals))
    digits.insert(0, Decimals + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - Decimals);
  const std::string fraction = digits.substr(digits.size() - Decimals);
  if (Thousands)
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, ",");
  return (negative ? "-" : "") + whole + (Decimals > 0 ? "." + fraction : "");
}

std::string ScaledQty(double x) {
  std::string s;
  // Below 0.1 it shows two decimals, above 9 none, and otherwise one. So 0.05 gives "0.05", 2.5
  // gives "2.5" and 12.4 gives "12". Zero gives an empty text.
  FormatAmount(x < 0.1 ? 2 : x > 9 ? 0 : 1, true, "", s, x);
  return s;
}

void ScaleEntries(std::vector<std::string>& List, double Factor) {
  for (std::string& e : List) {
    double v = 0;
    // An entry that does not parse counts as 0 and so ends up as an empty text.
    TryStrToFloat(e, v);
    e = ScaledQty(Factor * v);
  }
}

}  // namespace

void FormatAmount(int Decimals, bool BlankIfZero, const std::string& Prefix, std::string& S, double X) {
  // Amounts get thousands separators, while FormatPrice below prints the same number without them.
  S = X == 0 && BlankIfZero ? std::string() : Prefix + FormatNumber(X, Decimals, true);
}

void FormatPrice(int Digits, bool BlankIfZero, const std::string& Prefix, std::string& S, double X) {
  S = X == 0 && BlankIfZero ? std::string() : Prefix + FormatNumber(X, Digits, false);
}

int DigitsOfUnit(double Unit) {
  const double x = Unit * 10000;
  // The unit is scaled to ten-thousandths, so 1 gives 0 digits, 0.5 gives 1 and 0.0625 (625) gives
  // 2.
  return x >= 10000 ? 0 : x >= 1000 ? 1 : x >= 100 ? 2 : x >= 10 ? 3 : 4;
}

// Compares the values truncated toward zero at the sixth decimal place, not rounded there.
bool SameValue6(double A, double B) { return std::trunc(A * 1000000) == std::trunc(B * 1000000); }

int CompareValue4(double A, double B) {
  // Ties go to the even neighbour, as the platform's rounding always did.
  const double a = std::nearbyint(A * 10000), b = std::nearbyint(B * 10000);
  return a < b ? -1 : a > b ? 1 : 0;
}

// --- Quantity choices --------------------------------------------------------------------

void SplitString(const std::string& S, const std::string& Sep, std::vector<std::string>& List,
                 bool KeepEmpty) {
  List.clear();
  if (Sep.empty()) {
    if (!S.empty()) List.push_back(S);
    return;
  }
  std::size_t from = 0;
  // A trailing separator adds no empty entry even with KeepEmpty: "a," gives only "a", while
  // "a,,b" gives a, "", b with KeepEmpty and a, b without.
  for (std::size_t at; (at = S.find(Sep, from)) != std::string::npos; from = at + Sep.size())
    if (KeepEmpty || at > from) List.push_back(S.substr(from, at - from));
  if (from < S.size()) List.push_back(S.substr(from));
}

void SplitQtyList(const std::string& S, const std::string& Sep, std::vector<std::string>& List,
                  int MaxQty, bool KeepEmpty) {
  SplitString(S, Sep, List, KeepEmpty);
  // MaxQty 0 means no limit, and no entry is added.
  if (MaxQty == 0) return;
  bool present = false;
  for (std::size_t i = 0; i < List.size(); ++i) {
    double v = 0;
    TryStrToFloat(List[i], v);
    if (v > MaxQty) {
      // The list is cut at the first entry above MaxQty, and later entries go with it even when
      // they are smaller.
      List.resize(i);
      break;
    }
    present = present || v == MaxQty;
  }
  // For "1,5,10,3" with MaxQty 8, the list is cut to 1, 5 and then becomes 8, 1, 5.
  if (!present) List.insert(List.begin(), std::to_string(MaxQty));
}

void FillScaledQtyList(const std::string& S, const std::string& Sep, std::vector<std::string>& List,
                       double Factor, int MaxQty, bool KeepEmpty) {
  SplitQtyList(S, Sep, List, MaxQty, KeepEmpty);
  ScaleEntries(List, Factor);
}

void FillIntList(const std::vector<int>& Values, std::vector<std::string>& List, int Max) {
  List.clear();
  for (int v : Values) {
    // Stops at the first value above Max; Max 0 keeps all values.
    if (Max != 0 && v > Max) break;
    List.push_back(std::to_string(v));
  }
}

void FillScaledIntList(const std::vector<int>& Values, std::vector<std::string>& List, double Factor,
                       int Max) {
  FillIntList(Values, List, Max);
  ScaleEntries(List, Factor);
}

int IndexOfValue(const std::vector<std::string>& List, double X) {
  for (std::size_t i = 0; i < List.size(); ++i) {
    double v = 0;
    if (TryStrToFloat(List[i], v) && v == X) return static_cast<int>(i);
  }
  // No match gives index 0 for a non-empty list; -1 is only for an empty one.
  return List.empty() ? -1 : 0;
}

// --- Time --------------------------------------------------------------------------------

namespace {

constexpr int64_t kSecsPerDay = 86400;
constexpr int64_t kMSecsPerDay = kSecsPerDay * 1000;
constexpr double kUnixDateDelta = 25569;  // 1970-01-01 as a day count since 1899-12-30
// Years 1 to 9999, as the platform's date type allows.
constexpr double kMinDateTime = -693593, kMaxDateTime = 2958466;

struct TDateTimeParts {
  int Year, Month, Day, Hour, Minute, Second, MSec;
};

bool DecodeDateTime(TDateTime T, TDateTimeParts& p) {
  // Written as a negated range test, so NaN is refused as well.
  if (!(T >= kMinDateTime && T < kMaxDateTime)) return false;
  // Before 1899-12-30 the fraction still counts forwards from midnight.
  const double whole = std::trunc(T);
  // The fraction is taken as a magnitude: -1.25 is day -1 at 06:00. Rounding to milliseconds can
  // reach a full day, as with 0.9999999999.
  int64_t ms = std::llround(std::fabs(T - whole) * kMSecsPerDay);
  int64_t days = static_cast<int64_t>(whole);
  if (ms >= kMSecsPerDay) {
    ms -= kMSecsPerDay;
    // That full day carries into the day count, away from day zero.
    days += T >= 0 ? 1 : -1;
  }
  using namespace std::chrono;
  // Shifting by kUnixDateDelta turns the day count into days since 1970-01-01, and std::chrono
  // then gives the civil date.
  const year_month_day ymd{sys_days{std::chrono::days{days - static_cast<int64_t>(kUnixDateDelta)}}};
  p.Year = static_cast<int>(ymd.year());
  p.Month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  p.Day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  p.Hour = static_cast<int>(ms / 3600000);
  p.Minute = static_cast<int>(ms / 60000 % 60);
  p.Second = static_cast<int>(ms / 1000 % 60);
  p.MSec = static_cast<int>(ms % 1000);
  return true;
}

std::string Padded(int v, int width) {
  std::string s = std::to_string(v);
  return s.size() < static_cast<std::size_t>(width) ? std::string(width - s.size(), '0') + s : s;
}

std::size_t RunLength(const std::string& s, std::size_t i) {
  std::size_t n = 1;
  while (i + n < s.size() && LowerAscii(s[i + n]) == LowerAscii(s[i])) ++n;
  return n;
}

}  // namespace

int64_t UnixNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  // Local wall-clock seconds: UTC seconds rounded to the nearest second, plus the current UTC
  // offset including daylight saving. FormatUnixTime therefore shows local time of day.
  return static_cast<int64_t>(ts.tv_sec) + (ts.tv_nsec >= 500000000 ? 1 : 0) + local.tm_gmtoff;
}

TDateTime UnixToDateTime(int64_t Seconds) {
  return static_cast<double>(Seconds) / kSecsPerDay + kUnixDateDelta;
}

// Rounds to the nearest second; UnixToDateTime(86400) is 25570, and that converts back to 86400.
int64_t DateTimeToUnix(TDateTime T) { return std::llround((T - kUnixDateDelta) * kSecsPerDay); }

std::string FormatUnixTime(int64_t Seconds) {
  // Wraps any value, including negatives, into 0..86399: -1 prints "23:59:59".
  const int64_t s = ((Seconds % kSecsPerDay) + kSecsPerDay) % kSecsPerDay;
  return Padded(static_cast<int>(s / 3600), 2) + ":" + Padded(static_cast<int>(s / 60 % 60), 2) + ":" +
         Padded(static_cast<int>(s % 60), 2);
}

int LocalZoneHours() {
  tzset();
  // The POSIX timezone variable is seconds west of UTC: UTC+8 holds -28800, giving a bias of -480
  // and then 8. Integer division drops half-hour offsets, so UTC+5:30 gives 5.
  const long biasMinutes = timezone / 60;  // west positive, standard time
  return static_cast<int>(-biasMinutes / 60);
}

TDateTime ShiftZoneHours(int FromZone, int ToZone, TDateTime T) {
  // Whole hours become a fraction of a day: from 0 to 8 adds 8/24.
  return T + static_cast<double>(ToZone - FromZone) / 24;
}

std::string FormatDateTime(const std::string& Fmt, TDateTime T, char DateSep) {
  TDateTimeParts p{};
  if (!DecodeDateTime(T, p)) return {};
  std::string out;
  bool afterHour = false;  // "m" right after an hour token is minutes
  for (std::size_t i = 0; i < Fmt.size();) {
    const char c = LowerAscii(Fmt[i]);
    std::size_t run = RunLength(Fmt, i);
    // The text between matching quotes is copied as is. An unclosed quote takes the rest of the
    // format.
    if (c == '"' || c == '\'') {
      std::size_t close = Fmt.find(Fmt[i], i + 1);
      if (close == std::string::npos) close = Fmt.size();
      out += Fmt.substr(i + 1, close - i - 1);
      i = close + 1;
      continue;
    }
    switch (c) {
      case 'y':
        // One or two 'y' give a two-digit year, and three or more give four digits.
        out += run <= 2 ? Padded(p.Year % 100, 2) : Padded(p.Year, 4);
        break;
      case 'm':
      case 'd':
      case 'h':
      case 'n':
      case 's': {
        // Runs longer than two are taken two letters at a time. 'm' means minutes only right after
        // an 'h' token, so "hh:mm" prints minutes and "yyyy/mm" prints the month.
        run = std::min<std::size_t>(run, 2);
        int v = c == 'd' ? p.Day : c == 'h' ? p.Hour : c == 'n' ? p.Minute : c == 's' ? p.Second
              : afterHour ? p.Minute : p.Month;
        out += Padded(v, static_cast<int>(run));
        break;
      }
      case 'z':
        // Three or more 'z' give a three-digit millisecond count. Otherwise only one 'z' is
        // consumed and printed without padding.
        run = run >= 3 ? 3 : 1;
        out += Padded(p.MSec, static_cast<int>(run));
        break;
      case '/':
        run = 1;
        // '/' prints the caller's date separator, not a fixed character.
        out += DateSep;
        break;
      default:
        run = 1;
        out += Fmt[i];
        i += run;
        continue;  // literals leave the hour rule alone
    }
    afterHour = c == 'h';
    i += run;
  }
  return out;
}

void FormatDateTimeSep(const std::string& Fmt, char DateSep, std::string& S, TDateTime T) {
  // Zero prints nothing. Values below 1, including every negative date, print only the time.
  S = T == 0 ? std::string() : T < 1 ? FormatDateTime("hh:nn:ss", T) : FormatDateTime(Fmt, T, DateSep);
}

void FormatDateTimeSepShort(const std::string& Fmt, char DateSep, std::string& S, TDateTime T) {
  S = T == 0 ? std::string() : T < 1 ? FormatDateTime("hh:nn", T) : FormatDateTime(Fmt, T, DateSep);
}

void FormatUnixDateTime(int64_t Seconds, const std::string& Fmt, char DateSep, std::string& S) {
  // The seconds are first turned into a day count, so the formats and rules of FormatDateTimeSep
  // apply.
  FormatDateTimeSep(Fmt, DateSep, S, UnixToDateTime(Seconds));
}

// --- Validators --------------------------------------------------------------------------

bool IsIdCardNumber(const std::string& S) {
  // Exactly 18 characters, each a digit or an ASCII letter from A to X in either case.
  return S.size() == 18 && std::all_of(S.begin(), S.end(), [](char c) {
           const char u = UpperAscii(c);
           return IsDigit(c) || (u >= 'A' && u <= 'X');
         });
}

bool IsPhoneNumber(const std::string& S) {
  // More than six characters, each a digit or '-'.
  return S.size() > 6 && std::all_of(S.begin(), S.end(), [](char c) { return IsDigit(c) || c == '-'; });
}

// --- Files and processes -----------------------------------------------------------------

namespace {

std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Zombies have ended: they only wait for their parent to collect them.
bool ProcessEnded(pid_t pid) {
  // Signal 0 only probes. ESRCH means no such process, while other errors such as EPERM fall
  // through to reading the state.
  if (kill(pid, 0) != 0 && errno == ESRCH) return true;
  const std::string stat = ReadFirstLine("/proc/" + std::to_string(pid) + "/stat");
  // The name in parentheses may itself hold ')' or spaces, so the last ')' is used; the state
  // letter follows ") ".
  const std::string::size_type paren = stat.rfind(')');
  // An unreadable or short stat line is taken to mean the process has ended.
  if (paren == std::string::npos || paren + 2 >= stat.size()) return true;
  const char state = stat[paren + 2];
  return state == 'Z' || state == 'X';
}

std::string ProcessBaseName(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  char buf[PATH_MAX];
  ssize_t n = readlink((dir + "/exe").c_str(), buf, sizeof buf);
  if (n <= 0) return ReadFirstLine(dir + "/comm");  // another user's process: the short name
  std::string exe(buf, static_cast<size_t>(n));
  const std::string deleted = " (deleted)";  // the program file was replaced while running
  if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
    exe.resize(exe.size() - deleted.size());
  // Keeps the text after the last '/'; without a '/', rfind gives npos, and npos + 1 wraps to 0,
  // keeping the whole name.
  return exe.substr(exe.rfind('/') + 1);
}

std::vector<pid_t> RunningProcesses() {
  std::vector<pid_t> pids;
  if (DIR* d = opendir("/proc")) {
    while (dirent* e = readdir(d)) {
      pid_t pid = 0;
      const char* end = e->d_name + std::strlen(e->d_name);
      auto [p, ec] = std::from_chars(e->d_name, end, pid);
      // Only all-digit entries are processes; other entries such as "self" are skipped.
      if (ec == std::errc() && p == end && pid > 0) pids.push_back(pid);
    }
    closedir(d);
  }
  // Sorted so that FindProcessByName returns the lowest matching pid.
  std::sort(pids.begin(), pids.end());
  return pids;
}

}  // namespace

void FileVersion(const std::string& FileName, int& Major, int& Minor, std::string& Text, int& Release,
                 int& Build) {
  Major = Minor = Release = Build = 0;
  Text.clear();
  std::error_code Error;
  // Only the running executable has a version. Any other file, or a file system error, leaves
  // zeros and an empty text.
  if (!std::filesystem::equivalent(FileName, ExeFileName(), Error)) return;
  const TBuildVersion Version = BuildVersion();
  Major = Version.Major;
  Minor = Version.Minor;
  Release = Version.Release;
  Build = Version.Build;
  Text = std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Release) + "." +
         std::to_string(Build);
}

uint32_t FindProcessByName(const std::string& ExeName) {
  for (pid_t pid : RunningProcesses())
    if (SameText(ProcessBaseName(pid), ExeName) && !ProcessEnded(pid)) return static_cast<uint32_t>(pid);
  return 0;
}

void KillProcess(uint32_t ProcessId, int WaitMs) {
  // 0 or a value beyond pid_t would address a whole process group.
  if (ProcessId == 0 || ProcessId > static_cast<uint32_t>(INT_MAX)) return;
  const pid_t pid = static_cast<pid_t>(ProcessId);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
  // No signal is sent while waiting: the process is polled every 20 ms, and only when the deadline
  // passes is SIGKILL sent. A WaitMs of zero or below sends it at once if the process is alive.
  while (!ProcessEnded(pid)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void KillProcessByName(const std::string& ExeName, int WaitMs) {
  // Only the first matching process is targeted.
  if (uint32_t pid = FindProcessByName(ExeName)) KillProcess(pid, WaitMs);
}

// --- Cutting text ------------------------------------------------------------------------

namespace {

void TakeAt(std::string& S, std::string::size_type at, std::size_t sepLength, std::string& First) {
  if (at == std::string::npos) {
    // With no separator, the whole trimmed text becomes First and S is emptied.
    First = Trim(S);
    S.clear();
    return;
  }
  First = Trim(S.substr(0, at));
  // For example, TakeToken on "a , b , c" with ',' gives First "a" and leaves S as "b , c".
  S = Trim(S.substr(at + sepLength));
}

}  // namespace

void TakeToken(std::string& S, char SepChar, std::string& First) { TakeAt(S, S.find(SepChar), 1, First); }

void TakeUntil(std::string& S, const std::string& Sep, std::string& First) {
  TakeAt(S, Sep.empty() ? std::string::npos : S.find(Sep), Sep.size(), First);
  // An empty first piece, as with a leading separator, takes the rest instead: ",x" with "," gives
  // First "x" and an empty S.
  if (First.empty()) {
    First = S;
    S.clear();
  }
}

bool TakeBetween(std::string& S, const std::string& Open, const std::string& Close, std::string& Inner) {
  Inner.clear();
  const std::string::size_type open = S.find(Open);
  // On false, S is left unchanged and Inner is empty.
  if (open == std::string::npos) return false;
  const std::string::size_type from = open + Open.size();
  const std::string::size_type close = S.find(Close, from);
  if (close == std::string::npos) return false;
  Inner = Trim(S.substr(from, close - from));
  // Text before Open is dropped: "a [b] c" with "[" and "]" gives Inner "b" and leaves S as "c".
  S = Trim(S.substr(close + Close.size()));
  return true;
}

// --- Ini ---------------------------------------------------------------------------------

bool IniReadBool(const std::string& FileName, const std::string& Section, const std::string& Key,
                 bool Default) {
  // The ini file is opened anew on every call.
  return TIniFile(FileName).ReadBool(Section, Key, Default);
}
