/*
 * Compiles a line-based layout text into blocks and runs them against a report's datasets. Compile
 * reads one keyword per line and splits every text into literal, variable and field parts. It
 * checks names, formats and size limits up front, throwing TReportLayoutError with the line
 * number. Run evaluates the compiled layout twice, once with formatted numbers and once with plain
 * ones, each time through a fresh TRunner that first fills the variables and then turns every
 * block into text. A table block becomes one row per record plus an optional totals row, and
 * errors that depend on the data, such as a missing dataset or field, appear only while running.
 */
#include "client/desk/reports/UReportLayout.h"

#include <cctype>
#include <cmath>
#include <ctime>
#include <map>
#include <stdexcept>

#include "Public/AnsiCodec.h"
#include "Public/DataTable.h"
#include "Public/ToolsUtils.h"
#include "client/session/UReportData.h"

namespace {

using TKind = TReportBlock::TKind;
using TPart = TReportLayout::TPart;
using TParts = TReportLayout::TParts;

[[noreturn]] void Fail(int Line, const std::string& What) {
  throw TReportLayoutError("line " + std::to_string(Line) + ": " + What);
}

// A name is 1 to 64 ASCII letters, digits or underscores; an empty name is refused.
bool IsName(const std::string& S) {
  if (S.empty() || S.size() > 64) return false;
  for (unsigned char C : S)
    if (!std::isalnum(C) && C != '_') return false;
  return true;
}

// Format names are matched after lower-casing and trimming, so [X: Money] means money.
const std::map<std::string, TReportFormat>& Formats() {
  static const std::map<std::string, TReportFormat> Map = {
      {"text", TReportFormat::Text},       {"money", TReportFormat::Money},
      {"price", TReportFormat::Price},     {"side", TReportFormat::Side},
      {"date", TReportFormat::Date},       {"datetime", TReportFormat::DateTime},
      {"int", TReportFormat::Integer},     {"lots", TReportFormat::Lots},
      {"percent", TReportFormat::Percent},
  };
  return Map;
}

// Only these formats count as numbers: they decide right alignment and which columns may carry a
// total.
bool IsNumeric(TReportFormat F) {
  return F == TReportFormat::Money || F == TReportFormat::Price || F == TReportFormat::Integer ||
         F == TReportFormat::Lots || F == TReportFormat::Percent;
}

// The names a placeholder without a dataset may take outside a table.
struct TScope {
  // The three built-in dates. Each var line adds its name once it is compiled, so a text can use
  // only variables declared above it.
  std::vector<std::string> Variables = {"startdt", "enddt", "date"};
  // Inside a table, a name with no dataset is a field of the table's current row.
  bool InTable = false;
  bool Knows(const std::string& Name) const {
    for (const std::string& V : Variables)
      if (SameText(V, Name)) return true;
    return false;
  }
};

// Takes the format after the first colon, then a dataset before the first dot. Without a dot, a
// known variable wins, even inside a table; any other name is a row field in a table and an error
// outside one. "[DBCustBills.Qty-CloseQty:int]" gives dataset DBCustBills, field Qty, Minus
// CloseQty and format Integer.
TPart ParsePlaceholder(const std::string& Inside, const TScope& Scope, int Line) {
  TPart Part;
  std::string Name = Inside;
  const size_t Colon = Inside.find(':');
  if (Colon != std::string::npos) {
    Name = Inside.substr(0, Colon);
    const auto Found = Formats().find(LowerCase(Trim(Inside.substr(Colon + 1))));
    if (Found == Formats().end()) Fail(Line, "unknown format in [" + Inside + "]");
    Part.Format = Found->second;
  }
  Name = Trim(Name);
  const size_t Dot = Name.find('.');
  if (Dot != std::string::npos) {
    Part.Dataset = Name.substr(0, Dot);
    Name = Name.substr(Dot + 1);
    if (!IsName(Part.Dataset)) Fail(Line, "bad dataset name in [" + Inside + "]");
  } else if (Scope.Knows(Name)) {
    // Stored lower-cased to match TRunner's keys. A format given after a colon is kept in the
    // part, but Text uses the variable's value unformatted.
    Part.Variable = LowerCase(Name);
    return Part;
  } else if (!Scope.InTable) {
    Fail(Line, "unknown variable [" + Name + "] (a field needs its dataset: [Dataset.Field])");
  }
  const size_t Minus = Name.find('-');
  Part.Field = Trim(Name.substr(0, Minus));
  if (Minus != std::string::npos) Part.Minus = Trim(Name.substr(Minus + 1));
  if (!IsName(Part.Field) || (Minus != std::string::npos && !IsName(Part.Minus)))
    Fail(Line, "bad field name in [" + Inside + "]");
  return Part;
}

// Scans once: [[ gives a literal [, a lone ] stays literal, and each [ runs to the next ] with no
// nesting. "[startdt] to [enddt]" gives a variable, the literal " to " and a variable.
// Placeholders are counted per text, and an empty text gives no parts.
TParts ParseText(const std::string& Text, const TScope& Scope, int Line) {
  TParts Parts;
  std::string Literal;
  size_t Placeholders = 0;
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '[' && I + 1 < Text.size() && Text[I + 1] == '[') {
      Literal += '[';
      ++I;
    } else if (Text[I] == '[') {
      const size_t Close = Text.find(']', I);
      if (Close == std::string::npos) Fail(Line, "a [ without its ]");
      if (++Placeholders > TReportLayout::kMaxPlaceholders) Fail(Line, "too many placeholders");
      if (!Literal.empty()) Parts.push_back(TPart{Literal});
      Literal.clear();
      Parts.push_back(ParsePlaceholder(Text.substr(I + 1, Close - I - 1), Scope, Line));
      I = Close;
    } else {
      Literal += Text[I];
    }
  }
  if (!Literal.empty()) Parts.push_back(TPart{Literal});
  return Parts;
}

