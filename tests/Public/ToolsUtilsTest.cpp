#include "Public/ToolsUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

std::string Bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

// --- Compressed buffer -------------------------------------------------------------------

// Produced once by Python's zlib.compress (default level) behind a little-endian length.
const std::string kGoldenPlain = "SendOK quote 401 EURUSD 1.08345 1.08365";
const std::string kGoldenPacked = Bytes({
    0x27, 0x00, 0x00, 0x00, 0x78, 0x9c, 0x0b, 0x4e, 0xcd, 0x4b, 0xf1, 0xf7, 0x56, 0x28, 0x2c, 0xcd,
    0x2f, 0x49, 0x55, 0x30, 0x31, 0x30, 0x54, 0x70, 0x0d, 0x0d, 0x0a, 0x0d, 0x76, 0x51, 0x30, 0xd4,
    0x33, 0xb0, 0x30, 0x36, 0x31, 0x85, 0xd0, 0x66, 0xa6, 0x00, 0xe5, 0xe6, 0x0a, 0x28});

TEST(CompressStream, MatchesIndependentZlibVector) {
  std::string s = kGoldenPlain;
  double ratio = CompressStream(s);
  EXPECT_EQ(s, kGoldenPacked);
  EXPECT_DOUBLE_EQ(ratio, double(kGoldenPacked.size()) / kGoldenPlain.size());

  std::string g = kGoldenPacked;
  DecompressStream(g);
  EXPECT_EQ(g, kGoldenPlain);
}

TEST(CompressStream, EmptyStreamIsLeftAlone) {
  std::string s;
  EXPECT_EQ(CompressStream(s), -1);
  EXPECT_TRUE(s.empty());
}

TEST(CompressStream, RoundTripsAnyBytesAtAnyLevel) {
  std::string binary;
  for (int i = 0; i < 5000; ++i) binary.push_back(static_cast<char>((i * 7919) % 256));
  struct Case { std::string data; int level; };
  const Case cases[] = {
      {"x", kDefaultCompression},
      {std::string(3, '\0'), 0},
      {std::string(300000, 'A'), 9},  // inflates across many output chunks
      {binary, 1},
      {binary + binary, kDefaultCompression},
  };
  for (const Case& c : cases) {
    std::string s = c.data;
    CompressStream(s, c.level);
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(uint32_t(uint8_t(s[0]) | uint8_t(s[1]) << 8 | uint8_t(s[2]) << 16 | uint32_t(uint8_t(s[3])) << 24),
              c.data.size());
    DecompressStream(s);
    EXPECT_EQ(s, c.data) << "level " << c.level << ", size " << c.data.size();
  }
}

TEST(DecompressStream, RejectsDamagedOrOversizedBuffers) {
  auto withLength = [](uint32_t n) {
    std::string s = kGoldenPacked;
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(n >> (8 * i));
    return s;
  };
  std::string flipped = kGoldenPacked;
  flipped[20] ^= 0x55;
  struct Case { const char* what; std::string buffer; std::size_t cap; };
  const Case cases[] = {
      {"shorter than the length field", "\x27\x00", kMaxDecompressedSize},
      {"length only", Bytes({0x27, 0, 0, 0}), kMaxDecompressedSize},
      {"truncated stream", kGoldenPacked.substr(0, kGoldenPacked.size() - 6), kMaxDecompressedSize},
      {"missing checksum byte", kGoldenPacked.substr(0, kGoldenPacked.size() - 1), kMaxDecompressedSize},
      {"flipped byte", flipped, kMaxDecompressedSize},
      {"declares more than it holds", withLength(uint32_t(kGoldenPlain.size() + 1)), kMaxDecompressedSize},
      {"declares less than it holds", withLength(uint32_t(kGoldenPlain.size() - 1)), kMaxDecompressedSize},
      {"declares 4 GiB", withLength(0xFFFFFFFFu), kMaxDecompressedSize},
      {"over the caller's cap", kGoldenPacked, kGoldenPlain.size() - 1},
      {"not a zlib stream", Bytes({5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}), kMaxDecompressedSize},
  };
  for (const Case& c : cases) {
    std::string s = c.buffer;
    EXPECT_THROW(DecompressStream(s, c.cap), std::runtime_error) << c.what;
  }
}

}  // namespace
