// The one place where the system's GBK byte strings meet UTF-8 text. Conversions never
// throw: bytes that do not decode become U+FFFD, characters that GBK cannot hold become '?'.
#pragma once

#include <cstddef>
#include <string>

std::string GbkToUtf8(const std::string& Gbk);
std::string Utf8ToGbk(const std::string& Utf8);

// The length of the well-formed UTF-8 character at P (of Left bytes), 0 when there is none.
std::size_t Utf8SequenceLength(const char* P, std::size_t Left);
bool IsValidUtf8(const std::string& S);
