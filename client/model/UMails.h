// Broadcast mails of the dealer.
#pragma once

#include <cstdint>
#include <string>

#include "Public/Serializer.h"

// One dealer mail record of text, time and integer fields; each member is spelled as its key in
// UMails.cpp.
class TMailItem : public TCollectionDBItem {
 public:
  const char* ClassName() const override { return "TMailItem"; }
  const TPropTable* PropTable() const override;

  std::string content;
  int32_t cType = 0;
  TDateTime dt = 0;
  TDateTime dtEnd = 0;
  TDateTime dtStart = 0;
  int32_t FId = 0;
  int32_t itype = 0;
  std::string mailfrom;
  std::string mailto;
  std::string remark;
  int32_t sendok = 0;
  int32_t state = 0;
  std::string subject;
};

// The mail list; unlike the statement lists it declares no StatementColumns.
class TMails : public TCollectionOf<TMailItem> {
 public:
  const char* ClassName() const override { return "TMails"; }
};
