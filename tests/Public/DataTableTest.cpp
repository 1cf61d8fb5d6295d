/*
 * Tests TDataTable's edit states, field lookup that ignores letter case, conversion of set values
 * to the column's type and stable sorting, then the copying of collection items into table rows.
 * TTrade supplies one property of each kind through its property table, and CopyToDataSet and
 * SaveToDataSet match those property names to StatementTable's columns regardless of letter case.
 * Each test builds its own table from StatementTable, since fields cannot be added once a table is
 * open.
 */
#include "Public/DataTable.h"

#include <gtest/gtest.h>

#include <functional>

#include "Public/Serializer.h"

namespace {

class TTrade : public TCollectionDBItem {
 public:
  int32_t FId = 0;
  int64_t Ticket = 0;
  bool Closed = false;
  double Amount = 0;
  TDateTime dtOpen = 0;
  std::string Symbol;
  std::string Memo;

  const char* ClassName() const override { return "TTrade"; }
  // The property table links each name to its member; the table's column names must match these
  // names, letter case aside, for CopyToDataSet to fill them.
  const TPropTable* PropTable() const override {
    static const TPropTable table({
        prop::Int("FId", &TTrade::FId),
        prop::Int64("Ticket", &TTrade::Ticket),
        prop::Bool("Closed", &TTrade::Closed),
        prop::Double("Amount", &TTrade::Amount),
        prop::DateTime("dtOpen", &TTrade::dtOpen),
        prop::Str("Symbol", &TTrade::Symbol),
        prop::Str("Memo", &TTrade::Memo),
    });
    return &table;
  }
};

class TTrades : public TCollectionOf<TTrade> {
 public:
  const char* ClassName() const override { return "TTrades"; }
};

// An item with an empty property table, which CopyToDataSet and SaveToDataSet refuse.
class TNoProps : public TCollectionDBItem {
 public:
  const char* ClassName() const override { return "TNoProps"; }
  const TPropTable* PropTable() const override {
    static const TPropTable table(std::vector<TPropInfo>{});
    return &table;
  }
};

// The statement's columns: record fields in other letter case, one read-only, one extra.
TDataTable StatementTable() {
  TDataTable t;
  t.AddField("FID", TFieldType::Integer);
  t.AddField("ticket", TFieldType::Integer);
  t.AddField("Closed", TFieldType::Boolean);
  t.AddField("AMOUNT", TFieldType::Float);
  t.AddField("DTOPEN", TFieldType::DateTime);
  t.AddField("Symbol", TFieldType::String);
  // The third argument makes Memo read-only: setting it throws, and copying an item leaves it
  // null.
  t.AddField("Memo", TFieldType::String, true);
  t.AddField("TradeNum", TFieldType::Float);
  return t;
}

TTrade Trade(int32_t id, const std::string& symbol, double amount) {
  TTrade t;
  t.FId = id;
  // Id 3 gives Ticket 5000000003, beyond 32 bits, so the Integer column is shown holding a 64-bit
  // value; odd ids are closed.
  t.Ticket = 5000000000LL + id;
  t.Closed = id % 2 == 1;
  t.Amount = amount;
  t.dtOpen = 45000.0 + id;
  t.Symbol = symbol;
  t.Memo = "m";
  return t;
}

TEST(DataTable, StatesFollowOpenAppendEditPost) {
  TDataTable t = StatementTable();
  EXPECT_EQ(t.State(), TDataTable::TState::Inactive);
  // Rows can be appended only once the table is open.
  EXPECT_THROW(t.Append(), std::runtime_error);
  t.Open();
  EXPECT_EQ(t.State(), TDataTable::TState::Browse);
  EXPECT_THROW(t.AddField("Late", TFieldType::Integer), std::runtime_error);
  EXPECT_THROW(t.SetInteger("FID", 1), std::runtime_error);  // no row being edited

  t.Append();
  EXPECT_EQ(t.State(), TDataTable::TState::Insert);
  t.SetInteger("fid", 1);
  // The appended row is counted only after Post.
  EXPECT_EQ(t.RecordCount(), 0);
  t.Post();
  EXPECT_EQ(t.State(), TDataTable::TState::Browse);
  ASSERT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(t.AsInteger(0, "FID"), 1);
  EXPECT_TRUE(t.IsNull(0, "Symbol"));

  t.Edit(0);
  EXPECT_EQ(t.State(), TDataTable::TState::Edit);
  t.SetString("symbol", "EUR");
  // Cancel drops the edit, so the symbol stays empty.
  t.Cancel();
  EXPECT_EQ(t.AsString(0, "Symbol"), "");
  t.Edit(0);
  t.SetString("symbol", "EUR");
  t.Post();
  EXPECT_EQ(t.AsString(0, "Symbol"), "EUR");
  t.Edit(0);
  t.SetNull("Symbol");
  t.Post();
  EXPECT_TRUE(t.IsNull(0, "Symbol"));

  t.Close();
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_FALSE(t.Active());
}

TEST(DataTable, FieldsAreFoundInAnyCaseAndGuarded) {
  TDataTable t = StatementTable();
  ASSERT_NE(t.FindField("tradenum"), nullptr);
  EXPECT_EQ(t.FindField("tradenum")->Name, "TradeNum");
  EXPECT_EQ(t.FieldIndex("Nope"), -1);
  EXPECT_THROW(t.AddField("SYMBOL", TFieldType::String), std::runtime_error);
  t.Open();
  t.Append();
  EXPECT_THROW(t.SetString("Memo", "x"), std::runtime_error);
  EXPECT_THROW(t.SetString("Nope", "x"), std::runtime_error);
}

TEST(DataTable, ValuesAreConvertedToTheFieldType) {
  // Each case sets a value through a setter of another type and reads it back as string and float:
  // 2.6 into the integer FID rounds to 3, and 5 into the boolean Closed reads True.
  struct Case {
    const char* field;
    std::function<void(TDataTable&)> set;
    std::string asString;
    double asFloat;
  } cases[] = {
      {"FID", [](TDataTable& t) { t.SetFloat("FID", 2.6); }, "3", 3},
      {"FID", [](TDataTable& t) { t.SetString("FID", "-12"); }, "-12", -12},
      {"Closed", [](TDataTable& t) { t.SetInteger("Closed", 5); }, "True", 1},
      {"Closed", [](TDataTable& t) { t.SetString("Closed", "false"); }, "False", 0},
      {"AMOUNT", [](TDataTable& t) { t.SetInteger("AMOUNT", 7); }, "7", 7},
      {"AMOUNT", [](TDataTable& t) { t.SetString("AMOUNT", "0.25"); }, "0.25", 0.25},
      {"Symbol", [](TDataTable& t) { t.SetFloat("Symbol", 1.5); }, "1.5", 1.5},
  };
  for (const Case& c : cases) {
    TDataTable t = StatementTable();
    t.Open();
    t.Append();
    c.set(t);
    t.Post();
    EXPECT_EQ(t.AsString(0, c.field), c.asString) << c.field;
    EXPECT_EQ(t.AsFloat(0, c.field), c.asFloat) << c.field;
  }
  TDataTable t = StatementTable();
  t.Open();
  t.Append();
  // Text that does not parse as the column's type throws instead of storing a value.
  EXPECT_THROW(t.SetString("FID", "12x"), std::runtime_error);
  EXPECT_THROW(t.SetString("Closed", "yes"), std::runtime_error);
}

TEST(DataTable, SortsStablyByFieldsNullsFirst) {
  TDataTable t = StatementTable();
  t.Open();
  const struct {
    const char* symbol;
    double amount;
    int id;
  } rows[] = {{"GBP", 2, 1}, {"EUR", 2, 2}, {"EUR", 1, 3}, {nullptr, 5, 4}, {"EUR", 1, 5}};
  for (const auto& r : rows) {
    t.Append();
    if (r.symbol) t.SetString("Symbol", r.symbol);
    t.SetFloat("Amount", r.amount);
    t.SetInteger("FID", r.id);
    t.Post();
  }
  // Worked order: the null symbol (id 4) comes first, then EUR by amount, with ids 3 and 5 tied at
  // 1 kept in insert order, then EUR at 2 (id 2) and GBP (id 1).
  t.SortBy({"symbol", "amount"});
  std::vector<int64_t> ids;
  for (int i = 0; i < t.RecordCount(); ++i) ids.push_back(t.AsInteger(i, "FID"));
  EXPECT_EQ(ids, (std::vector<int64_t>{4, 3, 5, 2, 1}));
  EXPECT_THROW(t.SortBy({"Nope"}), std::runtime_error);
}

TEST(DataTable, CopyToDataSetFillsWritableFieldsByName) {
  TDataTable t = StatementTable();
  const TTrade trade = Trade(3, "XAU", 1.5);
  // A copy needs an item with properties and an open table with a row being edited; each failing
  // case returns false.
  EXPECT_FALSE(CopyToDataSet(&trade, nullptr));
  EXPECT_FALSE(CopyToDataSet(&trade, &t));  // closed
  t.Open();
  EXPECT_FALSE(CopyToDataSet(&trade, &t));  // not editing
  t.Append();
  const TNoProps none;
  EXPECT_FALSE(CopyToDataSet(&none, &t));
  EXPECT_FALSE(CopyToDataSet(nullptr, &t));

  ASSERT_TRUE(CopyToDataSet(&trade, &t));
  // TradeNum has no property in TTrade, so it is set by hand.
  t.SetFloat("TradeNum", 0.5);
  t.Post();
  EXPECT_EQ(t.AsInteger(0, "FID"), 3);
  EXPECT_EQ(t.AsInteger(0, "Ticket"), 5000000003LL);
  EXPECT_TRUE(t.AsBoolean(0, "Closed"));
  EXPECT_EQ(t.AsFloat(0, "Amount"), 1.5);
  EXPECT_EQ(t.AsFloat(0, "dtOpen"), 45003.0);
  EXPECT_EQ(t.AsString(0, "Symbol"), "XAU");
  EXPECT_TRUE(t.IsNull(0, "Memo"));  // read-only: left alone
  EXPECT_EQ(t.AsFloat(0, "TradeNum"), 0.5);
}

TEST(DataTable, SaveToDataSetPostsOneRowPerItem) {
  TTrades trades;
  for (int i = 1; i <= 3; ++i) trades.AddItem()->Assign(Trade(i, "S" + std::to_string(i), i * 0.1));
  TDataTable t = StatementTable();
  t.Open();
  // Each item is appended and posted as its own row, in collection order.
  ASSERT_TRUE(trades.SaveToDataSet(t));
  ASSERT_EQ(t.RecordCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t.AsInteger(i, "FID"), i + 1);
    EXPECT_EQ(t.AsString(i, "Symbol"), "S" + std::to_string(i + 1));
  }
  EXPECT_EQ(t.State(), TDataTable::TState::Browse);

  class TNoPropsList : public TCollectionOf<TNoProps> {};
  TNoPropsList none;
  none.AddItem();
  // The refused save adds no row.
  EXPECT_FALSE(none.SaveToDataSet(t));
  EXPECT_EQ(t.RecordCount(), 3);
}

}  // namespace
