/*
 * Keeps typed rows that change only through one edit buffer: Append or Edit fills EditRow_, the
 * Set methods convert each value into its field's type, and Post moves the buffer into Rows_. The
 * anonymous helpers do every conversion in and out, so the As readers convert back from the stored
 * alternative. Fields change only while the table is closed, and Close drops all rows, so each row
 * holds one value per field.
 */
#include "Public/DataTable.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "Public/ToolsUtils.h"

namespace {

[[noreturn]] void NotValid(const std::string& text, const char* what) {
  throw std::runtime_error("'" + text + "' is not a valid " + what + " value");
}

int64_t ParseInteger(const std::string& s) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  // strtoll sets errno on overflow; the empty check keeps "" from passing as 0, and *end catches
  // trailing text, so "12x" throws.
  if (s.empty() || *end || errno) NotValid(s, "integer");
  return v;
}

double ParseFloat(const std::string& s) {
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (s.empty() || *end) NotValid(s, "floating point");
  return v;
}

bool ParseBoolean(const std::string& s) {
  if (SameText(s, "True")) return true;
  if (SameText(s, "False")) return false;
  NotValid(s, "boolean");
}

// At most 15 significant digits, with trailing zeros dropped: 0.5 prints "0.5" and 1e20 prints
// "1e+20".
std::string FloatText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

int64_t ToInteger(const TFieldValue& v) {
  if (auto i = std::get_if<int64_t>(&v)) return *i;
  if (auto b = std::get_if<bool>(&v)) return *b;
  // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  if (auto d = std::get_if<double>(&v)) return std::llround(*d);
  if (auto s = std::get_if<std::string>(&v)) return ParseInteger(*s);
  // A null ends here as 0, as it does in ToFloat, and as the empty string in ToString.
  return 0;
}

double ToFloat(const TFieldValue& v) {
  if (auto i = std::get_if<int64_t>(&v)) return double(*i);
  if (auto b = std::get_if<bool>(&v)) return *b;
  if (auto d = std::get_if<double>(&v)) return *d;
  if (auto s = std::get_if<std::string>(&v)) return ParseFloat(*s);
  return 0;
}

bool ToBoolean(const TFieldValue& v) {
  // Text converts only when SameText matches "True" or "False", so "1" throws; any other value,
  // null included, is true when ToFloat is non-zero.
  if (auto s = std::get_if<std::string>(&v)) return ParseBoolean(*s);
  if (auto b = std::get_if<bool>(&v)) return *b;
  return ToFloat(v) != 0;
}

std::string ToString(const TFieldValue& v) {
  if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto b = std::get_if<bool>(&v)) return *b ? "True" : "False";
  if (auto d = std::get_if<double>(&v)) return FloatText(*d);
  if (auto s = std::get_if<std::string>(&v)) return *s;
  return {};
}

TFieldValue ConvertTo(TFieldType type, const TFieldValue& v) {
  switch (type) {
    case TFieldType::Integer: return ToInteger(v);
    case TFieldType::Boolean: return ToBoolean(v);
    case TFieldType::Float:
    // DateTime is stored as a double, like Float.
    case TFieldType::DateTime: return ToFloat(v);
    case TFieldType::String: return ToString(v);
  }
  return {};
}

}  // namespace

void TDataTable::AddField(const std::string& Name, TFieldType Type, bool ReadOnly) {
  // Rows are indexed by field position, so adding a field while rows exist would leave them one
  // value short.
  if (Active()) throw std::runtime_error("Cannot perform this operation on an open dataset");
  if (FieldIndex(Name) >= 0) throw std::runtime_error("Duplicate field name '" + Name + "'");
  Fields_.push_back({Name, Type, ReadOnly});
}

int TDataTable::FieldIndex(const std::string& Name) const {
  for (size_t i = 0; i < Fields_.size(); ++i)
    if (SameText(Fields_[i].Name, Name)) return int(i);
  return -1;
}

const TFieldDef* TDataTable::FindField(const std::string& Name) const {
  const int i = FieldIndex(Name);
  return i < 0 ? nullptr : &Fields_[size_t(i)];
}

int TDataTable::RequireField(const std::string& Name) const {
  const int i = FieldIndex(Name);
  if (i < 0) throw std::runtime_error("Field '" + Name + "' not found");
  return i;
}

void TDataTable::Open() {
  if (!Active()) State_ = TState::Browse;
}

