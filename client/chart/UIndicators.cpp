/*
 * Keeps the library in XML through each item's property table. An indicator becomes an element
 * whose children are its declared string and Boolean properties, followed by a Parameters and a
 * Serieses list element. Text is held in memory as GBK and written as UTF-8, and CR LF line ends
 * are restored on reading. The layout file is plain text, one indicator name a line.
 * GetProgramText puts the headers, the INPUT lines and the program together into what a chart
 * compiles.
 */
#include "client/chart/UIndicators.h"

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "Public/AnsiCodec.h"
#include "Public/ToolsUtils.h"

namespace {

// Larger files are no indicator library or layout: they are refused before reading.
constexpr std::uintmax_t MaxLibraryBytes = 16u << 20;
// 16 MiB for the library and 1 MiB for the layout.
constexpr std::uintmax_t MaxLayoutBytes = 1u << 20;

bool FileSizeAtMost(const std::string& FileName, std::uintmax_t Limit) {
  std::error_code Ec;
  const std::uintmax_t Size = std::filesystem::file_size(FileName, Ec);
  // A missing file makes file_size report an error, so this gives false. LoadFromFile then stops
  // before touching the library, and LoadLayout returns no names.
  return !Ec && Size <= Limit;
}

// The XML parser hands line ends back as LF; programs and remarks keep CR LF.
std::string WithCrLf(const std::string& S) {
  std::string R;
  for (size_t I = 0; I < S.size(); ++I) {
    // Each CR is dropped and one is put back before each LF, so "a\nb" and "a\r\nb" both come out
    // as "a\r\nb", and a lone CR is lost.
    if (S[I] == '\r') continue;
    if (S[I] == '\n') R += '\r';
    R += S[I];
  }
  return R;
}

// Every declared string and Boolean property as a child element named after it: strings
// only when not empty, Booleans always.
void WriteProps(const TPersistentEx& Obj, pugi::xml_node Node) {
  // Properties of any other kind are skipped here, such as the Parameters and Serieses entries,
  // which WriteList writes instead. An enumeration is written as a Boolean: any value other than 0
  // is "True".
  for (const TPropInfo& P : Obj.PropTable()->Declared()) {
    if (P.Kind == TTypeKind::String) {
      const std::string V = std::get<std::string>(P.Get(Obj));
      if (!V.empty()) Node.append_child(P.Name.c_str()).text().set(GbkToUtf8(V).c_str());
    } else if (P.Kind == TTypeKind::Enumeration) {
      const bool V = std::get<int64_t>(P.Get(Obj)) != 0;
      Node.append_child(P.Name.c_str()).text().set(V ? "True" : "False");
    }
  }
}

void ReadProps(TPersistentEx& Obj, pugi::xml_node Node) {
  for (const TPropInfo& P : Obj.PropTable()->Declared()) {
    const pugi::xml_node Child = Node.child(P.Name.c_str());
    // A property with no element keeps the value it already has, which for a freshly added item is
    // its default.
    if (!Child) continue;
    const std::string Text = Child.text().get();
    if (P.Kind == TTypeKind::String)
      P.Set(Obj, WithCrLf(Utf8ToGbk(Text)));
    else if (P.Kind == TTypeKind::Enumeration)
      P.Set(Obj, int64_t(SameText(Text, "True")));
  }
}

template <class TList>
void WriteList(const TList& List, pugi::xml_node Parent, const char* Name) {
  pugi::xml_node Node = Parent.append_child(Name);
  // The list element starts with its class name in parentheses as text, for example "(TIndParas)",
  // and then holds one child per item named by the item's class. ReadList skips that text because
  // it looks only for children named ItemName.
  Node.append_child(pugi::node_pcdata)
      .set_value((std::string("(") + List.ClassName() + ")").c_str());
  for (int I = 0; I < List.Count(); ++I) {
    const auto* Item = List.Items(I);
    WriteProps(*Item, Node.append_child(Item->ClassName()));
  }
}

// Items without a name are dropped: nothing could refer to them.
template <class TList>
void ReadList(TList& List, pugi::xml_node Node, const char* ItemName) {
  // The list is cleared first, so reading replaces what was there.
  List.Clear();
  for (pugi::xml_node Child : Node.children(ItemName)) {
    auto* Item = List.AddItem();
    ReadProps(*Item, Child);
    // The nameless item is the one just added, so it is always the last.
    if (Item->SName.empty()) List.Delete(List.Count() - 1);
  }
}

void CopyList(const TIndParas& From, TIndParas& To) {
  To.Clear();
  // The base Assign copies the declared properties of each item.
  for (int I = 0; I < From.Count(); ++I) To.AddItem()->TCollectionItemEx::Assign(*From.Items(I));
}

void CopyList(const TIndSeries& From, TIndSeries& To) {
  To.Clear();
  for (int I = 0; I < From.Count(); ++I) To.AddItem()->TCollectionItemEx::Assign(*From.Items(I));
}

}  // namespace