// Always returns at least one trimmed item: an empty string gives one empty item, and "a | b |"
// gives a, b and an empty third.
std::vector<std::string> SplitBars(const std::string& S) {
  std::vector<std::string> Items;
  size_t Start = 0;
  for (;;) {
    const size_t Bar = S.find('|', Start);
    Items.push_back(Trim(S.substr(Start, Bar - Start)));
    if (Bar == std::string::npos) return Items;
    Start = Bar + 1;
  }
}

// --- Running --------------------------------------------------------------------------------

std::string Money(double X) {
  // Negative amounts are wrapped in parentheses unless they show as 0.00, so -0.004 gives plain
  // 0.00.
  std::string S;
  FormatAmount(2, false, "", S, std::fabs(X));
  if (X < 0 && S != "0.00") return "(" + S + ")";
  return S;
}

// Written_ counts every byte appended through one runner, so the text limit covers the whole run
// rather than each string.
class TRunner {
 public:
  TRunner(const TReportData& Data, bool PlainNumbers) : Data_(Data), PlainNumbers_(PlainNumbers) {
    // The built-in dates are fixed when the runner is made; date is the day the run starts.
    Variables_["startdt"] = FormatDateTime("yyyy-mm-dd", Data.StartDt);
    Variables_["enddt"] = FormatDateTime("yyyy-mm-dd", Data.EndDt);
    Variables_["date"] = FormatDateTime("yyyy-mm-dd", UnixToDateTime(UnixNow()));
  }

  void SetVariable(const std::string& Name, const std::string& Value) { Variables_[LowerCase(Name)] = Value; }

  const TDataTable& Table(const std::string& Name, int Line) const {
    const TDataTable* Table = Data_.Dataset(Name);
    // A dataset the data lacks fails with the line of the block that names it, at run time.
    if (!Table) Fail(Line, "no dataset \"" + Name + "\"");
    return *Table;
  }

  // The part's number (fields only); Row -1 reads as empty.
  double Number(const TPart& Part, const TDataTable& T, int Row, int Line) const {
    // [Qty-CloseQty] reads Qty minus CloseQty, so 10 and 4 give 6.
    double X = FieldNumber(T, Row, Part.Field, Line);
    if (!Part.Minus.empty()) X -= FieldNumber(T, Row, Part.Minus, Line);
    return X;
  }

