/*
 * Reads the distribution manifest into a TSoftDistribution and lists the names under which its
 * fields are stored. PropTable hands out one shared table that pairs each text or integer field
 * with its name. LoadFromFile clears both pictures and decodes the record from the first
 * kRecordArea bytes. It then seeks to where the record ends and reads two length-prefixed pictures
 * in order: the soft title, then the company title. Each picture is kept only when its class name
 * maps to a known image format.
 */
#include "Public/SoftDistribution.h"

#include <fstream>
#include <vector>

#include "Public/ToolsUtils.h"

namespace {

using T = TSoftDistribution;

// Declared by meaning; the wire order is the table's sorted order.
const TPropTable& SoftDistributionTable() {
  // A function-local static, built on the first call and shared by every TSoftDistribution, since
  // PropTable returns its address rather than a copy.
  static const TPropTable table({
      prop::Str("SoftName", &T::SoftName),
      prop::Str("SoftStatement", &T::SoftStatement),
      prop::Str("SoftHelpUrl", &T::SoftHelpUrl),
      prop::Str("CompanyName", &T::CompanyName),
      prop::Str("CompShortName", &T::CompShortName),
      prop::Str("CompHomepage", &T::CompHomepage),
      prop::Str("ImgSoftTitleClassName", &T::ImgSoftTitleClassName),
      prop::Str("ImgCompTitleClassName", &T::ImgCompTitleClassName),
      prop::Int("CustPayType", &T::CustPayType),
      prop::Str("CustPayUrl", &T::CustPayUrl),
      prop::Int("UserRegType", &T::UserRegType),
      prop::Str("UserRegUrl", &T::UserRegUrl),

      prop::Str("TradeHostName", &T::TradeHostName),
      prop::Str("TradeHost", &T::TradeHost),
      prop::Str("TradeHostB", &T::TradeHostB),
      prop::Int("TradePort", &T::TradePort),
      prop::Int("TickPort", &T::TickPort),
      prop::Int("TickHPort", &T::TickHPort),
      prop::Str("TradeHostName2", &T::TradeHostName2),
      prop::Str("TradeHost2", &T::TradeHost2),
      prop::Str("TradeHost2B", &T::TradeHost2B),
      prop::Int("TradePort2", &T::TradePort2),
      prop::Int("TickPort2", &T::TickPort2),
      prop::Int("TickHPort2", &T::TickHPort2),
      prop::Str("TradeHostName3", &T::TradeHostName3),
      prop::Str("TradeHost3", &T::TradeHost3),
      prop::Str("TradeHost3B", &T::TradeHost3B),
      prop::Int("TradePort3", &T::TradePort3),
      prop::Int("TickPort3", &T::TickPort3),
      prop::Int("TickHPort3", &T::TickHPort3),
      prop::Str("TradeHostName4", &T::TradeHostName4),
      prop::Str("TradeHost4", &T::TradeHost4),
      prop::Str("TradeHost4B", &T::TradeHost4B),
      prop::Int("TradePort4", &T::TradePort4),
      prop::Int("TickPort4", &T::TickPort4),
      prop::Int("TickHPort4", &T::TickHPort4),
      prop::Str("TradeHostName5", &T::TradeHostName5),
      prop::Str("TradeHost5", &T::TradeHost5),
      prop::Str("TradeHost5B", &T::TradeHost5B),
      prop::Int("TradePort5", &T::TradePort5),
      prop::Int("TickPort5", &T::TickPort5),
      prop::Int("TickHPort5", &T::TickHPort5),

      prop::Str("DataHost", &T::DataHost),
      prop::Int("DataPort", &T::DataPort),
      prop::Str("DataHost2", &T::DataHost2),
      prop::Int("DataPort2", &T::DataPort2),

      prop::Str("UpdateHost", &T::UpdateHost),
      prop::Int("UpdatePort", &T::UpdatePort),
      prop::Str("ClientUpdateFile", &T::ClientUpdateFile),
      prop::Str("AdminUpdateFile", &T::AdminUpdateFile),
      prop::Str("ManageUpdateFile", &T::ManageUpdateFile),
  });
  return table;
}

// Reads one picture (length, then bytes). False when the file ends before the picture does:
// nothing after it can be read. A length is checked against the bytes left before anything
// is allocated for it.
bool ReadPicture(std::istream& in, std::streamoff fileSize, const std::string& className,
                 TManifestPicture& picture) {
  int32_t len = 0;
  // The length is four raw bytes in host byte order. When the file ends inside them the caller
  // gets false, so the second picture is not attempted.
  if (!in.read(reinterpret_cast<char*>(&len), sizeof len)) return false;
  // Zero or a negative length means no picture. The picture stays empty, and true lets the next
  // picture still be read from the following bytes.
  if (len <= 0) return true;
  // For example, fileSize 1000 with the stream at 900 leaves 100 bytes, so a length of 200 is
  // refused before the string is sized.
  if (len > fileSize - std::streamoff(in.tellg())) return false;
  const std::string format = PictureFormatName(className);
  if (format.empty()) {
    // Skipping the bytes keeps the stream aligned, so the next picture's length is read from the
    // right place even though this one stays empty.
    in.seekg(len, std::ios::cur);
    return true;
  }
  std::string data(size_t(len), '\0');
  if (!in.read(data.data(), len)) return false;
  // The stored name is the canonical spelling from PictureFormatName, not the manifest's own
  // casing.
  picture.ClassName = format;
  picture.Data = std::move(data);
  return true;
}

}  // namespace

// Returns the literal's spelling, so "tjpegimage" gives "TJPEGImage"; any other name gives an
// empty string.
std::string PictureFormatName(const std::string& ClassName) {
  for (const char* name : {"TGIFImage", "TJPEGImage", "TBitmap"})
    if (SameText(ClassName, name)) return name;
  return {};
}

const TPropTable* TSoftDistribution::PropTable() const { return &SoftDistributionTable(); }

bool TSoftDistribution::LoadFromFile(const std::string& FileName) {
  // Only the pictures are reset. Properties keep whatever they held until the decoder overwrites
  // them, so a failed load does not leave a previous file's pictures behind.
  SoftPicture_ = {};
  CompPicture_ = {};
  std::ifstream file(FileName, std::ios::binary);
  if (!file) throw std::runtime_error("Cannot open file \"" + FileName + "\"");
  file.seekg(0, std::ios::end);
  // The total size bounds every picture length that ReadPicture accepts.
  const std::streamoff fileSize = file.tellg();
  file.seekg(0);

  // The decoder gets the bytes actually read, so a record cut short by the end of the file
  // fails instead of being completed with bytes that are not in it.
  std::vector<uint8_t> head(static_cast<size_t>(kRecordArea));
  // A file shorter than kRecordArea stops the read early and sets eof and fail; gcount then holds
  // the bytes that did arrive.
  file.read(reinterpret_cast<char*>(head.data()), kRecordArea);
  int64_t recordLen = 0;
  // On success recordLen is used as the file offset where the pictures begin.
  if (!ReadObjectFromBuf(head.data(), int64_t(file.gcount()), recordLen)) return false;

  // The short read above may have set eof and fail. Without clear(), the seek and every later read
  // would fail and both pictures would stay empty.
  file.clear();
  file.seekg(recordLen);
  // The company picture is read only when the soft picture returned true, because after a
  // cut-short picture the stream position is no longer known. Picture failures still end in true.
  if (ReadPicture(file, fileSize, ImgSoftTitleClassName, SoftPicture_))
    ReadPicture(file, fileSize, ImgCompTitleClassName, CompPicture_);
  return true;
}
