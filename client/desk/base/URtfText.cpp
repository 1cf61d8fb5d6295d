/*
 * Converts RTF bytes to simple HTML in one forward pass. TRtfReader keeps a stack of group states:
 * each '{' pushes a copy of the current state and each '}' pops it. Plain bytes collect in
 * Pending_ and are decoded from GBK and HTML-escaped only when a run ends. Bold and italic tags
 * are written only when the effective formatting differs from the tags already open. Html() wraps
 * the whole result in one paragraph, and each "\par" splits it.
 */
#include "client/desk/base/URtfText.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "client/desk/base/UDeskUtils.h"

namespace {

// Groups whose text is not part of the document.
bool IsDestination(const std::string& Word) {
  // Checked only when the word is the first thing inside a group (see Control), so "\info" in the
  // middle of a group is not a destination.
  static const char* const Skipped[] = {"fonttbl", "colortbl", "stylesheet", "info",   "pict",
                                        "header",  "footer",   "object",     "listtable", "listoverridetable",
                                        "generator", "themedata", "latentstyles"};
  for (const char* S : Skipped)
    if (Word == S) return true;
  return false;
}

// A group starts as a copy of its parent's state, so a change made inside "{...}" is lost at the
// closing brace.
struct TGroupState {
  bool Skip = false;
  bool Bold = false;
  bool Italic = false;
  int UnicodeSkip = 1;  // "\ucN": fallback bytes that follow each "\uN"
};

class TRtfReader {
 public:
  // Rtf_ is a reference, so the string must outlive the reader; RtfToHtml keeps its argument alive
  // for the whole call.
  explicit TRtfReader(const std::string& Rtf) : Rtf_(Rtf) {}

  QString Html() {
    // This is the base state. '}' never pops it, so State() always has an element even when there
    // are more '}' than '{'.
    Stack_.push_back({});
    while (Pos_ < Rtf_.size()) Step();
    // Trace: "{\rtf1 Hi\par Yo}" gives "Hi" flushed by \par, then "</p><p>", then "Yo" flushed at
    // '}'. With the closing "</p>" and the leading "<p>" this yields "<p>Hi</p><p>Yo</p>".
    Flush();
    CloseRuns();
    Html_ += "</p>";
    return "<p>" + Html_;
  }

 private:
  TGroupState& State() { return Stack_.back(); }

  void Step() {
    const char C = Rtf_[Pos_++];
    if (C == '{') {
      Stack_.push_back(State());
      // Marks the group start so that the next control word can be recognised as a destination.
      AtGroupStart_ = true;
      return;
    }
    if (C == '}') {
      // Text must be flushed before the pop so that it is written under the group's tags, not the
      // parent's.
      Flush();
      if (Stack_.size() > 1) Stack_.pop_back();
      // Restores the parent's formatting. In "{\b x} y", the "</b>" is written here before "y".
      ApplyRuns();
      AtGroupStart_ = false;
      return;
    }
    if (C == '\\') {
      ControlWord();
      return;
    }
    AtGroupStart_ = false;
    // RTF line breaks are not text.
    if (C == '\r' || C == '\n') return;
    Text(C);
  }

  void ControlWord() {
    // A backslash at the very end of the input is dropped.
    if (Pos_ >= Rtf_.size()) return;
    const char C = Rtf_[Pos_];
    if (!std::isalpha(static_cast<unsigned char>(C))) {
      ++Pos_;
      ControlSymbol(C);
      return;
    }
    std::string Word;
    while (Pos_ < Rtf_.size() && std::isalpha(static_cast<unsigned char>(Rtf_[Pos_]))) Word += Rtf_[Pos_++];
    bool HasParam = false;
    long Param = 0;
    bool Negative = false;
    if (Pos_ < Rtf_.size() && Rtf_[Pos_] == '-') {
      Negative = true;
      ++Pos_;
    }
    // Parameters are bounded so a hostile file cannot overflow the number.
    for (int Digits = 0; Pos_ < Rtf_.size() && std::isdigit(static_cast<unsigned char>(Rtf_[Pos_])); ++Pos_) {
      HasParam = true;
      if (++Digits <= 9) Param = Param * 10 + (Rtf_[Pos_] - '0');
    }
    if (Negative) Param = -Param;
    // A single space ends a control word and is not part of the text.
    if (Pos_ < Rtf_.size() && Rtf_[Pos_] == ' ') ++Pos_;
    const bool GroupStart = AtGroupStart_;
    AtGroupStart_ = false;
    Control(Word, HasParam, Param, GroupStart);
  }