  std::string Text(const TParts& Parts, const TDataTable* RowTable, int Row, int Line) {
    std::string S;
    for (const TPart& Part : Parts) {
      // A named dataset is always read at its first record, even inside a table, and gives empty
      // text when it has no records.
      if (!Part.Variable.empty()) {
        Append(S, Variables_.at(Part.Variable), Line);
      } else if (Part.Field.empty()) {
        Append(S, Part.Literal, Line);
      } else if (Part.Dataset.empty()) {
        Append(S, Value(Part, *RowTable, Row, Line), Line);
      } else {
        const TDataTable& T = Table(Part.Dataset, Line);
        Append(S, Value(Part, T, T.RecordCount() > 0 ? 0 : -1, Line), Line);
      }
    }
    return S;
  }

  // X in a numeric format.
  std::string Formatted(TReportFormat Format, double X, const TDataTable& T, int Row) const {
    std::string S;
    switch (Format) {
      // Integer and Price ignore PlainNumbers; llround turns 2.5 into 3 and -2.5 into -3.
      case TReportFormat::Integer: return std::to_string(std::llround(X));
      case TReportFormat::Price: {
        // Prices show the decimals of their product's price unit.
        const double Unit = T.FindField("dUnit") && Row >= 0 ? T.AsFloat(Row, "dUnit") : 0;
        FormatPrice(DigitsOfUnit(Unit), false, "", S, X);
        return S;
      }
      default: break;
    }
    // The plain run writes lots, money and percent as two-decimal prices, with no parentheses and
    // no percent sign.
    if (PlainNumbers_) {
      FormatPrice(2, false, "", S, X);
      return S;
    }
    if (Format == TReportFormat::Lots) {
      FormatAmount(2, false, "", S, X);
      return S;
    }
    return Format == TReportFormat::Percent ? Money(X) + "%" : Money(X);
  }

 private:
  // A layout may give any field a number's format: a text field's text is read as a number, and
  // text that is none refuses the layout as a name the data lacks does.
  double FieldNumber(const TDataTable& T, int Row, const std::string& Field, int Line) const {
    // The field is checked even when there is no row, so an empty dataset still refuses a misspelt
    // field.
    if (!T.FindField(Field)) Fail(Line, "dataset has no field \"" + Field + "\"");
    if (Row < 0) return 0.0;
    try {
      return T.AsFloat(Row, Field);
    } catch (const std::runtime_error&) {
      Fail(Line, "field \"" + Field + "\" holds no number: \"" + GbkToUtf8(T.AsString(Row, Field)) + "\"");
    }
  }

  std::string Value(const TPart& Part, const TDataTable& T, int Row, int Line) const {
    const TFieldDef* Def = T.FindField(Part.Field);
    if (!Def) Fail(Line, "dataset has no field \"" + Part.Field + "\"");
    // A null or absent row gives empty text before any format applies.
    if (Row < 0 || T.IsNull(Row, Part.Field)) return {};
    if (IsNumeric(Part.Format)) return Formatted(Part.Format, Number(Part, T, Row, Line), T, Row);
    switch (Part.Format) {
      // Side rounds first: a number that rounds to nonzero gives the first word, and one that
      // rounds to 0, such as 0.4, gives the second.
      case TReportFormat::Side: return std::llround(FieldNumber(T, Row, Part.Field, Line)) != 0 ? "买" : "卖";
      case TReportFormat::Date:
      case TReportFormat::DateTime: {
        const double When = FieldNumber(T, Row, Part.Field, Line);
        // A time of zero is read as no time and gives empty text.
        if (When == 0) return {};
        return FormatDateTime(Part.Format == TReportFormat::Date ? "yyyy-mm-dd" : "yyyy-mm-dd hh:nn:ss", When);
      }
      default: break;
    }
    // With no special format, the field's own type decides: strings are converted from GBK, times
    // are written with seconds, and floats get four decimals.
    switch (Def->Type) {
      case TFieldType::String: return GbkToUtf8(T.AsString(Row, Part.Field));
      case TFieldType::DateTime: return FormatDateTime("yyyy-mm-dd hh:nn:ss", T.AsFloat(Row, Part.Field));
      case TFieldType::Float: {
        std::string S;
        FormatPrice(4, false, "", S, T.AsFloat(Row, Part.Field));
        return S;
      }
      default: return T.AsString(Row, Part.Field);
    }
  }

