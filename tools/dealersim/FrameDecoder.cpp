/*
 * Reassembles frames from one connection's bytes. Feed appends to Buffer_, and Take cuts bodies at
 * each terminator, drops keep-alives and inflates bodies until the per-call byte budget is spent.
 * Searched_ marks how far the buffer is known to hold no terminator, so bytes are not searched
 * twice. Overflow latches: it clears the buffer, and from then on Feed and Take return nothing.
 */
#include "tools/dealersim/FrameDecoder.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "Public/DebugLog.h"
#include "Public/ToolsUtils.h"

namespace dealersim {

namespace {
const std::string kTerminator = "SendOK";
const char kKeepAlive = '\r';

// Reads the frame's first four bytes as a little-endian count: bytes 00 10 00 00 give 4096.
std::size_t DeclaredLength(const std::string& Buffer, std::size_t At) {
  return std::size_t(uint8_t(Buffer[At])) | std::size_t(uint8_t(Buffer[At + 1])) << 8 |
         std::size_t(uint8_t(Buffer[At + 2])) << 16 | std::size_t(uint8_t(Buffer[At + 3])) << 24;
}
}  // namespace

std::vector<std::string> TFrameDecoder::Feed(const char* Data, std::size_t Len) {
  if (Overflowed_) return {};
  Buffer_.append(Data, Len);
  if (Buffer_.size() > kMaxWaitingBytes) {
    Overflow("frames sent faster than they are handled");
    return {};
  }
  return Take();
}

std::vector<std::string> TFrameDecoder::Take() {
  std::vector<std::string> bodies;
  if (Overflowed_) return bodies;
  std::size_t start = 0, inflated = 0;
  // The budget is checked before each frame, so the frame that crosses it is still handed out
  // whole.
  while (inflated < kTakeBudget) {
    const std::size_t end = Buffer_.find(kTerminator, Searched_);
    if (end == std::string::npos) {
      // Only the tail that may hold the start of a terminator is searched again: a frame
      // trickling in byte by byte costs no rescans of what already arrived.
      Searched_ = std::max(start, Buffer_.size() >= kTerminator.size() ? Buffer_.size() - kTerminator.size() + 1 : 0);
      break;
    }
    // The header's declared length tells whether the body still fits this call's budget.
    if (!bodies.empty() && end - start >= 4 && inflated + DeclaredLength(Buffer_, start) > kTakeBudget) break;
    std::string body = Buffer_.substr(start, end - start);
    start = Searched_ = end + kTerminator.size();
    // A body of exactly one keep-alive byte is consumed but not returned.
    if (body.size() == 1 && body[0] == kKeepAlive) continue;
    try {
      // DecompressStream replaces body with its inflated form, bounded by MaxBodyBytes_, and
      // throws on failure; the frame is consumed either way.
      DecompressStream(body, MaxBodyBytes_);
      inflated += body.size();
      bodies.push_back(std::move(body));
    } catch (const std::exception& e) {
      ++Errors_;
      DebugLog(std::string("dealersim: frame dropped: ") + e.what());
    }
  }
  Buffer_.erase(0, start);
  // Searched_ is never below start on any exit from the loop, so the shift cannot underflow.
  Searched_ -= start;
  // Only a buffer with no complete frame waiting counts as one open frame too long.
  if (!Waiting() && Buffer_.size() > kMaxFrameBytes) Overflow("frame too long");
  return bodies;
}

bool TFrameDecoder::Waiting() const { return Buffer_.find(kTerminator, Searched_) != std::string::npos; }

void TFrameDecoder::Overflow(const char* Why) {
  Overflowed_ = true;
  Buffer_.clear();
  Searched_ = 0;
  DebugLog(std::string("dealersim: ") + Why + ", connection dropped");
}

std::string EncodeFrame(std::string Body) {
  CompressStream(Body);
  return Body + kTerminator;
}

}  // namespace dealersim
