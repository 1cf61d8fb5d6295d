// The account's records and lists for one run of the client: filled by the download after
// login, kept current by the trading server's pushes, read by the desk and the statements.
#pragma once

#include <cstdint>

#include "client/model/UCompParams.h"
#include "client/model/UCompanys.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UCustomer.h"
#include "client/model/UMails.h"
#include "client/model/UProducts.h"
#include "client/model/USYSParams.h"

class TSessionData {
 public:
  // Positions and orders revalue with the products; the account adds them up. The lists are
  // declared before the account so that they outlive it.
  TSessionData();
  TSessionData(const TSessionData&) = delete;
  TSessionData& operator=(const TSessionData&) = delete;

  TSYSParams Params;
  TCompanyItem RootCompany;  // the dealer, whose name heads the statements
  TCompanyItem Company;      // the account's own company
  TCompParams CompParams;
  TProducts Products;
  TCustBills Bills{false};
  TCustBills PendBills{true};
  TCustHistorys Historys;
  TMails Mails;
  TCustomerItem Customer;

  // Read from the parameters at download.
  int32_t PendBillUseMrg = 0;
  bool BatchCloseAll = false;
};
