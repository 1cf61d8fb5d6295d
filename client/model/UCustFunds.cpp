/*
 * Builds the property tables that pair the fund query, fund movement and fund summary members with
 * their keys, and the column lists of the fund and fund-summary statements. Each table and list is
 * a function-local static, built once on its first call (C++ makes that first call thread-safe)
 * and handed out by pointer or reference to every later caller. Nothing here is filled per record.
 * The statement column names are spelled in a different case from the property keys, as with
 * BILLID against BillId.
 */
#include "client/model/UCustFunds.h"

// Query keys: dtStart and dtEnd are DateTime entries; CustiType, ProState and SubCust are
// integers; the rest are strings.
const TPropTable* TCustFund_Query::PropTable() const {
  using T = TCustFund_Query;
  static const TPropTable table({
      prop::Str("CompId", &T::CompId),
      prop::Str("CustId", &T::CustId),
      prop::Int("CustiType", &T::CustiType),
      prop::DateTime("dtEnd", &T::dtEnd),
      prop::DateTime("dtStart", &T::dtStart),
      prop::Int("ProState", &T::ProState),
      prop::Str("stype", &T::stype),
      prop::Int("SubCust", &T::SubCust),
  });
  return &table;
}

// One entry for each of the movement's 22 members. Every key is upper case except CompId and
// CustName. Each key matches its member's spelling, so renaming a member means changing its string
// here.
const TPropTable* TCustFundItem::PropTable() const {
  using T = TCustFundItem;
  static const TPropTable table({
      prop::Int("ACTIVE", &T::ACTIVE),
      prop::Double("AMOUNT", &T::AMOUNT),
      prop::Int("AUTODO", &T::AUTODO),
      prop::Double("BEFAMOUNT", &T::BEFAMOUNT),
      prop::Str("BILLID", &T::BILLID),
      prop::Str("BILLTYPE", &T::BILLTYPE),
      prop::Double("CLOSEPRICE", &T::CLOSEPRICE),
      prop::Str("CompId", &T::CompId),
      prop::Str("CUSTID", &T::CUSTID),
      prop::Str("CustName", &T::CustName),
      prop::Str("DES", &T::DES),
      prop::DateTime("DTCLOSE", &T::DTCLOSE),
      prop::DateTime("DTLOG", &T::DTLOG),
      prop::DateTime("DTOPEN", &T::DTOPEN),
      prop::Int("FID", &T::FID),
      prop::Str("FUNDTYPE", &T::FUNDTYPE),
      prop::Int("ITYPE", &T::ITYPE),
      prop::Double("LASTAMOUNT", &T::LASTAMOUNT),
      prop::Double("OPENPRICE", &T::OPENPRICE),
      prop::Int("QTY", &T::QTY),
      prop::Str("STYPE", &T::STYPE),
      prop::Str("SYMBOL", &T::SYMBOL),
  });
  return &table;
}

// The summary keys mix cases as they stand, such as compid and custname beside CompName and
// CustId. HBillAmount and HBillQty are integers while HBillNum is a Double.
const TPropTable* TCustFundSummItem::PropTable() const {
  using T = TCustFundSummItem;
  static const TPropTable table({
      prop::Double("Amount_AD", &T::Amount_AD),
      prop::Double("Amount_CF", &T::Amount_CF),
      prop::Double("Amount_DP", &T::Amount_DP),
      prop::Double("Amount_DV", &T::Amount_DV),
      prop::Double("Amount_FC", &T::Amount_FC),
      prop::Double("Amount_PF", &T::Amount_PF),
      prop::Double("Amount_PL", &T::Amount_PL),
      prop::Double("Amount_WH", &T::Amount_WH),
      prop::Double("Balance", &T::Balance),
      prop::Double("Balance_End", &T::Balance_End),
      prop::Double("Balance_Start", &T::Balance_Start),
      prop::Str("compid", &T::compid),
      prop::Str("CompName", &T::CompName),
      prop::Str("CustId", &T::CustId),
      prop::Str("custname", &T::custname),
      prop::DateTime("dtEnd", &T::dtEnd),
      prop::DateTime("dtStart", &T::dtStart),
      prop::Double("Equity", &T::Equity),
      prop::Int("HBillAmount", &T::HBillAmount),
      prop::Double("HBillNum", &T::HBillNum),
      prop::Int("HBillQty", &T::HBillQty),
      prop::Int("iCustId", &T::iCustId),
      prop::Double("MTMpl", &T::MTMpl),
      prop::Str("Sale", &T::Sale),
      prop::Double("usedMrg", &T::usedMrg),
  });
  return &table;
}

// The movement statement has 21 columns in the order listed. Only Text columns are given a third
// value, 20 or 10 here. The others take only a kind.
const std::vector<TStatementColumn>& TCustFunds::StatementColumns() {
  using K = TStatementColumnKind;
  static const std::vector<TStatementColumn> columns = {
      {"FId", K::Integer},        {"CustId", K::Text, 20},    {"BillId", K::Text, 20},
      {"Symbol", K::Text, 10},    {"itype", K::Integer},      {"Qty", K::Integer},
      {"OpenPrice", K::Float},    {"ClosePrice", K::Float},   {"dtOpen", K::DateTime},
      {"dtClose", K::DateTime},   {"stype", K::Text, 10},     {"Fundtype", K::Text, 10},
      {"BillType", K::Text, 10},  {"des", K::Text, 20},       {"BefAmount", K::Float},
      {"Amount", K::Float},       {"LastAmount", K::Float},   {"dtLog", K::DateTime},
      {"autodo", K::Integer},     {"Active", K::Integer},     {"dUnit", K::Float},
  };
  return columns;
}

// The summary statement also has 21 columns. HBillAmount, HBillNum, HBillQty and Sale have
// property entries above but no column here. Text widths run from 20 for the ids to 100 for the
// two names.
const std::vector<TStatementColumn>& TCustFundSumms::StatementColumns() {
  using K = TStatementColumnKind;
  static const std::vector<TStatementColumn> columns = {
      {"iCustId", K::Integer},       {"CustId", K::Text, 20},     {"compid", K::Text, 20},
      {"CompName", K::Text, 100},    {"custname", K::Text, 100},  {"dtStart", K::DateTime},
      {"dtEnd", K::DateTime},        {"Balance_Start", K::Float}, {"Amount_DP", K::Float},
      {"Amount_WH", K::Float},       {"Amount_PL", K::Float},     {"Amount_CF", K::Float},
      {"Amount_PF", K::Float},       {"Amount_FC", K::Float},     {"Amount_AD", K::Float},
      {"Amount_DV", K::Float},       {"Balance_End", K::Float},   {"Balance", K::Float},
      {"Equity", K::Float},          {"usedMrg", K::Float},       {"MTMpl", K::Float},
  };
  return columns;
}
