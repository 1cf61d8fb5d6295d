// Offline rules of the session layer: the start switches, the order-result record and the
// password-change payload.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/session/UClientTrading.h"
#include "client/session/UOrderResult.h"
#include "client/session/UStartSwitches.h"

// A switch needs exactly one introducer ('-', '/' or '\') followed by the whole word, in any
// letter case, and may be any argument. The debug switch also sets DebugMode. A bare introducer, a
// doubled introducer or a longer word gives neither.
TEST(StartSwitches, StartOnlyWithUpdaterOrDebugSwitch) {
  struct Case {
    std::vector<std::string> Args;
    bool MayStart;
    bool DebugMode;
  };
  const Case Cases[] = {
      {{}, false, false},
      {{"QMXUM"}, false, false},        // no introducer
      {{"-qmxum"}, true, false},
      {{"/DEBUG"}, true, true},
      {{"\\Debug"}, true, true},
      {{"-QMXUMX"}, false, false},      // whole word only
      {{"--QMXUM"}, false, false},
      {{"x", "/QmXuM"}, true, false},
      {{"-", "/"}, false, false},
  };
  for (const Case& C : Cases) {
    const TStartMode Mode = StartModeOf(C.Args);
    EXPECT_EQ(Mode.MayStart, C.MayStart) << ::testing::PrintToString(C.Args);
    EXPECT_EQ(Mode.DebugMode, C.DebugMode) << ::testing::PrintToString(C.Args);
  }
}

namespace {

// 24 bytes written out by hand: order number, price, code, message id (little-endian).
std::vector<uint8_t> ResultBytes(const char* BillId, double Price, int16_t Code, uint16_t MsgId) {
  // Layout: bytes 0 to 11 hold the bill id, zero-padded and cut at 12. Bytes 12 to 19 hold the
  // price, 20 and 21 the code, and 22 and 23 the message id.
  std::vector<uint8_t> B(24, 0);
  std::memcpy(B.data(), BillId, std::min<size_t>(std::strlen(BillId), 12));
  uint64_t Bits;
  std::memcpy(&Bits, &Price, 8);
  // Writes the double's bit pattern one byte at a time, lowest first, so the expected bytes are
  // little-endian whatever the host's order.
  for (int i = 0; i < 8; ++i) B[size_t(12 + i)] = uint8_t(Bits >> (8 * i));
  B[20] = uint8_t(uint16_t(Code) & 0xFF);
  B[21] = uint8_t(uint16_t(Code) >> 8);
  B[22] = uint8_t(MsgId & 0xFF);
  B[23] = uint8_t(MsgId >> 8);
  return B;
}

}  // namespace

TEST(OrderResult, DecodesOnlyExactly24Bytes) {
  struct Case {
    std::vector<uint8_t> Bytes;
    bool Decodes;
    std::string BillId;
    double Price;
    int16_t Code;
    uint16_t MsgId;
  };
  // Short and Long each miss the 24-byte size by one byte, one on either side.
  std::vector<uint8_t> Short = ResultBytes("A1", 1.5, 5001, 0);
  Short.pop_back();
  std::vector<uint8_t> Long = ResultBytes("A1", 1.5, 5001, 0);
  Long.push_back(0);
  const Case Cases[] = {
      {ResultBytes("T000123", 1.23456, 5001, 0), true, "T000123", 1.23456, 5001, 0},
      {ResultBytes("T9", 0, 5002, 20003), true, "T9", 0, 5002, 20003},
      {ResultBytes("ABCDEFGHIJKL", 2.5, -1, 65535), true, "ABCDEFGHIJKL", 2.5, -1, 65535},
      {Short, false, "", 0, 0, 0},
      {Long, false, "", 0, 0, 0},
  };
  for (const Case& C : Cases) {
    TOrderResult R;
    ASSERT_EQ(TOrderResult::Decode(C.Bytes.data(), int64_t(C.Bytes.size()), R), C.Decodes);
    if (!C.Decodes) continue;
    EXPECT_EQ(R.BillId, C.BillId);
    EXPECT_EQ(R.Price, C.Price);
    EXPECT_EQ(R.Code, C.Code);
    EXPECT_EQ(R.MsgId, C.MsgId);
    // Only code 5001 counts as success.
    EXPECT_EQ(R.Succeeded(), C.Code == 5001);
  }
}

TEST(PasswordPayload, FieldsAtTheirOffsetsAndNothingPastTheEnd) {
  struct Case {
    std::string CustId;
    std::string Digest;
    bool Fits;
  };
  // The payload is 41 bytes. The customer id starts at byte 0 and is zero-padded through byte 20,
  // and the digest starts at byte 21. Each field therefore holds at most 19 characters plus a
  // terminator. That is why 19 characters fit and 20 do not.
  const Case Cases[] = {
      {"80001234", "0123456789abcdef", true},
      {std::string(19, '9'), std::string(19, 'f'), true},
      {std::string(20, '9'), "0123456789abcdef", false},  // no room for the terminator
      {"1", std::string(20, 'f'), false},
      {"", "", true},
  };
  for (const Case& C : Cases) {
    // The marker shows that a refused build leaves the output string as it was.
    std::string Payload = "untouched";
    ASSERT_EQ(TClientTrading::BuildPasswordPayload(C.CustId, 0, C.Digest, Payload), C.Fits)
        << C.CustId;
    if (!C.Fits) {
      EXPECT_EQ(Payload, "untouched");
      continue;
    }
    ASSERT_EQ(Payload.size(), 41u);
    EXPECT_EQ(std::string(Payload.c_str()), C.CustId);
    // The zero right after the id, and the one at byte 20, show the padding between the id and the
    // digest.
    EXPECT_EQ(Payload[C.CustId.size()], '\0');
    EXPECT_EQ(Payload[20], '\0');
    EXPECT_EQ(std::string(Payload.c_str() + 21), C.Digest);
  }
}
