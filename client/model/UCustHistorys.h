// Closed trades.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Public/Serializer.h"
#include "client/model/UStatementColumns.h"

// One closed trade, linking its opening and closing bill ids, with prices, times, size and money
// figures. THistoryFilter treats ITYPE 0 as one side and any other value as the other.
class TCustHistoryItem : public TCollectionDBItem {
 public:
  const char* ClassName() const override { return "TCustHistoryItem"; }
  const TPropTable* PropTable() const override;

  int32_t AMOUNT = 0;
  std::string Checksum;
  std::string CLOSEBILLID;
  TDateTime CLOSEDT = 0;
  double CLOSEPRICE = 0;
  double Comm = 0;
  int32_t CommSett = 0;
  std::string CompId;
  std::string CUSTID;
  std::string CustName;
  double DUNIT = 0;
  int32_t FID = 0;
  int32_t ITYPE = 0;
  int32_t LEVERAGE = 0;
  double Limit = 0;
  double MTMPL = 0;
  double Netpl = 0;
  std::string OPENBILLID;
  TDateTime OPENDT = 0;
  double OPENPRICE = 0;
  int32_t PIPS = 0;
  double Prms = 0;
  int32_t QTY = 0;
  int32_t reserved_1 = 0;
  int32_t reserved_2 = 0;
  std::string reserved_3;
  std::string reserved_4;
  double reserved_5 = 0;
  double reserved_6 = 0;
  int32_t STATE = 0;
  double Stop = 0;
  std::string SYMBOL;
  int32_t UNITSIZE = 0;
};

// The closed trades shown on the history tab, with the statement layout for them.
class TCustHistorys : public TCollectionOf<TCustHistoryItem> {
 public:
  const char* ClassName() const override { return "TCustHistorys"; }
  static const std::vector<TStatementColumn>& StatementColumns();
};
