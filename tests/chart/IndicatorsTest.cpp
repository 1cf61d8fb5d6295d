// The indicator library: program form, XML file and layout file.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>

#include "Public/AnsiCodec.h"
#include "client/chart/UIndicators.h"

namespace {

using Lines = std::vector<std::string>;

// Test files go into gtest's temporary directory, not the working directory.
std::string TempFile(const std::string& Name) {
  return (std::filesystem::path(testing::TempDir()) / Name).string();
}

// Binary mode writes the text byte for byte, so the "\r\n" in the layout test reaches LoadLayout
// unchanged.
void WriteFile(const std::string& Path, const std::string& Text) {
  std::ofstream(Path, std::ios::binary) << Text;
}

// The indicator is created and owned by Lib, and every one gets the same GBK group name.
TIndicator* AddIndicator(TIndicators& Lib, const std::string& Name, bool MainWin) {
  TIndicator* Ind = Lib.AddItem();
  Ind->GroupName = Utf8ToGbk("常用指标");
  Ind->SName = Name;
  Ind->MainWin = MainWin;
  return Ind;
}

// The title repeats the name, and range, default and value are stored as text, just as the library
// keeps them.
TIndPara* AddPara(TIndicator& Ind, const char* Name, const char* Lo, const char* Hi, const char* Def,
                  const char* Value) {
  TIndPara* P = Ind.Parameters.AddItem();
  P->SName = Name;
  P->STitle = Name;
  P->VRangeS = Lo;
  P->VRangeE = Hi;
  P->VDefault = Def;
  P->Value = Value;
  return P;
}

// GetInputLine writes INPUT(low,high,default,value). GetProgramText joins, with CRLF, the TECHNAME
// line, the TECHTITLE line, one INPUT line per parameter in order, and then SProgram unchanged.
TEST(Indicators, ProgramFormHasHeaderParametersAndProgram) {
  TIndicators Lib;
  TIndicator* Ind = AddIndicator(Lib, "BOLL", true);
  Ind->STitle = "Bands";
  Ind->SProgram = "MID:=MA(CLOSE,N);\r\nBOLL:MID;";
  AddPara(*Ind, "N", "1", "100", "20", "20");
  AddPara(*Ind, "P", "1", "10", "2", "3");
  EXPECT_EQ(Ind->Parameters.Items(0)->GetInputLine(), "N:=INPUT(1,100,20,20);");
  EXPECT_EQ(Ind->GetProgramText(),
            "TECHNAME:=BOLL;\r\nTECHTITLE:=Bands;\r\nN:=INPUT(1,100,20,20);\r\n"
            "P:=INPUT(1,10,2,3);\r\nMID:=MA(CLOSE,N);\r\nBOLL:MID;");
  // Parameter lookup ignores case, and an unknown name gives nullptr.
  EXPECT_EQ(Ind->Parameters.Find("p"), Ind->Parameters.Items(1));
  EXPECT_EQ(Ind->Parameters.Find("Q"), nullptr);
}

// Name lookup ignores case and returns the first match, so "Ma" finds item 0 rather than the later
// "ma". An unknown name gives -1 or nullptr.
TEST(Indicators, FindIsCaseInsensitiveAndTakesTheFirst) {
  TIndicators Lib;
  AddIndicator(Lib, "MA", true);
  AddIndicator(Lib, "W&R", false);
  AddIndicator(Lib, "ma", false);
  EXPECT_EQ(Lib.IndexOf("w&r"), 1);
  EXPECT_EQ(Lib.Find("Ma"), Lib.Items(0));
  EXPECT_EQ(Lib.IndexOf("KDJ"), -1);
  EXPECT_EQ(Lib.Find("KDJ"), nullptr);
}

// The saved library holds GBK text and the XML-special characters < and &. Loading must restore
// every field, and FileName must record the path loaded.
TEST(Indicators, XmlRoundTripKeepsEverything) {
  TIndicators Lib;
  TIndicator* A = AddIndicator(Lib, "BOLL", true);
  A->STitle = Utf8ToGbk("布林线");
  A->SProgram = "MID:=MA(CLOSE,N);\r\nUPPER:MID+2*STD(CLOSE,N);";
  A->Remark = Utf8ToGbk("* 价格 < 下轨 & 回升");
  AddPara(*A, "N", "1", "100", "20", "26")->Remark = "period";
  TIndSerie* S = A->Serieses.AddItem();
  S->SName = "UPPER";
  S->SProgram = "MID+2*STD(CLOSE,N)";
  TIndicator* B = AddIndicator(Lib, "MACD", false);
  B->GroupName = Utf8ToGbk("趋向类指标");
  const std::string Path = TempFile("roundtrip.ind");
  ASSERT_TRUE(Lib.SaveToFile(Path));

  TIndicators Loaded;
  ASSERT_TRUE(Loaded.LoadFromFile(Path));
  EXPECT_EQ(Loaded.FileName, Path);
  ASSERT_EQ(Loaded.Count(), 2);
  for (int I = 0; I < 2; ++I) {
    const TIndicator& X = *Lib.Items(I);
    const TIndicator& Y = *Loaded.Items(I);
    EXPECT_EQ(Lines({Y.GroupName, Y.SName, Y.STitle, Y.SProgram, Y.Remark}),
              Lines({X.GroupName, X.SName, X.STitle, X.SProgram, X.Remark}));
    EXPECT_EQ(Y.MainWin, X.MainWin);
    EXPECT_EQ(Y.GetProgramText(), X.GetProgramText());
    ASSERT_EQ(Y.Parameters.Count(), X.Parameters.Count());
    ASSERT_EQ(Y.Serieses.Count(), X.Serieses.Count());
  }
  // The first parameter's fields are compared one by one, remark included.
  const TIndPara& P = *Loaded.Items(0)->Parameters.Items(0);
  EXPECT_EQ(Lines({P.SName, P.STitle, P.VRangeS, P.VRangeE, P.Value, P.VDefault, P.Remark}),
            Lines({"N", "N", "1", "100", "26", "20", "period"}));
  EXPECT_EQ(Loaded.Items(0)->Serieses.Items(0)->SProgram, "MID+2*STD(CLOSE,N)");
}

// The file is written as UTF-8, so a GBK group name comes back equal to the UTF-8 literal.
// parse_declaration makes the declaration the document's first child. Unset fields such as STitle
// and Remark do not appear, so only the six listed elements do, in this order. Collection elements
// carry the text "(TIndParas)" or "(TIndSeries)" before their items.
TEST(Indicators, XmlLayout) {
  TIndicators Lib;
  TIndicator* Ind = AddIndicator(Lib, "BOLL", true);
  Ind->SProgram = "BOLL:EMA(CLOSE,N);";
  AddPara(*Ind, "N", "1", "100", "20", "20");
  const std::string Path = TempFile("layout.ind");
  ASSERT_TRUE(Lib.SaveToFile(Path));

  pugi::xml_document Doc;
  ASSERT_TRUE(Doc.load_file(Path.c_str(), pugi::parse_default | pugi::parse_declaration));
  EXPECT_STREQ(Doc.first_child().attribute("encoding").value(), "UTF-8");
  const pugi::xml_node Node = Doc.child("StyleSheets").child("ChartIndicators").child("TIndicator");
  ASSERT_TRUE(Node);
  Lines Children;
  for (pugi::xml_node C : Node.children()) Children.push_back(C.name());
  EXPECT_EQ(Children, (Lines{"GroupName", "SName", "MainWin", "SProgram", "Parameters", "Serieses"}));
  EXPECT_STREQ(Node.child("GroupName").text().get(), "常用指标");
  EXPECT_STREQ(Node.child("MainWin").text().get(), "True");
  EXPECT_STREQ(Node.child("Parameters").text().get(), "(TIndParas)");
  EXPECT_STREQ(Node.child("Serieses").text().get(), "(TIndSeries)");
  Lines Para;
  for (pugi::xml_node C : Node.child("Parameters").child("TIndPara").children())
    Para.push_back(std::string(C.name()) + "=" + C.text().get());
  EXPECT_EQ(Para, (Lines{"SName=N", "STitle=N", "VRangeS=1", "VRangeE=100", "Value=20", "VDefault=20"}));
}

// Loading skips parameters and series that have no SName. An indicator without MainWin or
// GroupName gets false and an empty group.
TEST(Indicators, LoadingDropsNamelessItemsAndKeepsDefaults) {
  const std::string Path = TempFile("nameless.ind");
  WriteFile(Path,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<StyleSheets><ChartIndicators>"
            "<TIndicator><SName>KDJ</SName>"
            "<Parameters>(TIndParas)<TIndPara><STitle>no name</STitle><Value>3</Value></TIndPara>"
            "<TIndPara><SName>N</SName><Value>9</Value></TIndPara></Parameters>"
            "<Serieses>(TIndSeries)<TIndSerie><STitle>x</STitle></TIndSerie></Serieses>"
            "</TIndicator></ChartIndicators></StyleSheets>");
  TIndicators Lib;
  ASSERT_TRUE(Lib.LoadFromFile(Path));
  ASSERT_EQ(Lib.Count(), 1);
  const TIndicator& Ind = *Lib.Items(0);
  EXPECT_FALSE(Ind.MainWin);
  EXPECT_TRUE(Ind.GroupName.empty());
  ASSERT_EQ(Ind.Parameters.Count(), 1);
  EXPECT_EQ(Ind.Parameters.Items(0)->Value, "9");
  EXPECT_EQ(Ind.Serieses.Count(), 0);
}

// A missing file, malformed XML or a foreign root makes LoadFromFile return false and keep the
// items already loaded. FileName is still set to the path.
TEST(Indicators, MissingOrBrokenFileKeepsTheLibrary) {
  struct Case {
    const char* File;
    const char* Text;  // nullptr: the file does not exist
  };
  const Case Cases[] = {
      {"missing.ind", nullptr},
      {"broken.ind", "<StyleSheets><ChartIndicators><TIndicator>"},
      {"foreign.ind", "<Other/>"},
  };
  for (const Case& C : Cases) {
    const std::string Path = TempFile(C.File);
    std::filesystem::remove(Path);
    if (C.Text) WriteFile(Path, C.Text);
    TIndicators Lib;
    AddIndicator(Lib, "MA", true);
    EXPECT_FALSE(Lib.LoadFromFile(Path)) << C.File;
    EXPECT_EQ(Lib.Count(), 1) << C.File;
    EXPECT_EQ(Lib.FileName, Path) << C.File;
  }
}

// Assign removes the existing items and deep-copies parameters and series, so editing the copy
// leaves the original's value at "14".
TEST(Indicators, AssignMakesAnIndependentCopy) {
  TIndicators Lib;
  TIndicator* Ind = AddIndicator(Lib, "RSI", false);
  AddPara(*Ind, "N", "2", "100", "14", "14");
  Ind->Serieses.AddItem()->SName = "RSI";
  TIndicators Copy;
  AddIndicator(Copy, "OLD", true);
  Copy.Assign(Lib);
  ASSERT_EQ(Copy.Count(), 1);
  EXPECT_EQ(Copy.Items(0)->GetProgramText(), Ind->GetProgramText());
  EXPECT_EQ(Copy.Items(0)->Serieses.Count(), 1);
  Copy.Items(0)->Parameters.Items(0)->Value = "6";
  EXPECT_EQ(Ind->Parameters.Items(0)->Value, "14");
}

// The layout file holds one name per line. LoadLayout trims spaces, tabs and CR, skips blank
// lines, and returns an empty list when the file is missing.
TEST(Indicators, LayoutFileListsNames) {
  const std::string Path = TempFile(TIndicators::LayoutFile);
  ASSERT_TRUE(TIndicators::SaveLayout(Path, {"MA", "MACD", "W&R"}));
  EXPECT_EQ(TIndicators::LoadLayout(Path), (Lines{"MA", "MACD", "W&R"}));
  WriteFile(Path, "  BOLL \n\n\tKDJ\r\n");
  EXPECT_EQ(TIndicators::LoadLayout(Path), (Lines{"BOLL", "KDJ"}));
  std::filesystem::remove(Path);
  EXPECT_TRUE(TIndicators::LoadLayout(Path).empty());
}

}  // namespace
