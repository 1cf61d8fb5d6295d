/*
 * Checks TFrameInflater, which turns a buffer holding a 4-byte little-endian length and a zlib
 * stream back into the body. One inflater is reused across a table of good and malformed buffers.
 * This shows that a refusal leaves nothing behind, that Out is always overwritten, and that an
 * error text appears only on failure. Further tests bound the declared length by what the packed
 * bytes could hold. They also exchange buffers with Python's zlib in both directions, with
 * CompressStream as the sender.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Public/ToolsUtils.h"
#include "client/transport/UFrameInflater.h"

namespace {

// Compressed buffers made by Python's zlib module: struct.pack('<I', len(b)) + zlib.compress(b).
const std::string kPyEmpty("\x00\x00\x00\x00\x78\x9c\x03\x00\x00\x00\x00\x01", 12);
const std::string kPyQuote(
    "\x0e\x00\x00\x00\x78\x9c\x33\x31\x30\x54\x28\x2c\xcd\x2f\x49\x55\x48\xca\x4f\xa9\x04\x00\x1f\x41\x04\xb2", 26);
const std::string kPyRepeat(
    "\x27\x00\x00\x00\x78\x9c\x0b\x4e\xcd\x4b\xf1\xf7\x56\xc8\xcc\x2b\xce\x4c\x49\x0d\xc6\xc9\x01\x00\x1a\xa2\x0e\x41",
    28);

std::string WithLength(const std::string& Packed, uint32_t Declared) {
  std::string S = Packed;
  // Overwrites the 4-byte length prefix, least significant byte first, and leaves the stream
  // untouched.
  for (int I = 0; I < 4; ++I) S[I] = char((Declared >> (8 * I)) & 0xFF);
  return S;
}

std::string Damaged(std::string S) {
  // Flips bits in a byte past the prefix, inside the compressed stream, so inflation must fail.
  S[10] = char(S[10] ^ 0x55);
  return S;
}

struct Case {
  const char* Name;
  std::string Packed;
  bool Ok;
  std::string Body;
};

// One inflater for the whole table: a refused buffer must not spoil the ones after it.
TEST(FrameInflater, ReadsZlibBuffersAndRefusesDamagedOnes) {
  const size_t Max = 1 << 20;
  const Case Cases[] = {
      {"python, empty", kPyEmpty, true, ""},
      {"python, quote", kPyQuote, true, "401 quote body"},
      {"too short for the length", std::string("\x0e\x00", 2), false, ""},
      {"absurd declared length", WithLength(kPyQuote, 0xFFFFFFFFu), false, ""},
      {"length just over the limit", WithLength(kPyQuote, Max + 1), false, ""},
      {"after refusals, python, repeat", kPyRepeat, true, std::string("SendOK inside") + "SendOK inside" + "SendOK inside"},
      {"damaged stream", Damaged(kPyQuote), false, ""},
      {"declares fewer bytes than it holds", WithLength(kPyQuote, 13), false, ""},
      {"declares more bytes than it holds", WithLength(kPyQuote, 15), false, ""},
      {"stream cut short", kPyQuote.substr(0, 15), false, ""},
      {"after refusals, python, quote", kPyQuote, true, "401 quote body"},
  };
  TFrameInflater Inflater(Max);
  for (const Case& C : Cases) {
    // Out starts non-empty, so each case shows that Inflate replaces it, leaving it empty on
    // failure.
    std::string Out = "stale";
    EXPECT_EQ(Inflater.Inflate(C.Packed, Out), C.Ok) << C.Name;
    EXPECT_EQ(Out, C.Body) << C.Name;
    EXPECT_EQ(Inflater.Error().empty(), C.Ok) << C.Name;
    // Capacity within Max shows that a refused declared length such as 0xFFFFFFFF reserved no
    // memory for that size.
    EXPECT_LE(Out.capacity(), Max) << C.Name;
  }
}

// A length the stream cannot hold is refused without a buffer of that size; a stream packed as
// tightly as deflate allows still inflates.
TEST(FrameInflater, DeclaredLengthIsBoundedByThePackedBytes) {
  const size_t Max = 1 << 20;
  TFrameInflater Inflater(Max);
  std::string Out;
  // Max itself passes the limit check, yet 22 packed bytes cannot expand to a megabyte. The
  // refusal must therefore come from the bound on what the stream can hold, before any buffer of
  // that size exists.
  EXPECT_FALSE(Inflater.Inflate(WithLength(kPyQuote, Max), Out));
  EXPECT_NE(Inflater.Error().find("can hold"), std::string::npos) << Inflater.Error();
  EXPECT_LT(Out.capacity(), Max);

  const std::string Zeros(Max, '\0');
  std::string Packed = Zeros;
  // A megabyte of zeros, compressed in place by CompressStream, must still pass that bound. The
  // Python test shows that CompressStream adds the length prefix.
  CompressStream(Packed, 9);
  ASSERT_TRUE(Inflater.Inflate(Packed, Out)) << Inflater.Error();
  // EXPECT_TRUE instead of EXPECT_EQ avoids printing a megabyte on failure.
  EXPECT_TRUE(Out == Zeros);
}

std::string RunPython(const std::string& Script) {
  std::string Out;
  // The script is wrapped in double quotes, so it uses only single quotes. If python3 does not
  // start, the result is empty, and the caller reads that as not run.
  if (FILE* P = popen(("/usr/bin/python3 -c \"" + Script + "\"").c_str(), "r")) {
    char Buf[4096];
    for (size_t N; (N = fread(Buf, 1, sizeof Buf, P)) > 0;) Out.append(Buf, N);
    pclose(P);
  }
  return Out;
}

std::string Hex(const std::string& S) {
  static const char* D = "0123456789abcdef";
  std::string H;
  // Two lowercase hex digits per byte, high nibble first, the same text Python's bytes.hex gives.
  for (unsigned char C : S) (H += D[C >> 4]) += D[C & 15];
  return H;
}

// Both directions against an independent zlib: what our sender compresses Python reads back,
// and what Python compresses our receiver reads back.
TEST(FrameInflater, InterchangesWithPythonZlib) {
  std::string Body;
  // A fixed 5000-byte body of varied values, the same on every run.
  for (int I = 0; I < 5000; ++I) Body += char((I * 7919) % 251);
  std::string Packed = Body;
  CompressStream(Packed);
  std::string Back = RunPython("import sys,struct,zlib; d=bytes.fromhex('" + Hex(Packed) +
                               "'); n=struct.unpack('<I',d[:4])[0]; b=zlib.decompress(d[4:]); "
                               "sys.stdout.write(b.hex() if len(b)==n else 'bad length')");
  ASSERT_FALSE(Back.empty()) << "/usr/bin/python3 did not run";
  EXPECT_EQ(Back, Hex(Body));

  std::string FromPython = RunPython("import sys,struct,zlib; b=bytes.fromhex('" + Hex(Body) +
                                     "'); sys.stdout.buffer.write(struct.pack('<I',len(b))+zlib.compress(b))");
  std::string Out;
  TFrameInflater Inflater(1 << 20);
  ASSERT_TRUE(Inflater.Inflate(FromPython, Out)) << Inflater.Error();
  EXPECT_EQ(Out, Body);
}

}  // namespace
