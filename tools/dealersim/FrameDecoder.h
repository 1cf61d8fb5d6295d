// Cuts the byte stream of one connection into frame bodies. Fed bytes, never touches a
// socket, so the framing is testable without a server.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace dealersim {

class TFrameDecoder {
 public:
  // A frame still open after this many bytes is not a frame of ours: the buffer is dropped.
  static constexpr std::size_t kMaxFrameBytes = 1u << 20;
  // Completed frames waiting beyond this many bytes: the sender does not wait for its turn.
  static constexpr std::size_t kMaxWaitingBytes = 2 * kMaxFrameBytes;
  // The largest body a port takes unless it says otherwise: the trading requests'.
  static constexpr std::size_t kMaxBodyBytes = 64u << 10;
  // Inflated bytes handed out by one call. A sender of many frames at once has them handled
  // a share at a time, in turn with the other connections, and never all inflated together.
  static constexpr std::size_t kTakeBudget = 256u << 10;

  // A frame whose header declares a body above MaxBodyBytes is refused from that header,
  // before anything is inflated.
  explicit TFrameDecoder(std::size_t MaxBodyBytes = kMaxBodyBytes) : MaxBodyBytes_(MaxBodyBytes) {}

  // Appends bytes, then takes what Take takes.
  std::vector<std::string> Feed(const char* Data, std::size_t Len);
  // The decompressed bodies of the completed frames, in order, until they reach kTakeBudget
  // bytes; later frames wait for the next call. Keep-alive frames are skipped; frames that
  // do not decompress are skipped and counted in Errors.
  std::vector<std::string> Take();
  // True while completed frames wait for Take.
  bool Waiting() const;

  // True once the buffer overflowed; the connection should be dropped.
  bool Overflowed() const { return Overflowed_; }
  int Errors() const { return Errors_; }

 private:
  void Overflow(const char* Why);

  std::size_t MaxBodyBytes_;
  std::string Buffer_;
  std::size_t Searched_ = 0;  // the terminator is not in Buffer_ before this offset
  bool Overflowed_ = false;
  int Errors_ = 0;
};

// The frame of one body: the compressed buffer of the body followed by "SendOK".
std::string EncodeFrame(std::string Body);

}  // namespace dealersim
