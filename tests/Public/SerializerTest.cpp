/*
 * Tests a binary serializer driven by property tables. Each class lists its fields in a
 * TPropTable, and records are written in wire order: names sorted by WireNameLess, fixed-size
 * little-endian values and strings with a 4-byte length prefix. Method-kind entries are dropped
 * from the order; named strings and other unconverted entries stay in the order but add no bytes.
 * Golden bytes pin the record layout for every kind. Other tests cover string length limits,
 * buffer limits, blocks of records read partly or all-or-nothing, files, copying by property name,
 * and filling an object from an INI section. The helpers build TNamed records by hand.
 */
#include "Public/Serializer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "Public/DebugLog.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One property of every kind, declared out of wire order, with names that exercise the
// comparison: digits below letters, the underscore above them, the shorter name first.
class TAllKinds : public TCollectionDBItem {
 public:
  double Rate = 0;
  std::string RefSymbol;
  int32_t reserved_1 = 0;
  uint32_t reserved_2 = 0;
  float Ask = 0;
  int8_t b8 = 0;
  int16_t B16 = 0;
  uint8_t u8 = 0;
  uint16_t U16 = 0;
  int64_t Big = 0;
  double Cost = 0;  // currency
  bool Flag = false;
  int32_t Kind = 0;  // enumeration
  double OpenQty = 0;  // comp
  TDateTime Open_Dt = 0;
  long double Precise = 0;
  std::u16string Wide;
  std::string Note;  // a named string type: copied, never on the wire

  const char* ClassName() const override { return "TAllKinds"; }
  // The entries are deliberately listed out of wire order and include two unconverted ones, so the
  // table itself must sort them and filter them.
  const TPropTable* PropTable() const override {
    static const TPropTable table({
        prop::Str("RefSymbol", &TAllKinds::RefSymbol),
        prop::Double("Rate", &TAllKinds::Rate),
        prop::UInt("reserved_2", &TAllKinds::reserved_2),
        prop::Int("reserved_1", &TAllKinds::reserved_1),
        prop::Unconverted("OnChange", TTypeKind::Method),
        prop::Int8("b8", &TAllKinds::b8),
        prop::Single("Ask", &TAllKinds::Ask),
        prop::Int16("B16", &TAllKinds::B16),
        prop::UInt16("U16", &TAllKinds::U16),
        prop::UInt8("u8", &TAllKinds::u8),
        prop::Int64("Big", &TAllKinds::Big),
        prop::Currency("Cost", &TAllKinds::Cost),
        prop::Enum("Kind", &TAllKinds::Kind),
        prop::Bool("Flag", &TAllKinds::Flag),
        prop::DateTime("Open_Dt", &TAllKinds::Open_Dt),
        prop::Comp("OpenQty", &TAllKinds::OpenQty),
        prop::Extended("Precise", &TAllKinds::Precise),
        prop::WStr("Wide", &TAllKinds::Wide),
        prop::NamedStr("Note", &TAllKinds::Note),
        prop::Unconverted("Owner", TTypeKind::Other),
    });
    return &table;
  }
};

// Signed fields get negative values and unsigned ones values with the top bit set, so sign
// handling shows in the bytes.
TAllKinds GoldenObject() {
  TAllKinds o;
  o.Ask = 1.5f;
  o.B16 = -2;
  o.b8 = -1;
  o.Big = 0x0102030405060708;
  o.Cost = -1.25;
  o.Flag = true;
  o.Kind = 258;  // only the low byte travels
  o.OpenQty = -3;
  o.Open_Dt = 45000.5;
  o.Precise = -2.5L;
  o.Rate = 6.5;
  o.RefSymbol = "EUR";
  o.reserved_1 = -5;
  o.reserved_2 = 0xFFFFFFFEu;
  o.U16 = 65535;
  o.u8 = 200;
  o.Wide = u"Hi";
  o.Note = "local";
  return o;
}

