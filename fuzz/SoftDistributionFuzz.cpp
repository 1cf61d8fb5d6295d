// Manifest files as the dealer ships them: any bytes load or are refused, a picture's length
// never allocates beyond the file, and a picture is kept only in a known format.
#include <cstdlib>
#include <fstream>
#include <string>

#include "Public/SoftDistribution.h"
#include "fuzz/ScratchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const std::string FileName = ScratchFileName("fuzz_soft_distribution.dst");
  {
    std::ofstream Out(FileName, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
  }
  TSoftDistribution Manifest;
  if (!Manifest.LoadFromFile(FileName)) return 0;
  for (const TManifestPicture* Picture : {&Manifest.SoftPicture(), &Manifest.CompPicture()}) {
    if (Picture->Data.size() > Size) std::abort();
    if (!Picture->Empty() && PictureFormatName(Picture->ClassName) != Picture->ClassName) std::abort();
  }
  return 0;
}
