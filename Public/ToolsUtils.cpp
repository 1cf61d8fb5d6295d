#include "Public/ToolsUtils.h"

#include <zlib.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>

#include "Public/IniFile.h"

// --- Text ----------------------------------------------------------------------------------

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string Trim(const std::string& S) {
  std::size_t first = 0, last = S.size();
  while (first < last && IsBlank(S[first])) ++first;
  while (last > first && IsBlank(S[last - 1])) --last;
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

// --- Paths -------------------------------------------------------------------------------

std::string ExeFileName() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string AppDir() {
  std::string exe = ExeFileName();
  std::string::size_type slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

// --- Compressed buffer -------------------------------------------------------------------

namespace {

constexpr std::size_t kLengthSize = 4;

void PutLength(std::string& out, uint32_t n) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

uint32_t GetLength(const std::string& in) {
  uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(in[i]);
  return n;
}

}  // namespace

double CompressStream(std::string& Stream, int Level) {
  if (Stream.empty()) return -1;
  if (Stream.size() > UINT32_MAX) throw std::length_error("CompressStream: buffer too large");
  uLong bound = compressBound(static_cast<uLong>(Stream.size()));
  std::string out;
  out.reserve(kLengthSize + bound);
  PutLength(out, static_cast<uint32_t>(Stream.size()));
  out.resize(kLengthSize + bound);
  uLongf packed = bound;
  int rc = compress2(reinterpret_cast<Bytef*>(out.data() + kLengthSize), &packed,
                     reinterpret_cast<const Bytef*>(Stream.data()),
                     static_cast<uLong>(Stream.size()), Level);
  if (rc != Z_OK) throw std::runtime_error(std::string("CompressStream: ") + zError(rc));
  out.resize(kLengthSize + packed);
  double ratio = static_cast<double>(out.size()) / static_cast<double>(Stream.size());
  Stream.swap(out);
  return ratio;
}

void DecompressStream(std::string& Stream, std::size_t MaxSize) {
  if (Stream.size() < kLengthSize) throw std::runtime_error("DecompressStream: buffer too short");
  const uint32_t declared = GetLength(Stream);
  if (declared > MaxSize) throw std::runtime_error("DecompressStream: declared length too large");

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw std::runtime_error("DecompressStream: inflateInit failed");
  zs.next_in = reinterpret_cast<Bytef*>(Stream.data() + kLengthSize);
  zs.avail_in = static_cast<uInt>(std::min<std::size_t>(Stream.size() - kLengthSize, UINT_MAX));

  // The output grows with what the input really yields, so a false length costs nothing.
  constexpr std::size_t kChunk = 64 * 1024;
  std::string out;
  int rc = Z_OK;
  while (rc == Z_OK && out.size() < declared) {
    std::size_t have = out.size();
    out.resize(std::min<std::size_t>(declared, have + std::max(kChunk, have)));
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + have);
    zs.avail_out = static_cast<uInt>(out.size() - have);
    rc = inflate(&zs, Z_NO_FLUSH);
    out.resize(have + (out.size() - have - zs.avail_out));
  }
  // A stream that holds more than the declared length must still end there.
  if (rc == Z_OK && out.size() == declared) {
    Bytef probe;
    zs.next_out = &probe;
    zs.avail_out = 1;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (zs.avail_out == 0) rc = Z_DATA_ERROR;
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END || out.size() != declared)
    throw std::runtime_error(std::string("DecompressStream: damaged data (") +
                             (rc == Z_STREAM_END || rc == Z_OK ? "length mismatch" : zError(rc)) + ")");
  Stream.swap(out);
}

// --- Other -------------------------------------------------------------------------------

bool IniReadBool(const std::string& FileName, const std::string& Section, const std::string& Key,
                 bool Default) {
  return TIniFile(FileName).ReadBool(Section, Key, Default);
}
