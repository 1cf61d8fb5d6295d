/*
 * Shows one customer in an eight-row, two-column grid. Row 0 holds the customer id and name. Rows
 * 1 to 7 hold the kFigures entries in order, so row r uses kFigures[r - 1]. LoadTitles fills
 * column 0 from the resources, Fill writes the id and the figures, and Refresh rewrites only
 * column 1.
 */
#include "client/desk/grids/UQVAccountInfoGrid.h"

#include <QHeaderView>

#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/model/UCustomer.h"

namespace {

// Rows 1 to 7: the default title and the figure.
struct TFigureRow {
  const char* Title;
  // Reads the figure from the customer each time the row is written.
  double (*Value)(const TCustomerItem&);
};

const TFigureRow kFigures[] = {
    {"余额", [](const TCustomerItem& C) { return C.Balance; }},
    {"净值", [](const TCustomerItem& C) { return C.Equity; }},
    {"冻结", [](const TCustomerItem& C) { return C.MC; }},
    {"盈亏", [](const TCustomerItem& C) { return C.MTMpl; }},
    {"已用保证金", [](const TCustomerItem& C) { return C.usedMrg; }},
    {"可用保证金", [](const TCustomerItem& C) { return C.usblMrg; }},
    {"风险率", [](const TCustomerItem& C) { return C.RiskRatio(); }},
};
// The last figure, the risk ratio, is shown as a percentage and not as money.
constexpr int kRiskRow = 7;

}  // namespace

TQVAccountInfoGrid::TQVAccountInfoGrid(QWidget* Parent) : TQVColGrid("TQVAccountInfoGrid", Parent) {
  SetDataColCount(2);
  // 8 rows: the customer row plus the seven figures.
  SetDataRowCount(kRows);
  SetColumnWidths({110, 120});
  SetColumnAlignment(0, Qt::AlignLeft);
  SetColumnAlignment(1, Qt::AlignRight);
  SetColumnFitsCells(0, true);
  SetColumnFitsCells(1, true);
  // The figures' column grows with them; a host narrower than both columns scrolls.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Bands = true;
}

void TQVAccountInfoGrid::SetCustomer(TCustomerItem* Value) {
  Customer_ = Value;
  Fill();
}

void TQVAccountInfoGrid::LoadTitles() {
  // The key is the owner plus "_Header", for example "TQVAccountInfoGrid_Header".
  SetColumnTitle(0, GbkToQString(OwnText(ResourceOwner + "_Header", QStringToGbk(QStringLiteral("基本信息资料")))));
  for (int row = 1; row < kRows; ++row) {
    // For example "TQVAccountInfoGrid_GridTitle(1)" through "(7)".
    const std::string key = ResourceOwner + "_GridTitle(" + std::to_string(row) + ")";
    const std::string title = OwnText(key, QStringToGbk(QString::fromUtf8(kFigures[row - 1].Title)));
    SetDataCell(0, row, GbkToQString(title));
  }
}

void TQVAccountInfoGrid::Fill() {
  // Without a customer the cells keep their previous texts.
  if (!Customer_) return;
  SetDataCell(0, 0, GbkToQString(Customer_->CustId));
  WriteFigures();
}

void TQVAccountInfoGrid::Refresh() {
  if (Customer_) WriteFigures();
}

void TQVAccountInfoGrid::WriteFigures() {
  SetDataCell(1, 0, GbkToQString(Customer_->FirstName));
  for (int row = 1; row < kRows; ++row) {
    const double value = kFigures[row - 1].Value(*Customer_);
    // SetDataCell ignores an unchanged text, so a figure that did not move costs no repaint.
    SetDataCell(1, row, row == kRiskRow ? PercentText(value) : MoneyText(value));
  }
}

void TQVAccountInfoGrid::ApplyLook() {
  TQVColGrid::ApplyLook();
  setSelectionMode(QAbstractItemView::NoSelection);
  // The header is 22 pixels, taller than the base look's 18.
  SetRowHeights(21, 22);
}

void TQVAccountInfoGrid::GetCellFont(int Col, int, QFont& Font) const {
  if (Col == 0) Font.setBold(true);
}

void TQVAccountInfoGrid::GetTitleFont(int, QFont& Font) const { Font.setBold(true); }
