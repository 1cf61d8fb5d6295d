// The debug log: one text file beside the program, one line per call.
#pragma once

#include <functional>
#include <string>

// The program's path with its extension replaced by ".log".
std::string DebugLogFileName();

// "<local date time>;<Msg>\r\n": the line DebugLog appends.
std::string DebugLogLine(const std::string& Msg);

// Appends DebugLogLine(Msg) to DebugLogFileName(). Opens and closes the file per line and never
// throws: a line that cannot be written is lost silently.
void DebugLog(const std::string& Msg);

// printf-like formatting, then DebugLog.
void DebugLogFmt(const char* Fmt, ...) __attribute__((format(printf, 1, 2)));

// While it lives, DebugLog hands every message to Writer instead of appending it to the file:
// for a program that may log faster than a file opened per line can take, such as a server
// under attack. One at a time; make it before any other thread logs and keep it until they end.
class TDebugLogRedirect {
 public:
  explicit TDebugLogRedirect(std::function<void(const std::string& Msg)> Writer);
  ~TDebugLogRedirect();
  TDebugLogRedirect(const TDebugLogRedirect&) = delete;
  TDebugLogRedirect& operator=(const TDebugLogRedirect&) = delete;
};
