/*
 * Checks TFrameSplitter, which gathers fed bytes and cuts frames at the SendOK terminator. Split
 * feeds a stream in pieces of a given size and drains Next after each piece until it asks for
 * more. It records each frame, and a marker for each frame dropped as too long. Every case runs
 * with every piece size, so a terminator split across reads must give the same frames and the same
 * count of pending bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/transport/UFrameSplitter.h"

namespace {

// Marks a dropped frame in Split's output, where no real frame body in these tests matches it.
const std::string kDropped = "<dropped>";

// Feeds Stream in pieces of at most Piece bytes (0: all at once) and collects what comes out.
std::vector<std::string> Split(TFrameSplitter& S, const std::string& Stream, size_t Piece) {
  std::vector<std::string> Out;
  // Piece 0 means one feed of the whole stream. An empty stream is never fed at all.
  size_t Step = Piece ? Piece : Stream.size();
  for (size_t At = 0; At < Stream.size(); At += Step) {
    S.Feed(Stream.data() + At, std::min(Step, Stream.size() - At));
    std::string_view Body;
    for (TFrameSplitter::TResult R; (R = S.Next(Body)) != TFrameSplitter::TResult::NeedMore;)
      Out.push_back(R == TFrameSplitter::TResult::Frame ? std::string(Body) : kDropped);
  }
  return Out;
}

struct Case {
  const char* Name;
  std::string Stream;
  size_t MaxFrame;
  std::vector<std::string> Frames;
  size_t Pending;
};

TEST(FrameSplitter, CutsAtTheTerminatorWhereverTheStreamIsSplit) {
  // A body of exactly MaxFrame bytes passes. A longer one is reported once as dropped, and its
  // bytes up to the terminator are discarded.
  const Case Cases[] = {
      {"one frame", "abcSendOK", 64, {"abc"}, 0},
      {"empty body", "SendOK", 64, {""}, 0},
      {"two frames and a partial", "aSendOKbbSendOKccc", 64, {"a", "bb"}, 3},
      {"terminator prefix inside the body", "SendSendOK", 64, {"Send"}, 0},
      {"body starting like the terminator", "SSendOKOK", 64, {"S"}, 2},
      {"unfinished terminator", "abcSendO", 64, {}, 8},
      {"back to back", "SendOKSendOK", 64, {"", ""}, 0},
      {"frame over the limit then a good one", "0123456789abcdefSendOKokSendOK", 8, {kDropped, "ok"}, 0},
      {"frame at the limit", "01234567SendOK", 8, {"01234567"}, 0},
  };
  for (const Case& C : Cases) {
    // Every piece size, from one byte at a time to the whole stream in one read.
    for (size_t Piece = 0; Piece <= C.Stream.size(); ++Piece) {
      TFrameSplitter S(C.MaxFrame);
      EXPECT_EQ(Split(S, C.Stream, Piece), C.Frames) << C.Name << ", pieces of " << Piece;
      EXPECT_EQ(S.Pending(), C.Pending) << C.Name << ", pieces of " << Piece;
    }
  }
}

TEST(FrameSplitter, EndlessBytesWithoutTerminatorStayBounded) {
  const size_t Max = 100;
  const size_t Piece = 30;
  TFrameSplitter S(Max);
  std::string Noise(Piece, 'x');
  int Dropped = 0;
  for (int I = 0; I < 1000; ++I) {
    S.Feed(Noise.data(), Noise.size());
    std::string_view Body;
    while (S.Next(Body) == TFrameSplitter::TResult::Dropped) ++Dropped;
    // Pending stays within the limit plus one piece plus a terminator's length, so input without a
    // terminator cannot grow the buffer without end.
    ASSERT_LE(S.Pending(), Max + Piece + kFrameEOL.size());
  }
  // The endless noise counts as one dropped frame, not one per overflow.
  EXPECT_EQ(Dropped, 1);
  // The tail of the dropped frame never comes out as a frame of its own.
  EXPECT_EQ(Split(S, "tailSendOKnextSendOK", 0), std::vector<std::string>{"next"});
}

TEST(FrameSplitter, ClearForgetsPartialFrame) {
  TFrameSplitter S(64);
  EXPECT_TRUE(Split(S, "halfSen", 0).empty());
  // Clear discards the half-received terminator, so "dOK" then starts a new frame instead of
  // completing SendOK.
  S.Clear();
  EXPECT_EQ(Split(S, "dOKwholeSendOK", 0), std::vector<std::string>{"dOKwhole"});
}

}  // namespace
