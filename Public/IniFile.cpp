/*
 * Loads an ini file into an ordered model made of a preamble and of sections holding key and text
 * lines, answers reads from that model, and writes it back whole. Every lookup goes through
 * FindSection and FindKey, which return the first case-insensitive match, so duplicates further
 * down are kept but never read. Writes only change the model and set Modified_; UpdateFile, called
 * directly or by the destructor, rebuilds the text and replaces the file through a temporary copy.
 */
#include "Public/IniFile.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <utility>

#include "Public/TextUtils.h"

namespace {

std::string Unquote(const std::string& v) {
  // "'abc'" gives abc, but a mismatched "abc' or a lone quote stays as it is.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// A whole 32-bit number: optional sign, then decimal digits or "0x" and hex digits. Hex may
// use the full 32 bits (0xFFFFFFFF is -1), as the profile readers have always allowed.
bool ParseInt(const std::string& text, int& out) {
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  // The size check leaves a bare "0x" in base 10, where from_chars stops after the 0 and the
  // trailing x fails the parse.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  // A decimal may reach 0x80000000 only when negative, so "-2147483648" parses; hex is taken as 32
  // bits, so "0xFFFFFFFF" gives -1 and "-0x10" gives -16.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  if (v > limit) return false;
  int64_t signedValue = base == 16 ? static_cast<int32_t>(static_cast<uint32_t>(v)) : static_cast<int64_t>(v);
  out = static_cast<int>(negative ? -signedValue : signedValue);
  return true;
}

}  // namespace

TIniFile::TIniFile(std::string FileName) : FileName_(std::move(FileName)) { Load(); }

TIniFile::~TIniFile() {
  if (Modified_) UpdateFile();
}

void TIniFile::Load() {
  std::ifstream in(FileName_, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // getline splits at LF only, so lines from a CRLF file keep a CR that has to be stripped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = Trim(line);
    if (t.size() >= 2 && t.front() == '[') {
      std::string::size_type close = t.find(']');
      if (close != std::string::npos) {
        // Anything after the ']' is dropped: "[ Main ] ;x" becomes section "Main".
        Sections_.push_back({Trim(t.substr(1, close - 1)), {}});
        continue;
      }
    }
    TLine l;
    std::string::size_type eq = t.find('=');
    // A line starting with ';', or one with '=' before the first section, is kept as raw text.
    if (eq != std::string::npos && t[0] != ';' && !Sections_.empty()) {
      l.IsKey = true;
      l.Key = Trim(t.substr(0, eq));
      l.Value = Trim(t.substr(eq + 1));
    } else {
      l.Text = line;
    }
    if (Sections_.empty())
      Preamble_.push_back(line);
    else
      Sections_.back().Lines.push_back(std::move(l));
  }
}

TIniFile::TSection* TIniFile::FindSection(const std::string& Name) {
  for (TSection& s : Sections_)
    if (SameText(s.Name, Name)) return &s;
  return nullptr;
}

const TIniFile::TSection* TIniFile::FindSection(const std::string& Name) const {
  return const_cast<TIniFile*>(this)->FindSection(Name);
}

const TIniFile::TLine* TIniFile::FindKey(const std::string& Section, const std::string& Ident) const {
  const TSection* s = FindSection(Section);
  if (!s) return nullptr;
  for (const TLine& l : s->Lines)
    if (l.IsKey && SameText(l.Key, Ident)) return &l;
  return nullptr;
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const {
  const TLine* l = FindKey(Section, Ident);
  // Only a found value is unquoted; Default is returned exactly as given.
  return l ? Unquote(l->Value) : Default;
}

int TIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) const {
  int v = 0;
  return ParseInt(ReadString(Section, Ident, ""), v) ? v : Default;
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
  // Default becomes 1 or 0, so an absent or unparsable value such as "yes" returns it unchanged,
  // while "2" reads as true.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const std::string& Section, const std::string& Ident, double Default) const {
  double v = 0;
  return TryStrToFloat(ReadString(Section, Ident, ""), v) ? v : Default;
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) {
  // Set even when the value does not change, so the destructor will rewrite the file.
  Modified_ = true;
  TSection* s = FindSection(Section);
  if (!s) {
    Sections_.push_back({Section, {}});
    s = &Sections_.back();
  }
  auto lastKey = s->Lines.end();
  for (auto it = s->Lines.begin(); it != s->Lines.end(); ++it) {
    if (!it->IsKey) continue;
    if (SameText(it->Key, Ident)) {
      // Only the first matching key changes; a duplicate further down stays as it was.
      it->Value = Value;
      return;
    }
    lastKey = it;
  }
  // After the section's last key, so blank lines and comments before the next section stay there.
  auto at = lastKey == s->Lines.end() ? s->Lines.begin() : lastKey + 1;
  // With no key in the section yet, the new key goes first, before any comments; for lines [a=1,
  // ;c], writing b gives [a=1, b=..., ;c].
  TLine l;
  l.IsKey = true;
  l.Key = Ident;
  l.Value = Value;
  s->Lines.insert(at, std::move(l));
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

void TIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

bool TIniFile::SectionExists(const std::string& Section) const { return FindSection(Section) != nullptr; }

bool TIniFile::ValueExists(const std::string& Section, const std::string& Ident) const {
  return FindKey(Section, Ident) != nullptr;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& Section) const {
  std::vector<std::string> keys;
  if (const TSection* s = FindSection(Section))
    for (const TLine& l : s->Lines)
      if (l.IsKey) keys.push_back(l.Key);
  return keys;
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const TSection& s : Sections_)
    if (FindSection(s.Name) == &s) names.push_back(s.Name);
  return names;
}

void TIniFile::EraseSection(const std::string& Section) {
  // Every copy goes, so that a duplicate further down does not take the erased one's place.
  std::erase_if(Sections_, [&](const TSection& s) {
    if (!SameText(s.Name, Section)) return false;
    Modified_ = true;
    return true;
  });
}

bool TIniFile::UpdateFile() {
  std::string text;
  for (const std::string& l : Preamble_) text += l + "\r\n";
  for (const TSection& s : Sections_) {
    // Headers and key lines are rebuilt from their parts: "[ Main ]" comes back as "[Main]" and "a
    // = 1" as "a=1", while quotes stay because Value keeps them.
    text += "[" + s.Name + "]\r\n";
    for (const TLine& l : s.Lines) text += (l.IsKey ? l.Key + "=" + l.Value : l.Text) + "\r\n";
  }
  const std::string temp = FileName_ + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Checked after close, so a failed open, write or flush all count; the partial temporary file
    // is then removed.
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  // The old file is replaced only by a fully written copy; Modified_ stays set on failure, so a
  // later call or the destructor tries again.
  if (std::rename(temp.c_str(), FileName_.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  Modified_ = false;
  return true;
}