  // Counted before it is added, so that the string never grows past the limit.
  void Append(std::string& S, const std::string& Piece, int Line) {
    // Comparing with the room left, instead of adding first, keeps the sum from wrapping; Written_
    // never exceeds kMaxTextBytes.
    if (Piece.size() > TReportLayout::kMaxTextBytes - Written_)
      Fail(Line, "the statement grows beyond " + std::to_string(TReportLayout::kMaxTextBytes >> 20) + " MiB of text");
    Written_ += Piece.size();
    S += Piece;
  }

  const TReportData& Data_;
  const bool PlainNumbers_;
  std::map<std::string, std::string> Variables_;
  size_t Written_ = 0;
};

}  // namespace

// Splits the text on \n and counts lines from 1 for messages; the length and NUL checks run before
// trimming. An open table accepts only column and end lines until its end.
TReportLayout TReportLayout::Compile(const std::string& Text) {
  if (Text.size() > kMaxBytes) throw TReportLayoutError("layout larger than " + std::to_string(kMaxBytes / 1024) + " KiB");
  TReportLayout Layout;
  TScope Scope;
  TBlock* Table = nullptr;
  int Line = 0;
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    if (End == std::string::npos) End = Text.size();
    std::string Row = Text.substr(Start, End - Start);
    Start = End + 1;
    ++Line;
    if (Row.size() > kMaxLineLength) Fail(Line, "line longer than " + std::to_string(kMaxLineLength) + " characters");
    if (Row.find('\0') != std::string::npos) Fail(Line, "a NUL character");
    Row = Trim(Row);
    // Blank lines, and lines that begin with # after trimming, are skipped before the block limit
    // is checked.
    if (Row.empty() || Row[0] == '#') continue;
    const size_t Space = Row.find_first_of(" \t");
    const std::string Keyword = LowerCase(Row.substr(0, Space));
    const std::string Rest = Space == std::string::npos ? std::string() : Trim(Row.substr(Space + 1));
    // Every line is split on bars, but title, heading and text use Rest whole, so any bars stay in
    // their text.
    const std::vector<std::string> Items = SplitBars(Rest);
    // Blocks and variables are counted before this line adds one; column and end lines pass
    // through this check but add nothing.
    if (Layout.Blocks_.size() + Layout.Variables_.size() >= kMaxBlocks) Fail(Line, "too many lines");

    if (Table) {
      if (Keyword == "end") {
        // An end that comes right after its table line refuses the table.
        if (Table->Columns.empty()) Fail(Line, "a table without columns");
        Table = nullptr;
        Scope.InTable = false;
        continue;
      }
      if (Keyword != "column") Fail(Line, "expected \"column\" or \"end\" inside a table, not \"" + Keyword + "\"");
      if (Items.size() < 2 || Items.size() > 3) Fail(Line, "a column is: column HEADER | VALUE [| total]");
      if (Table->Columns.size() >= kMaxColumns) Fail(Line, "too many columns");
      TColumn Column{Items[0], ParseText(Items[1], Scope, Line)};
      if (Items.size() == 3) {
        if (LowerCase(Items[2]) != "total") Fail(Line, "the third item of a column can only be \"total\"");
        // A total needs a column of exactly one field part with a numeric format: "[Comm:money] |
        // total" passes, while "[Symbol] | total" and "x [Comm:money] | total" fail.
        if (Column.Value.size() != 1 || Column.Value[0].Field.empty() || !IsNumeric(Column.Value[0].Format))
          Fail(Line, "only a column of one number field can have a total");
        Column.Total = true;
      }
      Table->Columns.push_back(std::move(Column));
      continue;
    }

    TBlock Block;
    Block.Line = Line;
    if (Keyword == "title" || Keyword == "heading" || Keyword == "text") {
      Block.Kind = Keyword == "title" ? TKind::Title : Keyword == "heading" ? TKind::Heading : TKind::Text;
      Block.Value = ParseText(Rest, Scope, Line);
    } else if (Keyword == "field") {
      if (Items.size() != 2) Fail(Line, "a field is: field LABEL | VALUE");
      Block.Kind = TKind::Field;
      Block.Label = Items[0];
      Block.Value = ParseText(Items[1], Scope, Line);
    } else if (Keyword == "var") {
      // Variables are kept apart from the blocks and produce no output. A name joins the scope
      // only after its own value is parsed, so a value cannot refer to itself.
      if (Items.size() != 2 || !IsName(Items[0])) Fail(Line, "a variable is: var NAME | VALUE");
      Block.Name = Items[0];
      Block.Value = ParseText(Items[1], Scope, Line);
      Scope.Variables.push_back(Items[0]);
      Layout.Variables_.push_back(std::move(Block));
      continue;
    } else if (Keyword == "table") {
      if (Items.size() > 2 || !IsName(Items[0])) Fail(Line, "a table is: table DATASET [| CAPTION]");
      Block.Kind = TKind::Table;
      Block.Dataset = Items[0];
      if (Items.size() == 2) Block.Label = Items[1];
      Layout.Blocks_.push_back(std::move(Block));
      // The pointer stays valid while the table is open, since until end only column lines follow
      // and none of them adds to Blocks_.
      Table = &Layout.Blocks_.back();
      Scope.InTable = true;
      continue;
    } else {
      Fail(Line, "unknown keyword \"" + Keyword + "\"");
    }
    Layout.Blocks_.push_back(std::move(Block));
  }
  if (Table) Fail(Table->Line, "table without its \"end\"");
  return Layout;
}

