// The compiler of the formula engine: program text to a flat list of statements holding at
// most one operator or one call each, and each statement to the form it runs in.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Public/ToolsUtils.h"
#include "client/chart/UFormulaMessage.h"
#include "client/chart/UFormulaText.h"
#include "client/chart/UFunclist.h"
#include "client/chart/UGS.h"
#include "client/chart/UGSProgram.h"

using namespace formula;

namespace {

// Compiles at most this many ';'-separated statements of one source line; the rest of the line is
// ignored.
constexpr size_t MaxStatementsPerLine = 100;
// TempArguments takes at most this many arguments of one call; text after the last part taken is
// dropped.
constexpr size_t MaxCallArguments = 101;
// ReadStatement keeps at most this many characters of an expression.
constexpr size_t MaxExpression = 1000;

// Only capitals count, so the name scan in ReduceGroups stops at digits, lower case and operators.
bool IsNameLetter(char Ch) { return Ch >= 'A' && Ch <= 'Z'; }

// Each line loses one trailing CR, so CR LF and LF text give the same lines; a final newline adds
// no empty line.
std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> Lines;
  std::istringstream In(Text);
  std::string Line;
  while (std::getline(In, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    Lines.push_back(Line);
  }
  return Lines;
}

std::string Join(const std::vector<std::string>& Parts, const std::string& Sep) {
  std::string R;
  for (size_t I = 0; I < Parts.size(); ++I) R += (I ? Sep : "") + Parts[I];
  return R;
}

// Operator kinds in the order they are combined: products before sums, then the
// comparisons and logic one kind at a time. '|' is combined before '&', so it binds more
// tightly; indicator files written for this grouping rely on it.
const std::vector<std::vector<std::string>>& GroupingOrder() {
  // Example: A+B*C first emits a temporary for B*C, leaving A+temporary as the final statement.
  static const std::vector<std::vector<std::string>> Order = {
      {"*", "/"}, {"+", "-"}, {"^"}, {"<"}, {"<="}, {">="}, {">"}, {"="}, {"|"}, {"&"}};
  return Order;
}

}  // namespace

// One compilation: the statements emitted so far and the source line being compiled.
struct TGS::TCompiler {
  // Errors go to the engine's LastError; Out collects the emitted statement texts in program
  // order.
  TGS& Engine;
  std::vector<std::string> Out;
  int Line = 0;
  // Literal holds the statement's first quoted text, and Holder is the placeholder standing in for
  // it while the statement is split, so nothing inside quotes is taken for an operator or a
  // bracket.
  std::string Literal, Holder;

  std::string LinePrefix() const {
    return FormulaText("第 ") + std::to_string(Line + 1) + FormulaText(" 行:");
  }

  bool Fail(const std::string& Text) {
    Engine.LastError = Text;
    return false;
  }

  std::string Restore(std::string S) const {
    if (!Literal.empty()) ReplaceAll(S, Holder, Literal);
    return S;
  }

  bool CompileLine(const std::string& Raw) {
    std::string Text = Trim(Raw);
    // Blank lines and lines starting with '*' or '#' are comments and emit nothing.
    if (Text.empty() || Text[0] == '*' || Text[0] == '#') return true;
    ReplaceAndOr(Text);
    Text = Normalize(Text);
    // Without this, a trailing ';' would give an empty last statement.
    if (!Text.empty() && Text.back() == ';') Text.pop_back();
    const std::vector<std::string> Statements = CutProtected(Text, ';');
    for (size_t I = 0; I < Statements.size() && I < MaxStatementsPerLine; ++I) {
      // An empty statement, as from ";;", ends the line; the statements after it are not compiled.
      if (Statements[I].empty()) break;
      if (!CompileStatement(Statements[I])) return false;
    }
    return true;
  }

