/*
 * Tests how TSoftDistribution reads a binary manifest: a record of properties in a fixed wire
 * order, followed by two length-prefixed pictures. The helpers PutInt, PutText, Record and Picture
 * build each file from kFields without using the serializer. The fixture's Write puts the file at
 * a per-process temporary path. Each test then checks LoadFromFile's result, the decoded fields,
 * and SoftPicture and CompPicture. The cases cover damaged and truncated files, the 8192-byte
 * record limit, fields kept after a partial decode, a missing file, and how PictureFormatName maps
 * format names regardless of case.
 */
#include "Public/SoftDistribution.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using T = TSoftDistribution;

// The manifest's properties in wire order, with where each lives.
struct Field {
  // The property name as PropTable reports it, compared in PropertiesTravelInWireOrder.
  const char* name;
  // Every entry sets exactly one of text and number, and the other is nullptr. Record and the load
  // test branch on which one is set.
  std::string T::*text;
  int32_t T::*number;
};
// The order of this array is the wire order, and each index i also gives the number value 1000 +
// i. For example, CustPayType at index 5 is written as 1005 and UserRegType at index 49 as 1049. A
// new property must be inserted at its wire position.
const Field kFields[] = {
    {"AdminUpdateFile", &T::AdminUpdateFile, nullptr},
    {"ClientUpdateFile", &T::ClientUpdateFile, nullptr},
    {"CompanyName", &T::CompanyName, nullptr},
    {"CompHomepage", &T::CompHomepage, nullptr},
    {"CompShortName", &T::CompShortName, nullptr},
    {"CustPayType", nullptr, &T::CustPayType},
    {"CustPayUrl", &T::CustPayUrl, nullptr},
    {"DataHost", &T::DataHost, nullptr},
    {"DataHost2", &T::DataHost2, nullptr},
    {"DataPort", nullptr, &T::DataPort},
    {"DataPort2", nullptr, &T::DataPort2},
    {"ImgCompTitleClassName", &T::ImgCompTitleClassName, nullptr},
    {"ImgSoftTitleClassName", &T::ImgSoftTitleClassName, nullptr},
    {"ManageUpdateFile", &T::ManageUpdateFile, nullptr},
    {"SoftHelpUrl", &T::SoftHelpUrl, nullptr},
    {"SoftName", &T::SoftName, nullptr},
    {"SoftStatement", &T::SoftStatement, nullptr},
    {"TickHPort", nullptr, &T::TickHPort},
    {"TickHPort2", nullptr, &T::TickHPort2},
    {"TickHPort3", nullptr, &T::TickHPort3},
    {"TickHPort4", nullptr, &T::TickHPort4},
    {"TickHPort5", nullptr, &T::TickHPort5},
    {"TickPort", nullptr, &T::TickPort},
    {"TickPort2", nullptr, &T::TickPort2},
    {"TickPort3", nullptr, &T::TickPort3},
    {"TickPort4", nullptr, &T::TickPort4},
    {"TickPort5", nullptr, &T::TickPort5},
    {"TradeHost", &T::TradeHost, nullptr},
    {"TradeHost2", &T::TradeHost2, nullptr},
    {"TradeHost2B", &T::TradeHost2B, nullptr},
    {"TradeHost3", &T::TradeHost3, nullptr},
    {"TradeHost3B", &T::TradeHost3B, nullptr},
    {"TradeHost4", &T::TradeHost4, nullptr},
    {"TradeHost4B", &T::TradeHost4B, nullptr},
    {"TradeHost5", &T::TradeHost5, nullptr},
    {"TradeHost5B", &T::TradeHost5B, nullptr},
    {"TradeHostB", &T::TradeHostB, nullptr},
    {"TradeHostName", &T::TradeHostName, nullptr},
    {"TradeHostName2", &T::TradeHostName2, nullptr},
    {"TradeHostName3", &T::TradeHostName3, nullptr},
    {"TradeHostName4", &T::TradeHostName4, nullptr},
    {"TradeHostName5", &T::TradeHostName5, nullptr},
    {"TradePort", nullptr, &T::TradePort},
    {"TradePort2", nullptr, &T::TradePort2},
    {"TradePort3", nullptr, &T::TradePort3},
    {"TradePort4", nullptr, &T::TradePort4},
    {"TradePort5", nullptr, &T::TradePort5},
    {"UpdateHost", &T::UpdateHost, nullptr},
    {"UpdatePort", nullptr, &T::UpdatePort},
    {"UserRegType", nullptr, &T::UserRegType},
    {"UserRegUrl", &T::UserRegUrl, nullptr},
};