// The record of GoldenObject(), written out from the property list above.
const Bytes kGolden = {
    0x00, 0x00, 0xC0, 0x3F,                          // Ask: single 1.5
    0xFE, 0xFF,                                      // B16: -2
    0xFF,                                            // b8: -1
    0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // Big
    0x2C, 0xCF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // Cost: -1.25 as -12500
    0x01, 0x00, 0x00, 0x00,                          // Flag: True
    0x02, 0x00, 0x00, 0x00,                          // Kind: 258, low byte
    0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // OpenQty: comp -3
    0x00, 0x00, 0x00, 0x00, 0x10, 0xF9, 0xE5, 0x40,  // Open_Dt: 45000.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x00, 0xC0,  // Precise: extended -2.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1A, 0x40,  // Rate: 6.5
    0x03, 0x00, 0x00, 0x00, 'E', 'U', 'R',           // RefSymbol
    0xFB, 0xFF, 0xFF, 0xFF,                          // reserved_1: -5
    0xFE, 0xFF, 0xFF, 0xFF,                          // reserved_2: 4294967294
    0xFF, 0xFF,                                      // U16: 65535
    0xC8,                                            // u8: 200
    0x02, 0x00, 0x00, 0x00, 'H', 0x00, 'i', 0x00,    // Wide
};

// A class with no properties: its records take zero bytes.
class TEmpty : public TCollectionDBItem {
 public:
  const char* ClassName() const override { return "TEmpty"; }
  const TPropTable* PropTable() const override {
    static const TPropTable table(std::vector<TPropInfo>{});
    return &table;
  }
};

class TEmptys : public TCollectionOf<TEmpty> {
 public:
  const char* ClassName() const override { return "TEmptys"; }
};

// A small record: Id (int32) then Name (string).
class TNamed : public TCollectionDBItem {
 public:
  int32_t Id = 0;
  std::string Name;
  const char* ClassName() const override { return "TNamed"; }
  const TPropTable* PropTable() const override {
    static const TPropTable table({prop::Str("Name", &TNamed::Name), prop::Int("Id", &TNamed::Id)});
    return &table;
  }
};

class TNameds : public TCollectionOf<TNamed> {
 public:
  const char* ClassName() const override { return "TNameds"; }
};

// Only Id: lacks TNamed's Name.
class TIdOnly : public TCollectionDBItem {
 public:
  int32_t Id = 0;
  const char* ClassName() const override { return "TIdOnly"; }
  const TPropTable* PropTable() const override {
    static const TPropTable table({prop::Int("Id", &TIdOnly::Id)});
    return &table;
  }
};

