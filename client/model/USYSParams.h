// System parameters: the dealer's named settings and the server's time zone.
#pragma once

#include <cstdint>
#include <string>

#include "Public/Serializer.h"

class TSYSParamItem : public TCollectionDBItem {
 public:
  const char* ClassName() const override { return "TSYSParamItem"; }
  const TPropTable* PropTable() const override;

  std::string ParamId;
  std::string ParamValue;
  int32_t State = 0;
};

class TSYSParams : public TCollectionOf<TSYSParamItem> {
 public:
  TSYSParams();
  const char* ClassName() const override { return "TSYSParams"; }

  bool Find(const std::string& ParamId, TSYSParamItem*& Item) const;
  bool GetBool(const std::string& ParamId, bool Default) const;
  int GetInt(const std::string& ParamId, int Default) const;
  std::string GetStr(const std::string& ParamId, const std::string& Default) const;

  int ServerTimeZone();
  TDateTime LocalToServer(TDateTime T);
  TDateTime ServerNow();

 private:
  // The item in force, or nullptr: a parameter whose State is not 1 counts as absent.
  const TSYSParamItem* InForce(const std::string& ParamId) const;

  int ServerZone_ = 0;  // 0: not read yet
  int LocalZone_ = 0;
};