  bool CompileStatement(std::string St) {
    // Passes through unchanged; ReadStatement later leaves it as a default statement.
    if (St[0] == '{') {
      Out.push_back(St);
      return true;
    }
    Literal.clear();
    // Only the first quoted pair is protected; an unterminated quote takes the rest of the
    // statement.
    const size_t Quote = St.find('\'');
    if (Quote != npos) {
      const size_t End = St.find('\'', Quote + 1);
      Literal = St.substr(Quote, End == npos ? npos : End - Quote + 1);
      Holder = "@@@@_" + std::to_string(Line);
      ReplaceAll(St, Literal, Holder);
    }
    const auto [Pos, Len] = FindTargetMarker(St, true);
    const std::string TargetPart = Pos == npos ? "" : St.substr(0, Pos + Len);
    std::string Expr = Pos == npos ? St : St.substr(Pos + Len);

    int Depth = 0;
    // Only the net count is tested here; a ')' before its '(' passes and is caught in
    // ReduceGroups.
    for (char Ch : St) Depth += Ch == '(' ? 1 : Ch == ')' ? -1 : 0;
    if (Depth != 0) return Unbalanced();

    std::string Attrs;
    // Attributes are cut off before reduction and reattached after the literal is restored, so
    // they reach only the last emitted statement.
    if (const size_t At = AttributeStart(Expr); At != npos) {
      Attrs = Expr.substr(At);
      Expr.erase(At);
    }
    if (!ReduceGroups(Expr, TargetPart.empty())) return false;
    return SplitOperators(Restore(TargetPart + Expr), Restore(Attrs));
  }

  bool Unbalanced() { return Fail(LinePrefix() + FormulaText("括号不配匹")); }

  // Takes the parenthesised groups apart, innermost first, until the expression is one call
  // or has no parentheses left.
  bool ReduceGroups(std::string& Expr, bool NoTarget) {
    while (true) {
      // The first ')' and the nearest '(' before it enclose a group with no other group inside.
      const size_t Close = Expr.find(')');
      if (Close == npos) return true;
      const size_t Open = Expr.rfind('(', Close);
      if (Open == npos) return Unbalanced();
      size_t NameStart = Open;
      while (NameStart > 0 && IsNameLetter(Expr[NameStart - 1])) --NameStart;
      const std::string Name = Expr.substr(NameStart, Open - NameStart);
      const std::string Inner = Expr.substr(Open + 1, Close - Open - 1);
      const bool HasOperators = CountOperators(Inner) > 0;
      const bool Whole = NameStart == 0 && Close + 1 == Expr.size();
      // A whole expression that is one call with plain arguments, or one parenthesised operand,
      // needs no temporary.
      if (!HasOperators && Whole) return true;
      if (!Name.empty() && !GSFunctions().FindFunction(Name)) {
        const std::string Text = FormulaText("第") + std::to_string(Line + 1) +
                                 FormulaText("行 函数:") + Name + FormulaText(" 尚不支持!");
        Engine.ShowMessage(Text);
        return Fail(Text);
      }
      std::string Group = Inner;
      if (!Name.empty()) {
        std::string Args = Inner;
        // Argument temporaries get the L_ prefix only for a call at the start of a statement
        // without a target; otherwise they get @_.
        if (HasOperators && !TempArguments(Args, NoTarget && NameStart == 0)) return false;
        Group = Name + "(" + Args + ")";
      }
      if (Whole) {
        Expr = Group;
        return true;
      }
      // Trace for a target-less "(B*C)+A": Close 4, Open 0, no name, Inner B*C, not whole. Since
      // NameStart is 0 a temporary L_line_n := B*C is emitted, and Expr becomes L_line_n+A.
      const bool LocalTemp =
          NoTarget && (NameStart == 0 || (Close + 1 < Expr.size() && Expr[Close + 1] == ','));
      std::string Temp;
      if (!MakeTemp(Group, LocalTemp, Temp)) return false;
      // Replaces the name, the parentheses and their contents with the temporary's name, then
      // looks for the next ')'.
      Expr.replace(NameStart, Close + 1 - NameStart, Temp);
    }
  }

  bool TempArguments(std::string& Args, bool LocalTemp) {
    std::vector<std::string> Parts;
    size_t Start = 0;
    // Splits on every comma; inner groups were reduced first, so no commas of a nested call
    // remain.
    while (Parts.size() < MaxCallArguments) {
      const size_t At = Args.find(',', Start);
      Parts.push_back(Args.substr(Start, At == npos ? npos : At - Start));
      if (At == npos) break;
      Start = At + 1;
    }
    for (std::string& Part : Parts)
      if (CountOperators(Part, true) > 0 && !MakeTemp(Part, LocalTemp, Part)) return false;
    Args = Join(Parts, ",");
    return true;
  }

  // The name of a statement "NAME:=X" emitted earlier, or a new temporary computing X.
  bool MakeTemp(const std::string& Text, bool LocalTemp, std::string& Name) {
    const std::string X = Restore(Text);
    // Reuses an earlier statement whose whole right side equals X, so a repeated subexpression is
    // computed once. A statement with attributes after X does not match.
    for (const std::string& S : Out) {
      const size_t At = S.find(":=");
      if (At != npos && At > 0 && S.size() - At - 2 == X.size() &&
          S.compare(At + 2, npos, X) == 0) {
        Name = S.substr(0, At);
        return true;
      }
    }
    // The name is the prefix, the line, '_' and the count of statements emitted so far.
    Name = NewTempName(LocalTemp ? "L_" : "@_");
    // The new statement is itself split, so X may hold several operators.
    return SplitOperators(Name + ":=" + X, "");
  }