TReportOutput TReportLayout::Run(const TReportData& Data) const {
  // Formatted blocks first, then plain-number blocks; each run has its own runner and its own text
  // limit.
  return {RunBlocks(Data, false), RunBlocks(Data, true)};
}

std::vector<TReportBlock> TReportLayout::RunBlocks(const TReportData& Data, bool PlainNumbers) const {
  TRunner Runner(Data, PlainNumbers);
  // Variables are evaluated in declaration order before any block, with no row table.
  for (const TBlock& Var : Variables_) Runner.SetVariable(Var.Name, Runner.Text(Var.Value, nullptr, -1, Var.Line));
  std::vector<TReportBlock> Output;
  for (const TBlock& Block : Blocks_) {
    TReportBlock Out;
    Out.Kind = Block.Kind;
    Out.Label = Block.Label;
    if (Block.Kind != TKind::Table) {
      Out.Text = Runner.Text(Block.Value, nullptr, -1, Block.Line);
      Output.push_back(std::move(Out));
      continue;
    }
    const TDataTable& T = Runner.Table(Block.Dataset, Block.Line);
    std::vector<double> Sums(Block.Columns.size(), 0.0);
    bool AnyTotal = false;
    for (const TColumn& Column : Block.Columns) {
      Out.Headers.push_back(Column.Header);
      // A column is right-aligned when it holds one part with a numeric format, the same test a
      // total requires.
      Out.RightAligned.push_back(Column.Value.size() == 1 && IsNumeric(Column.Value[0].Format));
      AnyTotal = AnyTotal || Column.Total;
    }
    for (int Row = 0; Row < T.RecordCount(); ++Row) {
      std::vector<std::string> Cells;
      for (size_t C = 0; C < Block.Columns.size(); ++C) {
        const TColumn& Column = Block.Columns[C];
        Cells.push_back(Runner.Text(Column.Value, &T, Row, Block.Line));
        // Sums take the field's number, minus its Minus field, rather than the cell's text.
        if (Column.Total) Sums[C] += Runner.Number(Column.Value[0], T, Row, Block.Line);
      }
      Out.Rows.push_back(std::move(Cells));
    }
    if (AnyTotal) {
      for (size_t C = 0; C < Block.Columns.size(); ++C) {
        const TColumn& Column = Block.Columns[C];
        // Sums are rounded to cents before formatting, so 0.1 plus 0.2 totals 0.3 rather than
        // 0.30000000000000004.
        Out.Totals.push_back(Column.Total ? Runner.Formatted(Column.Value[0].Format, std::round(Sums[C] * 100) / 100, T, -1)
                                          : std::string());
      }
      // A first column without a total holds the total label instead.
      if (!Block.Columns[0].Total) Out.Totals[0] = "合计";
    }
    Output.push_back(std::move(Out));
  }
  return Output;
}

