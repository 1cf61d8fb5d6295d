// The debug log: one text file beside the program, one line per call.
#pragma once

#include <string>

// The program's path with its extension replaced by ".log".
std::string DebugLogFileName();

// Appends "<local date time>;<Msg>\r\n". Opens and closes the file per line and never throws:
// a line that cannot be written is lost silently.
void DebugLog(const std::string& Msg);

// printf-like formatting, then DebugLog.
void DebugLogFmt(const char* Fmt, ...) __attribute__((format(printf, 1, 2)));
