// The simulator's log file, made to survive a flood: the file stays open, lines that repeat
// are counted instead of written, and the file is rotated at a size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace dealersim {

struct TDealerLogLimits {
  // Beyond this size the file becomes Path.1, replacing the one before.
  std::size_t MaxBytes = 4u << 20;
  // Lines of one kind written within a window; the rest of the window's are counted.
  int LinesPerWindow = 5;
  int64_t WindowMs = 1000;
};

// One thread only, as the simulator's event loop.
class TDealerLog {
 public:
  // Milliseconds of a steady clock.
  using TClock = std::function<int64_t()>;

  explicit TDealerLog(std::string Path, TDealerLogLimits Limits = {}, TClock Clock = SteadyMs);
  // Writes the counts still held.
  ~TDealerLog();
  TDealerLog(const TDealerLog&) = delete;
  TDealerLog& operator=(const TDealerLog&) = delete;

  // Writes Msg as the debug log would, unless its kind has had its lines in this window.
  void Write(const std::string& Msg);
  // Closes the windows that have passed: a kind with lines left out gets its count line.
  void Flush();

  static int64_t SteadyMs();

 private:
  // The lines of one kind in the current window.
  struct TKind {
    int64_t WindowStartMs = 0;
    int Written = 0;
    int LeftOut = 0;
    std::string LastLeftOut;
  };
  // Ends Kind's window; false when the kind was quiet in it and can be forgotten.
  bool EndWindow(TKind& Kind, int64_t NowMs);
  // The line that stands for the kind's lines left out in its window.
  void AppendCount(const TKind& Kind);
  void Append(const std::string& Msg);
  bool Open();
  void Rotate();

  std::string Path_;
  TDealerLogLimits Limits_;
  TClock Clock_;
  std::FILE* File_ = nullptr;
  std::size_t Size_ = 0;
  bool OpenFailed_ = false;
  // By the message with its figures masked: "frame of 12 bytes" and "frame of 9 bytes" are one kind.
  std::map<std::string, TKind> Kinds_;
};

}  // namespace dealersim
