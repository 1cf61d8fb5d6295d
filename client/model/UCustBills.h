// Orders and positions ("bills"): the open-position and pending-order lists, merged from
// the server's updates and revalued on every quote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Public/Serializer.h"
#include "client/model/UStatementColumns.h"

class TProducts;
class TProductItem;

class TCustBillItem : public TCollectionDBItem {
 public:
  const char* ClassName() const override { return "TCustBillItem"; }
  const TPropTable* PropTable() const override;

  std::string AlertAlias;
  std::string AlertEmail;
  int32_t Amount = 0;
  std::string BillId;
  std::string Checksum;
  int32_t CloseAmount = 0;
  double ClosePrice = 0;
  int32_t CloseQty = 0;
  double Comm = 0;
  std::string CompId;
  std::string CustId;
  std::string CustName;
  TDateTime dtOpen = 0;
  double dUnit = 0;
  int32_t FId = 0;
  int32_t itype = 0;
  int32_t Leverage = 0;
  double Limit = 0;
  double MTMpl = 0;
  double OpenPrice = 0;
  int32_t pips = 0;
  double Price = 0;
  double Prms = 0;
  int32_t Qty = 0;
  std::string RefBillId;
  TDateTime ReOpenDt = 0;
  int32_t reserved_1 = 0;
  int32_t reserved_2 = 0;
  std::string reserved_3;
  std::string reserved_4;
  double reserved_5 = 0;
  double reserved_6 = 0;
  int32_t State = 0;
  double Stop = 0;
  int32_t StopMPips = 0;
  std::string stype;
  std::string Symbol;
  int32_t UnitSize = 0;
  double usedMrg = 0;
  TDateTime validDt = 0;

  // Not on the wire: US dollars per pip of the open amount.
  double PipValue = 0;
};

class TCustBills : public TCollectionOf<TCustBillItem> {
 public:
  explicit TCustBills(bool Pending = false) : Pending(Pending) {}
  const char* ClassName() const override { return "TCustBills"; }

  bool IndexOfBill(const std::string& BillId, int& Index) const;
  bool FindBill(const std::string& BillId, TCustBillItem*& Item) const;
  // The caller holds the lock.
  void DeleteBill(const std::string& BillId);
  void MergeFrom(const TCustBills& Source);
  void Recompute(TCustBillItem& Bill);
  void UpdateTick(const TTick& Tick, bool& Changed) override;
  // Also fills a "LIMIT_" column, when the table has one, with the bill's Limit.
  bool SaveToDataSet(TDataTable& DataSet) override;
  static const std::vector<TStatementColumn>& StatementColumns();
  // What closing Qty units of Bill at Product's price realises, as the dealer books it: the
  // floating profit of the open amount less that of the amount left open, each to the cent, so
  // that no cent appears or vanishes between the parts. Qty at or above the open units closes all.
  static double CloseProfit(const TCustBillItem& Bill, const TProductItem& Product, int32_t Qty);

  TProducts* Products = nullptr;  // not owned
  bool Changed = false;
  const bool Pending;

 private:
  static void Revalue(TCustBillItem& Bill, const TProductItem& Product);
  static void Reprice(TCustBillItem& Bill, const TProductItem& Product);
};

// The selection sent with a bill or closed-trade query.
class TCustBill_Query : public TCollectionDBItem {
 public:
  const char* ClassName() const override { return "TCustBill_Query"; }
  const TPropTable* PropTable() const override;

  int32_t BillState = 0;
  std::string CompId;
  std::string CustId;
  int32_t CustiType = 0;
  TDateTime dtEnd = 0;
  TDateTime dtStart = 0;
  int32_t subCust = 0;
  std::string Symbol;
};