// Writes the least significant byte first. Casting to uint32_t before shifting makes a negative
// value encode as two's complement, so -1 becomes FF FF FF FF.
void PutInt(std::string& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out += char(uint32_t(v) >> (8 * i));
}

// A text field is a four-byte count followed by the raw bytes, with no terminator: "abc" becomes
// 03 00 00 00 a b c.
void PutText(std::string& out, const std::string& s) {
  PutInt(out, int32_t(s.size()));
  out += s;
}

// Every text field holds its own name (the two format fields excepted), every number
// 1000 plus its wire position; encoded here from the list above, not by the serializer.
std::string Record(const std::string& softFormat, const std::string& compFormat,
                   const std::string& statement = "<b>statement</b>") {
  std::string out;
  for (size_t i = 0; i < std::size(kFields); ++i) {
    const std::string name = kFields[i].name;
    // Number fields are recognised by their member pointer. The three named text fields are then
    // replaced by arguments so tests can vary the picture formats and the record length.
    if (kFields[i].number) PutInt(out, int32_t(1000 + i));
    else if (name == "ImgSoftTitleClassName") PutText(out, softFormat);
    else if (name == "ImgCompTitleClassName") PutText(out, compFormat);
    else if (name == "SoftStatement") PutText(out, statement);
    else PutText(out, name);
  }
  return out;
}

// An empty picture is four zero bytes, which the loader treats as no picture.
std::string Picture(const std::string& bytes) {
  std::string out;
  PutInt(out, int32_t(bytes.size()));
  return out + bytes;
}

// The explicit length keeps the embedded zero bytes, which would otherwise end the literal early.
const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\xFF\xD9", 14);

class SoftDistributionTest : public ::testing::Test {
 protected:
  // Every call overwrites the same path. The temporary ofstream is flushed and closed at the end
  // of its full expression, before LoadFromFile opens the file.
  std::string Write(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
    return path_;
  }
  void TearDown() override { std::filesystem::remove(path_); }
  // The process id in the name keeps test processes that run at the same time from sharing a file.
  std::string path_ = (std::filesystem::temp_directory_path() /
                       ("Distribution_" + std::to_string(::getpid()) + ".dst")).string();
};

TEST_F(SoftDistributionTest, PropertiesTravelInWireOrder) {
  std::vector<std::string> order, expected;
  // The expected order is taken from kFields, so the table above and the class's property table
  // must list names identically.
  for (const TPropInfo* p : T().PropTable()->WireOrder()) order.push_back(p->Name);
  for (const Field& f : kFields) expected.push_back(f.name);
  EXPECT_EQ(order, expected);
}

TEST_F(SoftDistributionTest, LoadsTheRecordAndBothPictures) {
  const std::string record = Record("tgifimage", "TJPEGImage");
  T m;
  ASSERT_TRUE(m.LoadFromFile(Write(record + Picture(kGif) + Picture(kJpeg))));
  for (size_t i = 0; i < std::size(kFields); ++i) {
    const Field& f = kFields[i];
    const std::string name = f.name;
    if (f.number) {
      EXPECT_EQ(m.*f.number, int32_t(1000 + i)) << name;
    } else if (name.find("ClassName") == std::string::npos && name != "SoftStatement") {
      EXPECT_EQ(m.*f.text, name);
    }
  }
  EXPECT_EQ(m.SoftStatement, "<b>statement</b>");
  // The field keeps the text exactly as written, in lower case, while the picture reports the
  // canonical spelling that PictureFormatName gives.
  EXPECT_EQ(m.ImgSoftTitleClassName, "tgifimage");
  EXPECT_EQ(m.SoftPicture().ClassName, "TGIFImage");
  EXPECT_EQ(m.SoftPicture().Data, kGif);
  EXPECT_EQ(m.CompPicture().ClassName, "TJPEGImage");
  EXPECT_EQ(m.CompPicture().Data, kJpeg);
}

