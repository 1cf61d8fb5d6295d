/*
 * Buffers the stream in Buf_ and hands out views of the frame bodies between terminators. Start_
 * marks the current frame's start and Scan_ where the search resumes, so bytes are not rescanned.
 * Consumed bytes are erased only at the next Feed, which keeps returned views valid until then. An
 * oversized unterminated body sets Skipping_, and bytes are discarded until the next terminator.
 */
#include "client/transport/UFrameSplitter.h"

#include <algorithm>
#include <cstring>

namespace {

// The first byte is rare in compressed data, so memchr skips most of the buffer at memory speed.
size_t FindEOL(const char* P, size_t N) {
  const char* End = P + N;
  const char* At = P;
  while (size_t(End - At) >= kFrameEOL.size()) {
    // Only positions where a whole terminator still fits are searched.
    At = static_cast<const char*>(std::memchr(At, kFrameEOL[0], End - At - kFrameEOL.size() + 1));
    if (!At) break;
    if (std::memcmp(At + 1, kFrameEOL.data() + 1, kFrameEOL.size() - 1) == 0) return At - P;
    ++At;
  }
  return std::string::npos;
}

}  // namespace

TFrameSplitter::TFrameSplitter(size_t MaxFrame) : MaxFrame_(MaxFrame) {}

void TFrameSplitter::Feed(const char* Data, size_t Len) {
  // Erasing here rather than in Next is what keeps a returned Body valid until the next Feed.
  if (Start_ > 0) {
    Buf_.erase(0, Start_);
    Scan_ -= Start_;
    Start_ = 0;
  }
  Buf_.append(Data, Len);
}

TFrameSplitter::TResult TFrameSplitter::Next(std::string_view& Body) {
  for (;;) {
    size_t Found = FindEOL(Buf_.data() + Scan_, Buf_.size() - Scan_);
    if (Found == std::string::npos) {
      // A terminator may straddle this read and the next one.
      Scan_ = std::max(Start_, Buf_.size() - std::min(Buf_.size(), kFrameEOL.size() - 1));
      if (Skipping_) {
        Start_ = Scan_;
        return TResult::NeedMore;
      }
      // While skipping, bytes up to Scan_ are given up at once, so memory stays bounded.
      if (Scan_ - Start_ > MaxFrame_) {
        Skipping_ = true;
        Start_ = Scan_;
        return TResult::Dropped;
      }
      return TResult::NeedMore;
    }
    size_t Begin = Start_;
    size_t End = Scan_ + Found;
    Start_ = Scan_ = End + kFrameEOL.size();
    if (Skipping_) {
      Skipping_ = false;
      continue;
    }
    // A body that arrived whole, with its terminator, can still exceed the limit; it is dropped
    // here.
    if (End - Begin > MaxFrame_) return TResult::Dropped;
    Body = std::string_view(Buf_.data() + Begin, End - Begin);
    return TResult::Frame;
  }
}

void TFrameSplitter::Clear() {
  Buf_.clear();
  Start_ = Scan_ = 0;
  Skipping_ = false;
}
