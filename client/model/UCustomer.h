// The trading account and its totals recomputed from the open positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Public/Serializer.h"
#include "client/model/UStatementColumns.h"

class TCustBills;

// One trading account as the server sends it, plus links to the position lists from which the
// client derives its floating totals.
class TCustomerItem : public TCollectionDBItem {
 public:
  const char* ClassName() const override { return "TCustomerItem"; }
  const TPropTable* PropTable() const override;

  // UnitSize over 100000: a UnitSize of 100000 gives 1 and 10000 gives 0.1.
  double LotFactor() const { return UnitSize / 100000.0; }
  // Equity over used margin in percent; 0 while no margin is in use.
  virtual double RiskRatio() const;
  // IncludePending adds the pending orders' count and margin even when PendingUsesMargin is false.
  void RecalcTotals(bool IncludePending);
  // Recalculates only when Bills or PendBills reports Changed, including pending orders only
  // through PendingUsesMargin.
  void RecalcIfChanged();

  std::string Address;
  int32_t Amount = 0;
  std::string Area;
  double Balance = 0;
  std::string BankCode;
  std::string BankName;
  int32_t bCanFund = 0;
  int32_t bCanTrade = 0;
  int32_t bOnline = 0;
  std::string Checksum;
  double Comm = 0;
  double CommScale = 0;
  std::string CompId;
  std::string Currency;
  std::string CustId;
  int32_t DefaultQty = 0;
  TDateTime dtLogin = 0;
  TDateTime dtLogout = 0;
  TDateTime dtOpen = 0;
  std::string Email;
  double Equity = 0;
  std::string Fax;
  std::string FirstName;
  int32_t iCustId = 0;
  std::string IDCard;
  std::string IPLogin;
  int32_t itype = 0;
  std::string LastName;
  int32_t Leverage = 0;
  double MC = 0;
  double MinMC = 0;
  double Mnmt = 0;
  double MnmtScale = 0;
  std::string Mobile;
  double MTMpl = 0;
  double Netpl = 0;
  int32_t OpenTrades = 0;
  std::string password;
  double Prms = 0;
  int32_t Qty = 0;
  int32_t reserved_1 = 0;
  int32_t reserved_2 = 0;
  std::string reserved_3;
  std::string reserved_4;
  double reserved_5 = 0;
  double reserved_6 = 0;
  std::string Sale;
  int32_t State = 0;
  std::string Tel;
  int32_t UnitSize = 0;
  double usblMrg = 0;
  double usblMrgScale = 0;
  double usedMrg = 0;
  double usedMrgScale = 0;

  // Not on the wire.
  TCustBills* Bills = nullptr;      // open positions, not owned
  TCustBills* PendBills = nullptr;  // pending orders, not owned
  // When set, the pending orders' margin and count enter every recalculation.
  bool PendingUsesMargin = false;
  // True only after a RecalcTotals that found both lists; each recalculation clears it first.
  bool TotalsValid = false;
};

class TCustomers : public TCollectionOf<TCustomerItem> {
 public:
  const char* ClassName() const override { return "TCustomers"; }
  static const std::vector<TStatementColumn>& StatementColumns();
};