// Writes 4 bytes, least significant first; for example, -5 gives FB FF FF FF.
void PutInt(Bytes& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// Id comes first because it sorts before Name in wire order, even though TNamed's table lists Name
// first. For example, (1, "A") gives 01 00 00 00 01 00 00 00 41, which is 9 bytes.
Bytes NamedRecord(int32_t id, const std::string& name) {
  Bytes b;
  PutInt(b, id);
  PutInt(b, int32_t(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  return b;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::vector<std::string> Names(const TNameds& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i)
    out.push_back(std::to_string(list.Items(i)->Id) + ":" + list.Items(i)->Name);
  return out;
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The log lines written while the test runs.
class LogTail {
 public:
  // Remembers the log's size at construction, so Text returns only what was appended afterwards,
  // even in a file shared with other processes.
  LogTail() : Start_(ReadAll(DebugLogFileName()).size()) {}
  std::string Text() const { return ReadAll(DebugLogFileName()).substr(Start_); }

 private:
  size_t Start_;
};

std::string TempPath(const std::string& name) {
  // The process id and the current test's name keep concurrent runs and different tests from using
  // the same file.
  return (std::filesystem::temp_directory_path() /
          (name + "_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name()))
      .string();
}

// Names compare byte by byte with letters folded to upper case, so '_' (0x5F) sorts after every
// letter and digits sort before letters. When one name is a prefix of the other, the shorter comes
// first. Names that differ only in case are not less in either direction.
TEST(WireOrder, ComparesFoldedBytesShorterFirst) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  } cases[] = {
      {"Rate", "RefSymbol", true},      {"RefSymbol", "reserved_1", true},
      {"reserved_1", "reserved_2", true}, {"reserved_2", "reserved_1", false},
      {"ParamId", "ParamValue", true},  {"ParamValue", "State", true},
      {"B16", "B8", true},              {"B8", "Big", true},  // digits sort below letters
      {"OpenQty", "Open_Dt", true},     {"Open_Dt", "Owner", true},  // underscore above letters
      {"abc", "ABCD", true},            {"ABCD", "abc", false},
      {"abc", "ABC", false},            {"ABC", "abc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(WireNameLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(WireOrder, TableSortsEventsOutAndFindsNamesInAnyCase) {
  const TPropTable& table = *TAllKinds().PropTable();
  std::vector<std::string> order;
  // The Method-kind OnChange is missing from the order, but Owner and Note remain; the golden
  // bytes show these two add nothing to a record.
  for (const TPropInfo* p : table.WireOrder()) order.push_back(p->Name);
  const std::vector<std::string> expected = {"Ask", "B16", "b8", "Big", "Cost", "Flag", "Kind",
                                             "Note", "OpenQty", "Open_Dt", "Owner", "Precise",
                                             "Rate", "RefSymbol", "reserved_1", "reserved_2",
                                             "U16", "u8", "Wide"};
  EXPECT_EQ(order, expected);
  // Find ignores letter case and returns the entry with the spelling used when it was declared.
  ASSERT_NE(table.Find("REFSYMBOL"), nullptr);
  EXPECT_EQ(table.Find("REFSYMBOL")->Name, "RefSymbol");
  EXPECT_EQ(table.Find("Missing"), nullptr);
}

TEST(Record, EncodesEveryKindAsTheGoldenBytes) {
  const TAllKinds o = GoldenObject();
  Bytes buf(200, 0);
  int64_t len = -1;
  // The buffer is larger than the record; len reports how many bytes were actually written.
  ASSERT_TRUE(o.WriteToBuf(buf.data(), int64_t(buf.size()), len));
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + len), kGolden);

  std::string stream = "xy";
  // WriteToStream appends to the string, so the "xy" already there stays in front.
  ASSERT_TRUE(o.WriteToStream(stream));
  EXPECT_EQ(stream.substr(2), std::string(kGolden.begin(), kGolden.end()));
}

TEST(Record, DecodesTheGoldenBytesAndReencodesThem) {
  TAllKinds o;
  o.Note = "kept";
  int64_t consumed = -1;
  ASSERT_TRUE(o.ReadObjectFromBuf(kGolden.data(), int64_t(kGolden.size()), consumed));
  EXPECT_EQ(consumed, int64_t(kGolden.size()));
  EXPECT_EQ(o.Ask, 1.5f);
  EXPECT_EQ(o.B16, -2);
  EXPECT_EQ(o.b8, -1);
  EXPECT_EQ(o.Big, 0x0102030405060708);
  EXPECT_EQ(o.Cost, -1.25);
  EXPECT_TRUE(o.Flag);
  EXPECT_EQ(o.Kind, 2);
  EXPECT_EQ(o.OpenQty, -3);
  EXPECT_EQ(o.Open_Dt, 45000.5);
  EXPECT_EQ(o.Precise, -2.5L);
  EXPECT_EQ(o.Rate, 6.5);
  EXPECT_EQ(o.RefSymbol, "EUR");
  EXPECT_EQ(o.reserved_1, -5);
  EXPECT_EQ(o.reserved_2, 0xFFFFFFFEu);
  EXPECT_EQ(o.U16, 65535);
  EXPECT_EQ(o.u8, 200);
  EXPECT_EQ(o.Wide, u"Hi");
  EXPECT_EQ(o.Note, "kept");  // not on the wire, so not read

  Bytes again(kGolden.size(), 0);
  int64_t len = 0;
  ASSERT_TRUE(o.WriteToBuf(again.data(), int64_t(again.size()), len));
  EXPECT_EQ(again, kGolden);

  // One serializer, reading then writing: the record starts the scratch stream afresh.
  TSerializerObj s;
  // The serializer writes the record into the same scratch stream it was reading from. The
  // comparison below shows that only the new record is there afterwards, not the bytes read
  // before.
  ASSERT_TRUE(s.ReadObjectFromBuf(&o, kGolden.data(), int64_t(kGolden.size()), consumed));
  s.WriteObject(&o);
  EXPECT_EQ(Bytes(s.Scratch().Data(), s.Scratch().Data() + s.Scratch().Size()), kGolden);
}

TEST(Record, RoundsCompAndCurrencyToWholeUnits) {
  struct Case {
    double comp, cost;
    int64_t compWire, costWire;
  } cases[] = {
      {2.4, 0.00004, 2, 0}, {2.6, 0.00006, 3, 1}, {-7.7, 123.4567, -8, 1234567},
  };
  for (const Case& c : cases) {
    TAllKinds o;
    o.OpenQty = c.comp;
    o.Cost = c.cost;
    TSerializerObj s;
    s.WriteObject(&o);
    const uint8_t* rec = s.Scratch().Data();
    int64_t costWire = 0, compWire = 0;
    // The offsets follow wire order. Ask (4), B16 (2), b8 (1) and Big (8) put Cost at byte 15.
    // Cost (8), Flag (4) and Kind (4) then put OpenQty at byte 35.
    std::memcpy(&costWire, rec + 4 + 2 + 1 + 8, 8);
    std::memcpy(&compWire, rec + 4 + 2 + 1 + 8 + 8 + 4 + 4, 8);
    EXPECT_EQ(compWire, c.compWire) << c.comp;
    EXPECT_EQ(costWire, c.costWire) << c.cost;
  }
}

TEST(Record, StringCountsAreBoundedBeforeUse) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool ok;
    int64_t consumed;
    std::string name;
    std::string error;
  } cases[] = {
      {"zero count", Concat({NamedRecord(7, ""), NamedRecord(8, "x")}), true, 8, "", ""},
      {"negative count", [] { Bytes b; PutInt(b, 7); PutInt(b, -5); b.push_back('z'); return b; }(), true, 8, "", ""},
      {"count beyond the whole buffer", [] { Bytes b; PutInt(b, 7); PutInt(b, 13); b.resize(12); return b; }(), false, 0, "",
       "Stream read error: Invalid string length \"13"},
      {"count beyond what remains", [] { Bytes b; PutInt(b, 7); PutInt(b, 6); b.resize(12); return b; }(), false, 0, "",
       "Stream read error"},
      {"huge count", [] { Bytes b; PutInt(b, 7); PutInt(b, 0x7FFFFFFF); return b; }(), false, 0, "",
       "Stream read error: Invalid string length \"2147483647"},
  };
  for (const Case& c : cases) {
    TNamed o;
    o.Name = "old";
    int64_t consumed = 0;
    EXPECT_EQ(o.ReadObjectFromBuf(c.bytes.data(), int64_t(c.bytes.size()), consumed), c.ok) << c.what;
    // Id comes before Name, so it is stored even when the string read fails.
    EXPECT_EQ(o.Id, 7) << c.what;
    if (c.ok) {
      EXPECT_EQ(consumed, c.consumed) << c.what;
      EXPECT_EQ(o.Name, c.name) << c.what;
      continue;
    }
    // Fed the same bytes, ReadObject throws EStreamError where ReadObjectFromBuf returns false,
    // which exposes the message. A count larger than the whole buffer appears in the message; a
    // count that only overruns the remaining bytes gives the bare text.
    TSerializerObj s;
    s.Scratch().View(c.bytes.data(), c.bytes.size());
    try {
      s.ReadObject(&o);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EStreamError& e) {
      EXPECT_EQ(e.what(), c.error) << c.what;
    }
  }
}

TEST(Record, StringReaderHonoursMaxLen) {
  Bytes b;
  PutInt(b, 3);
  b.insert(b.end(), {'a', 'b', 'c'});
  struct Case {
    int maxLen;
    bool ok;
  } cases[] = {{-1, true}, {3, true}, {2, false}, {0, false}};
  for (const Case& c : cases) {
    TSerializer s;
    s.Scratch().View(b.data(), b.size());
    std::string v;
    if (c.ok) {
      s.ReadString("Name", v, c.maxLen);
      EXPECT_EQ(v, "abc");
    } else {
      EXPECT_THROW(s.ReadString("Name", v, c.maxLen), EStreamError) << c.maxLen;
    }
  }
}

TEST(Record, ItemWriteToBufNeedsRoomForTheWholeRecord) {
  const TAllKinds o = GoldenObject();
  const int64_t size = int64_t(kGolden.size());
  struct Case {
    int64_t maxLen;
    bool ok;
  } cases[] = {{size, true}, {size - 1, false}, {0, false}};
  for (const Case& c : cases) {
    Bytes buf(kGolden.size(), 0xAA);
    int64_t len = -7;
    // The record needs every one of its bytes. When it does not fit, nothing is written to the
    // buffer and len keeps its marker value -7.
    EXPECT_EQ(o.WriteToBuf(buf.data(), c.maxLen, len), c.ok) << c.maxLen;
    if (c.ok) {
      EXPECT_EQ(buf, kGolden);
      EXPECT_EQ(len, size);
    } else {
      EXPECT_EQ(buf, Bytes(kGolden.size(), 0xAA));
      EXPECT_EQ(len, -7);
    }
  }
}

TEST(Record, EmptyInputsAndEmptyClasses) {
  TNamed o;
  o.Id = 5;
  int64_t consumed = -1;
  const uint8_t byte = 1;
  // A zero length fails before anything is read, leaving both Id and consumed as they were.
  EXPECT_FALSE(o.ReadObjectFromBuf(&byte, 0, consumed));
  EXPECT_EQ(o.Id, 5);
  EXPECT_EQ(consumed, -1);

  TEmpty e;
  Bytes buf(4, 0xAA);
  int64_t len = -1;
  // A record with no properties is written as zero bytes, and the call succeeds.
  EXPECT_TRUE(e.WriteToBuf(buf.data(), 4, len));
  EXPECT_EQ(len, 0);
  TSerializer s;
  s.WriteObject(nullptr);
  EXPECT_EQ(s.Scratch().Size(), 0u);
}

TEST(Block, DecodesRecordsInOrderOrReversed) {
  // The third name is empty, so the block is 9 + 10 + 8 = 27 bytes.
  const Bytes abc = Concat({NamedRecord(1, "A"), NamedRecord(2, "BB"), NamedRecord(3, "")});
  struct Case {
    bool clear, insertFirst;
    std::vector<std::string> expected;
  } cases[] = {
      {false, false, {"9:old", "1:A", "2:BB", "3:"}},
      {true, false, {"1:A", "2:BB", "3:"}},
      {true, true, {"3:", "2:BB", "1:A"}},
      {false, true, {"3:", "2:BB", "1:A", "9:old"}},
  };
  // clear removes the existing "9:old" item first. insertFirst puts each decoded record at the
  // front, which reverses the block's order and leaves older items after the new ones.
  for (const Case& c : cases) {
    TNameds list;
    list.AddItem()->Id = 9;
    list.Items(0)->Name = "old";
    EXPECT_TRUE(list.ReadFromBuf(abc.data(), int64_t(abc.size()), c.clear, c.insertFirst));
    EXPECT_EQ(Names(list), c.expected);
  }
}

TEST(Block, FailuresKeepTheItemsDecodedAndThePartialOne) {
  struct Case {
    const char* what;
    Bytes block;
    bool clear;
    bool ok;
    std::vector<std::string> expected;
  } cases[] = {
      {"empty block", {}, false, true, {"9:old"}},
      {"empty block with clear", {}, true, true, {}},
      {"trailing bytes", Concat({NamedRecord(1, "A"), NamedRecord(2, "B"), {1, 0, 0}}), true, false,
       {"1:A", "2:B", "0:"}},
      {"string past the block", Concat({NamedRecord(1, "A"), [] { Bytes b; PutInt(b, 4); PutInt(b, 50); return b; }()}),
       true, false, {"1:A", "4:"}},
      {"string past what remains", Concat({NamedRecord(1, "A"), [] { Bytes b; PutInt(b, 4); PutInt(b, 9); b.push_back('x'); return b; }()}),
       true, false, {"1:A", "4:"}},
  };
  // ReadFromBuf returns false but keeps every item decoded before the failure, plus the item it
  // was decoding with whatever fields it set. Three stray bytes cannot hold an Id, which gives
  // "0:"; a string overrun leaves "4:" with an empty name.
  for (const Case& c : cases) {
    TNameds list;
    list.AddItem()->Id = 9;
    list.Items(0)->Name = "old";
    EXPECT_EQ(list.ReadFromBuf(c.block.data(), int64_t(c.block.size()), c.clear, false), c.ok) << c.what;
    EXPECT_EQ(Names(list), c.expected) << c.what;
  }
}

// A list others point into changes only when the whole block decoded.
TEST(Block, WholeReadsChangeNothingUnlessEveryRecordDecodes) {
  // An Id followed by a string count near the int32 limit, far more than any block here holds.
  const Bytes huge = [] { Bytes b; PutInt(b, 4); PutInt(b, 0x7fffff00); return b; }();
  struct Case {
    const char* what;
    Bytes block;
    bool clear;
    bool ok;
    std::vector<std::string> expected;
  } cases[] = {
      {"appended", Concat({NamedRecord(1, "A"), NamedRecord(2, "B")}), false, true, {"9:old", "1:A", "2:B"}},
      {"replaced", NamedRecord(1, "A"), true, true, {"1:A"}},
      {"empty block with clear", {}, true, true, {}},
      {"huge string after a good record", Concat({NamedRecord(1, "A"), huge}), true, false, {"9:old"}},
      {"two bytes", {4, 0}, true, false, {"9:old"}},
      {"trailing bytes", Concat({NamedRecord(1, "A"), {1, 0, 0}}), false, false, {"9:old"}},
  };
  for (const Case& c : cases) {
    TNameds list;
    list.AddItem()->Id = 9;
    list.Items(0)->Name = "old";
    const TNamed* const old = list.Items(0);
    EXPECT_EQ(list.ReadWholeFromBuf(c.block.data(), int64_t(c.block.size()), c.clear), c.ok) << c.what;
    EXPECT_EQ(Names(list), c.expected) << c.what;
    // On failure the list still holds the very same item objects as before, so pointers into it
    // stay valid.
    if (!c.ok) EXPECT_EQ(list.Items(0), old) << c.what;
  }
}

// TEmpty records consume no bytes, so reading can never get through the junk. The read ends false
// with a single item instead of repeating forever.
TEST(Block, RecordsOfNoBytesCannotLoopForever) {
  const Bytes junk = {1, 2, 3};
  TEmptys list;
  EXPECT_FALSE(list.ReadFromBuf(junk.data(), 3, false, false));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_FALSE(list.LoadFromStream(std::string(3, 'x')));
  EXPECT_EQ(list.Count(), 1);
}

TEST(Block, EncodesConcatenatedRecordsAndLogsWhenShort) {
  TNameds list;
  Bytes buf(64, 0);
  int64_t len = -1;
  // An empty list encodes to zero bytes and succeeds.
  EXPECT_TRUE(list.WriteToBuf(buf.data(), 64, len));
  EXPECT_EQ(len, 0);

  for (auto [id, name] : {std::pair{1, "A"}, std::pair{2, "BB"}, std::pair{3, "CCC"}}) {
    TNamed* n = list.AddItem();
    n->Id = id;
    n->Name = name;
  }
  const Bytes all = Concat({NamedRecord(1, "A"), NamedRecord(2, "BB"), NamedRecord(3, "CCC")});
  ASSERT_TRUE(list.WriteToBuf(buf.data(), 64, len));
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + len), all);

  LogTail log;
  std::fill(buf.begin(), buf.end(), 0);
  // The records are 9, 10 and 11 bytes long. With 20 bytes of room the first two fit (19 bytes)
  // and the third does not, so the call fails, reports 19 and logs the class name, count and
  // limit.
  EXPECT_FALSE(list.WriteToBuf(buf.data(), 20, len));
  EXPECT_EQ(len, 19);  // the first two records fitted and stay
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 19), Bytes(all.begin(), all.begin() + 19));
  EXPECT_NE(log.Text().find(";TNameds  WriteToBuf  Not enough buf  Count: 3  maxlen: 20)\r\n"),
            std::string::npos)
      << log.Text();
}