const std::string& TReportLayout::BuiltInText(const std::string& LayoutName) {
  // Both statements open with the same account and fund blocks under their own heading and close
  // with the same footer; only their tables differ.
  static const std::string Head = R"layout(var ReportStatement | This statement is issued by [DBCompany.CName]. Please check it and report any discrepancy to [DBCompany.Email] within seven days of its date; after that it is taken as confirmed.
title [DBCompany.CName]
)layout";
  static const std::string Figures = R"layout(field 账户 Account | [DBCustomer.CustId]
field 客户名称 Name | [DBCustomer.FirstName]
field 地址 Address | [DBCustomer.Address]
field 电子邮件 E-mail | [DBCustomer.Email]
field 电话 Telephone | [DBCustomer.Tel]
field 报表日期 Report date | [date]
field 报表期间 Period | [startdt] 至 [enddt]
heading 资金摘要 Fund summary
field 期初余额 Opening balance | [DBFundSummary.Balance_Start:money]
field 平仓盈亏 Profit and loss | [DBFundSummary.Amount_PL:money]
field 加工费 Commission | [DBFundSummary.Amount_CF:money]
field 隔夜费 Interest | [DBFundSummary.Amount_PF:money]
field 存款 Deposits | [DBFundSummary.Amount_DP:money]
field 取款 Withdrawals | [DBFundSummary.Amount_WH:money]
field 调整 Adjustments | [DBFundSummary.Amount_AD:money]
field 期末余额 Closing balance | [DBFundSummary.Balance_End:money]
heading 账户状况 Account figures
field 余额 Balance | [DBCustomer.Balance:money]
field 净值 Equity | [DBCustomer.Equity:money]
field 已用保证金 Used margin | [DBCustomer.usedMrg:money]
field 浮动盈亏 Floating P/L | [DBCustomer.MTMpl:money]
field 可用保证金 Usable margin | [DBCustomer.usblMrg:money]
field 已用保证金% Used margin % | [DBCustomer.usedMrgScale:percent]
field 可用保证金% Usable margin % | [DBCustomer.usblMrgScale:percent]
)layout";
  static const std::string Footer = R"layout(text Prepared by: [DBCompany.CName], [DBCompany.Address]
text [ReportStatement]
)layout";
  // Footer's [ReportStatement] compiles because the var line in Head puts that name in scope for
  // every line after it.
  static const std::string Single = Head + "heading 客户结单 Account Statement\n" + Figures + R"layout(table DBHistoryList | 平仓交易 Closed trades
column 单号 Ticket | [OPENBILLID]
column 商品 Symbol | [Symbol]
column 手数 Lots | [TradeNum:lots] | total
column 买/卖 | [itype:side]
column 开仓时间 Opened | [OPENDT:datetime]
column 开仓价 Price | [OpenPrice:price]
column 平仓时间 Closed | [CLOSEDT:datetime]
column 平仓价 Price | [CLOSEPRICE:price]
column 加工费 Comm. | [Comm:money] | total
column 隔夜费 Interest | [Prms:money] | total
column 盈亏 P/L | [MTMpl:money] | total
end
table DBCustBills | 未平仓头寸 Open positions
column 单号 Ticket | [BillId]
column 商品 Symbol | [Symbol]
column 数量 Qty | [Qty-CloseQty:int] | total
column 买/卖 | [itype:side]
column 开仓时间 Opened | [dtOpen:datetime]
column 开仓价 Price | [OpenPrice:price]
column 金额 Amount | [Amount-CloseAmount:money] | total
column 浮动盈亏 Floating P/L | [MTMpl:money] | total
end
)layout" + Footer;
  static const std::string Trade = Head + "heading 活动报表 Activity Statement\n" + Figures + R"layout(table DBFundList | 资金明细 Fund movements
column 类型 Type | [Fundtype]
column 单号 Ticket | [BillId]
column 数量 Qty | [Qty:int]
column 买/卖 | [itype:side]
column 商品 Symbol | [Symbol]
column 开仓时间 Opened | [dtOpen:datetime]
column 开仓价 Price | [OpenPrice:price]
column 平仓时间 Closed | [dtClose:datetime]
column 平仓价 Price | [ClosePrice:price]
column 金额 Amount | [Amount:money] | total
end
)layout" + Footer;
  // The activity statement's name, compared case-insensitively, chooses it; every other name gets
  // the account statement.
  return SameText(LayoutName, "qmx_RptCustTrade") ? Trade : Single;
}
