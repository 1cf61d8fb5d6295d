// The draw list of a formula engine: one entry for each output line and drawing call of a
// run, its attributes and colour arguments read once, so that a paint only draws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How a line is drawn, read from attributes such as COLORRED, LINETHICK2, LINEDOT.
struct TGSPen {
  enum TStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot };
  uint32_t Color = 0xFFFFFF;  // 0x00BBGGRR
  int Width = 1;
  TStyle Style = Solid;
};

struct TGSDraw {
  // An output line, then the drawing functions by their names.
  enum TKind : uint8_t {
    SyLine, PloyLine, StickLine, DrawKLine, DrawIcon, DrawText, PartLine, ColorStick, VolStick,
    Twr, Btx
  };

  TKind Kind = SyLine;
  // An output line's one argument is the series or value it draws.
  std::vector<std::string> Args;
  // An output line's attributes as written, and what they say.
  std::string Attrs;
  TGSPen Pen;
  bool ColorSticks = false, VolSticks = false;
  // Sticks stand on zero, so the pane's range takes in zero.
  bool FromZero = false;
  // A drawing call's two colour arguments, where they name colours.
  std::optional<uint32_t> Up, Down;

  // An output line with attributes Attrs; the series it draws is named when it is output.
  static TGSDraw OutputLine(const std::string& Attrs);
  static TGSDraw Drawing(TKind Kind, const std::vector<std::string>& Args);
  // An output line whose attributes name no colour takes Word, written first among them.
  void TakeColor(const char* Word);

  // The entry as the draw list writes it: "syline=ma5::colorred", "stickline=a,b,c".
  std::string Text() const;
};

// A colour word: a name of the table (COLORRED...), or COLOR and six hexadecimal digits
// BBGGRR; any case, blanks around it ignored.
bool GSColorWord(const std::string& Word, uint32_t& Color);
