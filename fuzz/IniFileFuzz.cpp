// Ini files as found on disk: any bytes load, every value reads as text, number and flag,
// and writing the file back keeps every section and value as it was read.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Public/IniFile.h"
#include "fuzz/ScratchFile.h"

namespace {

// Everything a reader can see: each section once, its keys, and each key's value as read.
std::vector<std::string> Contents(const TIniFile& Ini) {
  std::vector<std::string> All;
  for (const std::string& Section : Ini.ReadSections()) {
    if (!Ini.SectionExists(Section)) std::abort();
    All.push_back("[" + Section + "]");
    for (const std::string& Key : Ini.ReadSection(Section)) {
      if (!Ini.ValueExists(Section, Key)) std::abort();
      All.push_back(Key + "=" + Ini.ReadString(Section, Key, "") + "|" +
                    std::to_string(Ini.ReadInteger(Section, Key, -7)) + "|" +
                    std::to_string(Ini.ReadFloat(Section, Key, -7.5)) + "|" +
                    std::to_string(Ini.ReadBool(Section, Key, false)));
    }
  }
  return All;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const std::string FileName = ScratchFileName("fuzz_ini_file.ini");
  {
    std::ofstream Out(FileName, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
  }
  std::vector<std::string> Before;
  {
    TIniFile Ini(FileName);
    Before = Contents(Ini);
    if (!Ini.UpdateFile()) std::abort();
  }
  const TIniFile Again(FileName);
  if (Contents(Again) != Before) std::abort();
  return 0;
}
