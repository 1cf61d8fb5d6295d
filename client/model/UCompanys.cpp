/*
 * Describes a dealer company's fields to the serializer and the columns a statement shows for
 * companies. The property table names every field of TCompanyItem in the header's order, which is
 * alphabetical ignoring case; StatementColumns picks 21 of them, each with a kind.
 */
#include "client/model/UCompanys.h"

const TPropTable* TCompanyItem::PropTable() const {
  using T = TCompanyItem;
  // Built once on first call, with initialisation the language makes thread-safe; every item
  // returns this same table.
  static const TPropTable table({
      prop::Str("AccountId", &T::AccountId),
      prop::Str("Address", &T::Address),
      prop::Str("CheckSum", &T::CheckSum),
      prop::Str("CName", &T::CName),
      prop::Double("Comm", &T::Comm),
      prop::Double("COMMRATE", &T::COMMRATE),
      prop::Str("CompId", &T::CompId),
      prop::Int("CType", &T::CType),
      prop::Str("CustIdPrefix", &T::CustIdPrefix),
      prop::DateTime("dtLogin", &T::dtLogin),
      prop::DateTime("dtLogout", &T::dtLogout),
      prop::DateTime("dtOpen", &T::dtOpen),
      prop::Str("Email", &T::Email),
      prop::Str("Fax", &T::Fax),
      prop::Int("Grade", &T::Grade),
      prop::Str("HomePage", &T::HomePage),
      prop::Str("IPLogin", &T::IPLogin),
      prop::Str("Linker", &T::Linker),
      prop::Double("Mnmt", &T::Mnmt),
      prop::Str("Mobile", &T::Mobile),
      prop::Double("MrgLimit", &T::MrgLimit),
      prop::Double("MrgLimitRate", &T::MrgLimitRate),
      prop::Double("MRGRATE", &T::MRGRATE),
      prop::Double("MTMPLRATE", &T::MTMPLRATE),
      prop::Int("Online", &T::Online),
      prop::Str("OrderIdPrefix", &T::OrderIdPrefix),
      prop::Str("Password", &T::Password),
      prop::Str("PCompID", &T::PCompID),
      prop::Str("PCustIdPrefix", &T::PCustIdPrefix),
      prop::Str("POrderIdPrefix", &T::POrderIdPrefix),
      prop::Str("PostCode", &T::PostCode),
      prop::Str("QtyList", &T::QtyList),
      prop::Int("reserved_1", &T::reserved_1),
      prop::Int("reserved_2", &T::reserved_2),
      prop::Str("reserved_3", &T::reserved_3),
      prop::Str("reserved_4", &T::reserved_4),
      prop::Double("reserved_5", &T::reserved_5),
      prop::Double("reserved_6", &T::reserved_6),
      prop::Str("ShortName", &T::ShortName),
      prop::Int("state", &T::state),
      prop::Double("TAXRATE", &T::TAXRATE),
      prop::Str("Tel", &T::Tel),
  });
  return &table;
}

const std::vector<TStatementColumn>& TCompanys::StatementColumns() {
  using K = TStatementColumnKind;
  // Only text columns carry the third value, such as 20 for CompId and 2 for each of the four
  // prefixes; integer and float columns take none. This list is separate from the property table,
  // so Grade follows Password here rather than keeping its alphabetical place.
  static const std::vector<TStatementColumn> columns = {
      {"CompId", K::Text, 20},         {"PCompID", K::Text, 20},      {"Password", K::Text, 50},
      {"Grade", K::Integer},           {"CName", K::Text, 100},       {"ShortName", K::Text, 100},
      {"HomePage", K::Text, 100},      {"Email", K::Text, 100},       {"Address", K::Text, 100},
      {"PostCode", K::Text, 10},       {"Fax", K::Text, 50},          {"Tel", K::Text, 20},
      {"Linker", K::Text, 20},         {"Mobile", K::Text, 50},       {"Comm", K::Float},
      {"Mnmt", K::Float},              {"PCustIdPrefix", K::Text, 2}, {"POrderIdPrefix", K::Text, 2},
      {"CustIdPrefix", K::Text, 2},    {"OrderIdPrefix", K::Text, 2}, {"state", K::Integer},
  };
  return columns;
}
