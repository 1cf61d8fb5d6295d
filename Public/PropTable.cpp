/*
 * Builds per-class property tables from declared entries and keeps two pointer indexes into them.
 * Both indexes are sorted by WireNameLess, one with events and one without. NumbersPlausible walks
 * a record's table to check its floating-point values.
 */
#include "Public/PropTable.h"

#include <algorithm>
#include <cmath>

#include "Public/TextUtils.h"

bool WireNameLess(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Clearing bit 0x20 maps a-z onto A-Z, so "abc" and "ABC" tie; digits become 0x10-0x19 and
    // sort before letters.
    const unsigned x = static_cast<unsigned char>(a[i]) & 0xDFu;
    const unsigned y = static_cast<unsigned char>(b[i]) & 0xDFu;
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

TPropTable::TPropTable(std::vector<TPropInfo> props) : Declared_(std::move(props)) {
  BuildOrder();
}

TPropTable::TPropTable(const TPropTable& ancestor, std::vector<TPropInfo> own)
    : Declared_(ancestor.Declared_) {
  Declared_.insert(Declared_.end(), std::make_move_iterator(own.begin()),
                   std::make_move_iterator(own.end()));
  // BuildOrder runs after all appends, since inserting may reallocate Declared_ and move the
  // entries the pointers would target.
  BuildOrder();
}

TPropTable::TPropTable(const TPropTable& other) : Declared_(other.Declared_) { BuildOrder(); }

void TPropTable::BuildOrder() {
  AllInNameOrder_.clear();
  for (const TPropInfo& p : Declared_) AllInNameOrder_.push_back(&p);
  // Stable, so that the order never depends on the sort's whims should two names fold alike.
  std::stable_sort(AllInNameOrder_.begin(), AllInNameOrder_.end(),
                   [](const TPropInfo* a, const TPropInfo* b) { return WireNameLess(a->Name, b->Name); });
  WireOrder_.clear();
  for (const TPropInfo* p : AllInNameOrder_)
    if (p->Kind != TTypeKind::Method) WireOrder_.push_back(p);
}

const TPropInfo* TPropTable::Find(const std::string& name) const {
  // Searched in declared order, so an ancestor's entry wins over a descendant's entry of the same
  // name.
  for (const TPropInfo& p : Declared_)
    if (SameText(p.Name, name)) return &p;
  return nullptr;
}

bool NumbersPlausible(const TPersistentEx& Record, std::string& Field) {
  constexpr long double kLargest = 1e12L;
  const TPropTable* Table = Record.PropTable();
  if (!Table) return true;
  for (const TPropInfo& Prop : Table->Declared()) {
    if (Prop.Kind != TTypeKind::Float || !Prop.Get) continue;
    const long double Value = std::get<long double>(Prop.Get(Record));
    // NaN and infinities fail isfinite; 1e12 passes and 1.5e12 fails.
    if (std::isfinite(Value) && std::fabs(Value) <= kLargest) continue;
    Field = Prop.Name;
    return false;
  }
  return true;
}
