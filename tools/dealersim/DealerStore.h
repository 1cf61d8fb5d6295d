// The simulator's database: one SQLite table per record class, one column per declared
// property (named like it), so the database reads like the records that travel.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
class TCollectionItemEx;

namespace dealersim {

class TDealerStore {
 public:
  // Opens or creates the database at Path (":memory:" for none on disk). Throws
  // std::runtime_error when it cannot be opened.
  explicit TDealerStore(const std::string& Path);
  ~TDealerStore();
  TDealerStore(const TDealerStore&) = delete;
  TDealerStore& operator=(const TDealerStore&) = delete;

  // Creates the table of Proto's class unless it exists; Keys name the primary key.
  void CreateTable(const std::string& Table, const TCollectionItemEx& Proto,
                   const std::vector<std::string>& Keys);
  bool TableEmpty(const std::string& Table);
  // Inserts the record or replaces the one with the same key.
  void Save(const std::string& Table, const TCollectionItemEx& Item);
  void Remove(const std::string& Table, const std::string& KeyColumn, const std::string& Key);

  // Every row of Table in insertion order.
  template <class TItem>
  std::vector<std::unique_ptr<TItem>> LoadAll(const std::string& Table) {
    std::vector<std::unique_ptr<TItem>> items;
    ForEachRow(Table, [&]() -> TCollectionItemEx& { return *items.emplace_back(std::make_unique<TItem>()); });
    return items;
  }

  // Several changes as one transaction: all their rows are written, or none.
  void Begin();
  void Commit();
  void Rollback();
  bool InTransaction() const;

 private:
  void ForEachRow(const std::string& Table, const std::function<TCollectionItemEx&()>& NewItem);
  void Exec(const std::string& Sql);

  sqlite3* Db_ = nullptr;
};

}  // namespace dealersim
