// The flat library of routines both programs call.
#pragma once

#include <cstddef>
#include <string>

// --- Text ----------------------------------------------------------------------------------
// Texts are bytes; case folding touches ASCII letters only, so GBK bytes pass unchanged.

// S without leading and trailing blanks and control characters (bytes up to ' ').
std::string Trim(const std::string& S);
std::string UpperCase(const std::string& S);
std::string LowerCase(const std::string& S);
bool SameText(const std::string& A, const std::string& B);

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

// --- Other -------------------------------------------------------------------------------

// One Boolean from an ini file (an integer, true when non-zero); Default when the file,
// the section or the key is missing or the value is not a number.
bool IniReadBool(const std::string& FileName, const std::string& Section, const std::string& Key,
                 bool Default);
