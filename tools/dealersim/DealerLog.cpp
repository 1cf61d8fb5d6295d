#include "tools/dealersim/DealerLog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "Public/DebugLog.h"

namespace dealersim {

namespace {

// Kinds held at once. Messages name addresses and sizes, which a flood can vary at will; past
// this many kinds in a window, new ones share a single count.
constexpr std::size_t kMaxKinds = 256;
const char* const kOtherKinds = "";

// The message with every word that holds a figure masked: an address, a size, a code or an
// account number does not make a new kind. Called for every line of a flood, so kept cheap.
std::string KindOf(const std::string& Msg) {
  std::string kind;
  kind.reserve(Msg.size());
  for (std::size_t start = 0; start < Msg.size();) {
    const std::size_t end = std::min(Msg.find(' ', start), Msg.size());
    const auto first = Msg.begin() + std::ptrdiff_t(start), last = Msg.begin() + std::ptrdiff_t(end);
    if (std::any_of(first, last, [](char c) { return c >= '0' && c <= '9'; }))
      kind += '#';
    else
      kind.append(first, last);
    kind += ' ';
    start = end + 1;
  }
  return kind;
}

}  // namespace

TDealerLog::TDealerLog(std::string Path, TDealerLogLimits Limits, TClock Clock)
    : Path_(std::move(Path)), Limits_(Limits), Clock_(std::move(Clock)) {
  Open();
}

TDealerLog::~TDealerLog() {
  for (const auto& entry : Kinds_)
    if (entry.second.LeftOut > 0) AppendCount(entry.second);
  if (File_) std::fclose(File_);
}

int64_t TDealerLog::SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TDealerLog::Write(const std::string& Msg) {
  const int64_t now = Clock_();
  std::string key = KindOf(Msg);
  if (Kinds_.size() >= kMaxKinds && !Kinds_.count(key)) key = kOtherKinds;
  const auto [found, fresh] = Kinds_.try_emplace(key);
  TKind& kind = found->second;
  if (!fresh && now - kind.WindowStartMs >= Limits_.WindowMs && !EndWindow(kind, now)) kind = TKind();
  if (kind.Written == 0) kind.WindowStartMs = now;
  if (kind.Written < Limits_.LinesPerWindow) {
    ++kind.Written;
    Append(Msg);
  } else {
    ++kind.LeftOut;
    kind.LastLeftOut = Msg;
  }
}

void TDealerLog::Flush() {
  const int64_t now = Clock_();
  for (auto kind = Kinds_.begin(); kind != Kinds_.end();) {
    if (now - kind->second.WindowStartMs >= Limits_.WindowMs && !EndWindow(kind->second, now))
      kind = Kinds_.erase(kind);
    else
      ++kind;
  }
}

// A kind that had lines left out stays held: its next window writes only a count, so a flood
// costs one line a window, not a fresh burst each time.
bool TDealerLog::EndWindow(TKind& Kind, int64_t NowMs) {
  if (Kind.LeftOut == 0) return false;
  AppendCount(Kind);
  Kind.LeftOut = 0;
  Kind.LastLeftOut.clear();
  Kind.WindowStartMs = NowMs;
  return true;
}

void TDealerLog::AppendCount(const TKind& Kind) {
  Append(Kind.LastLeftOut + " ... repeated " + std::to_string(Kind.LeftOut) + (Kind.LeftOut == 1 ? " time" : " times"));
}

void TDealerLog::Append(const std::string& Msg) {
  const std::string line = DebugLogLine(Msg);
  if (File_ && Size_ > 0 && Size_ + line.size() > Limits_.MaxBytes) Rotate();
  if (!File_ && !Open()) return;
  Size_ += std::fwrite(line.data(), 1, line.size(), File_);
  std::fflush(File_);
}

bool TDealerLog::Open() {
  File_ = std::fopen(Path_.c_str(), "ab");
  if (!File_) {
    // Said once, when the file is lost; a log cannot log that it cannot write.
    if (!OpenFailed_) std::fprintf(stderr, "dealersim: cannot write the log %s\n", Path_.c_str());
    OpenFailed_ = true;
    return false;
  }
  OpenFailed_ = false;
  std::fseek(File_, 0, SEEK_END);
  const long size = std::ftell(File_);
  Size_ = size > 0 ? std::size_t(size) : 0;
  return true;
}

void TDealerLog::Rotate() {
  std::fclose(File_);
  File_ = nullptr;
  std::rename(Path_.c_str(), (Path_ + ".1").c_str());
  Open();
}

}  // namespace dealersim
