#include "updater/UUpdateItem.h"

#include <vector>

const TPropTable* TUpdateItem::PropTable() const {
  static const TPropTable Table({
      prop::Str("CheckSum", &TUpdateItem::CheckSum),
      prop::Str("DesPath", &TUpdateItem::DesPath),
      prop::Str("FileName", &TUpdateItem::FileName),
      prop::Int("FileSize", &TUpdateItem::FileSize),
      prop::Int("NeedRestart", &TUpdateItem::NeedRestart),
      prop::Str("SourcePath", &TUpdateItem::SourcePath),
      prop::Str("Version", &TUpdateItem::Version),
  });
  return &Table;
}

namespace {

bool IsSeparator(char C) { return C == '/' || C == '\\'; }

std::vector<std::string> Segments(const std::string& Path) {
  std::vector<std::string> Result(1);
  for (char C : Path) {
    if (IsSeparator(C))
      Result.emplace_back();
    else
      Result.back() += C;
  }
  return Result;
}

// A relative path whose every segment stays where it is put. The file system reads a name
// only up to a NUL, so a path holding one is not the path checked here.
bool IsSafeRelative(const std::string& Path) {
  if (Path.find('\0') != std::string::npos) return false;
  if (!Path.empty() && IsSeparator(Path.front())) return false;
  for (const std::string& Segment : Segments(Path))
    if (Segment == ".." || Segment.find(':') != std::string::npos) return false;
  return true;
}

bool HasName(const std::string& FileName) {
  const std::string Last = Segments(FileName).back();
  return !Last.empty() && Last != ".";
}

}  // namespace

bool IsSafeLocalName(const TUpdateItem& Item) {
  return IsSafeRelative(Item.DesPath) && IsSafeRelative(Item.FileName) && HasName(Item.FileName);
}
