// Statement layouts: a readable line-based template read once into blocks of resolved
// placeholders, then run over the statement data as often as needed. The template format is
// described in the README ("Statement layouts").
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

struct TReportData;

// A template that cannot be read, or names a dataset or field the data does not have.
class TReportLayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TReportFormat { Text, Money, Price, Side, Date, DateTime, Integer, Lots, Percent };

// What a run produces: texts ready to print, one block per template block (UTF-8).
struct TReportBlock {
  enum class TKind { Title, Heading, Field, Text, Table };
  TKind Kind = TKind::Text;
  std::string Label;  // a field's label, a table's caption
  std::string Text;   // a title's, heading's, field's or paragraph's text
  std::vector<std::string> Headers;
  std::vector<bool> RightAligned;  // per column: numbers line up on the right
  std::vector<std::vector<std::string>> Rows;
  std::vector<std::string> Totals;  // empty when no column is totalled
};

struct TReportOutput {
  std::vector<TReportBlock> Blocks;
  // The same blocks with their numbers written plainly (-1050.00: no thousands separators, no
  // parentheses), for the files that other programs read.
  std::vector<TReportBlock> PlainBlocks;
};

class TReportLayout {
 public:
  static constexpr size_t kMaxBytes = 256 * 1024;
  static constexpr size_t kMaxLineLength = 4096;
  static constexpr size_t kMaxBlocks = 2000;
  static constexpr size_t kMaxColumns = 32;
  static constexpr size_t kMaxPlaceholders = 64;  // per line
  // What one run may write, all its texts together: variables used in one another multiply, and
  // a layout of a few hundred bytes could ask for gigabytes.
  static constexpr size_t kMaxTextBytes = 2 * 1024 * 1024;

  // Throws TReportLayoutError naming the line and the fault.
  static TReportLayout Compile(const std::string& Text);
  // The layout compiled into the program for "qmx_RptCustSingle" or "qmx_RptCustTrade".
  static const std::string& BuiltInText(const std::string& LayoutName);

  // Throws TReportLayoutError when the data lacks a dataset or field the layout names, or when
  // the texts would grow beyond kMaxTextBytes (checked before each piece is added). A field the
  // data leaves empty (null) prints nothing, whatever its format.
  TReportOutput Run(const TReportData& Data) const;

  struct TPart {
    std::string Literal;      // when Dataset and Field are empty and Variable is empty
    std::string Variable;     // "startdt", "enddt", "date" or one set by a "var" line
    std::string Dataset;      // empty inside a table: the table's row
    std::string Field;
    std::string Minus;        // a second field subtracted from the first
    TReportFormat Format = TReportFormat::Text;
  };
  using TParts = std::vector<TPart>;
  struct TColumn {
    std::string Header;
    TParts Value;
    bool Total = false;
  };
  struct TBlock {
    TReportBlock::TKind Kind = TReportBlock::TKind::Text;
    int Line = 0;
    std::string Name;  // variable name of a "var" line
    std::string Label;
    TParts Value;
    std::string Dataset;  // of a table
    std::vector<TColumn> Columns;
  };

 private:
  std::vector<TReportBlock> RunBlocks(const TReportData& Data, bool PlainNumbers) const;

  std::vector<TBlock> Blocks_;
  std::vector<TBlock> Variables_;
};
