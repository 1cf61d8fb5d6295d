/*
 * Text helpers for formula source held as GBK bytes. Each scanner walks the string byte by byte
 * and flips a quoted state at every single quote, so literals are left untouched. Case folding
 * skips the second byte of a GBK character. ReplaceAll does the work of the AND/OR rewriting and
 * of CutProtected's swap of a literal for a placeholder and back.
 */
#include "client/chart/UFormulaText.h"

namespace formula {

namespace {

// A byte of 0x81 or above starts a two-byte GBK character.
bool IsGbkLead(char Ch) { return static_cast<unsigned char>(Ch) >= 0x81; }

char AsciiLower(char Ch) { return (Ch >= 'A' && Ch <= 'Z') ? char(Ch - 'A' + 'a') : Ch; }
char AsciiUpper(char Ch) { return (Ch >= 'a' && Ch <= 'z') ? char(Ch - 'a' + 'A') : Ch; }

bool SameAt(const std::string& S, size_t Pos, const std::string& What, bool NoCase) {
  // A match that would run past the end fails before any byte is read.
  if (Pos + What.size() > S.size()) return false;
  for (size_t I = 0; I < What.size(); ++I) {
    const char A = S[Pos + I], B = What[I];
    if (NoCase ? AsciiLower(A) != AsciiLower(B) : A != B) return false;
  }
  return true;
}

}  // namespace

std::string Lower(const std::string& S) {
  std::string R = S;
  for (size_t I = 0; I < R.size(); ++I) {
    if (IsGbkLead(R[I])) {
      // The trail byte is skipped so that it is never folded as if it were a letter.
      ++I;
      continue;
    }
    R[I] = AsciiLower(R[I]);
  }
  return R;
}

std::string Normalize(const std::string& S) {
  std::string R;
  R.reserve(S.size());
  bool Quoted = false;
  for (size_t I = 0; I < S.size(); ++I) {
    const char Ch = S[I];
    if (Ch == '\'') Quoted = !Quoted;
    // Each quote is copied whether it opens or closes, together with everything inside the quotes.
    if (Quoted || Ch == '\'') {
      R += Ch;
    } else if (IsGbkLead(Ch)) {
      R += Ch;
      // A lead byte at the very end is kept on its own.
      if (I + 1 < S.size()) R += S[++I];
    } else if (Ch != ' ' && Ch != '\t') {
      R += AsciiUpper(Ch);
    }
  }
  return R;
}

void ReplaceAll(std::string& S, const std::string& From, const std::string& To, bool NoCase) {
  // An empty From would match at every position without moving on, so the string is left as it is.
  if (From.empty()) return;
  std::string R;
  size_t I = 0;
  while (I < S.size()) {
    // Matches are taken left to right without overlap, and the replaced text is not scanned again:
    // "aaa" with From "aa" and To "b" gives "ba".
    if (SameAt(S, I, From, NoCase)) {
      R += To;
      I += From.size();
    } else {
      R += S[I++];
    }
  }
  S = std::move(R);
}

void ReplaceAndOr(std::string& S) {
  static const std::pair<const char*, const char*> Replacements[] = {
      {")and ", ")&"}, {")and( ", ")&("}, {" and ", "&"},
      {")or ", ")|"},  {")or(", ")|("},   {" or ", "|"},
  };
  // The forms with parentheses are listed before the bare " and " and " or ", so they are replaced
  // first; case is ignored.
  for (const auto& [From, To] : Replacements) ReplaceAll(S, From, To, true);
}

bool IsOperatorChar(char Ch) {
  switch (Ch) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '<':
    case '>':
    case '=':
    case '&':
    case '|':
    case '^': return true;
    default: return false;
  }
}

int CountOperators(const std::string& S, bool StartsArgument) {
  int N = 0;
  bool Quoted = false;
  for (size_t I = 0; I < S.size(); ++I) {
    const char Ch = S[I];
    if (Ch == '\'') Quoted = !Quoted;
    if (Quoted || !IsOperatorChar(Ch)) continue;
    const char Prev = I > 0 ? S[I - 1] : '\0';
    // The '=' of <= or >= is not counted, so each of these counts once.
    if (Ch == '=' && (Prev == '<' || Prev == '>')) continue;
    // A unary minus is not counted: "-A+B" counts 1 when StartsArgument is set and 2 when it is
    // not.
    if (Ch == '-' && (Prev == '(' || Prev == ',' || (I == 0 && StartsArgument))) continue;
    ++N;
  }
  return N;
}

std::pair<size_t, size_t> FindTargetMarker(const std::string& S, bool RequireParen) {
  // Markers inside a quoted literal (a text drawn with a colon) are not markers.
  size_t Colon = npos, Equal = npos;
  bool Quoted = false;
  for (size_t I = 0; I < S.size(); ++I) {
    const char Ch = S[I];
    if (Ch == '\'') Quoted = !Quoted;
    if (Quoted) continue;
    if (Ch == ':') {
      // A ":=" ends the scan at once, at the colon's position with length 2.
      if (I + 1 < S.size() && S[I + 1] == '=') return {I, 2};
      if (Colon == npos) Colon = I;
    } else if (Ch == '=' && Equal == npos) {
      Equal = I;
    }
  }
  // A plain colon comes before any '='.
  if (Colon != npos) return {Colon, 1};
  if (Equal == npos) return {npos, 0};
  // An '=' that belongs to <= or >= is not a marker.
  if (Equal > 0 && (S[Equal - 1] == '<' || S[Equal - 1] == '>')) return {npos, 0};
  // With RequireParen, "A=B" has no marker while "A=MA(C,5)" gives {1, 1}.
  if (RequireParen && S.find('(', Equal) == npos) return {npos, 0};
  return {Equal, 1};
}

size_t AttributeStart(const std::string& Expr) {
  const size_t Close = Expr.rfind(')');
  // The comma is searched from the last ')' so that the commas inside a call's arguments are
  // passed over: "MA(C,5),X" gives 7. Without a ')', the first comma is taken.
  return Expr.find(',', Close == npos ? 0 : Close);
}

std::vector<std::string> CutProtected(const std::string& Text, char Sep) {
  // The literal is swapped for a byte no program text holds while the text is cut.
  static const std::string Holder(1, '\x01');
  std::string Work = Text, Literal;
  const size_t Quote = Text.find('\'');
  if (Quote != npos) {
    const size_t End = Text.find('\'', Quote + 1);
    // An unterminated quote makes the literal run to the end of the text.
    Literal = Text.substr(Quote, End == npos ? npos : End - Quote + 1);
    ReplaceAll(Work, Literal, Holder);
  }
  std::vector<std::string> Parts;
  size_t Start = 0;
  while (true) {
    const size_t At = Work.find(Sep, Start);
    // Empty text gives one empty part, and two separators next to each other give an empty part
    // between them.
    Parts.push_back(Work.substr(Start, At == npos ? npos : At - Start));
    if (At == npos) break;
    Start = At + 1;
  }
  if (!Literal.empty())
    for (std::string& Part : Parts) ReplaceAll(Part, Holder, Literal);
  return Parts;
}

}  // namespace formula