TEST_F(SoftDistributionTest, DamagedOrUnusualFilesNeverCrash) {
  // The expected rows show that each picture fails on its own terms. A truncation stops loading
  // but keeps a picture that was read earlier. A negative length or an unknown format skips only
  // that picture, and the next one is still read. recordOk stays true whenever the record itself
  // was complete.
  const std::string record = Record("TGIFImage", "TBitmap");
  struct Case {
    const char* what;
    std::string file;
    bool recordOk;
    std::string soft, comp;
  } cases[] = {
      {"no pictures", record + Picture("") + Picture(""), true, "", ""},
      {"negative length", record + std::string("\xFF\xFF\xFF\xFF", 4) + Picture("BM"), true, "", "BM"},
      {"ends after the record", record, true, "", ""},
      {"ends inside the first length", record + "\x05\x00", true, "", ""},
      {"first picture cut short", record + Picture(kGif).substr(0, 10), true, "", ""},
      {"second length missing", record + Picture(kGif), true, kGif, ""},
      {"second picture cut short", record + Picture(kGif) + Picture("BMxxxx").substr(0, 7), true, kGif, ""},
      {"unknown format is skipped", Record("TPngImage", "TBitmap") + Picture("PNGDATA") + Picture("BM"), true, "", "BM"},
      {"record cut short", record.substr(0, record.size() - 3), false, "", ""},
      {"empty file", "", false, "", ""},
  };
  for (const Case& c : cases) {
    T m;
    EXPECT_EQ(m.LoadFromFile(Write(c.file)), c.recordOk) << c.what;
    EXPECT_EQ(m.SoftPicture().Data, c.soft) << c.what;
    EXPECT_EQ(m.CompPicture().Data, c.comp) << c.what;
    // Empty() must agree with whether Data holds any bytes.
    EXPECT_EQ(m.SoftPicture().Empty(), c.soft.empty()) << c.what;
  }
}

TEST_F(SoftDistributionTest, TheRecordMustLieWithinTheFirst8192Bytes) {
  // A long statement makes the record end exactly at the limit, then one byte later, when
  // the last string crosses it.
  const size_t base = Record("TGIFImage", "TGIFImage", "").size();
  for (size_t extra : {size_t(0), size_t(1)}) {
    // base is the record size with an empty statement, so this statement makes the record exactly
    // 8192 bytes when extra is 0 and 8193 bytes when extra is 1.
    const std::string statement(8192 - base + extra, 's');
    const std::string file = Record("TGIFImage", "TGIFImage", statement) + Picture(kGif) + Picture(kGif);
    T m;
    const bool ok = m.LoadFromFile(Write(file));
    EXPECT_EQ(ok, extra == 0) << extra;
    EXPECT_EQ(m.SoftPicture().Data, ok ? kGif : "") << extra;
    EXPECT_EQ(m.UserRegType, 1049) << extra;  // decoded before the failure either way
    // UserRegUrl is the last field, and its bytes cross the limit when extra is 1, so it stays
    // empty.
    EXPECT_EQ(m.UserRegUrl, ok ? "UserRegUrl" : "") << extra;
  }
}

TEST_F(SoftDistributionTest, FailedRecordKeepsWhatWasDecoded) {
  std::string file;
  PutText(file, "admin.lst");
  PutText(file, "client.lst");
  // The file holds the first two text fields, then a count of 500 with no bytes behind it, so
  // decoding fails at the third field.
  PutInt(file, 500);  // CompanyName's count, beyond the file
  T m;
  m.SoftName = "kept";
  EXPECT_FALSE(m.LoadFromFile(Write(file)));
  EXPECT_EQ(m.AdminUpdateFile, "admin.lst");
  EXPECT_EQ(m.ClientUpdateFile, "client.lst");
  // A field after the point of failure keeps the value it had before the call.
  EXPECT_EQ(m.SoftName, "kept");
}

TEST_F(SoftDistributionTest, MissingFileThrows) {
  T m;
  // An unopenable file throws instead of returning false, unlike malformed contents.
  EXPECT_THROW(m.LoadFromFile(path_ + ".missing"), std::runtime_error);
}

TEST(PictureFormat, NamesTheThreeFormatsInAnyCase) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"TGIFImage", "TGIFImage"}, {"tjpegimage", "TJPEGImage"}, {"TBITMAP", "TBitmap"},
               {"TPngImage", ""}, {"", ""}};
  // Matching ignores case and yields the canonical spelling. Any other name, including an empty
  // one, yields an empty string.
  for (const Case& c : cases) EXPECT_EQ(PictureFormatName(c.in), c.out) << c.in;
}

}  // namespace
