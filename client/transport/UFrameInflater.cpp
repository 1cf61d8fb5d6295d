/*
 * Checks a frame's declared length against the size limit and the deflate ratio. It then inflates
 * the stream in one call into an output buffer of exactly that size. The zlib state is created on
 * first use and reset for each later frame. The destructor ends it only if it was created.
 */
#include "client/transport/UFrameInflater.h"

#include <zlib.h>

#include <cstdint>

namespace {

// Deflate packs at most 1032 bytes into one byte of its output, so a declared length beyond
// that many times the stream cannot be true: it is refused before its buffer is allocated.
constexpr size_t kMaxDeflateRatio = 1032;

}  // namespace

TFrameInflater::TFrameInflater(size_t MaxSize) : Z_(std::make_unique<z_stream_s>()), MaxSize_(MaxSize) {}

TFrameInflater::~TFrameInflater() {
  if (Ready_) inflateEnd(Z_.get());
}

bool TFrameInflater::Fail(std::string Why) {
  Error_ = std::move(Why);
  return false;
}

bool TFrameInflater::Inflate(std::string_view Packed, std::string& Out) {
  Out.clear();
  Error_.clear();
  if (Packed.size() < 4) return Fail("compressed frame shorter than its length field");
  const auto* P = reinterpret_cast<const uint8_t*>(Packed.data());
  // Little-endian: bytes 0x10, 0, 0, 0 declare 16.
  size_t Declared = size_t(P[0]) | size_t(P[1]) << 8 | size_t(P[2]) << 16 | size_t(P[3]) << 24;
  if (Declared > MaxSize_)
    return Fail("compressed frame declares " + std::to_string(Declared) + " bytes, over the limit of " +
                std::to_string(MaxSize_));
  // avail_in is an unsigned int, so a longer stream would be cut short by the cast below.
  if (Packed.size() - 4 > UINT32_MAX) return Fail("compressed frame too long");
  // E.g. with 10 packed bytes, 11351 passes (quotient 10) and 11352 fails (quotient 11).
  if (Declared / kMaxDeflateRatio > Packed.size() - 4)
    return Fail("compressed frame declares " + std::to_string(Declared) + " bytes, more than its " +
                std::to_string(Packed.size() - 4) + " packed bytes can hold");

  if (!Ready_) {
    *Z_ = z_stream_s{};
    // The zeroing above leaves zalloc, zfree and opaque null, so zlib uses its default allocator.
    if (inflateInit(Z_.get()) != Z_OK) return Fail("inflate state could not be created");
    Ready_ = true;
  } else if (inflateReset(Z_.get()) != Z_OK) {
    return Fail("inflate state could not be reset");
  }

  // Out has exactly the declared size, so inflate cannot write more than that.
  Out.resize(Declared);
  Z_->next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(Packed.data() + 4));
  Z_->avail_in = uInt(Packed.size() - 4);
  Z_->next_out = reinterpret_cast<Bytef*>(Out.data());
  Z_->avail_out = uInt(Declared);
  int Rc = inflate(Z_.get(), Z_FINISH);
  // Both conditions are needed: an early end leaves total_out short, and a longer stream stops
  // with the buffer full and no end.
  if (Rc == Z_STREAM_END && Z_->total_out == Declared) return true;
  Out.clear();
  // These two codes mean stream and declared length disagree; any other code means the data itself
  // is bad.
  if (Rc == Z_STREAM_END || Rc == Z_BUF_ERROR)
    return Fail("compressed frame does not hold its declared " + std::to_string(Declared) + " bytes");
  return Fail(std::string("compressed frame damaged: ") + (Z_->msg ? Z_->msg : "zlib error"));
}
