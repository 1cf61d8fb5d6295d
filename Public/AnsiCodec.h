// The one place where the system's GBK byte strings meet UTF-8 text. Conversions never
// throw: bytes that do not decode become U+FFFD, characters that GBK cannot hold become '?'.
#pragma once

#include <string>

std::string GbkToUtf8(const std::string& Gbk);
std::string Utf8ToGbk(const std::string& Utf8);
