// The flat library of routines both programs call.
#pragma once

#include <cstddef>
#include <string>

// --- Paths -------------------------------------------------------------------------------

// The full path of the running program.
std::string ExeFileName();
// The folder of the running program, without a trailing separator.
std::string AppDir();

// --- Compressed buffer -------------------------------------------------------------------
// Layout: 4-byte little-endian uncompressed length, then a zlib stream of the bytes.

constexpr int kDefaultCompression = -1;  // zlib's own default level
constexpr std::size_t kMaxDecompressedSize = 64u << 20;

// Replaces Stream with its compressed buffer and returns compressed size / original size;
// an empty Stream is left alone and gives -1.
double CompressStream(std::string& Stream, int Level = kDefaultCompression);

// Replaces a compressed buffer with the bytes it holds. Throws std::runtime_error when the
// buffer is damaged, including a declared length above MaxSize: the length comes from the
// wire and is not trusted with an allocation.
void DecompressStream(std::string& Stream, std::size_t MaxSize = kMaxDecompressedSize);