TEST(File, SavesAndLoadsBlocks) {
  const std::string path = TempPath("named.dat");
  TNameds saved;
  saved.FileName = path;
  for (int i = 1; i <= 3; ++i) {
    TNamed* n = saved.AddItem();
    n->Id = i;
    n->Name = std::string(size_t(i), char('a' + i));
  }
  // The file holds only the records one after another, with no header or count.
  saved.SaveToFile();
  const Bytes all = Concat({NamedRecord(1, "b"), NamedRecord(2, "cc"), NamedRecord(3, "ddd")});
  const std::string onDisk = ReadAll(path);
  EXPECT_EQ(Bytes(onDisk.begin(), onDisk.end()), all);

  TNameds loaded;
  loaded.FileName = path;
  EXPECT_TRUE(loaded.LoadFromFile());
  EXPECT_TRUE(loaded.LoadFromFile());  // loading appends
  EXPECT_EQ(Names(loaded), (std::vector<std::string>{"1:b", "2:cc", "3:ddd", "1:b", "2:cc", "3:ddd"}));

  // The last record cut short: the complete ones are kept, the cut one removed, still True.
  std::filesystem::resize_file(path, all.size() - 2);
  TNameds cut;
  cut.FileName = path;
  EXPECT_TRUE(cut.LoadFromFile());
  EXPECT_EQ(Names(cut), (std::vector<std::string>{"1:b", "2:cc"}));
  // On the same cut bytes, LoadFromStream returns false, yet it still appends the two complete
  // records, bringing the count to 4.
  EXPECT_FALSE(cut.LoadFromStream(onDisk.substr(0, all.size() - 2)));
  EXPECT_EQ(cut.Count(), 4);
  std::filesystem::remove(path);

  // A file that does not exist gives false and leaves the list untouched.
  EXPECT_FALSE(cut.LoadFromFile());
  EXPECT_EQ(cut.Count(), 4);

  cut.FileName = TempPath("no/such/dir/x.dat");
  // SaveToFile throws, where LoadFromFile would return false.
  EXPECT_THROW(cut.SaveToFile(), std::runtime_error);
}