// --- TIndPara, TIndParas, TIndSerie ----------------------------------------------------------

const TPropTable* TIndPara::PropTable() const {
  static const TPropTable Table({
      prop::Str("SName", &TIndPara::SName),
      prop::Str("STitle", &TIndPara::STitle),
      prop::Str("VRangeS", &TIndPara::VRangeS),
      prop::Str("VRangeE", &TIndPara::VRangeE),
      prop::Str("Value", &TIndPara::Value),
      prop::Str("VDefault", &TIndPara::VDefault),
      prop::Str("Remark", &TIndPara::Remark),
  });
  return &Table;
}

std::string TIndPara::GetInputLine() const {
  // The fields are joined as they stand, so an empty range field gives an empty argument, for
  // example "N:=INPUT(,,20,20);".
  return SName + ":=INPUT(" + VRangeS + "," + VRangeE + "," + VDefault + "," + Value + ");";
}

TIndPara* TIndParas::Find(const std::string& Name) const {
  for (int I = 0; I < Count(); ++I)
    if (SameText(Items(I)->SName, Name)) return Items(I);
  return nullptr;
}

const TPropTable* TIndSerie::PropTable() const {
  static const TPropTable Table({
      prop::Str("SName", &TIndSerie::SName),
      prop::Str("STitle", &TIndSerie::STitle),
      prop::Str("SProgram", &TIndSerie::SProgram),
      prop::Str("Remark", &TIndSerie::Remark),
  });
  return &Table;
}

// --- TIndicator ----------------------------------------------------------------------------

const TPropTable* TIndicator::PropTable() const {
  static const TPropTable Table({
      prop::Str("GroupName", &TIndicator::GroupName),
      prop::Str("SName", &TIndicator::SName),
      prop::Str("STitle", &TIndicator::STitle),
      prop::Bool("MainWin", &TIndicator::MainWin),
      prop::Str("SProgram", &TIndicator::SProgram),
      prop::Str("Remark", &TIndicator::Remark),
      prop::Unconverted("Parameters", TTypeKind::Other),
      prop::Unconverted("Serieses", TTypeKind::Other),
  });
  return &Table;
}

void TIndicator::Assign(const TIndicator& Source) {
  TCollectionItemEx::Assign(Source);
  CopyList(Source.Parameters, Parameters);
  CopyList(Source.Serieses, Serieses);
}

std::string TIndicator::GetProgramText() const {
  // For "MA" with one parameter this gives "TECHNAME:=MA;", "TECHTITLE:=…;", that parameter's
  // INPUT line and then SProgram, each on its own CR LF line.
  std::string Text = "TECHNAME:=" + SName + ";\r\nTECHTITLE:=" + STitle + ";";
  for (int I = 0; I < Parameters.Count(); ++I) Text += "\r\n" + Parameters.Items(I)->GetInputLine();
  return Text + "\r\n" + SProgram;
}

// --- TIndicators ---------------------------------------------------------------------------