  std::string NewTempName(const char* Prefix) const {
    return Prefix + std::to_string(Line) + "_" + std::to_string(Out.size());
  }

  // Operands sit at even positions and operators at odd ones.
  static std::vector<std::string> Tokenize(const std::string& Expr) {
    std::vector<std::string> Tokens;
    std::string Operand;
    bool Quoted = false, AfterOperator = false;
    for (size_t I = 0; I < Expr.size(); ++I) {
      const char Ch = Expr[I];
      if (Ch == '\'') Quoted = !Quoted;
      // '-' joins the operand when it follows an operator, '(' or ',': A*-B gives A,*,-B. A
      // leading '-' gives an empty first operand instead: -A+B gives "",-,A,+,B.
      const bool Sign = Ch == '-' && Operand.empty() && AfterOperator;
      const bool ArgumentSign = Ch == '-' && I > 0 && (Expr[I - 1] == '(' || Expr[I - 1] == ',');
      if (Quoted || Ch == '\'' || !IsOperatorChar(Ch) || Sign || ArgumentSign) {
        Operand += Ch;
        AfterOperator = false;
        continue;
      }
      Tokens.push_back(Operand);
      Operand.clear();
      std::string Op(1, Ch);
      // "<=" and ">=" become one token.
      if ((Ch == '<' || Ch == '>') && I + 1 < Expr.size() && Expr[I + 1] == '=') Op += Expr[++I];
      Tokens.push_back(Op);
      AfterOperator = true;
    }
    if (!Operand.empty()) Tokens.push_back(Operand);
    return Tokens;
  }

  bool SplitOperators(const std::string& St, const std::string& Attrs) {
    const auto [Pos, Len] = FindTargetMarker(St, false);
    const std::string TargetPart = Pos == npos ? "" : St.substr(0, Pos + Len);
    const std::string Expr = Pos == npos ? St : St.substr(Pos + Len);
    // A statement with at most one operator is emitted as it is; ReadStatement handles it.
    if (CountOperators(Expr) <= 1) {
      Out.push_back(St + Attrs);
      return true;
    }
    std::vector<std::string> Tokens = Tokenize(Expr);
    // Operands and operators alternate, so a valid list has odd length; even length means a
    // dangling operator.
    if (Tokens.size() % 2 == 0) return Fail(LinePrefix() + FormulaText("运算符不配匹!"));
    if (Tokens.size() < 4) {
      Out.push_back(St + Attrs);
      return true;
    }
    for (const std::vector<std::string>& Kind : GroupingOrder()) {
      // Within a kind the leftmost operator goes first, so one kind groups left to right. The loop
      // stops at three tokens, so the last operator stays in the final statement whatever its
      // kind.
      while (Tokens.size() > 3) {
        size_t K = 1;
        while (K < Tokens.size() && std::find(Kind.begin(), Kind.end(), Tokens[K]) == Kind.end())
          K += 2;
        if (K >= Tokens.size()) break;
        const std::string Temp = NewTempName("@_");
        // Trace for A+B*C: K=3 emits temp := B*C, and the tokens become A,+,temp.
        Out.push_back(Temp + ":=" + Tokens[K - 1] + Tokens[K] + Tokens[K + 1]);
        Tokens.erase(Tokens.begin() + long(K), Tokens.begin() + long(K) + 2);
        Tokens[K - 1] = Temp;
      }
    }
    // Only the final statement gets the target, so temporaries never carry it.
    Out.push_back(TargetPart + Join(Tokens, "") + Attrs);
    return true;
  }

