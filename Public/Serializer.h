// Binary records, record collections and the ini-section reader.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Public/PropTable.h"

struct TTick;
class TDataTable;

// The item side of a record class. A record class derives from TCollectionDBItem (or
// TCollectionItemEx), holds its fields as plain members and answers PropTable() with a
// function-local static table:
//
//   const TPropTable* TSYSParamItem::PropTable() const {
//     static const TPropTable table({prop::Str("ParamId", &TSYSParamItem::ParamId), ...});
//     return &table;
//   }
class TCollectionItemEx : public TPersistentEx {
 public:
  const char* ClassName() const override { return "TCollectionItemEx"; }

  // Copies this item's properties onto the same-named properties of Dest; throws
  // std::runtime_error("Property X does not exist") at the first one Dest lacks.
  virtual void AssignTo(TCollectionItemEx& Dest) const;
  void Assign(const TCollectionItemEx& Source) { Source.AssignTo(*this); }
  virtual void AssignExcept(const TCollectionItemEx* Source, const std::vector<std::string>& Names);
  virtual bool ReadObjectFromBuf(const uint8_t* Buf, int64_t Len, int64_t& Consumed);
  virtual bool WriteToBuf(uint8_t* Buf, int64_t MaxLen, int64_t& Len) const;
  // Appends the record to Stream.
  virtual bool WriteToStream(std::string& Stream) const;
};

class TCollectionDBItem : public TCollectionItemEx {
 public:
  const char* ClassName() const override { return "TCollectionDBItem"; }
};

// An ordered list of owned records with a re-entrant lock.
class TCollectionEx : public TPersistentEx {
 public:
  const char* ClassName() const override { return "TCollectionEx"; }

  std::string FileName;

  int Count() const { return int(Items_.size()); }
  TCollectionItemEx* Item(int Index) const { return Items_[size_t(Index)].get(); }
  TCollectionItemEx* Add();
  TCollectionItemEx* Insert(int Index);
  void Delete(int Index);
  void Clear();

  virtual bool LoadFromFile();
  virtual bool LoadFromStream(const std::string& Stream);
  virtual void SaveToFile();  // file errors reach the caller as std::runtime_error
  virtual bool ReadFromBuf(const uint8_t* Buf, int64_t Len, bool Clear, bool InsertFirst);
  virtual bool WriteToBuf(uint8_t* Buf, int64_t MaxLen, int64_t& Len);
  virtual void UpdateTick(const TTick& Tick, bool& Changed);

  void Lock() const { Mutex_.lock(); }
  void Unlock() const { Mutex_.unlock(); }

 protected:
  // The record class this list holds.
  virtual std::unique_ptr<TCollectionItemEx> NewItem() const = 0;

 private:
  std::vector<std::unique_ptr<TCollectionItemEx>> Items_;
  mutable std::recursive_mutex Mutex_;
};

class TCollectionDBEx : public TCollectionEx {
 public:
  const char* ClassName() const override { return "TCollectionDBEx"; }
  virtual bool SaveToDataSet(TDataTable& DataSet);
};

// A list of one record class with typed access.
template <class TItem, class TBase = TCollectionDBEx>
class TCollectionOf : public TBase {
 public:
  TItem* Items(int Index) const { return static_cast<TItem*>(this->Item(Index)); }
  TItem* AddItem() { return static_cast<TItem*>(this->Add()); }

 protected:
  std::unique_ptr<TCollectionItemEx> NewItem() const override { return std::make_unique<TItem>(); }
};
