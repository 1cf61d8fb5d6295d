/*
 * Converts a language file's entries to and from a plain UTF-8 table. DumpLanguageTable writes a
 * comment header, then one line per entry with each field turned from GBK into UTF-8 and escaped.
 * ParseLanguageTable reads the lines back and skips blank and # lines. It splits each line on its
 * first two tabs, unescapes each field and turns it back into GBK. It refuses a line whose ClassId
 * and ResID repeat an earlier line, ignoring case. Escaping keeps a tab or line break inside a
 * text from splitting or ending a dumped line.
 */
#include "LanguageTable.h"

#include <map>
#include <sstream>
#include <utility>

#include "Public/AnsiCodec.h"
#include "Public/ToolsUtils.h"

namespace {

const char kHeader[] =
    "# Language table: one entry a line, ClassId<TAB>ResID<TAB>text, in UTF-8.\n"
    "# An empty ClassId is a global text. In a text, \\t \\n \\r and \\\\ stand for a tab, a line\n"
    "# break, a carriage return and a backslash. Lines starting with # are comments.\n";

// The backslash is escaped too, so Unescape can tell an escape from a literal backslash: a text
// holding C:\x dumps as C:\\x.
std::string Escape(const std::string& Text) {
  std::string out;
  for (char c : Text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

// A backslash must be followed by t, n, r or another backslash. A lone backslash at the end (the
// ++i reaching the size) or any other letter makes the field invalid, and Text is then left
// holding a partial result.
bool Unescape(const std::string& Field, std::string& Text) {
  Text.clear();
  for (size_t i = 0; i < Field.size(); ++i) {
    if (Field[i] != '\\') {
      Text += Field[i];
      continue;
    }
    if (++i == Field.size()) return false;
    switch (Field[i]) {
      case 't': Text += '\t'; break;
      case 'n': Text += '\n'; break;
      case 'r': Text += '\r'; break;
      case '\\': Text += '\\'; break;
      default: return false;
    }
  }
  return true;
}

// GBK bytes for Utf8, or false when a character has no GBK form (the codec would write '?').
bool ToGbk(const std::string& Utf8, std::string& Gbk) {
  // The check fails exactly when the round trip changes the text, so one unmappable character
  // anywhere refuses the whole field.
  Gbk = Utf8ToGbk(Utf8);
  return GbkToUtf8(Gbk) == Utf8;
}

}  // namespace

std::string DumpLanguageTable(const TLanguageEntries& Entries) {
  std::string table = kHeader;
  // Entries go out in collection order, unsorted, so the table lines follow the file's own order.
  for (int i = 0; i < Entries.Count(); ++i) {
    const TResItem& e = *Entries.Items(i);
    table += Escape(GbkToUtf8(e.ClassId)) + '\t' + Escape(GbkToUtf8(e.ResID)) + '\t' +
             Escape(GbkToUtf8(e.Resource)) + '\n';
  }
  return table;
}

bool ParseLanguageTable(const std::string& Table, TLanguageEntries& Entries, std::string& Error) {
  std::istringstream in(Table);
  std::string line;
  std::map<std::pair<std::string, std::string>, int> seen;  // pair, upper-cased → line
  for (int number = 1; std::getline(in, line); ++number) {
    // Removes one trailing CR, so CRLF tables parse the same as LF ones.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto fail = [&](const std::string& Why) {
      Error = "line " + std::to_string(number) + ": " + Why;
      return false;
    };
    if (!IsValidUtf8(line)) return fail("not UTF-8");
    const size_t tab1 = line.find('\t');
    // tab2 stays npos when there is no first tab. The third field takes the rest of the line, so
    // any further raw tab is kept inside the text.
    const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) return fail("expected ClassId, ResID and text separated by tabs");
    std::string fields[3];
    if (!Unescape(line.substr(0, tab1), fields[0]) || !Unescape(line.substr(tab1 + 1, tab2 - tab1 - 1), fields[1]) ||
        !Unescape(line.substr(tab2 + 1), fields[2]))
      return fail("a backslash that starts none of \\t \\n \\r \\\\");
    std::string gbk[3];
    // ClassId and ResID must pass the GBK round trip as well as the text.
    for (int f = 0; f < 3; ++f)
      if (!ToGbk(fields[f], gbk[f])) return fail("\"" + fields[f] + "\" holds a character the GBK code page cannot hold");
    // Keys are compared upper-cased, so Main/OK and MAIN/ok count as one pair; the map keeps the
    // first line number for the message.
    const auto [at, added] = seen.emplace(std::make_pair(UpperCase(gbk[0]), UpperCase(gbk[1])), number);
    if (!added) return fail("the pair repeats line " + std::to_string(at->second));
    // An entry is appended only after all checks on its line pass, but entries from earlier lines
    // stay appended when a later line fails.
    TResItem& e = *Entries.AddItem();
    e.ClassId = gbk[0];
    e.ResID = gbk[1];
    e.Resource = gbk[2];
  }
  return true;
}
