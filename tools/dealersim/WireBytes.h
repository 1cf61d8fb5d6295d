// Little-endian reads and writes on byte strings: the three protocols are all little-endian.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace dealersim::wire {

template <class T>
void Put(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

// The caller has checked that sizeof(T) bytes remain at offset.
template <class T>
T Get(const std::string& in, std::size_t offset) {
  T value;
  std::memcpy(&value, in.data() + offset, sizeof(T));
  return value;
}

// A NUL-terminated text inside a fixed-width field.
inline std::string FixedText(const std::string& in, std::size_t offset, std::size_t width) {
  std::string field = in.substr(offset, width);
  return field.substr(0, field.find('\0'));
}

inline void PutFixedText(std::string& out, const std::string& text, std::size_t width) {
  std::string field = text.substr(0, width - 1);
  field.resize(width, '\0');
  out += field;
}

}  // namespace dealersim::wire
