// Fund movements, their period summaries and the fund query.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Public/Serializer.h"
#include "client/model/UStatementColumns.h"

// The selection sent with a fund query: company and customer ids, a dtStart to dtEnd period, and
// integer filters. It serialises through its PropTable like the records it returns.
class TCustFund_Query : public TCollectionDBItem {
 public:
  const char* ClassName() const override { return "TCustFund_Query"; }
  const TPropTable* PropTable() const override;

  std::string CompId;
  std::string CustId;
  int32_t CustiType = 0;
  TDateTime dtEnd = 0;
  TDateTime dtStart = 0;
  int32_t ProState = 0;
  std::string stype;
  int32_t SubCust = 0;
};

// One fund movement as the server sends it. Members are named exactly as their keys, mostly upper
// case, so the table in UCustFunds.cpp maps them one to one.
class TCustFundItem : public TCollectionDBItem {
 public:
  const char* ClassName() const override { return "TCustFundItem"; }
  const TPropTable* PropTable() const override;

  int32_t ACTIVE = 0;
  double AMOUNT = 0;
  int32_t AUTODO = 0;
  double BEFAMOUNT = 0;
  std::string BILLID;
  std::string BILLTYPE;
  double CLOSEPRICE = 0;
  std::string CompId;
  std::string CUSTID;
  std::string CustName;
  std::string DES;
  TDateTime DTCLOSE = 0;
  TDateTime DTLOG = 0;
  TDateTime DTOPEN = 0;
  int32_t FID = 0;
  std::string FUNDTYPE;
  int32_t ITYPE = 0;
  double LASTAMOUNT = 0;
  double OPENPRICE = 0;
  int32_t QTY = 0;
  std::string STYPE;
  std::string SYMBOL;
};

// The fund movements. StatementColumns gives the fixed column layout of a statement built from
// them.
class TCustFunds : public TCollectionOf<TCustFundItem> {
 public:
  const char* ClassName() const override { return "TCustFunds"; }
  static const std::vector<TStatementColumn>& StatementColumns();
};

// A row of totals per customer over a dtStart to dtEnd period, identified by both iCustId and
// CustId, with one Amount_ field for each kind of amount the server totals.
class TCustFundSummItem : public TCollectionDBItem {
 public:
  const char* ClassName() const override { return "TCustFundSummItem"; }
  const TPropTable* PropTable() const override;

  double Amount_AD = 0;
  double Amount_CF = 0;
  double Amount_DP = 0;
  double Amount_DV = 0;
  double Amount_FC = 0;
  double Amount_PF = 0;
  double Amount_PL = 0;
  double Amount_WH = 0;
  double Balance = 0;
  double Balance_End = 0;
  double Balance_Start = 0;
  std::string compid;
  std::string CompName;
  std::string CustId;
  std::string custname;
  TDateTime dtEnd = 0;
  TDateTime dtStart = 0;
  double Equity = 0;
  int32_t HBillAmount = 0;
  double HBillNum = 0;
  int32_t HBillQty = 0;
  int32_t iCustId = 0;
  double MTMpl = 0;
  std::string Sale;
  double usedMrg = 0;
};

// The period summaries, with their own statement layout.
class TCustFundSumms : public TCollectionOf<TCustFundSummItem> {
 public:
  const char* ClassName() const override { return "TCustFundSumms"; }
  static const std::vector<TStatementColumn>& StatementColumns();
};
