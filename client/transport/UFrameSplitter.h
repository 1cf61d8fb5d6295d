// Cuts a received byte stream into frame bodies at the terminator, wherever TCP split it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::string_view kFrameEOL = "SendOK";

class TFrameSplitter {
 public:
  enum class TResult { NeedMore, Frame, Dropped };

  // A frame body longer than MaxFrame is dropped rather than buffered without bound.
  explicit TFrameSplitter(size_t MaxFrame);

  void Feed(const char* Data, size_t Len);
  // Frame: Body holds the next body, valid until the next Feed or Clear.
  // Dropped: a body went over MaxFrame; its bytes up to the next terminator are skipped.
  TResult Next(std::string_view& Body);
  void Clear();
  // Bytes held for a frame whose terminator has not arrived yet.
  size_t Pending() const { return Buf_.size() - Start_; }

 private:
  std::string Buf_;
  size_t Start_ = 0;  // first byte of the current frame
  size_t Scan_ = 0;   // where the terminator search resumes
  bool Skipping_ = false;
  size_t MaxFrame_;
};
