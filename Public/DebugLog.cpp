/*
 * Writes timestamped lines to a log file named after the program, or hands each raw message to a
 * writer installed by TDebugLogRedirect. That writer lives in a function-local static, which
 * DebugLog checks first. DebugLogFmt formats with vsnprintf and then goes through DebugLog.
 */
#include "Public/DebugLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <functional>

#include "Public/ToolsUtils.h"

namespace {

std::string LocalStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

std::string FormatV(const char* Fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // The copy is used up measuring, since a va_list can be walked only once; args stays fresh for
  // the real write.
  int n = std::vsnprintf(nullptr, 0, Fmt, copy);
  va_end(copy);
  if (n <= 0) return {};
  // One byte more for vsnprintf's terminating zero, which the resize then trims off.
  std::string msg(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(msg.data(), msg.size(), Fmt, args);
  msg.resize(static_cast<size_t>(n));
  return msg;
}

std::function<void(const std::string&)>& Redirected() {
  static std::function<void(const std::string&)> writer;
  return writer;
}

}  // namespace

std::string DebugLogFileName() {
  std::string name = ExeFileName();
  std::string::size_type slash = name.rfind('/');
  std::string::size_type dot = name.rfind('.');
  // A dot in a directory name is not the extension.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    name.erase(dot);
  return name + ".log";
}

std::string DebugLogLine(const std::string& Msg) { return LocalStamp() + ";" + Msg + "\r\n"; }

void DebugLog(const std::string& Msg) {
  try {
    if (Redirected()) {
      Redirected()(Msg);
      return;
    }
    const std::string line = DebugLogLine(Msg);
    if (std::FILE* f = std::fopen(DebugLogFileName().c_str(), "ab")) {
      std::fwrite(line.data(), 1, line.size(), f);
      std::fclose(f);
    }
  } catch (...) {
    // The log must never disturb its caller, not even when memory runs out.
  }
}

TDebugLogRedirect::TDebugLogRedirect(std::function<void(const std::string& Msg)> Writer) {
  Redirected() = std::move(Writer);
}

TDebugLogRedirect::~TDebugLogRedirect() { Redirected() = nullptr; }

void DebugLogFmt(const char* Fmt, ...) {
  va_list args;
  va_start(args, Fmt);
  std::string msg;
  try {
    // A format that fails still logs a line, with an empty message.
    msg = FormatV(Fmt, args);
  } catch (...) {
  }
  va_end(args);
  DebugLog(msg);
}
