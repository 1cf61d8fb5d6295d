// The splitter against a plain reference: whatever the chunking, the frames it hands out
// are the stream's terminator-separated pieces no longer than the limit, in order, and it
// never holds more than one frame's worth of bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "client/transport/UFrameSplitter.h"

namespace {

constexpr size_t kMaxFrame = 64;

std::vector<std::string> ReferenceFrames(std::string_view Stream) {
  std::vector<std::string> Frames;
  for (size_t At = Stream.find(kFrameEOL); At != std::string_view::npos; At = Stream.find(kFrameEOL)) {
    if (At <= kMaxFrame) Frames.emplace_back(Stream.substr(0, At));
    Stream.remove_prefix(At + kFrameEOL.size());
  }
  return Frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzedDataProvider In(Data, Size);
  TFrameSplitter Splitter(kMaxFrame);
  std::string Stream;
  std::vector<std::string> Frames;
  while (In.remaining_bytes() > 0) {
    const std::string Chunk = In.ConsumeRandomLengthString(3 * kMaxFrame);
    Stream += Chunk;
    Splitter.Feed(Chunk.data(), Chunk.size());
    std::string_view Body;
    for (;;) {
      const TFrameSplitter::TResult Got = Splitter.Next(Body);
      if (Got == TFrameSplitter::TResult::NeedMore) break;
      if (Got == TFrameSplitter::TResult::Frame) Frames.emplace_back(Body);
    }
    if (Splitter.Pending() > kMaxFrame + kFrameEOL.size() - 1) std::abort();
  }
  if (Frames != ReferenceFrames(Stream)) std::abort();
  return 0;
}