  // Statement Index, read from its program line: the target, the attributes, then a header
  // value, a call or an operator with its operands, or a plain operand.
  static TStatement ReadStatement(const std::string& Line, size_t Index) {
    TStatement S;
    // Everything is lower case from here on, so names, targets and keywords compare in lower case
    // at run time.
    const std::string St = Lower(Trim(Line));
    if (St.empty() || St[0] == '*' || St[0] == '#' || St[0] == '{') return S;
    const auto [Pos, Len] = FindTargetMarker(St, false);
    S.Target = Pos == npos ? "" : St.substr(0, Pos);
    S.Expr = St.substr(Pos == npos ? 0 : Pos + Len, MaxExpression);
    // A single ':' outputs the value as a drawn line; ":=" (length 2) only assigns.
    S.Output = Pos != npos && Len == 1 && St[Pos] == ':';
    if (const size_t At = AttributeStart(S.Expr); At != npos) {
      // At+1 skips the character that starts the attributes.
      S.Attrs = S.Expr.substr(At + 1);
      S.Expr.erase(At);
    }
    // Header statements keep their expression text without attributes and are neither drawn nor
    // computed.
    if (S.Target == "techtitle" || S.Target == "drawk" || S.Target == "techname") {
      S.Kind = S.Target == "techtitle" ? TStatement::TechTitle
               : S.Target == "drawk"   ? TStatement::DrawK
                                       : TStatement::TechName;
      return S;
    }
    S.Line = TGSDraw::OutputLine(S.Attrs);
    // Without a color attribute the output takes the next default colour at run time.
    S.DefaultColor = S.Attrs.find("color") == npos;
    // Later runs must see the same target, so an unnamed computation is named for good.
    auto NameUnnamed = [&] {
      if (!S.Target.empty()) return;
      S.Target = "@tt_" + std::to_string(Index);
      S.Unnamed = true;
    };
    const std::string& Expr = S.Expr;
    const size_t Open = Expr.find('('), Close = Expr.find(')');
    // Uses the first '(' and the first ')'; reduced statements hold at most one call, with no
    // nested parentheses.
    if (Open != npos && Close != npos && Open < Close) {
      S.Kind = TStatement::Call;
      S.Args = CutProtected(Expr.substr(Open + 1, Close - Open - 1), ',');
      // A call with too many arguments stays unnamed; RunStatement fails it before it runs.
      if (S.Args.size() <= TStatement::MaxArgs) NameUnnamed();
      S.Name = Expr.substr(0, Open);
      S.Function = GSFunctions().FindFunction(S.Name);
      return S;
    }
    if (Open == npos && Close == npos) {
      // The first operator in GSOperators' order that occurs in the expression is taken.
      for (const TGSOperator& Op : GSOperators()) {
        const size_t At = Expr.find(Op.Symbol);
        if (At == npos) continue;
        const size_t OpLen = std::strlen(Op.Symbol);
        const size_t Next = Expr.find(Op.Symbol, At + OpLen);
        S.Kind = TStatement::Call;
        S.Name = Op.Symbol;
        // The left operand is everything before the symbol; the right operand runs to the next
        // occurrence of the same symbol, if there is one.
        S.Args = {Expr.substr(0, At),
                  Expr.substr(At + OpLen, Next == npos ? npos : Next - At - OpLen)};
        S.Function = Op.Function;
        NameUnnamed();
        return S;
      }
    }
    // Anything else, including a lone parenthesis, is a plain operand or assignment.
    S.Kind = TStatement::Plain;
    return S;
  }
};

bool TGS::CompileText(const std::string& Text) {
  // Empty text is an error, shown at once; the previous program stays.
  if (Text.empty()) {
    LastError = FormulaText("程序长度不能为空!");
    ShowMessage(LastError);
    return false;
  }
  const std::vector<std::string> Lines = SplitLines(Text);
  LastError.clear();
  TCompiler Compiler{*this, {}, 0, {}, {}};
  for (size_t I = 0; I < Lines.size(); ++I) {
    Compiler.Line = int(I);
    // A failing line stops compilation with LastError set; the previous program and its results
    // are untouched.
    if (!Compiler.CompileLine(Lines[I])) return false;
  }
  // Text with only comments or blank lines keeps the previous program and reports success.
  if (Compiler.Out.empty()) return true;
  ClearProgram();
  ProgramLines_ = std::move(Compiler.Out);
  for (size_t I = 0; I < ProgramLines_.size(); ++I)
    Program_.push_back(TCompiler::ReadStatement(ProgramLines_[I], I));
  // The run's result is not checked: compilation succeeds even when the first run fails.
  Run();
  return true;
}

bool TGS::CompileFile(const std::string& FileName) {
  // Read in binary mode so the bytes arrive unchanged; SplitLines drops the CR of each CR LF.
  std::ifstream In(FileName, std::ios::binary);
  if (!In) {
    ShowMessage(FormulaText("公式文件: ") + FileName + FormulaText(" 不存在!"));
    return false;
  }
  std::ostringstream Text;
  Text << In.rdbuf();
  return CompileText(Text.str());
}
