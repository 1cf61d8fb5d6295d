// A small in-memory table: typed field definitions, rows appended or edited one at a time
// and posted, lookup of fields by name, sorting. The printed statements carry their data in it.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

enum class TFieldType { Integer, Boolean, Float, DateTime, String };

struct TFieldDef {
  std::string Name;
  TFieldType Type = TFieldType::String;
  bool ReadOnly = false;
};

// A stored value always has the alternative of its field's type; a value never set is null.
using TFieldValue = std::variant<std::monostate, int64_t, bool, double, std::string>;

class TDataTable {
 public:
  enum class TState { Inactive, Browse, Edit, Insert };

  // Field definitions can change only while the table is closed.
  void AddField(const std::string& Name, TFieldType Type, bool ReadOnly = false);
  const std::vector<TFieldDef>& Fields() const { return Fields_; }
  // Case-insensitive (ASCII); -1 / nullptr when absent.
  int FieldIndex(const std::string& Name) const;
  const TFieldDef* FindField(const std::string& Name) const;

  void Open();
  // Drops the rows.
  void Close();
  bool Active() const { return State_ != TState::Inactive; }
  TState State() const { return State_; }

  // Starts a new empty row; Post adds it at the end.
  void Append();
  // Starts editing the row at Row; Post stores it back.
  void Edit(int Row);
  void Post();
  void Cancel();

  // On the row being appended or edited. Values are converted to the field's type; an
  // unknown or read-only field, or no row being edited, throws std::runtime_error.
  void SetInteger(const std::string& Field, int64_t Value);
  void SetBoolean(const std::string& Field, bool Value);
  void SetFloat(const std::string& Field, double Value);
  void SetString(const std::string& Field, const std::string& Value);
  // Back to the null of a value never set.
  void SetNull(const std::string& Field);

  int RecordCount() const { return int(Rows_.size()); }
  bool IsNull(int Row, const std::string& Field) const;
  // A null reads as 0, False, 0.0 or the empty string.
  int64_t AsInteger(int Row, const std::string& Field) const;
  bool AsBoolean(int Row, const std::string& Field) const;
  double AsFloat(int Row, const std::string& Field) const;
  std::string AsString(int Row, const std::string& Field) const;

  // Stable ascending sort by the named fields, the first deciding first; nulls first.
  void SortBy(const std::vector<std::string>& FieldNames);

 private:
  using TRow = std::vector<TFieldValue>;
  int RequireField(const std::string& Name) const;
  void Set(const std::string& Field, const TFieldValue& Value);
  const TFieldValue& Get(int Row, const std::string& Field) const;

  std::vector<TFieldDef> Fields_;
  std::vector<TRow> Rows_;
  TState State_ = TState::Inactive;
  TRow EditRow_;
  int EditIndex_ = -1;
};
