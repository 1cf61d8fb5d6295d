/*
 * Tests TFrameDecoder, which cuts a byte stream at each "SendOK" terminator, inflates each
 * compressed body and counts bodies it cannot inflate in Errors(). Each test feeds reads through
 * Feed, collects any further bodies with Take while Waiting() holds, and checks the error count
 * and the Overflowed() flag. It also checks the per-body size limit, the inflated-size budget per
 * call, and that EncodeFrame output decodes back to its input.
 */
#include <gtest/gtest.h>

#include "Public/ToolsUtils.h"
#include "tools/dealersim/FrameDecoder.h"

using namespace dealersim;

namespace {

// Compresses the by-value copy in place and returns it without a terminator.
std::string Compressed(std::string Body) {
  CompressStream(Body);
  return Body;
}

// Joins the bodies returned by every Feed call in read order, so a stream split across reads
// compares against one expected list.
std::vector<std::string> FeedPieces(TFrameDecoder& Decoder, const std::vector<std::string>& Pieces) {
  std::vector<std::string> bodies;
  for (const std::string& piece : Pieces) {
    std::vector<std::string> got = Decoder.Feed(piece.data(), piece.size());
    bodies.insert(bodies.end(), got.begin(), got.end());
  }
  return bodies;
}

}  // namespace

TEST(FrameDecoder, CutsTheStreamAtTheTerminator) {
  const std::string a = Compressed("first body"), b = Compressed("second");
  struct Case {
    const char* Name;
    std::vector<std::string> Pieces;
    std::vector<std::string> Bodies;
    int Errors;
  };
  // A lone "\r" frame yields neither a body nor an error, while non-zlib bytes cost one error but
  // the frame after them still decodes.
  const Case cases[] = {
      {"one frame", {a + "SendOK"}, {"first body"}, 0},
      {"two frames in one read", {a + "SendOK" + b + "SendOK"}, {"first body", "second"}, 0},
      {"frame split inside the terminator", {a + "Sen", "dOK"}, {"first body"}, 0},
      {"frame split byte by byte", {a.substr(0, 3), a.substr(3) + "S", "endOK"}, {"first body"}, 0},
      {"keep-alive is skipped silently", {"\rSendOK" + b + "SendOK"}, {"second"}, 0},
      {"garbage is dropped, the next frame kept", {"not zlib at allSendOK" + b + "SendOK"}, {"second"}, 1},
      {"unfinished frame waits", {a}, {}, 0},
  };
  for (const Case& c : cases) {
    TFrameDecoder decoder;
    EXPECT_EQ(FeedPieces(decoder, c.Pieces), c.Bodies) << c.Name;
    EXPECT_EQ(decoder.Errors(), c.Errors) << c.Name;
    EXPECT_FALSE(decoder.Overflowed()) << c.Name;
  }
}

TEST(FrameDecoder, BodyClaimingAHugeLengthIsDroppedWithoutAllocating) {
  // Swaps the first four bytes of a real compressed body for this header, so only the declared
  // size can get the frame refused.
  std::string frame("\xff\xff\xff\x7f", 4);  // declares 2 GiB uncompressed
  frame += Compressed("x").substr(4) + "SendOK";
  TFrameDecoder decoder;
  EXPECT_TRUE(decoder.Feed(frame.data(), frame.size()).empty());
  EXPECT_EQ(decoder.Errors(), 1);
}

TEST(FrameDecoder, EndlessFrameOverflowsAndStops) {
  TFrameDecoder decoder;
  const std::string chunk(64 * 1024, 'a');
  // Feeds 64 KiB of unterminated bytes per read until the decoder overflows, stopping early if any
  // body ever comes out.
  while (!decoder.Overflowed() && decoder.Feed(chunk.data(), chunk.size()).empty()) {
  }
  EXPECT_TRUE(decoder.Overflowed());
  const std::string frame = EncodeFrame("late");
  // Once overflowed, even a well-formed frame yields nothing.
  EXPECT_TRUE(decoder.Feed(frame.data(), frame.size()).empty());
}

TEST(FrameDecoder, EncodeFrameRoundTrips) {
  const std::string body("\x00\x01binary\x00body", 14);
  const std::string frame = EncodeFrame(body);
  ASSERT_EQ(frame.substr(frame.size() - 6), "SendOK");
  std::string inner = frame.substr(0, frame.size() - 6);
  // Inflating everything before the six-byte terminator must restore the body, embedded NULs
  // included.
  DecompressStream(inner);
  EXPECT_EQ(inner, body);
}

TEST(FrameDecoder, BodyDeclaredAboveThePortsLimitIsRefusedFromItsHeader) {
  struct Case {
    std::size_t Limit;
    std::size_t Body;
    bool Taken;
  };
  // A body of exactly the limit passes and one byte over is refused. 4 MiB of zeros compresses
  // small, so the refusal rests on the inflated size, not the wire size.
  const Case cases[] = {
      {TFrameDecoder::kMaxBodyBytes, TFrameDecoder::kMaxBodyBytes, true},
      {TFrameDecoder::kMaxBodyBytes, 4u << 20, false},  // a few KiB on the wire, 4 MiB inflated
      {1024, 1024, true},
      {1024, 1025, false},
  };
  for (const Case& c : cases) {
    TFrameDecoder decoder(c.Limit);
    const std::string frame = EncodeFrame(std::string(c.Body, '\0'));
    EXPECT_EQ(decoder.Feed(frame.data(), frame.size()).size(), c.Taken ? 1u : 0u) << c.Limit << " " << c.Body;
    EXPECT_EQ(decoder.Errors(), c.Taken ? 0 : 1) << c.Limit << " " << c.Body;
  }
}

TEST(FrameDecoder, FramesOfOneReadAreInflatedAShareAtATime) {
  std::string stream;
  std::vector<std::string> sent;
  for (int i = 0; i < 40; ++i) {
    sent.push_back(std::string(60 * 1024, char('a' + i % 26)));
    stream += EncodeFrame(sent.back());
  }
  TFrameDecoder decoder;
  std::vector<std::string> all;
  int takes = 0;
  // The first share comes from Feed and the rest from Take while Waiting(). Forty 60 KiB bodies
  // make 2,457,600 inflated bytes, so at least that many divided by kTakeBudget calls are needed.
  for (std::vector<std::string> bodies = decoder.Feed(stream.data(), stream.size());; bodies = decoder.Take()) {
    ++takes;
    std::size_t inflated = 0;
    for (const std::string& body : bodies) inflated += body.size();
    EXPECT_LE(inflated, TFrameDecoder::kTakeBudget) << takes;
    all.insert(all.end(), bodies.begin(), bodies.end());
    if (!decoder.Waiting()) break;
  }
  EXPECT_EQ(all, sent);
  EXPECT_GE(takes, int(40 * 60 * 1024 / TFrameDecoder::kTakeBudget));
}

TEST(FrameDecoder, SenderThatOutrunsItsTurnsOverflows) {
  TFrameDecoder decoder;
  const std::string frame = EncodeFrame(std::string(60 * 1024, 'q'));
  std::string stream;
  while (stream.size() <= TFrameDecoder::kMaxWaitingBytes) stream += frame;
  decoder.Feed(stream.data(), stream.size());
  EXPECT_TRUE(decoder.Overflowed());
}