TEST(Copy, AssignCopiesEveryConvertedPropertyByName) {
  const TAllKinds source = GoldenObject();
  TAllKinds dest;
  // Assign copies each property by name, including Note, which never goes on the wire.
  dest.Assign(source);
  Bytes a(kGolden.size()), b(kGolden.size());
  int64_t len = 0;
  ASSERT_TRUE(dest.WriteToBuf(a.data(), int64_t(a.size()), len));
  EXPECT_EQ(a, kGolden);
  EXPECT_EQ(dest.Kind, 258);  // ordinals copy whole, unlike the wire
  EXPECT_EQ(dest.Note, "local");

  TAllKinds partial;
  // Names in the exclusion list match regardless of case, so these three keep their defaults while
  // the rest are copied.
  partial.AssignExcept(&source, {"refsymbol", "NOTE", "Big"});
  EXPECT_EQ(partial.RefSymbol, "");
  EXPECT_EQ(partial.Note, "");
  EXPECT_EQ(partial.Big, 0);
  EXPECT_EQ(partial.Rate, 6.5);
  // A null source copies nothing.
  partial.AssignExcept(nullptr, {});
  EXPECT_EQ(partial.Rate, 6.5);
}

TEST(Copy, StopsAtTheFirstPropertyTheDestinationLacks) {
  TNamed source;
  source.Id = 4;
  source.Name = "n";
  TIdOnly dest;
  try {
    // Copying runs in wire order, Id before Name. It throws at the first source property the
    // destination lacks, after the earlier ones have already been copied.
    dest.Assign(source);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Property Name does not exist");
  }
  EXPECT_EQ(dest.Id, 4);  // Id comes before Name and was copied

  TNamed back;
  // Copying the other way raises nothing: TIdOnly's single property exists in TNamed, and Id
  // arrives.
  back.AssignExcept(&dest, {});
  EXPECT_EQ(back.Id, 4);
}

