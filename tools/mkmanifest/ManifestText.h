// The text description of a manifest: an ini file with one key per manifest property in
// section [Distribution] and the paths of the two title pictures in section [Pictures].
#pragma once

#include <string>

#include "Public/SoftDistribution.h"

struct TManifestSource {
  TSoftDistribution Record;
  std::string SoftPicture;  // the picture files' bytes
  std::string CompPicture;
};

// String values may hold any bytes through backslash escapes (\\ \n \r \t \xHH); GBK
// double-byte characters pass whole, so a trail byte that happens to be a backslash is text.
std::string EscapeValue(const std::string& Value);
// Throws std::runtime_error on an escape it does not know.
std::string UnescapeValue(const std::string& Text);

// Reads a description; "-" reads standard input. Relative picture paths are taken from the
// description's folder (the current folder for standard input). Throws std::runtime_error
// with a message naming the offending section, key or file.
TManifestSource ReadDescription(const std::string& FileName);

// The description of Record, with the given picture paths.
std::string DescriptionText(const TSoftDistribution& Record, const std::string& SoftPicturePath,
                            const std::string& CompPicturePath);

// The manifest file's bytes: the record, then each picture as a 32-bit length and its bytes.
// Throws std::runtime_error when the record does not fit in the area the loader reads.
std::string ManifestBytes(const TManifestSource& Source);
