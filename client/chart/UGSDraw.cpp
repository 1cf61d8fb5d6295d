/*
 * Turns an output line's attribute text, or a drawing call's arguments, into a draw-list entry
 * whose pen, colours and stick flags are read once. ReadPen and GSColorWord parse the attribute
 * items. OutputLine and Drawing build the entries, TakeColor can later put a colour first, and
 * Text writes an entry back as a string. Kinds is indexed by TKind, so its rows must follow the
 * enum's order.
 */
#include "client/chart/UGSDraw.h"

#include <cstring>
#include <iterator>
#include <utility>

#include "Public/ToolsUtils.h"
#include "client/chart/UFormulaText.h"

using formula::CutProtected;
using formula::Lower;
using formula::npos;

namespace {

struct TColorWord {
  const char* Name;
  uint32_t Color;  // 0x00BBGGRR
};
const TColorWord ColorWords[] = {
    {"colorblack", 0x000000},   {"colorwhite", 0xFFFFFF},  {"colorred", 0x0000FF},
    {"colorgreen", 0x00FF00},   {"colorblue", 0xFF0000},   {"coloryellow", 0x00FFFF},
    {"colormagenta", 0xFF00FF}, {"colorcyan", 0xFFFF00},   {"colorgray", 0x808080},
    {"colorlightgray", 0xC0C0C0}, {"colorbrown", 0x004080}, {"colorlired", 0x8080FF},
    {"colorligreen", 0x80FF80}, {"colorliblue", 0xFF8080}, {"colorlimagenta", 0xFF80FF},
    {"colorlicyan", 0xFFFF80}};

// The draw list's name of each kind, and where a call of it gives its two colours (the
// first of them; 0: it gives none).
struct TKindInfo {
  const char* Name;
  size_t ColorArg;
};
const TKindInfo Kinds[] = {{"syline", 0},   {"ployline", 0},   {"stickline", 2}, {"drawkline", 0},
                           {"drawicon", 0}, {"drawtext", 0},   {"partline", 1},  {"colorstick", 1},
                           {"volstick", 3}, {"twr", 0},        {"btx", 0}};
// Compilation fails if a kind is added to TKind without its row here.
static_assert(std::size(Kinds) == TGSDraw::Btx + 1);

TGSPen ReadPen(const std::string& Attrs) {
  // These are matched as prefixes, so the longer names come first; otherwise linedashdot would be
  // read as linedash.
  static const std::pair<const char*, TGSPen::TStyle> Styles[] = {
      {"linedashdotdot", TGSPen::DashDotDot}, {"linedashdot", TGSPen::DashDot},
      {"linedash", TGSPen::Dash}, {"linedot", TGSPen::Dot}};
  TGSPen Pen;
  // Items are read left to right, so a later colour, width or style overrides an earlier one, and
  // unknown items are ignored.
  for (const std::string& Raw : CutProtected(Attrs, ',')) {
    const std::string W = Lower(Trim(Raw));
    if (GSColorWord(W, Pen.Color)) continue;
    // Only one digit is read: LINETHICK2 gives width 2, and LINETHICK10 is ignored.
    if (W.size() == 10 && W.compare(0, 9, "linethick") == 0 && W[9] >= '1' && W[9] <= '9') {
      Pen.Width = W[9] - '0';
      continue;
    }
    for (const auto& [Name, Style] : Styles)
      if (W.compare(0, std::strlen(Name), Name) == 0) {
        Pen.Style = Style;
        break;
      }
  }
  return Pen;
}

}  // namespace

bool GSColorWord(const std::string& Word, uint32_t& Color) {
  const std::string W = Lower(Trim(Word));
  for (const TColorWord& C : ColorWords)
    if (W == C.Name) {
      Color = C.Color;
      return true;
    }
  // The six hex digits are read as 0x00BBGGRR, so COLOR0000FF gives 0x0000FF, which is red.
  if (W.size() == 11 && W.compare(0, 5, "color") == 0 &&
      W.find_first_not_of("0123456789abcdef", 5) == npos) {
    Color = uint32_t(std::stoul(W.substr(5), nullptr, 16));
    return true;
  }
  return false;
}

TGSDraw TGSDraw::OutputLine(const std::string& Attrs) {
  TGSDraw D;
  D.Attrs = Attrs;
  D.Pen = ReadPen(Attrs);
  // The commas at both ends make only a whole item match, so a longer item that contains
  // colorstick does not.
  const std::string Items = "," + Lower(Attrs) + ",";
  D.ColorSticks = Items.find(",colorstick,") != npos;
  D.VolSticks = Items.find(",volstick,") != npos;
  // This reads Attrs as written, not lowered, and is true when any item ends in stick.
  D.FromZero = (Attrs + ",").find("stick,") != npos;
  return D;
}

TGSDraw TGSDraw::Drawing(TKind Kind, const std::vector<std::string>& Args) {
  TGSDraw D;
  D.Kind = Kind;
  D.Args = Args;
  const size_t First = Kinds[Kind].ColorArg;
  // Both colour arguments must be present. For stickline, ColorArg 2 needs at least four arguments
  // and reads Args[2] and Args[3].
  if (First > 0 && Args.size() > First + 1) {
    uint32_t Color;
    if (GSColorWord(Args[First], Color)) D.Up = Color;
    if (GSColorWord(Args[First + 1], Color)) D.Down = Color;
  }
  D.FromZero = Kind == ColorStick || Kind == VolStick;
  return D;
}

void TGSDraw::TakeColor(const char* Word) {
  Attrs = Word + (Attrs.empty() ? "" : "," + Attrs);
  GSColorWord(Word, Pen.Color);
}

std::string TGSDraw::Text() const {
  // The output line's series must already be in Args.
  if (Kind == SyLine) return "syline=" + Args.front() + "::" + Attrs;
  std::string T = std::string(Kinds[Kind].Name) + "=";
  for (size_t K = 0; K < Args.size(); ++K) T += (K ? "," : "") + Args[K];
  return T;
}
