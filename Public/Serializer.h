// Binary records, record collections and the ini-section reader.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "Public/PropTable.h"

struct TTick;
class TDataTable;
class TCollectionEx;

// A decoding failure: "Stream read error", or the string-length check's message.
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The serializer's scratch stream. Writing appends to its own bytes; reading runs over a
// view, either of its own bytes or of a caller's buffer, which is never copied: a block is
// decoded record by record in place, and every read is checked against the view's end.
class TScratchStream {
 public:
  void Clear();
  void Write(const void* P, size_t N);
  // Throws EStreamError("Stream read error") when fewer than N bytes remain.
  void Read(void* P, size_t N);
  // Reads the N bytes at P from position 0 on; P must outlive the reading.
  void View(const uint8_t* P, size_t N);
  void Rewind() { Pos_ = 0; }

  const uint8_t* Data() const { return View_ ? View_ : Bytes_.data(); }
  size_t Size() const { return View_ ? ViewSize_ : Bytes_.size(); }
  size_t Position() const { return Pos_; }

 private:
  std::vector<uint8_t> Bytes_;
  const uint8_t* View_ = nullptr;
  size_t ViewSize_ = 0;
  size_t Pos_ = 0;
};

// The binary record encoder and decoder. The virtual operations take the property name
// first (the binary encoding ignores it; a keyed encoding could use it); MaxLen is -1
// (no limit) in every call made here and only the string readers look at it. Readers throw
// EStreamError.
class TSerializer {
 public:
  virtual ~TSerializer() = default;

  virtual void WriteOrdinal(const std::string& Name, TOrdType Subtype, int64_t Value, int MaxLen);
  virtual void WriteInt64(const std::string& Name, int64_t Value, int MaxLen);
  // The low byte of Value as 4 bytes.
  virtual void WriteEnum(const std::string& Name, int EnumType, int64_t Value, int MaxLen);
  virtual void WriteWideString(const std::string& Name, const std::u16string& Value, int MaxLen);
  virtual void WriteString(const std::string& Name, const std::string& Value, int MaxLen);
  virtual void WriteDouble(const std::string& Name, double Value, int MaxLen);
  // Comp and currency arrive as their 64-bit integer form, made by the caller.
  virtual void WriteFloat(const std::string& Name, TFloatType Subtype, long double Value, int MaxLen);
  virtual void ReadOrdinal(const std::string& Name, TOrdType Subtype, int64_t& Value, int MaxLen);
  virtual void ReadInt64(const std::string& Name, int64_t& Value, int MaxLen);
  virtual void ReadEnum(const std::string& Name, int EnumType, int64_t& Value, int MaxLen);
  virtual void ReadWideString(const std::string& Name, std::u16string& Value, int MaxLen);
  virtual void ReadString(const std::string& Name, std::string& Value, int MaxLen);
  virtual void ReadDouble(const std::string& Name, double& Value, int MaxLen);
  // Comp and currency come back as their 64-bit integer form.
  virtual void ReadFloat(const std::string& Name, TFloatType Subtype, long double& Value, int MaxLen);

  // Appends Obj's record at the scratch position (nothing for nil or a class without properties).
  void WriteObject(const TPersistentEx* Obj);
  // Reads one record of Obj's class from the scratch position into Obj.
  void ReadObject(TPersistentEx* Obj);
  // False on any decoding error, Consumed then untouched.
  bool ReadObjectFromBuf(TPersistentEx* Obj, const uint8_t* Buf, int64_t Len, int64_t& Consumed);
  // False, Buf untouched, when the record is longer than MaxLen.
  bool WriteObjectToBuf(const TPersistentEx* Obj, uint8_t* Buf, int64_t MaxLen, int64_t& Len);
  bool WriteObjectToStream(const TPersistentEx* Obj, std::string& Stream);
  // True whenever the file exists, even when decoding stopped early; a missing file changes nothing.
  bool LoadCollectionFromFile(TCollectionEx& Collection, const std::string& FileName);
  // Appends the stream's records; a record that fails is removed and the result is False.
  bool LoadCollectionFromStream(TCollectionEx& Collection, const std::string& Stream);
  // File errors reach the caller as std::runtime_error.
  bool SaveCollectionToFile(TCollectionEx& Collection, const std::string& FileName);

