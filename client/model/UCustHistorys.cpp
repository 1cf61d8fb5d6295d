/*
 * Pairs each closed-trade member with its key and lists the columns of a closed-trade statement.
 * Both are function-local statics, built on the first call and shared after it.
 */
#include "client/model/UCustHistorys.h"

// One entry for each of the 33 members, named as the member. AMOUNT, QTY and PIPS are integers,
// while the prices, DUNIT and the money figures are Doubles. THistoryTotals::Add reads AMOUNT,
// MTMPL, Comm and Prms from records filled through this table.
const TPropTable* TCustHistoryItem::PropTable() const {
  using T = TCustHistoryItem;
  static const TPropTable table({
      prop::Int("AMOUNT", &T::AMOUNT),
      prop::Str("Checksum", &T::Checksum),
      prop::Str("CLOSEBILLID", &T::CLOSEBILLID),
      prop::DateTime("CLOSEDT", &T::CLOSEDT),
      prop::Double("CLOSEPRICE", &T::CLOSEPRICE),
      prop::Double("Comm", &T::Comm),
      prop::Int("CommSett", &T::CommSett),
      prop::Str("CompId", &T::CompId),
      prop::Str("CUSTID", &T::CUSTID),
      prop::Str("CustName", &T::CustName),
      prop::Double("DUNIT", &T::DUNIT),
      prop::Int("FID", &T::FID),
      prop::Int("ITYPE", &T::ITYPE),
      prop::Int("LEVERAGE", &T::LEVERAGE),
      prop::Double("Limit", &T::Limit),
      prop::Double("MTMPL", &T::MTMPL),
      prop::Double("Netpl", &T::Netpl),
      prop::Str("OPENBILLID", &T::OPENBILLID),
      prop::DateTime("OPENDT", &T::OPENDT),
      prop::Double("OPENPRICE", &T::OPENPRICE),
      prop::Int("PIPS", &T::PIPS),
      prop::Double("Prms", &T::Prms),
      prop::Int("QTY", &T::QTY),
      prop::Int("reserved_1", &T::reserved_1),
      prop::Int("reserved_2", &T::reserved_2),
      prop::Str("reserved_3", &T::reserved_3),
      prop::Str("reserved_4", &T::reserved_4),
      prop::Double("reserved_5", &T::reserved_5),
      prop::Double("reserved_6", &T::reserved_6),
      prop::Int("STATE", &T::STATE),
      prop::Double("Stop", &T::Stop),
      prop::Str("SYMBOL", &T::SYMBOL),
      prop::Int("UNITSIZE", &T::UNITSIZE),
  });
  return &table;
}

// The statement has 24 columns in the order listed. All of its Text columns are 20 wide, and
// several names differ in case from the keys above, such as OpenPrice against OPENPRICE.
const std::vector<TStatementColumn>& TCustHistorys::StatementColumns() {
  using K = TStatementColumnKind;
  static const std::vector<TStatementColumn> columns = {
      {"FId", K::Integer},         {"OPENBILLID", K::Text, 20}, {"CLOSEBILLID", K::Text, 20},
      {"CustId", K::Text, 20},     {"Symbol", K::Text, 20},     {"itype", K::Integer},
      {"Qty", K::Integer},         {"dUnit", K::Float},         {"UnitSize", K::Integer},
      {"Amount", K::Integer},      {"OpenPrice", K::Float},     {"OPENDT", K::DateTime},
      {"CLOSEPRICE", K::Float},    {"CLOSEDT", K::DateTime},    {"Stop", K::Float},
      {"Limit", K::Float},         {"pips", K::Integer},        {"MTMpl", K::Float},
      {"Comm", K::Float},          {"Prms", K::Float},          {"Netpl", K::Float},
      {"LEVERAGE", K::Integer},    {"STATE", K::Integer},       {"TradeNum", K::Float},
  };
  return columns;
}
