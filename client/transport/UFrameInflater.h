// Inflates compressed frame bodies (4-byte little-endian length, then a zlib stream), reusing
// one inflate state for the life of the connection.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct z_stream_s;

class TFrameInflater {
 public:
  // The declared length comes from the wire: anything above MaxSize is refused before any
  // allocation.
  explicit TFrameInflater(size_t MaxSize);
  ~TFrameInflater();
  TFrameInflater(const TFrameInflater&) = delete;
  TFrameInflater& operator=(const TFrameInflater&) = delete;

  // Out receives exactly the declared number of bytes. False, with Error() telling why, when the
  // buffer is damaged, declares too much, or its stream does not end at the declared length.
  bool Inflate(std::string_view Packed, std::string& Out);
  const std::string& Error() const { return Error_; }

 private:
  bool Fail(std::string Why);

  std::unique_ptr<z_stream_s> Z_;
  bool Ready_ = false;
  size_t MaxSize_;
  std::string Error_;
};
