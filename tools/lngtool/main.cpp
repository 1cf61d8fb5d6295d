// lngtool: turns a language file into a readable table and back.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "LanguageTable.h"

namespace {

const char kHelp[] =
    "usage: lngtool dump FILE.lng\n"
    "       lngtool write TABLE FILE.lng\n"
    "\n"
    "dump   prints the entries of a language file as a table on standard output.\n"
    "write  writes a language file from a table (\"-\" reads it from standard input).\n"
    "\n"
    "The table holds one entry a line: ClassId<TAB>ResID<TAB>text, in UTF-8, in the file's\n"
    "order; \\t \\n \\r and \\\\ in a field stand for a tab, a line break, a carriage return and\n"
    "a backslash; lines starting with # are comments. The file holds its texts in GBK: a text\n"
    "with a character GBK cannot hold is refused, naming its line.\n"
    "\n"
    "Exit status: 0 on success, 1 on a bad table or file, 2 on bad usage.\n";

// Reads the stream to its end as raw bytes; used for both files and standard input.
std::string ReadAll(std::istream& In) { return {std::istreambuf_iterator<char>(In), {}}; }

std::string ReadFile(const std::string& Path) {
  // Binary mode keeps CR bytes as they are; ParseLanguageTable strips a trailing CR itself.
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read \"" + Path + "\"");
  return ReadAll(in);
}

int Dump(const std::string& Path) {
  TLanguageEntries entries;
  // The whole file is handed over as one string. A false result becomes exit status 1 through
  // main's catch.
  if (!entries.LoadFromStream(ReadFile(Path))) throw std::runtime_error("\"" + Path + "\" is not a language file");
  std::cout << DumpLanguageTable(entries);
  return 0;
}

int Write(const std::string& TablePath, const std::string& Path) {
  // "-" means standard input, as the help text says.
  const std::string table = TablePath == "-" ? ReadAll(std::cin) : ReadFile(TablePath);
  TLanguageEntries entries;
  std::string error;
  if (!ParseLanguageTable(table, entries, error)) throw std::runtime_error(TablePath + ": " + error);
  entries.FileName = Path;
  entries.SaveToFile();
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  // With no arguments the command is empty and falls through to the help text.
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    // A known command with the wrong number of arguments is not an error here: it reaches the help
    // text and status 2.
    if (command == "dump" && argc == 3) return Dump(argv[2]);
    if (command == "write" && argc == 4) return Write(argv[2], argv[3]);
  } catch (const std::exception& e) {
    // Read failures and table errors arrive as exceptions and give status 1.
    std::cerr << "lngtool: " << e.what() << "\n";
    return 1;
  }
  std::fputs(kHelp, stderr);
  return 2;
}
