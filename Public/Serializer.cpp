/*
 * Encodes an object's properties into a flat little-endian binary record and decodes them back,
 * walking the class's property table in wire order with no tags or lengths between values. The
 * same walk also fills objects from an ini section and copies them into a data-table row.
 * TSerializer writes into and reads from a TScratchStream, which either collects its own bytes or
 * reads a caller's buffer in place. Each typed read is bounds-checked and throws EStreamError,
 * which the buffer and stream entry points catch and turn into False. Lists decode a block as
 * consecutive records, one new item per record, until the bytes run out, and encode by
 * concatenating the items' records.
 */
#include "Public/Serializer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "Public/AnsiCodec.h"
#include "Public/DataTable.h"
#include "Public/DebugLog.h"
#include "Public/IniFile.h"
#include "Public/ToolsUtils.h"

// The extended type travels as the 10 bytes of an x87 80-bit value, which is what long
// double holds on the platforms we build for.
static_assert(std::numeric_limits<long double>::digits == 64, "long double must be x87 extended");
// Values are copied to and from the little-endian wire as they lie in memory.
static_assert(std::endian::native == std::endian::little, "little-endian host expected");

namespace {

// Passed as MaxLen in every call here; CheckStringCount applies its MaxLen test only when MaxLen
// is 0 or more.
const int kNoLimit = -1;

template <class T>
void Put(TScratchStream& s, T v) {
  // The static_asserts make v's in-memory bytes the wire form, so a plain byte copy is the
  // encoding.
  s.Write(&v, sizeof v);
}

template <class T>
T Take(TScratchStream& s) {
  // Left uninitialised on purpose: Read either fills all sizeof v bytes or throws before v is
  // returned.
  T v;
  s.Read(&v, sizeof v);
  return v;
}

// Rounds to nearest, ties to even, as the FPU does; an out-of-range value gives the FPU's
// "integer indefinite".
int64_t RoundToInt64(long double v) {
  // In the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
  const long double r = std::nearbyint(v);
  // Written as a negated range test so that NaN, for which every comparison is false, also lands
  // on the minimum.
  if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L))
    return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

[[noreturn]] void InvalidStringLength(int32_t n) {
  throw EStreamError("Stream read error: Invalid string length \"" + std::to_string(n));
}

// Bounds a string count before anything is allocated: a count beyond MaxLen or beyond the
// whole stream is the invalid-length failure; a count that fits the stream but not what
// remains of it fails in Read.
void CheckStringCount(const TScratchStream& s, int32_t n, int64_t unitBytes, int MaxLen) {
  if (MaxLen >= 0 && n > MaxLen) InvalidStringLength(n);
  // Example: n = 10 UTF-16 units in a 16-byte stream needs 20 bytes and fails here. In a 30-byte
  // stream already read up to 20, it passes here and fails in Read. A negative n passes both
  // tests.
  if (int64_t(n) * unitBytes > int64_t(s.Size())) InvalidStringLength(n);
}

template <class C>
void PutCounted(TScratchStream& s, const C& text) {
  // The count travels as int32, so it is checked before anything is written; a too-long text
  // appends nothing.
  if (text.size() > size_t(std::numeric_limits<int32_t>::max()))
    throw EStreamError("String too long to encode");
  Put<int32_t>(s, int32_t(text.size()));
  // Byte length is count times unit width: a 3-unit u16string writes the count 3 followed by 6
  // bytes.
  s.Write(text.data(), text.size() * sizeof(typename C::value_type));
}

