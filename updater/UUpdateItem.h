// One file of the update list, and the list itself as the server keeps it: a block of
// TUpdateItem records.
#pragma once

#include <cstdint>
#include <string>

#include "Public/Serializer.h"

class TUpdateItem : public TCollectionItemEx {
 public:
  const char* ClassName() const override { return "TUpdateItem"; }
  const TPropTable* PropTable() const override;

  std::string CheckSum;    // MD5 of the contents, hexadecimal, any letter case
  std::string DesPath;     // local folder, relative to the program folder
  std::string FileName;    // the same on the server and locally
  int32_t FileSize = 0;
  int32_t NeedRestart = 0;
  std::string SourcePath;  // folder on the FTP server
  std::string Version;
};

class TUpdateItems : public TCollectionOf<TUpdateItem, TCollectionEx> {
 public:
  const char* ClassName() const override { return "TUpdateItems"; }
};

// True when DesPath and FileName name a file inside the program folder: no root, no drive,
// no "..", and a file name at all. The list comes from the network and is not trusted.
bool IsSafeLocalName(const TUpdateItem& Item);
