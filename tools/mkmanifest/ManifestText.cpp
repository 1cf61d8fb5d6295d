/*
 * Translates between a manifest record with two title pictures and an ini-style text description.
 * ReadDescription accepts only the [Distribution] and [Pictures] sections and known keys. It fills
 * the record through its property table and loads each picture file named in [Pictures].
 * ManifestBytes serializes the record, checks it fits the fixed record area, and appends each
 * picture as a four-byte little-endian length followed by its bytes. DescriptionText goes the
 * other way, writing each property in wire order. EscapeValue and UnescapeValue let any byte pass
 * while keeping GBK double-byte pairs whole, so a trail byte equal to a backslash is never read as
 * an escape.
 */
#include "ManifestText.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "Public/IniFile.h"
#include "Public/ToolsUtils.h"

namespace {

const char kRecordSection[] = "Distribution";
const char kPictureSection[] = "Pictures";
const char kSoftPictureKey[] = "SoftPicture";
const char kCompPictureKey[] = "CompPicture";

// Lead bytes run 0x81..0xFE and trail bytes run 0x40..0xFE without 0x7F, so the trail range
// includes 0x5C, the backslash.
bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsGbkTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Whether a GBK double-byte character starts at s[i].
bool GbkPairAt(const std::string& s, size_t i) {
  // A lead byte at the end of the string, or one followed by a byte outside the trail range, is
  // not a pair and is handled byte by byte.
  return i + 1 < s.size() && IsGbkLead(static_cast<unsigned char>(s[i])) &&
         IsGbkTrail(static_cast<unsigned char>(s[i + 1]));
}

std::string HexEscape(unsigned char c) {
  const char* digits = "0123456789ABCDEF";
  // Two uppercase hex digits, so the byte 0x1F becomes \x1F.
  return std::string("\\x") + digits[c >> 4] + digits[c & 15];
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

// from_chars takes an optional minus but no plus sign or blanks. ptr != end rejects trailing text
// such as 12abc, and a value outside 32 bits such as 3000000000 sets an error code.
int32_t ParseInt32(const std::string& key, const std::string& text) {
  int32_t v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || ptr != end)
    Fail("[" + std::string(kRecordSection) + "] " + key + ": \"" + text + "\" is not a 32-bit integer");
  return v;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A directory is refused as well as a path that cannot be opened.
  if (!in || std::filesystem::is_directory(path)) Fail("cannot read picture file \"" + path + "\"");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ReadRecordSection(const TIniFile& ini, TSoftDistribution& record) {
  const TPropTable& table = *record.PropTable();
  // Only keys present in the section are set; any other property keeps what the freshly built
  // record holds.
  for (const std::string& key : ini.ReadSection(kRecordSection)) {
    const TPropInfo* p = table.Find(key);
    if (!p) Fail("unknown key \"" + key + "\" in [" + kRecordSection + "]");
    const std::string text = ini.ReadString(kRecordSection, key, "");
    // Integer properties are limited to 32 bits, although Set takes an int64_t.
    if (p->Kind == TTypeKind::Integer) {
      p->Set(record, int64_t(ParseInt32(p->Name, text)));
    } else {
      try {
        p->Set(record, UnescapeValue(text));
      } catch (const std::runtime_error& e) {
        Fail("[" + std::string(kRecordSection) + "] " + p->Name + ": " + e.what());
      }
    }
  }
}

std::string ReadPicture(const TIniFile& ini, const std::string& key, const std::string& className,
                        const std::string& formatKey, const std::filesystem::path& folder) {
  // The path itself is unescaped, so it may carry GBK or \xHH bytes. An empty value means no
  // picture and skips the class-name check.
  const std::string path = UnescapeValue(ini.ReadString(kPictureSection, key, ""));
  if (path.empty()) return {};
  // A picture is accepted only when the matching class-name property names a format
  // PictureFormatName knows.
  if (PictureFormatName(className).empty())
    Fail("[" + std::string(kRecordSection) + "] " + formatKey + ": \"" + className +
         "\" is not TGIFImage, TJPEGImage or TBitmap, but a picture is given");
  std::filesystem::path file(path);
  // Relative paths are resolved against the description's folder, not the process's current
  // folder.
  if (file.is_relative()) file = folder / file;
  return ReadFileBytes(file.string());
}

void PutLength(std::string& out, size_t n) {
  // The cap is INT32_MAX although four unsigned bytes are written low byte first: a 70000-byte
  // picture gives 70 11 01 00.
  if (n > size_t(std::numeric_limits<int32_t>::max())) Fail("a picture is too large");
  const uint32_t v = uint32_t(n);
  for (int i = 0; i < 4; ++i) out += char(v >> (8 * i));
}

}  // namespace

std::string EscapeValue(const std::string& Value) {
  std::string out;
  for (size_t i = 0; i < Value.size(); ++i) {
    // A GBK pair is copied whole before any escaping, so its trail byte is never doubled, even
    // when it is 0x5C.
    if (GbkPairAt(Value, i)) {
      out.append(Value, i, 2);
      ++i;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(Value[i]);
    // edge marks the first and the last byte, where a blank has to be hex-escaped.
    const bool edge = i == 0 || i + 1 == Value.size();
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    // Control bytes and stray high bytes would be trimmed or misread as the lead of a pair;
    // blanks at either end would be trimmed and a leading quote taken for quoting.
    else if (c < 0x20 || c >= 0x7F || (edge && c == ' ') || (i == 0 && (c == '"' || c == '\'')))
      out += HexEscape(c);
    else
      out += char(c);
  }
  return out;
}

std::string UnescapeValue(const std::string& Text) {
  std::string out;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (GbkPairAt(Text, i)) {
      out.append(Text, i, 2);
      ++i;
      continue;
    }
    if (Text[i] != '\\') {
      out += Text[i];
      continue;
    }
    // A backslash at the very end reads as '\0' here and falls through to the bad-escape error.
    const char e = i + 1 < Text.size() ? Text[i + 1] : '\0';
    if (e == '\\') out += '\\';
    else if (e == 'n') out += '\n';
    else if (e == 'r') out += '\r';
    else if (e == 't') out += '\t';
    else if (e == 'x' && i + 3 < Text.size() && HexDigit(Text[i + 2]) >= 0 && HexDigit(Text[i + 3]) >= 0) {
      out += char(HexDigit(Text[i + 2]) * 16 + HexDigit(Text[i + 3]));
      // This skips the two digits; the shared ++i below then skips the escape letter.
      i += 2;
    } else {
      Fail("bad escape \"" + Text.substr(i, 2) + "\" (write \\\\ for a backslash)");
    }
    ++i;
  }
  return out;
}

TManifestSource ReadDescription(const std::string& FileName) {
  const bool fromStdin = FileName == "-";
  // Standard input is opened through the path /dev/stdin.
  const std::string path = fromStdin ? "/dev/stdin" : FileName;
  // A named file must be a regular file before the ini is read; standard input skips this check.
  if (!fromStdin && !std::filesystem::is_regular_file(FileName))
    Fail("cannot read description \"" + FileName + "\"");
  const TIniFile ini(path);
  bool hasRecord = false;
  // Section names compare without case; any section other than the two is an error.
  for (const std::string& section : ini.ReadSections()) {
    if (SameText(section, kRecordSection)) hasRecord = true;
    else if (!SameText(section, kPictureSection)) Fail("unknown section [" + section + "]");
  }
  if (!hasRecord) Fail(std::string("no section [") + kRecordSection + "]");
  for (const std::string& key : ini.ReadSection(kPictureSection))
    if (!SameText(key, kSoftPictureKey) && !SameText(key, kCompPictureKey))
      Fail("unknown key \"" + key + "\" in [" + kPictureSection + "]");

  TManifestSource source;
  // The record is read first because ReadPicture needs the class names it sets.
  ReadRecordSection(ini, source.Record);
  const std::filesystem::path folder =
      fromStdin ? std::filesystem::current_path() : std::filesystem::absolute(FileName).parent_path();
  source.SoftPicture = ReadPicture(ini, kSoftPictureKey, source.Record.ImgSoftTitleClassName,
                                   "ImgSoftTitleClassName", folder);
  source.CompPicture = ReadPicture(ini, kCompPictureKey, source.Record.ImgCompTitleClassName,
                                   "ImgCompTitleClassName", folder);
  return source;
}

std::string DescriptionText(const TSoftDistribution& Record, const std::string& SoftPicturePath,
                            const std::string& CompPicturePath) {
  std::string out = std::string("[") + kRecordSection + "]\n";
  // Each property in WireOrder is written, zero and empty values included, so a dump lists the
  // record in full.
  for (const TPropInfo* p : Record.PropTable()->WireOrder()) {
    const TPropValue v = p->Get(Record);
    out += p->Name + "=";
    out += p->Kind == TTypeKind::Integer ? std::to_string(std::get<int64_t>(v)) : EscapeValue(std::get<std::string>(v));
    out += "\n";
  }
  out += std::string("\n[") + kPictureSection + "]\n";
  out += std::string(kSoftPictureKey) + "=" + EscapeValue(SoftPicturePath) + "\n";
  out += std::string(kCompPictureKey) + "=" + EscapeValue(CompPicturePath) + "\n";
  return out;
}

std::string ManifestBytes(const TManifestSource& Source) {
  std::string out;
  Source.Record.WriteToStream(out);
  // The size check runs after WriteToStream, so an oversized record is built in full and then
  // refused.
  if (int64_t(out.size()) > TSoftDistribution::kRecordArea)
    Fail("the record takes " + std::to_string(out.size()) + " bytes; it must fit in the first " +
         std::to_string(TSoftDistribution::kRecordArea) + " bytes of the file");
  // Each picture gets a length even when empty, so an absent picture is four zero bytes.
  PutLength(out, Source.SoftPicture.size());
  out += Source.SoftPicture;
  PutLength(out, Source.CompPicture.size());
  out += Source.CompPicture;
  return out;
}
