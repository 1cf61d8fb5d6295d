// mkmanifest: writes "Distribution.dst" manifests from a text description and prints them back.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "ManifestText.h"

namespace {

const char kHelp[] =
    "usage: mkmanifest write DESC.ini|- OUT.dst\n"
    "       mkmanifest dump X.dst\n"
    "\n"
    "write  builds a manifest from a description (\"-\" reads it from standard input).\n"
    "dump   prints the description of a manifest on standard output; the title pictures are\n"
    "       written beside X.dst as X.dst.soft.<ext> and X.dst.comp.<ext> and named by their\n"
    "       full paths, so that \"mkmanifest dump X.dst | mkmanifest write - Y.dst\" copies X.\n"
    "\n"
    "The description is an ini file:\n"
    "  [Distribution]   one key per manifest property (SoftName=..., TradePort=..., ...);\n"
    "                   integers in decimal; a missing key is 0 or empty.\n"
    "  [Pictures]       SoftPicture=PATH and CompPicture=PATH, the product and company title\n"
    "                   pictures (GIF, JPEG or BMP, as ImgSoftTitleClassName and\n"
    "                   ImgCompTitleClassName say: TGIFImage, TJPEGImage or TBitmap); a\n"
    "                   relative path is taken from the description's folder; empty or\n"
    "                   absent: no picture.\n"
    "Text values are bytes (GBK) taken as they are, except for the escapes \\\\ \\n \\r \\t\n"
    "and \\xHH; a backslash that starts none of them is an error.\n"
    "\n"
    "Exit status: 0 on success, 1 on a bad description or file, 2 on bad usage.\n";

// Bad usage prints the help to standard error with status 2, while --help prints it to standard
// output with status 0.
int Usage() {
  std::fputs(kHelp, stderr);
  return 2;
}

// Any class name other than the GIF and JPEG ones gets .bmp.
std::string PictureExtension(const std::string& className) {
  if (className == "TGIFImage") return ".gif";
  if (className == "TJPEGImage") return ".jpg";
  return ".bmp";
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // trunc replaces an existing file. The state is checked after close, so a failure while flushing
  // is reported too.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write \"" + path + "\"");
}

// Writes a picture beside the manifest; its full path, or empty when there is none.
std::string SavePicture(const std::string& manifest, const char* which, const TManifestPicture& picture) {
  // With no picture, no file is written and the path stays empty, which ReadDescription reads back
  // as no picture.
  if (picture.Empty()) return {};
  // For a manifest X.dst with a TJPEGImage soft picture the file is X.dst.soft.jpg under the
  // absolute path, so the printed description works from any folder.
  const std::string path =
      std::filesystem::absolute(manifest).string() + "." + which + PictureExtension(picture.ClassName);
  WriteFile(path, picture.Data);
  return path;
}

int Write(const std::string& description, const std::string& output) {
  // The whole manifest is built in memory before the output is opened, so a bad description leaves
  // an existing output file untouched.
  const std::string bytes = ManifestBytes(ReadDescription(description));
  WriteFile(output, bytes);
  return 0;
}

int Dump(const std::string& manifest) {
  TSoftDistribution record;
  // The pictures are written before the description is printed, so their paths exist when a piped
  // write reads them.
  if (!record.LoadFromFile(manifest)) throw std::runtime_error("\"" + manifest + "\": the record does not decode");
  const std::string soft = SavePicture(manifest, "soft", record.SoftPicture());
  const std::string comp = SavePicture(manifest, "comp", record.CompPicture());
  std::cout << DescriptionText(record, soft, comp);
  std::cout.flush();
  // The flush makes a failed write to standard output show in the stream state, giving status 1.
  return std::cout ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  try {
    // A wrong argument count for either command falls through to Usage and status 2.
    if (command == "write" && argc == 4) return Write(argv[2], argv[3]);
    if (command == "dump" && argc == 3) return Dump(argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkmanifest: %s\n", e.what());
    return 1;
  }
  return Usage();
}