int TIndicators::IndexOf(const std::string& Name) const {
  for (int I = 0; I < Count(); ++I)
    if (SameText(Items(I)->SName, Name)) return I;
  return -1;
}

TIndicator* TIndicators::Find(const std::string& Name) const {
  const int Index = IndexOf(Name);
  return Index < 0 ? nullptr : Items(Index);
}

bool TIndicators::LoadFromFile(const std::string& Name) {
  // The name is remembered even when the load then fails, so a later SaveToFile("") writes to it.
  if (!Name.empty()) FileName = Name;
  if (!FileSizeAtMost(FileName, MaxLibraryBytes)) return false;
  pugi::xml_document Doc;
  if (!Doc.load_file(FileName.c_str(), pugi::parse_default, pugi::encoding_utf8)) return false;
  // Only the list under the root element is checked, not the root's own name; SaveToFile writes
  // the root as "StyleSheets".
  const pugi::xml_node List = Doc.document_element().child("ChartIndicators");
  if (!List) return false;
  // The library is cleared only after the file has parsed and its list was found.
  Clear();
  // Unlike parameters and line descriptions, an indicator with an empty name is kept.
  for (pugi::xml_node Node : List.children("TIndicator")) {
    TIndicator* Item = AddItem();
    ReadProps(*Item, Node);
    ReadList(Item->Parameters, Node.child("Parameters"), "TIndPara");
    ReadList(Item->Serieses, Node.child("Serieses"), "TIndSerie");
  }
  return true;
}

bool TIndicators::SaveToFile(const std::string& Name) {
  // Saving never changes FileName.
  const std::string Target = Name.empty() ? FileName : Name;
  pugi::xml_document Doc;
  pugi::xml_node Decl = Doc.append_child(pugi::node_declaration);
  Decl.append_attribute("version") = "1.0";
  Decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node List = Doc.append_child("StyleSheets").append_child("ChartIndicators");
  for (int I = 0; I < Count(); ++I) {
    const TIndicator* Item = Items(I);
    // The element is named by the class, "TIndicator", which is what LoadFromFile reads back.
    pugi::xml_node Node = List.append_child(Item->ClassName());
    WriteProps(*Item, Node);
    WriteList(Item->Parameters, Node, "Parameters");
    WriteList(Item->Serieses, Node, "Serieses");
  }
  return Doc.save_file(Target.c_str(), "  ", pugi::format_default, pugi::encoding_utf8);
}

void TIndicators::Assign(const TIndicators& Source) {
  Clear();
  // Each indicator is copied through TIndicator::Assign, so its parameters and line descriptions
  // come along.
  for (int I = 0; I < Source.Count(); ++I) AddItem()->Assign(*Source.Items(I));
}

std::vector<std::string> TIndicators::LoadLayout(const std::string& FileName) {
  std::vector<std::string> Names;
  if (!FileSizeAtMost(FileName, MaxLayoutBytes)) return Names;
  // The file is read in binary, so each line's CR stays and is then cut by the trim below together
  // with spaces and other bytes up to ' '. For example "  MA \r" becomes "MA", and blank lines
  // give no name.
  std::ifstream In(FileName, std::ios::binary);
  std::string Line;
  while (std::getline(In, Line)) {
    while (!Line.empty() && static_cast<unsigned char>(Line.back()) <= ' ') Line.pop_back();
    size_t Start = 0;
    while (Start < Line.size() && static_cast<unsigned char>(Line[Start]) <= ' ') ++Start;
    if (Start < Line.size()) Names.push_back(Line.substr(Start));
  }
  return Names;
}

bool TIndicators::SaveLayout(const std::string& FileName, const std::vector<std::string>& Names) {
  std::ofstream Out(FileName, std::ios::binary | std::ios::trunc);
  // Lines end in CR LF. The result is false if the file could not be opened or a write failed.
  for (const std::string& Name : Names) Out << Name << "\r\n";
  return bool(Out);
}
