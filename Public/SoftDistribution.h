// The distribution manifest "Distribution.dst": what the dealer brands and configures
// without rebuilding the programs, and two title pictures.
#pragma once

#include <cstdint>
#include <string>

#include "Public/Serializer.h"

// A picture as the manifest carries it: the file's bytes and the name of their format
// ("TGIFImage", "TJPEGImage" or "TBitmap"); the widgets decode it.
struct TManifestPicture {
  std::string ClassName;
  std::string Data;
  bool Empty() const { return Data.empty(); }
};

class TSoftDistribution : public TCollectionItemEx {
 public:
  // The record must lie within this many bytes at the start of the file.
  static constexpr int64_t kRecordArea = 8192;

  std::string AdminUpdateFile;
  std::string ClientUpdateFile;
  std::string ManageUpdateFile;
  std::string CompanyName;
  std::string CompHomepage;
  std::string CompShortName;
  int32_t CustPayType = 0;
  std::string CustPayUrl;
  std::string DataHost;
  std::string DataHost2;
  int32_t DataPort = 0;
  int32_t DataPort2 = 0;
  std::string ImgCompTitleClassName;
  std::string ImgSoftTitleClassName;
  std::string SoftHelpUrl;
  std::string SoftName;
  std::string SoftStatement;
  int32_t TickHPort = 0, TickHPort2 = 0, TickHPort3 = 0, TickHPort4 = 0, TickHPort5 = 0;
  int32_t TickPort = 0, TickPort2 = 0, TickPort3 = 0, TickPort4 = 0, TickPort5 = 0;
  std::string TradeHost, TradeHost2, TradeHost3, TradeHost4, TradeHost5;
  std::string TradeHostB, TradeHost2B, TradeHost3B, TradeHost4B, TradeHost5B;
  std::string TradeHostName, TradeHostName2, TradeHostName3, TradeHostName4, TradeHostName5;
  int32_t TradePort = 0, TradePort2 = 0, TradePort3 = 0, TradePort4 = 0, TradePort5 = 0;
  std::string UpdateHost;
  int32_t UpdatePort = 0;
  int32_t UserRegType = 0;
  std::string UserRegUrl;

  const char* ClassName() const override { return "TSoftDistribution"; }
  const TPropTable* PropTable() const override;

  // Reads the record and the two pictures. A file that cannot be opened throws
  // std::runtime_error. A record that does not decode keeps the properties read so far and
  // loads no picture (False); a picture of an unknown format, or cut short by the end of the
  // file, stays empty.
  bool LoadFromFile(const std::string& FileName);

  const TManifestPicture& SoftPicture() const { return SoftPicture_; }
  const TManifestPicture& CompPicture() const { return CompPicture_; }

 private:
  TManifestPicture SoftPicture_;
  TManifestPicture CompPicture_;
};

// The canonical format name matching ClassName case-insensitively, or empty.
std::string PictureFormatName(const std::string& ClassName);
