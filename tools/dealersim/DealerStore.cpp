/*
 * Stores records in SQLite by reading each record's property table. CreateTable turns the stored
 * properties, in wire order, into columns. Save binds the same properties into an INSERT OR
 * REPLACE. ForEachRow matches result columns back to properties by name. Every statement is
 * prepared through TStatement, and any SQLite failure is thrown as std::runtime_error carrying the
 * message and the SQL. Begin, Commit, Rollback and InTransaction let callers group several saves
 * into one change or join a change that is already open.
 */
#include "tools/dealersim/DealerStore.h"

#include <sqlite3.h>

#include <stdexcept>

#include "Public/Serializer.h"

namespace dealersim {

namespace {

// Makes a name into an SQL identifier, so Symbol becomes "Symbol" and names that clash with
// keywords still work as table or column names.
std::string Quoted(const std::string& Name) { return "\"" + Name + "\""; }

// Callers only reach this through Stored properties, so the default case serves plain strings.
const char* ColumnType(TTypeKind Kind) {
  switch (Kind) {
    case TTypeKind::Integer:
    case TTypeKind::Int64:
    case TTypeKind::Enumeration:
      return "INTEGER";
    case TTypeKind::Float:
      return "REAL";
    default:
      return "TEXT";
  }
}

// The one test of which properties become columns. CreateTable, Save and ForEachRow all apply it,
// so columns, bound values and values read back stay the same set. A property without both
// accessors, or of any other kind or string subtype, is neither written nor read.
bool Stored(const TPropInfo& Prop) {
  return Prop.Get && Prop.Set &&
         (Prop.Kind == TTypeKind::Integer || Prop.Kind == TTypeKind::Int64 ||
          Prop.Kind == TTypeKind::Enumeration || Prop.Kind == TTypeKind::Float ||
          (Prop.Kind == TTypeKind::String && Prop.Subtype == int(TStrType::Plain)));
}

// Owns one prepared statement and finalizes it when it goes out of scope, including when a later
// step throws. Preparation errors throw from the constructor with the offending SQL.
class TStatement {
 public:
  TStatement(sqlite3* Db, const std::string& Sql) {
    if (sqlite3_prepare_v2(Db, Sql.c_str(), int(Sql.size()), &Stmt_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(Db) + " in " + Sql);
  }
  ~TStatement() { sqlite3_finalize(Stmt_); }
  sqlite3_stmt* operator*() const { return Stmt_; }

 private:
  sqlite3_stmt* Stmt_ = nullptr;
};

}  // namespace

TDealerStore::TDealerStore(const std::string& Path) {
  // sqlite3_open can hand back a handle even when it fails, so it is closed before throwing; a
  // null handle means SQLite could not allocate one.
  if (sqlite3_open(Path.c_str(), &Db_) != SQLITE_OK) {
    const std::string message = Db_ ? sqlite3_errmsg(Db_) : "out of memory";
    sqlite3_close(Db_);
    throw std::runtime_error("database " + Path + ": " + message);
  }
  // WAL lets readers run beside the writer; with synchronous NORMAL a commit is not synced to disk
  // on its own.
  Exec("PRAGMA journal_mode=WAL");
  Exec("PRAGMA synchronous=NORMAL");
}

TDealerStore::~TDealerStore() { sqlite3_close(Db_); }

void TDealerStore::Exec(const std::string& Sql) {
  char* error = nullptr;
  // SQLite allocates the error text, so it is copied before sqlite3_free and only then thrown.
  if (sqlite3_exec(Db_, Sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("database: " + message + " in " + Sql);
  }
}

// Example: a prototype with a string Symbol and a float Bid, keyed by {"Symbol"}, gives CREATE
// TABLE IF NOT EXISTS "LastPrices" ("Symbol" TEXT, "Bid" REAL, PRIMARY KEY ("Symbol")). A table
// that already exists is left as it is.
void TDealerStore::CreateTable(const std::string& Table, const TCollectionItemEx& Proto,
                               const std::vector<std::string>& Keys) {
  std::string sql = "CREATE TABLE IF NOT EXISTS " + Quoted(Table) + " (";
  for (const TPropInfo* prop : Proto.PropTable()->WireOrder())
    if (Stored(*prop)) sql += Quoted(prop->Name) + " " + ColumnType(prop->Kind) + ", ";
  sql += "PRIMARY KEY (";
  for (std::size_t i = 0; i < Keys.size(); ++i) sql += (i ? ", " : "") + Quoted(Keys[i]);
  Exec(sql + "))");
}

bool TDealerStore::TableEmpty(const std::string& Table) {
  // Only whether a first row exists matters, so LIMIT 1 stops after one row.
  TStatement stmt(Db_, "SELECT 1 FROM " + Quoted(Table) + " LIMIT 1");
  return sqlite3_step(*stmt) != SQLITE_ROW;
}

// Columns and "?" marks are built in the same wire order, so placeholder i + 1 receives property
// i. A row with the same primary key is replaced, and under REPLACE it may get a fresh rowid.
void TDealerStore::Save(const std::string& Table, const TCollectionItemEx& Item) {
  std::vector<const TPropInfo*> props;
  for (const TPropInfo* prop : Item.PropTable()->WireOrder())
    if (Stored(*prop)) props.push_back(prop);
  std::string names, marks;
  for (std::size_t i = 0; i < props.size(); ++i) {
    names += (i ? ", " : "") + Quoted(props[i]->Name);
    marks += i ? ", ?" : "?";
  }
  TStatement stmt(Db_, "INSERT OR REPLACE INTO " + Quoted(Table) + " (" + names + ") VALUES (" + marks + ")");
  for (std::size_t i = 0; i < props.size(); ++i) {
    // Each value is bound by its variant alternative: int64_t as integer, long double narrowed to
    // double, std::string as text. SQLITE_TRANSIENT makes SQLite copy the bytes before value is
    // destroyed.
    const TPropValue value = props[i]->Get(Item);
    const int column = int(i) + 1;
    if (const auto* n = std::get_if<int64_t>(&value)) sqlite3_bind_int64(*stmt, column, *n);
    else if (const auto* d = std::get_if<long double>(&value)) sqlite3_bind_double(*stmt, column, double(*d));
    else if (const auto* s = std::get_if<std::string>(&value))
      sqlite3_bind_text(*stmt, column, s->data(), int(s->size()), SQLITE_TRANSIENT);
  }
  // Anything but SQLITE_DONE throws; TStatement still finalizes the statement.
  if (sqlite3_step(*stmt) != SQLITE_DONE)
    throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(Db_));
}

// Deletes every row whose KeyColumn equals Key, compared as text; when no row matches, nothing
// happens and nothing is thrown.
void TDealerStore::Remove(const std::string& Table, const std::string& KeyColumn, const std::string& Key) {
  TStatement stmt(Db_, "DELETE FROM " + Quoted(Table) + " WHERE " + Quoted(KeyColumn) + " = ?");
  sqlite3_bind_text(*stmt, 1, Key.data(), int(Key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(*stmt) != SQLITE_DONE)
    throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(Db_));
}

// NewItem is called once per row and must return a fresh item to fill. A column is skipped,
// keeping the item's default, when no property of that name exists, when the property is not
// stored, or when the value is NULL.
void TDealerStore::ForEachRow(const std::string& Table, const std::function<TCollectionItemEx&()>& NewItem) {
  TStatement stmt(Db_, "SELECT * FROM " + Quoted(Table) + " ORDER BY rowid");
  while (sqlite3_step(*stmt) == SQLITE_ROW) {
    TCollectionItemEx& item = NewItem();
    const TPropTable* table = item.PropTable();
    for (int c = 0; c < sqlite3_column_count(*stmt); ++c) {
      const TPropInfo* prop = table->Find(sqlite3_column_name(*stmt, c));
      if (!prop || !Stored(*prop) || sqlite3_column_type(*stmt, c) == SQLITE_NULL) continue;
      if (prop->Kind == TTypeKind::Float) {
        prop->Set(item, TPropValue((long double)sqlite3_column_double(*stmt, c)));
      } else if (prop->Kind == TTypeKind::String) {
        // The text is read as a blob with its byte count, so embedded zero bytes survive; a null
        // pointer for empty text becomes "".
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(*stmt, c));
        prop->Set(item, TPropValue(std::string(text ? text : "", size_t(sqlite3_column_bytes(*stmt, c)))));
      } else {
        // Integer and enumeration properties both arrive here as int64.
        prop->Set(item, TPropValue(int64_t(sqlite3_column_int64(*stmt, c))));
      }
    }
  }
}

// Immediate: the write lock is taken at the start, so a change never fails half-way for want
// of it.
void TDealerStore::Begin() { Exec("BEGIN IMMEDIATE"); }
// Ends the transaction that Begin opened.
void TDealerStore::Commit() { Exec("COMMIT"); }

void TDealerStore::Rollback() {
  // A failed statement may have ended the transaction already.
  if (InTransaction()) Exec("ROLLBACK");
}

// SQLite leaves autocommit mode while a BEGIN is open, which lets Rollback and QuoteFeed::Keep
// tell whether a change is already running.
bool TDealerStore::InTransaction() const { return sqlite3_get_autocommit(Db_) == 0; }

}  // namespace dealersim