TEST(Copy, NameInListIgnoresLetterCase) {
  struct Case {
    const char* name;
    std::vector<std::string> list;
    bool found;
  } cases[] = {
      {"Symbol", {"x", "SYMBOL"}, true}, {"symbol", {"Symbol"}, true},
      {"Symbol", {"Symbols"}, false},   {"Symbol", {}, false},
  };
  // Only whole names match, so "Symbols" does not match "Symbol".
  for (const Case& c : cases) EXPECT_EQ(NameInList(c.name, c.list), c.found) << c.name;
}

TEST(Ini, ReadsASectionByPropertyName) {
  const std::string path = TempPath("ini.ini");
  {
    std::ofstream f(path, std::ios::binary);
    // Keys are written in mixed case; reserved_1 is hex, reserved_2 is not a number, and [Other]
    // also has a Rate key.
    f << "[Other]\r\nRate=1\r\n[Svr]\r\nrate=2.25\r\nREFSYMBOL=GBP\r\nreserved_1=0x10\r\nreserved_2=abc\r\n"
         "Flag=3\r\nKind=1\r\nBig=-9\r\nOpen_Dt=45000.25\r\nWide=A\xB1\xED\r\nNote=n\r\nb8=7\r\n";
  }
  TAllKinds o = GoldenObject();  // every key the section lacks resets its property
  // The section name matches regardless of case, and [Other]'s Rate=1 is ignored.
  EXPECT_TRUE(TIniSerializer().ReadFromIni(path, &o, "SVR"));
  EXPECT_EQ(o.Rate, 2.25);
  EXPECT_EQ(o.RefSymbol, "GBP");
  EXPECT_EQ(o.reserved_1, 16);
  EXPECT_EQ(o.reserved_2, 0u);  // not a number: the default
  // Any nonzero number reads as true, here 3.
  EXPECT_TRUE(o.Flag);
  EXPECT_EQ(o.Kind, 1);
  EXPECT_EQ(o.Big, -9);
  EXPECT_EQ(o.Open_Dt, 45000.25);
  EXPECT_EQ(o.Wide, u"A\u8868");  // GBK text widened
  EXPECT_EQ(o.Note, "n");
  EXPECT_EQ(o.b8, 7);
  // GoldenObject set these four, but the section has no key for them, so they went back to zero.
  EXPECT_EQ(o.Ask, 0);
  EXPECT_EQ(o.Cost, 0);
  EXPECT_EQ(o.U16, 0);
  EXPECT_EQ(o.Precise, 0);
  std::filesystem::remove(path);

  TEmpty e;
  // Here the file has been removed and TEmpty has no properties, and ReadFromIni returns false.
  EXPECT_FALSE(TIniSerializer().ReadFromIni(path, &e, "Svr"));
}

TEST(Ini, RejectsMissingArguments) {
  struct Case {
    std::string file, section;
    bool withObject;
    const char* message;
  } cases[] = {
      {"", "Svr", true, "FileName is null"},
      {"x.ini", "", true, "Section is null"},
      {"x.ini", "Svr", false, "obj is null"},
  };
  for (const Case& c : cases) {
    TNamed o;
    try {
      // An empty file name, an empty section or a null object each make ReadFromIni throw
      // std::invalid_argument with its own message.
      TIniSerializer().ReadFromIni(c.file, c.withObject ? &o : nullptr, c.section);
      ADD_FAILURE() << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