  void ControlSymbol(char C) {
    AtGroupStart_ = false;
    if (C == '\'') {
      // When fewer than two bytes follow "\'", the rest of the input is abandoned. Two non-hex
      // bytes are consumed and dropped.
      if (Pos_ + 2 > Rtf_.size()) {
        Pos_ = Rtf_.size();
        return;
      }
      const std::string Hex = Rtf_.substr(Pos_, 2);
      Pos_ += 2;
      if (std::isxdigit(static_cast<unsigned char>(Hex[0])) && std::isxdigit(static_cast<unsigned char>(Hex[1])))
        Text(static_cast<char>(std::stoi(Hex, nullptr, 16)));
      return;
    }
    if (C == '*') {
      // "\*" marks the current group as skipped, wherever it appears in the group.
      State().Skip = true;
      return;
    }
    if (C == '~') return Text(' ');
    // Other control symbols, such as "\-", produce nothing.
    if (C == '\\' || C == '{' || C == '}') Text(C);
  }

  void Control(const std::string& Word, bool HasParam, long Param, bool GroupStart) {
    if (GroupStart && IsDestination(Word)) {
      State().Skip = true;
      return;
    }
    // Inside a skipped group every control word is ignored, including \par.
    if (State().Skip) return;
    if (Word == "par" || Word == "sect") return Break("</p><p>");
    if (Word == "line") return Break("<br>");
    if (Word == "tab") return Break("&nbsp;&nbsp;&nbsp;&nbsp;");
    // "\b" and "\b1" turn bold on, "\b0" turns it off.
    if (Word == "b") return SetRun(State().Bold, !HasParam || Param != 0);
    if (Word == "i") return SetRun(State().Italic, !HasParam || Param != 0);
    if (Word == "plain") {
      SetRun(State().Bold, false);
      return SetRun(State().Italic, false);
    }
    if (Word == "uc" && HasParam) {
      State().UnicodeSkip = int(std::max(0L, std::min(Param, 8L)));
      return;
    }
    if (Word == "u" && HasParam) {
      // Pending GBK bytes are written first so that the text keeps its order.
      Flush();
      const char16_t Unit = static_cast<char16_t>(Param < 0 ? Param + 65536 : Param);
      Html_ += QString(QChar(Unit)).toHtmlEscaped();
      SkipFallback(State().UnicodeSkip);
    }
  }

  // The characters that stand in for a "\uN" for readers without Unicode.
  void SkipFallback(int Count) {
    // "\'hh" counts as one fallback character but takes four bytes. A brace stops the skip early
    // so that the group structure is not consumed.
    while (Count > 0 && Pos_ < Rtf_.size()) {
      if (Rtf_[Pos_] == '\\' && Pos_ + 1 < Rtf_.size() && Rtf_[Pos_ + 1] == '\'')
        Pos_ = std::min(Rtf_.size(), Pos_ + 4);
      else if (Rtf_[Pos_] == '{' || Rtf_[Pos_] == '}')
        return;
      else
        ++Pos_;
      --Count;
    }
  }

  void SetRun(bool& Flag, bool Value) {
    // Text read so far keeps the old formatting.
    Flush();
    Flag = Value;
    ApplyRuns();
  }

  void Break(const char* Html) {
    Flush();
    Html_ += Html;
  }

  void Text(char C) {
    if (!State().Skip) Pending_ += C;
  }

  // Bytes collect until a run ends so that GBK pairs split by nothing but escapes decode whole.
  void Flush() {
    if (Pending_.empty()) return;
    Html_ += GbkToQString(Pending_).toHtmlEscaped();
    Pending_.clear();
  }

  void ApplyRuns() {
    // No tags are opened inside a skipped group.
    const bool Bold = !State().Skip && State().Bold;
    const bool Italic = !State().Skip && State().Italic;
    // A repeated "\b" writes no empty tags.
    if (Bold == OpenBold_ && Italic == OpenItalic_) return;
    // Both tags are closed and then reopened so that they always nest. With bold and italic open,
    // "\b0" writes "</i></b><i>".
    CloseRuns();
    if (Bold) Html_ += "<b>";
    if (Italic) Html_ += "<i>";
    OpenBold_ = Bold;
    OpenItalic_ = Italic;
  }

  void CloseRuns() {
    if (OpenItalic_) Html_ += "</i>";
    if (OpenBold_) Html_ += "</b>";
    OpenBold_ = OpenItalic_ = false;
  }

  const std::string& Rtf_;
  std::size_t Pos_ = 0;
  std::vector<TGroupState> Stack_;
  // Raw GBK bytes that have not been decoded yet.
  std::string Pending_;
  QString Html_;
  bool AtGroupStart_ = false;
  // The tags currently open in Html_.
  bool OpenBold_ = false;
  bool OpenItalic_ = false;
};

}  // namespace

QString RtfToHtml(const std::string& Rtf) { return TRtfReader(Rtf).Html(); }
