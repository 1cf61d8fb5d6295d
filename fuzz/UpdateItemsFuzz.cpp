// Update lists from the update server: any bytes decode or are refused, and an item judged
// safe names a file that stays inside the program folder as the system will see the path.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Public/ToolsUtils.h"
#include "updater/UUpdateItem.h"

namespace {

const std::string kProgramDir = "/opt/qmx";

// The path as the kernel takes it: up to its first NUL.
bool InsideProgramDir(const std::string& Local) {
  const std::filesystem::path Seen = std::filesystem::path(Local.c_str()).lexically_normal();
  const std::filesystem::path Rel = Seen.lexically_relative(kProgramDir);
  return !Rel.empty() && *Rel.begin() != ".." && Rel != "." && Seen.filename() != "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TUpdateItems Items;
  if (!Items.LoadFromStream(std::string(reinterpret_cast<const char*>(Data), Size))) return 0;
  for (int i = 0; i < Items.Count(); ++i) {
    const TUpdateItem& Item = *Items.Items(i);
    if (IsSafeLocalName(Item) && !InsideProgramDir(JoinPath({kProgramDir, Item.DesPath, Item.FileName})))
      std::abort();
  }
  return 0;
}
