// A small ini reader/writer with the semantics of the Windows profile functions: section
// and key names compare case-insensitively (ASCII), the file's order is kept, values are
// byte strings, the first of duplicate sections or keys is the one read.
#pragma once

#include <string>
#include <vector>

class TIniFile {
 public:
  // Loads FileName when it exists; a missing or unreadable file is an empty ini.
  explicit TIniFile(std::string FileName);
  // Saves pending writes (see UpdateFile); a failure is lost silently.
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::string& FileName() const { return FileName_; }

  // Values are trimmed; one pair of enclosing quotes (' or ") is removed.
  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) const;
  // Decimal, or hexadecimal after "0x"; Default when absent or not a whole 32-bit number.
  int ReadInteger(const std::string& Section, const std::string& Ident, int Default) const;
  // An integer, true when non-zero.
  bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;
  // '.' is the decimal separator whatever the locale.
  double ReadFloat(const std::string& Section, const std::string& Ident, double Default) const;

  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
  void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
  void WriteBool(const std::string& Section, const std::string& Ident, bool Value);  // "1" / "0"

  bool SectionExists(const std::string& Section) const;
  bool ValueExists(const std::string& Section, const std::string& Ident) const;
  // The keys of Section in file order.
  std::vector<std::string> ReadSection(const std::string& Section) const;
  // The section names in file order, each once.
  std::vector<std::string> ReadSections() const;
  void EraseSection(const std::string& Section);

  // Writes the contents back with CRLF line ends (through a temporary file, so a failure
  // leaves the old file whole). False when the file cannot be written.
  bool UpdateFile();

 private:
  struct TLine {
    bool IsKey = false;
    std::string Key;    // when IsKey
    std::string Value;  // when IsKey: the trimmed text after '='
    std::string Text;   // otherwise: the line as read (comment, blank, stray text)
  };
  struct TSection {
    std::string Name;
    std::vector<TLine> Lines;
  };

  void Load();
  TSection* FindSection(const std::string& Name);
  const TSection* FindSection(const std::string& Name) const;
  const TLine* FindKey(const std::string& Section, const std::string& Ident) const;

  std::string FileName_;
  std::vector<std::string> Preamble_;  // lines before the first section
  std::vector<TSection> Sections_;
  bool Modified_ = false;
};