  TScratchStream& Scratch() { return Scratch_; }

 private:
  TScratchStream Scratch_;
};

class TSerializerObj : public TSerializer {};
class TSerializerCollection : public TSerializer {};

// Fills an object from one section of an ini file, the property names being the keys.
class TIniSerializer {
 public:
  // Throws std::invalid_argument for an empty FileName or Section, or an Obj without a
  // property table. Every property of a convertible kind is assigned, so a missing key
  // resets its property to 0, False or the empty string.
  bool ReadFromIni(const std::string& FileName, TPersistentEx* Obj, const std::string& Section);
};

// Copies Obj's properties into the row being edited or inserted, by field name (read-only
// and absent fields are skipped). False for a nil, closed or browsing table, and for an
// Obj without properties.
bool CopyToDataSet(const TPersistentEx* Obj, TDataTable* DataSet);
// Case-insensitive (ASCII) membership.
bool NameInList(const std::string& Name, const std::vector<std::string>& Names);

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
  // False for Len 0 and for a record that does not decode (the properties read so far keep
  // their new values).
  virtual bool ReadObjectFromBuf(const uint8_t* Buf, int64_t Len, int64_t& Consumed);
  // False, Buf untouched, when the record is longer than MaxLen.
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

  // Appends the records of the block file FileName: False only when the file does not
  // exist; a record that fails ends the load and is not kept.
  virtual bool LoadFromFile();
  // Appends the records of a block; a record that fails is not kept and gives False.
  virtual bool LoadFromStream(const std::string& Stream);
  virtual void SaveToFile();  // file errors reach the caller as std::runtime_error
  // Decodes a block under the lock. On a failure the result is False and the items decoded
  // so far stay, with the one that failed, partly filled. InsertFirst puts every item at
  // index 0, so the block's order ends up reversed.
  virtual bool ReadFromBuf(const uint8_t* Buf, int64_t Len, bool Clear, bool InsertFirst);
  // The same, all or nothing: the block is decoded aside and appended (or made the whole list)
  // only when every record decoded, so a failure leaves the list and its records untouched.
  bool ReadWholeFromBuf(const uint8_t* Buf, int64_t Len, bool Clear);
  // Encodes all items as one block under the lock. When one does not fit: False, Len covers
  // the records that did, and the debug log says so.
  virtual bool WriteToBuf(uint8_t* Buf, int64_t MaxLen, int64_t& Len);
  virtual void UpdateTick(const TTick& Tick, bool& Changed);

  void Lock() const { Mutex_.lock(); }
  void Unlock() const { Mutex_.unlock(); }

 protected:
  // The record class this list holds.
  virtual std::unique_ptr<TCollectionItemEx> NewItem() const = 0;

 private:
  std::vector<std::unique_ptr<TCollectionItemEx>> Items_;
  // Recursive because a list looks itself up under its own lock (FindByTick inside UpdateTick,
  // FindBill inside MergeFrom, FindSymbol inside FindOrAddSymbol). The lists are read and
  // written on the UI thread only, where the sockets are read, so it never waits today.
  mutable std::recursive_mutex Mutex_;
};

// Scoped hold of a list's lock.
class TListLock {
 public:
  explicit TListLock(const TCollectionEx& List) : List_(List) { List_.Lock(); }
  ~TListLock() { List_.Unlock(); }
  TListLock(const TListLock&) = delete;
  TListLock& operator=(const TListLock&) = delete;

 private:
  const TCollectionEx& List_;
};

class TCollectionDBEx : public TCollectionEx {
 public:
  const char* ClassName() const override { return "TCollectionDBEx"; }
  // Appends and posts one row per item under the lock; False at the first item that
  // CopyToDataSet refuses (its row is cancelled).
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
