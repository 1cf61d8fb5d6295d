// Dealer companies: the system's top company and the customer's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Public/Serializer.h"
#include "client/model/UStatementColumns.h"

// One company; PropTable in the .cpp lists every field below under the same name.
class TCompanyItem : public TCollectionDBItem {
 public:
  const char* ClassName() const override { return "TCompanyItem"; }
  const TPropTable* PropTable() const override;

  std::string AccountId;
  std::string Address;
  std::string CheckSum;
  std::string CName;
  double Comm = 0;
  double COMMRATE = 0;
  std::string CompId;
  int32_t CType = 0;
  std::string CustIdPrefix;
  // The three TDateTime fields start at 0, TDateTime's day zero, until something is loaded.
  TDateTime dtLogin = 0;
  TDateTime dtLogout = 0;
  TDateTime dtOpen = 0;
  std::string Email;
  std::string Fax;
  int32_t Grade = 0;
  std::string HomePage;
  std::string IPLogin;
  std::string Linker;
  double Mnmt = 0;
  std::string Mobile;
  double MrgLimit = 0;
  double MrgLimitRate = 0;
  double MRGRATE = 0;
  double MTMPLRATE = 0;
  int32_t Online = 0;
  std::string OrderIdPrefix;
  std::string Password;
  std::string PCompID;
  std::string PCustIdPrefix;
  std::string POrderIdPrefix;
  std::string PostCode;
  std::string QtyList;
  // The reserved_* fields are listed in the property table like the others.
  int32_t reserved_1 = 0;
  int32_t reserved_2 = 0;
  std::string reserved_3;
  std::string reserved_4;
  double reserved_5 = 0;
  double reserved_6 = 0;
  std::string ShortName;
  int32_t state = 0;
  double TAXRATE = 0;
  std::string Tel;
};

// A collection of TCompanyItem; StatementColumns is static, so the column list needs no instance
// and is the same for all.
class TCompanys : public TCollectionOf<TCompanyItem> {
 public:
  const char* ClassName() const override { return "TCompanys"; }
  static const std::vector<TStatementColumn>& StatementColumns();
};
