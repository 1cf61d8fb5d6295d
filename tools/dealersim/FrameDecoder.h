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
  // The uncompressed body may not claim more than this.
  static constexpr std::size_t kMaxBodyBytes = 4u << 20;

  // Appends bytes; returns the decompressed bodies of the frames they completed, in order.
  // Keep-alive frames and frames that do not decompress are skipped and counted in Errors
  // (keep-alives are not errors).
  std::vector<std::string> Feed(const char* Data, std::size_t Len);

  // True once the buffer overflowed; the connection should be dropped.
  bool Overflowed() const { return Overflowed_; }
  int Errors() const { return Errors_; }

 private:
  std::string Buffer_;
  bool Overflowed_ = false;
  int Errors_ = 0;
};

// The frame of one body: the compressed buffer of the body followed by "SendOK".
std::string EncodeFrame(std::string Body);

}  // namespace dealersim
