#include "tools/dealersim/FrameDecoder.h"

#include <stdexcept>

#include "Public/DebugLog.h"
#include "Public/ToolsUtils.h"

namespace dealersim {

namespace {
const std::string kTerminator = "SendOK";
const char kKeepAlive = '\r';
}  // namespace

std::vector<std::string> TFrameDecoder::Feed(const char* Data, std::size_t Len) {
  std::vector<std::string> bodies;
  if (Overflowed_) return bodies;
  // Only the new bytes, and the tail that may hold the start of a terminator, are searched:
  // a frame trickling in byte by byte costs no rescans of what already arrived.
  std::size_t from = Buffer_.size() >= kTerminator.size() ? Buffer_.size() - kTerminator.size() + 1 : 0;
  Buffer_.append(Data, Len);
  std::size_t start = 0;
  for (std::size_t end; (end = Buffer_.find(kTerminator, from)) != std::string::npos;) {
    std::string body = Buffer_.substr(start, end - start);
    start = from = end + kTerminator.size();
    if (body.size() == 1 && body[0] == kKeepAlive) continue;
    try {
      DecompressStream(body, kMaxBodyBytes);
      bodies.push_back(std::move(body));
    } catch (const std::exception& e) {
      ++Errors_;
      DebugLog(std::string("dealersim: frame dropped: ") + e.what());
    }
  }
  Buffer_.erase(0, start);
  if (Buffer_.size() > kMaxFrameBytes) {
    Overflowed_ = true;
    Buffer_.clear();
    DebugLog("dealersim: frame too long, connection dropped");
  }
  return bodies;
}

std::string EncodeFrame(std::string Body) {
  CompressStream(Body);
  return Body + kTerminator;
}

}  // namespace dealersim