void TDataTable::Close() {
  Rows_.clear();
  EditRow_.clear();
  EditIndex_ = -1;
  State_ = TState::Inactive;
}

void TDataTable::Append() {
  if (!Active()) throw std::runtime_error("Cannot perform this operation on a closed dataset");
  // A pending row is posted, not dropped, before the new one starts.
  if (State_ != TState::Browse) Post();
  EditRow_.assign(Fields_.size(), TFieldValue{});
  EditIndex_ = -1;
  State_ = TState::Insert;
}

void TDataTable::Edit(int Row) {
  if (!Active()) throw std::runtime_error("Cannot perform this operation on a closed dataset");
  // Checked before the implicit Post, so Row is judged against the count without a pending
  // appended row.
  if (Row < 0 || Row >= RecordCount()) throw std::out_of_range("Row index out of range");
  if (State_ != TState::Browse) Post();
  EditRow_ = Rows_[size_t(Row)];
  EditIndex_ = Row;
  State_ = TState::Edit;
}

void TDataTable::Post() {
  if (State_ == TState::Insert) Rows_.push_back(std::move(EditRow_));
  else if (State_ == TState::Edit) Rows_[size_t(EditIndex_)] = std::move(EditRow_);
  else return;
  // Empties the moved-from buffer and returns to Browse; in Browse or Inactive, Post has already
  // returned before this point.
  Cancel();
}

void TDataTable::Cancel() {
  // A closed table must stay closed rather than turn to Browse.
  if (State_ == TState::Inactive) return;
  EditRow_.clear();
  EditIndex_ = -1;
  State_ = TState::Browse;
}

void TDataTable::Set(const std::string& Field, const TFieldValue& Value) {
  if (State_ != TState::Edit && State_ != TState::Insert)
    throw std::runtime_error("Dataset not in edit or insert mode");
  const int i = RequireField(Field);
  const TFieldDef& def = Fields_[size_t(i)];
  if (def.ReadOnly) throw std::runtime_error("Field '" + def.Name + "' cannot be modified");
  // A null is stored as null, so SetNull on an Integer field keeps IsNull true; a conversion that
  // throws leaves the old value in place.
  EditRow_[size_t(i)] = std::holds_alternative<std::monostate>(Value) ? Value : ConvertTo(def.Type, Value);
}

void TDataTable::SetInteger(const std::string& Field, int64_t Value) { Set(Field, Value); }
void TDataTable::SetBoolean(const std::string& Field, bool Value) { Set(Field, Value); }
void TDataTable::SetFloat(const std::string& Field, double Value) { Set(Field, Value); }
void TDataTable::SetString(const std::string& Field, const std::string& Value) { Set(Field, Value); }
void TDataTable::SetNull(const std::string& Field) { Set(Field, TFieldValue{}); }

const TFieldValue& TDataTable::Get(int Row, const std::string& Field) const {
  if (Row < 0 || Row >= RecordCount()) throw std::out_of_range("Row index out of range");
  // The returned reference is invalidated when Post appends a row or SortBy moves rows.
  return Rows_[size_t(Row)][size_t(RequireField(Field))];
}

bool TDataTable::IsNull(int Row, const std::string& Field) const {
  return std::holds_alternative<std::monostate>(Get(Row, Field));
}
int64_t TDataTable::AsInteger(int Row, const std::string& Field) const { return ToInteger(Get(Row, Field)); }
bool TDataTable::AsBoolean(int Row, const std::string& Field) const { return ToBoolean(Get(Row, Field)); }
double TDataTable::AsFloat(int Row, const std::string& Field) const { return ToFloat(Get(Row, Field)); }
std::string TDataTable::AsString(int Row, const std::string& Field) const { return ToString(Get(Row, Field)); }

void TDataTable::SortBy(const std::vector<std::string>& FieldNames) {
  // Posting first sorts the pending row with the rest; names are resolved before sorting, so an
  // unknown one throws with the rows untouched.
  Post();
  std::vector<size_t> keys;
  for (const std::string& name : FieldNames) keys.push_back(size_t(RequireField(name)));
  // Values of one field share one alternative (or are null, the lowest), so the
  // variant's own ordering is the field's ordering.
  std::stable_sort(Rows_.begin(), Rows_.end(), [&keys](const TRow& a, const TRow& b) {
    for (size_t k : keys) {
      // Ties fall through to the next key; strings compare bytewise, so "B" sorts before "a".
      if (a[k] < b[k]) return true;
      if (b[k] < a[k]) return false;
    }
    return false;
  });
}