// Wide strings meet the ANSI (GBK) texts of ini files and tables through UTF-8.
std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte alone decides the sequence length, and a sequence cut off by the end of the
    // input ends the conversion.
    const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (i + len > s.size()) break;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    // Example: C3 A9 gives len 2, cp = 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    if (cp >= 0x10000) {
      // Example: U+1F600 minus 0x10000 is 0xF600, giving the pair D800 + 0x3D = D83D and DC00 +
      // 0x200 = DE00.
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(const std::u16string& w) {
  std::string out;
  for (size_t i = 0; i < w.size(); ++i) {
    char32_t cp = w[i];
    // A high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. A lone surrogate becomes U+FFFD.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (w[++i] - 0xDC00);
    else if (cp >= 0xD800 && cp < 0xE000)
      cp = 0xFFFD;
    // The encoded length follows the code point's range: U+00E9 needs two bytes, C3 A9.
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

bool CanCopy(const TPropInfo& p) {
  // Method and Other properties carry no copyable value, so CopyProps skips them.
  return p.Kind != TTypeKind::Method && p.Kind != TTypeKind::Other;
}

void CopyProps(const TPersistentEx& source, TPersistentEx& dest, const std::vector<std::string>* except) {
  const TPropTable* from = source.PropTable();
  if (!from) return;
  const TPropTable* to = dest.PropTable();
  // Copies in the source's name order. If the destination lacks a name, it throws after the
  // properties before that name have already been set.
  for (const TPropInfo* p : from->AllInNameOrder()) {
    if (!CanCopy(*p) || (except && NameInList(p->Name, *except))) continue;
    const TPropInfo* target = to ? to->Find(p->Name) : nullptr;
    if (!target) throw std::runtime_error("Property " + p->Name + " does not exist");
    target->Set(dest, p->Get(source));
  }
}

}  // namespace

// ---- scratch stream ----

void TScratchStream::Clear() {
  // Dropping the view makes Data and Size refer to the stream's own, now empty, bytes again.
  Bytes_.clear();
  View_ = nullptr;
  ViewSize_ = 0;
  Pos_ = 0;
}

void TScratchStream::Write(const void* P, size_t N) {
  if (View_) {  // writing after a read of a caller's bytes starts over on the stream's own
    View_ = nullptr;
    ViewSize_ = 0;
  }
  const auto* b = static_cast<const uint8_t*>(P);
  Bytes_.insert(Bytes_.end(), b, b + N);
  // Position follows the end, so after writing Position equals Size.
  Pos_ = Bytes_.size();
}

void TScratchStream::Read(void* P, size_t N) {
  // Subtracting instead of adding N to Pos_ cannot overflow; Pos_ never passes Size() because only
  // this check lets it advance.
  if (N > Size() - Pos_) throw EStreamError("Stream read error");
  // With N = 0 nothing is copied, so an empty stream's Data() is never dereferenced.
  if (N) std::memcpy(P, Data() + Pos_, N);
  Pos_ += N;
}

void TScratchStream::View(const uint8_t* P, size_t N) {
  // Own bytes are dropped so that a later Write, which ends the view, starts from an empty buffer.
  Bytes_.clear();
  View_ = P;
  ViewSize_ = N;
  Pos_ = 0;
}

// ---- the virtual operations ----

void TSerializer::WriteOrdinal(const std::string&, TOrdType Subtype, int64_t Value, int) {
  // Value is cut to the subtype's width, and signed and unsigned share one encoding: -1 as S16
  // writes FF FF.
  switch (Subtype) {
    case TOrdType::S8:
    case TOrdType::U8: Put<uint8_t>(Scratch_, uint8_t(Value)); break;
    case TOrdType::S16:
    case TOrdType::U16: Put<uint16_t>(Scratch_, uint16_t(Value)); break;
    case TOrdType::S32:
    case TOrdType::U32: Put<uint32_t>(Scratch_, uint32_t(Value)); break;
  }
}

void TSerializer::WriteInt64(const std::string&, int64_t Value, int) { Put<int64_t>(Scratch_, Value); }

void TSerializer::WriteEnum(const std::string&, int, int64_t Value, int) {
  // Example: 300 is 0x12C, so the low byte 0x2C is written as 2C 00 00 00.
  Put<uint32_t>(Scratch_, uint8_t(Value));
}

void TSerializer::WriteWideString(const std::string&, const std::u16string& Value, int) {
  PutCounted(Scratch_, Value);
}

void TSerializer::WriteString(const std::string&, const std::string& Value, int) {
  PutCounted(Scratch_, Value);
}

void TSerializer::WriteDouble(const std::string& Name, double Value, int MaxLen) {
  WriteFloat(Name, TFloatType::Double, Value, MaxLen);
}

void TSerializer::WriteFloat(const std::string&, TFloatType Subtype, long double Value, int) {
  switch (Subtype) {
    // Narrowing to float drops precision beyond 24 significant bits.
    case TFloatType::Single: Put<float>(Scratch_, float(Value)); break;
    case TFloatType::Double:
    case TFloatType::DateTime: Put<double>(Scratch_, double(Value)); break;
    // Only the 10 value bytes are written, not any padding long double occupies in memory.
    case TFloatType::Extended: Scratch_.Write(&Value, 10); break;
    case TFloatType::Comp:
    // The caller has already scaled and rounded, so rounding here leaves an in-range integer as it
    // is.
    case TFloatType::Currency: Put<int64_t>(Scratch_, RoundToInt64(Value)); break;
  }
}

void TSerializer::ReadOrdinal(const std::string&, TOrdType Subtype, int64_t& Value, int) {
  switch (Subtype) {
    // The subtype decides sign extension: byte FF reads as -1 for S8 and 255 for U8.
    case TOrdType::S8: Value = Take<int8_t>(Scratch_); break;
    case TOrdType::U8: Value = Take<uint8_t>(Scratch_); break;
    case TOrdType::S16: Value = Take<int16_t>(Scratch_); break;
    case TOrdType::U16: Value = Take<uint16_t>(Scratch_); break;
    case TOrdType::S32: Value = Take<int32_t>(Scratch_); break;
    case TOrdType::U32: Value = Take<uint32_t>(Scratch_); break;
  }
}

void TSerializer::ReadInt64(const std::string&, int64_t& Value, int) { Value = Take<int64_t>(Scratch_); }

void TSerializer::ReadEnum(const std::string&, int, int64_t& Value, int) {
  // Reads the four bytes WriteEnum wrote and keeps the low one.
  Value = Take<uint32_t>(Scratch_) & 0xFFu;
}

void TSerializer::ReadWideString(const std::string&, std::u16string& Value, int MaxLen) {
  const int32_t n = Take<int32_t>(Scratch_);
  CheckStringCount(Scratch_, n, 2, MaxLen);
  Value.clear();
  // A zero or negative count yields an empty Value, and nothing past the count is consumed.
  if (n <= 0) return;
  std::u16string text(size_t(n), u'\0');
  // Read throws when the text runs past the end, leaving Value cleared, because it is assigned
  // only after a full read.
  Scratch_.Read(text.data(), size_t(n) * 2);
  Value = std::move(text);
}

void TSerializer::ReadString(const std::string&, std::string& Value, int MaxLen) {
  const int32_t n = Take<int32_t>(Scratch_);
  CheckStringCount(Scratch_, n, 1, MaxLen);
  Value.clear();
  if (n <= 0) return;
  std::string text(size_t(n), '\0');
  Scratch_.Read(text.data(), size_t(n));
  Value = std::move(text);
}

void TSerializer::ReadDouble(const std::string& Name, double& Value, int MaxLen) {
  long double v = 0;
  // Goes through ReadFloat, so an override of ReadFloat changes doubles too.
  ReadFloat(Name, TFloatType::Double, v, MaxLen);
  Value = double(v);
}

void TSerializer::ReadFloat(const std::string&, TFloatType Subtype, long double& Value, int) {
  switch (Subtype) {
    case TFloatType::Single: Value = Take<float>(Scratch_); break;
    case TFloatType::Double:
    case TFloatType::DateTime: Value = Take<double>(Scratch_); break;
    case TFloatType::Extended: {
      long double v = 0;
      // Fills the 10 value bytes of a zeroed long double, so any padding stays zero.
      Scratch_.Read(&v, 10);
      Value = v;
      break;
    }
    case TFloatType::Comp:
    // Returns the raw integer; ReadObject scales currency back.
    case TFloatType::Currency: Value = static_cast<long double>(Take<int64_t>(Scratch_)); break;
  }
}

// ---- objects ----

void TSerializer::WriteObject(const TPersistentEx* Obj) {
  const TPropTable* table = Obj ? Obj->PropTable() : nullptr;
  // A nil object or one without properties writes nothing, a zero-byte record, which the list
  // decoders treat as a failure.
  if (!table || table->Empty()) return;
  // The record layout is exactly this order, so a reader must walk the same class's table to stay
  // in step.
  for (const TPropInfo* p : table->WireOrder()) {
    const std::string& name = p->Name;
    switch (p->Kind) {
      case TTypeKind::Integer:
        // Get returns a variant. std::get throws std::bad_variant_access on a kind mismatch, which
        // the buffer and stream entry points catch as std::exception.
        WriteOrdinal(name, TOrdType(p->Subtype), std::get<int64_t>(p->Get(*Obj)), kNoLimit);
        break;
      case TTypeKind::Int64: WriteInt64(name, std::get<int64_t>(p->Get(*Obj)), kNoLimit); break;
      case TTypeKind::Enumeration:
        WriteEnum(name, p->Subtype, std::get<int64_t>(p->Get(*Obj)), kNoLimit);
        break;
      case TTypeKind::Float: {
        const long double v = std::get<long double>(p->Get(*Obj));
        switch (TFloatType(p->Subtype)) {
          case TFloatType::DateTime: WriteDouble(name, double(v), kNoLimit); break;
          case TFloatType::Comp: WriteFloat(name, TFloatType::Comp, RoundToInt64(v), kNoLimit); break;
          case TFloatType::Currency:
            // Currency is scaled to an integer of ten-thousandths: 12.34567 becomes 123456.7,
            // rounded to 123457.
            WriteFloat(name, TFloatType::Currency, RoundToInt64(v * 10000), kNoLimit);
            break;
          default: WriteFloat(name, TFloatType(p->Subtype), v, kNoLimit); break;
        }
        break;
      }
      case TTypeKind::String:
        // Only the Plain subtype is encoded; other string subtypes take no bytes, and ReadObject
        // skips them the same way.
        if (TStrType(p->Subtype) == TStrType::Plain)
          WriteString(name, std::get<std::string>(p->Get(*Obj)), kNoLimit);
        break;
      case TTypeKind::WString:
        WriteWideString(name, std::get<std::u16string>(p->Get(*Obj)), kNoLimit);
        break;
      case TTypeKind::Method:
      case TTypeKind::Other: break;
    }
  }
}

void TSerializer::ReadObject(TPersistentEx* Obj) {
  const TPropTable* table = Obj ? Obj->PropTable() : nullptr;
  if (!table || table->Empty()) return;
  for (const TPropInfo* p : table->WireOrder()) {
    const std::string& name = p->Name;
    switch (p->Kind) {
      case TTypeKind::Integer: {
        int64_t v = 0;
        // ReadOrdinal widens to int64 with the subtype's sign, so Set receives the full value.
        ReadOrdinal(name, TOrdType(p->Subtype), v, kNoLimit);
        p->Set(*Obj, v);
        break;
      }
      case TTypeKind::Int64: {
        int64_t v = 0;
        ReadInt64(name, v, kNoLimit);
        p->Set(*Obj, v);
        break;
      }
      case TTypeKind::Enumeration: {
        int64_t v = 0;
        ReadEnum(name, p->Subtype, v, kNoLimit);
        p->Set(*Obj, v);
        break;
      }
      case TTypeKind::Float: {
        long double v = 0;
        const TFloatType sub = TFloatType(p->Subtype);
        if (sub == TFloatType::DateTime) {
          double d = 0;
          ReadDouble(name, d, kNoLimit);
          v = d;
        } else {
          ReadFloat(name, sub, v, kNoLimit);
          // Undoes the write-side scaling: 123457 becomes 12.3457.
          if (sub == TFloatType::Currency) v /= 10000;
        }
        p->Set(*Obj, v);
        break;
      }
      case TTypeKind::String:
        if (TStrType(p->Subtype) == TStrType::Plain) {
          std::string v;
          ReadString(name, v, kNoLimit);
          p->Set(*Obj, std::move(v));
        }
        break;
      case TTypeKind::WString: {
        std::u16string v;
        ReadWideString(name, v, kNoLimit);
        p->Set(*Obj, std::move(v));
        break;
      }
      case TTypeKind::Method:
      case TTypeKind::Other: break;
    }
  }
}

bool TSerializer::ReadObjectFromBuf(TPersistentEx* Obj, const uint8_t* Buf, int64_t Len, int64_t& Consumed) {
  if (Len < 0) return false;
  // Buf is read in place, not copied, so it must stay valid for the call.
  Scratch_.View(Buf, size_t(Len));
  try {
    // Exceptions from a property's Set are caught along with decoding errors.
    ReadObject(Obj);
  } catch (const std::exception&) {
    return false;
  }
  // The bytes this record took, which the list decoders add to their offset.
  Consumed = int64_t(Scratch_.Position());
  return true;
}

bool TSerializer::WriteObjectToBuf(const TPersistentEx* Obj, uint8_t* Buf, int64_t MaxLen, int64_t& Len) {
  // Discards earlier bytes or a view so the record starts at offset 0.
  Scratch_.Clear();
  try {
    WriteObject(Obj);
  } catch (const std::exception&) {
    return false;
  }
  const int64_t size = int64_t(Scratch_.Size());
  // Checked before copying, so Buf is untouched when the record does not fit.
  if (size > MaxLen) return false;
  if (size) std::memcpy(Buf, Scratch_.Data(), size_t(size));
  // A nil object or a class without properties gives Len 0 and True.
  Len = size;
  return true;
}

bool TSerializer::WriteObjectToStream(const TPersistentEx* Obj, std::string& Stream) {
  Scratch_.Clear();
  try {
    WriteObject(Obj);
  } catch (const std::exception&) {
    return false;
  }
  Stream.append(reinterpret_cast<const char*>(Scratch_.Data()), Scratch_.Size());
  // Dropped right away so the serializer does not keep a second copy of the record.
  Scratch_.Clear();
  return true;
}

bool TSerializer::LoadCollectionFromFile(TCollectionEx& Collection, const std::string& FileName) {
  std::error_code ec;
  // The error_code overload keeps a missing or unreadable path from throwing; such a path returns
  // False with the list unchanged.
  if (!std::filesystem::is_regular_file(FileName, ec)) return false;
  std::ifstream file(FileName, std::ios::binary);
  if (!file) throw std::runtime_error("Cannot open file \"" + FileName + "\"");
  // The whole file is read into memory and then decoded by the stream path.
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  LoadCollectionFromStream(Collection, bytes);
  return true;
}

bool TSerializer::LoadCollectionFromStream(TCollectionEx& Collection, const std::string& Stream) {
  Scratch_.View(reinterpret_cast<const uint8_t*>(Stream.data()), Stream.size());
  while (Scratch_.Position() < Scratch_.Size()) {
    const size_t before = Scratch_.Position();
    // The item is added first so that ReadObject fills it in place; Count() - 1 is that new item
    // when it has to be removed.
    TCollectionItemEx* item = Collection.Add();
    try {
      ReadObject(item);
    } catch (const std::exception&) {
      Collection.Delete(Collection.Count() - 1);
      return false;
    }
    // A record of no bytes would never reach the end.
    if (Scratch_.Position() == before) {
      Collection.Delete(Collection.Count() - 1);
      return false;
    }
  }
  return true;
}

bool TSerializer::SaveCollectionToFile(TCollectionEx& Collection, const std::string& FileName) {
  Scratch_.Clear();
  // Records are concatenated with no count or separator. Encoding ends before the file is opened,
  // so an encoding exception leaves any existing file as it was.
  for (int i = 0; i < Collection.Count(); ++i) WriteObject(Collection.Item(i));
  std::ofstream file(FileName, std::ios::binary | std::ios::trunc);
  if (!file) throw std::runtime_error("Cannot create file \"" + FileName + "\"");
  file.write(reinterpret_cast<const char*>(Scratch_.Data()), std::streamsize(Scratch_.Size()));
  file.close();
  // Checking after close also catches failures that surface only when the data is flushed.
  if (!file) throw std::runtime_error("Cannot write file \"" + FileName + "\"");
  Scratch_.Clear();
  return true;
}

// ---- items ----

void TCollectionItemEx::AssignTo(TCollectionItemEx& Dest) const { CopyProps(*this, Dest, nullptr); }

void TCollectionItemEx::AssignExcept(const TCollectionItemEx* Source, const std::vector<std::string>& Names) {
  // A null Source does nothing, and Names are matched case-insensitively by NameInList.
  if (Source) CopyProps(*Source, *this, &Names);
}

bool TCollectionItemEx::ReadObjectFromBuf(const uint8_t* Buf, int64_t Len, int64_t& Consumed) {
  // Len 0 is refused before decoding, so a class without properties never decodes from an empty
  // buffer.
  if (Len == 0) return false;
  try {
    // A fresh serializer per call, so no scratch state is shared between items.
    TSerializerObj serializer;
    return serializer.ReadObjectFromBuf(this, Buf, Len, Consumed);
  } catch (const std::exception&) {
    // Logs and returns False for any exception that escapes the serializer.
    DebugLog("TCollectionItemEx.ReadObjectFromBuf Failed");
    return false;
  }
}

bool TCollectionItemEx::WriteToBuf(uint8_t* Buf, int64_t MaxLen, int64_t& Len) const {
  TSerializerObj serializer;
  return serializer.WriteObjectToBuf(this, Buf, MaxLen, Len);
}

bool TCollectionItemEx::WriteToStream(std::string& Stream) const {
  TSerializerObj serializer;
  return serializer.WriteObjectToStream(this, Stream);
}

// ---- collections ----

TCollectionItemEx* TCollectionEx::Add() {
  // NewItem supplies the concrete record class, and the list owns the item through unique_ptr.
  Items_.push_back(NewItem());
  return Items_.back().get();
}

TCollectionItemEx* TCollectionEx::Insert(int Index) {
  // Index must lie in 0..Count(); it is not checked.
  auto it = Items_.insert(Items_.begin() + Index, NewItem());
  return it->get();
}

// Erasing destroys the item, so earlier pointers to it no longer refer to a live object.
void TCollectionEx::Delete(int Index) { Items_.erase(Items_.begin() + Index); }

void TCollectionEx::Clear() { Items_.clear(); }

bool TCollectionEx::LoadFromFile() {
  TSerializerCollection serializer;
  // Appends to the current items, because the load path never clears the list.
  return serializer.LoadCollectionFromFile(*this, FileName);
}

bool TCollectionEx::LoadFromStream(const std::string& Stream) {
  TSerializerCollection serializer;
  return serializer.LoadCollectionFromStream(*this, Stream);
}

void TCollectionEx::SaveToFile() {
  TSerializerCollection serializer;
  serializer.SaveCollectionToFile(*this, FileName);
}

bool TCollectionEx::ReadFromBuf(const uint8_t* Buf, int64_t Len, bool Clear, bool InsertFirst) {
  TListLock lock(*this);
  if (Clear) this->Clear();
  int64_t position = 0;
  while (position < Len) {
    // Inserting each item at 0 reverses the block: records A, B, C end up as C, B, A.
    TCollectionItemEx* item = InsertFirst ? Insert(0) : Add();
    int64_t consumed = 0;
    // A record of no bytes (a class without properties) would never reach the block's end.
    if (!item->ReadObjectFromBuf(Buf + position, Len - position, consumed) || consumed <= 0)
      return false;
    // Consumed is measured from this record's start, so the sum is the block offset.
    position += consumed;
  }
  return true;
}

bool TCollectionEx::ReadWholeFromBuf(const uint8_t* Buf, int64_t Len, bool Clear) {
  std::vector<std::unique_ptr<TCollectionItemEx>> decoded;
  int64_t position = 0;
  while (position < Len) {
    // Items are decoded into a local vector without the lock, so the list is untouched until every
    // record has decoded.
    decoded.push_back(NewItem());
    int64_t consumed = 0;
    if (!decoded.back()->ReadObjectFromBuf(Buf + position, Len - position, consumed) || consumed <= 0)
      return false;
    position += consumed;
  }
  // The lock is held only while the decoded items are moved in.
  TListLock lock(*this);
  if (Clear) this->Clear();
  for (auto& item : decoded) Items_.push_back(std::move(item));
  return true;
}

bool TCollectionEx::WriteToBuf(uint8_t* Buf, int64_t MaxLen, int64_t& Len) {
  TListLock lock(*this);
  bool result = true;
  int64_t position = 0;
  for (const auto& item : Items_) {
    int64_t n = 0;
    // Each item writes at the current offset with the space that remains. Example: MaxLen 100 and
    // records of 40, 40 and 30 bytes leave only 20 for the third, which fails, giving Len 80.
    if (!item->WriteToBuf(Buf + position, MaxLen - position, n)) {
      DebugLogFmt("%s  %s  Not enough buf  Count: %d  maxlen: %lld)", ClassName(), "WriteToBuf", Count(),
                  static_cast<long long>(MaxLen));
      result = false;
      break;
    }
    position += n;
  }
  Len = position;
  return result;
}

// The base list has no per-tick work, so it leaves Changed alone.
void TCollectionEx::UpdateTick(const TTick&, bool&) {}

// ---- copies ----

bool NameInList(const std::string& Name, const std::vector<std::string>& Names) {
  // Stops at the first match; an empty list gives False.
  return std::any_of(Names.begin(), Names.end(), [&Name](const std::string& n) { return SameText(n, Name); });
}

bool TIniSerializer::ReadFromIni(const std::string& FileName, TPersistentEx* Obj, const std::string& Section) {
  if (FileName.empty()) throw std::invalid_argument("FileName is null");
  if (Section.empty()) throw std::invalid_argument("Section is null");
  const TPropTable* table = Obj ? Obj->PropTable() : nullptr;
  if (!table) throw std::invalid_argument("obj is null");
  // A class without properties returns False before the file is opened.
  if (table->Empty()) return false;
  const TIniFile ini(FileName);
  for (const TPropInfo* p : table->WireOrder()) {
    const std::string& key = p->Name;
    switch (p->Kind) {
      case TTypeKind::Integer:
      // Both integer kinds go through ReadInteger and are widened to int64.
      case TTypeKind::Int64: p->Set(*Obj, int64_t(ini.ReadInteger(Section, key, 0))); break;
      // Enumerations are read as booleans, so each one is set to 0 or 1.
      case TTypeKind::Enumeration: p->Set(*Obj, int64_t(ini.ReadBool(Section, key, false))); break;
      case TTypeKind::Float: p->Set(*Obj, static_cast<long double>(ini.ReadFloat(Section, key, 0))); break;
      // Every string subtype is assigned here, unlike the binary path, which handles only Plain.
      case TTypeKind::String: p->Set(*Obj, ini.ReadString(Section, key, "")); break;
      // The ini text is GBK, converted through UTF-8 to UTF-16.
      case TTypeKind::WString: p->Set(*Obj, Utf8ToUtf16(GbkToUtf8(ini.ReadString(Section, key, "")))); break;
      case TTypeKind::Method:
      case TTypeKind::Other: break;
    }
  }
  return true;
}

bool CopyToDataSet(const TPersistentEx* Obj, TDataTable* DataSet) {
  if (!DataSet || !DataSet->Active()) return false;
  // Only a row in Edit or Insert state can take values.
  if (DataSet->State() != TDataTable::TState::Edit && DataSet->State() != TDataTable::TState::Insert)
    return false;
  const TPropTable* table = Obj ? Obj->PropTable() : nullptr;
  if (!table || table->Empty()) return false;
  for (const TPropInfo* p : table->WireOrder()) {
    const TFieldDef* field = DataSet->FindField(p->Name);
    // A property with no matching field, or with a read-only one, is skipped without failing.
    if (!field || field->ReadOnly) continue;
    switch (p->Kind) {
      case TTypeKind::Integer:
      case TTypeKind::Int64: DataSet->SetInteger(field->Name, std::get<int64_t>(p->Get(*Obj))); break;
      // Any nonzero enumeration value is stored as True.
      case TTypeKind::Enumeration: DataSet->SetBoolean(field->Name, std::get<int64_t>(p->Get(*Obj)) != 0); break;
      case TTypeKind::Float: DataSet->SetFloat(field->Name, double(std::get<long double>(p->Get(*Obj)))); break;
      case TTypeKind::String: DataSet->SetString(field->Name, std::get<std::string>(p->Get(*Obj))); break;
      case TTypeKind::WString:
        // The reverse of the ini path: UTF-16 to UTF-8 to GBK.
        DataSet->SetString(field->Name, Utf8ToGbk(Utf16ToUtf8(std::get<std::u16string>(p->Get(*Obj)))));
        break;
      case TTypeKind::Method:
      case TTypeKind::Other: break;
    }
  }
  return true;
}

bool TCollectionDBEx::SaveToDataSet(TDataTable& DataSet) {
  TListLock lock(*this);
  for (int i = 0; i < Count(); ++i) {
    // A row is appended before each copy, and a refusal cancels only that row; rows already posted
    // for earlier items stay.
    DataSet.Append();
    if (!CopyToDataSet(Item(i), &DataSet)) {
      DataSet.Cancel();
      return false;
    }
    DataSet.Post();
  }
  return true;
}
