/*
 * Edits the parameter values of an indicator library through a dialog that works on a private
 * copy. Fill copies the library, lists its indicators in the left grid and shows the first. A
 * click on an indicator row fills the parameter grid and the notes for it, and edits in the value
 * column are written into the copy's parameter of that row. Execute runs Fill and then the modal
 * loop, and assigns the copy to the caller's library only when OK closes the dialog. A flag raised
 * while the grids are refilled keeps those cell writes from being taken as edits.
 */
#include "client/chart/UfrmIndicatorsCfg.h"

#include <QGridLayout>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "Public/AnsiCodec.h"
#include "client/chart/UChartShapes.h"
#include "client/chart/UIndicatorTexts.h"
#include "client/chart/UIndicators.h"

namespace {

// Each grid starts with one row and whole-row single selection; the callers set the row count
// again once the contents are known.
void SetUpGrid(QTableWidget* Grid, const QStringList& Titles) {
  Grid->setRowCount(1);
  Grid->setColumnCount(int(Titles.size()));
  Grid->setHorizontalHeaderLabels(Titles);
  Grid->verticalHeader()->hide();
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->horizontalHeader()->setStretchLastSection(true);
}

// Each cell gets a new item that the table takes over. A read-only cell only loses the editable
// flag, so it can still be selected.
void SetCell(QTableWidget* Grid, int Row, int Column, const QString& Text, bool Editable) {
  auto* Item = new QTableWidgetItem(Text);
  Item->setToolTip(Text);  // a text cut short shows whole in its tip
  if (!Editable) Item->setFlags(Item->flags() & ~Qt::ItemIsEditable);
  Grid->setItem(Row, Column, Item);
}

}  // namespace

TfrmIndicatorsCfg::TfrmIndicatorsCfg(QWidget* Parent, TSYSResources* Resources)
    : QDialog(Parent),
      IndicatorGrid(new QTableWidget(this)),
      ParameterGrid(new QTableWidget(this)),
      Notes(new QPlainTextEdit(this)),
      AddButton(new QPushButton(this)),
      DeleteButton(new QPushButton(this)),
      OkButton(new QPushButton(this)),
      CancelButton(new QPushButton(this)),
      Resources_(Resources),
      Copy_(std::make_unique<TIndicators>()) {
  setObjectName("frmIndicatorsCfg");
  const auto Caption = [Resources](const char* Key, const char* Default) {
    return ChartCaption(Resources, "frmIndicatorsCfg", Key, Default);
  };
  SetUpGrid(IndicatorGrid, {Caption("colName", "名称"), Caption("colTitle", "标题"), Caption("colGroup", "分类")});
  // Translated titles run long: the name and the group take what they need, the title the rest.
  QHeaderView* Columns = IndicatorGrid->horizontalHeader();
  Columns->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  Columns->setSectionResizeMode(1, QHeaderView::Stretch);
  Columns->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  SetUpGrid(ParameterGrid, {Caption("colParameter", "参数"), Caption("colValue", "值")});
  const auto Name = [&](QPushButton* Button, const char* Key, const char* Default) {
    Button->setObjectName(Key);
    Button->setText(Caption(Key, Default));
  };
  Name(AddButton, "btnAdd", "增加");
  Name(DeleteButton, "btnDelete", "删除");
  Name(OkButton, "btnOK", "确定");
  Name(CancelButton, "btnCancel", "取消");
  resize(760, 420);
  Notes->setReadOnly(true);
  // The add and delete buttons stay hidden until Fill shows them for a library that may be edited.
  AddButton->hide();
  DeleteButton->hide();
  auto* ButtonRow = new QHBoxLayout;
  for (QPushButton* Button : {AddButton, DeleteButton}) ButtonRow->addWidget(Button);
  ButtonRow->addStretch();
  ButtonRow->addWidget(OkButton);
  ButtonRow->addWidget(CancelButton);
  const auto NewLabel = [&](const char* Name, const char* Default) {
    auto* Label = new QLabel(Caption(Name, Default), this);
    Label->setObjectName(Name);
    return Label;
  };
  auto* Layout = new QGridLayout(this);
  Layout->addWidget(NewLabel("lblIndicators", "技术指标"), 0, 0);
  Layout->addWidget(IndicatorGrid, 1, 0, 3, 1);
  Layout->addWidget(NewLabel("lblParameters", "参数"), 0, 1);
  Layout->addWidget(ParameterGrid, 1, 1);
  Layout->addWidget(NewLabel("lblNotes", "说明"), 2, 1);
  Layout->addWidget(Notes, 3, 1);
  Layout->addLayout(ButtonRow, 4, 0, 1, 2);
  Layout->setColumnStretch(0, 3);
  Layout->setColumnStretch(1, 2);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // Only a click changes the shown indicator; moving the selection with the keyboard leaves the
  // parameter grid as it was.
  connect(IndicatorGrid, &QTableWidget::cellClicked, this, [this](int Row, int) { ShowIndicator(Row); });
  connect(ParameterGrid, &QTableWidget::cellChanged, this, &TfrmIndicatorsCfg::ValueEdited);
}

// Defined here rather than in the header, because the unique_ptr to TIndicators needs the complete
// type to delete it.
TfrmIndicatorsCfg::~TfrmIndicatorsCfg() = default;

bool TfrmIndicatorsCfg::Execute(TIndicators& Library, bool AllowEdit) {
  Fill(Library, AllowEdit);
  if (exec() != QDialog::Accepted) return false;
  Library.Assign(*Copy_);
  return true;
}

void TfrmIndicatorsCfg::Fill(const TIndicators& Library, bool AllowEdit) {
  Copy_->Assign(Library);
  AddButton->setVisible(AllowEdit);
  DeleteButton->setVisible(AllowEdit);
  // Without editing rights a double-click must not open an editor either.
  IndicatorGrid->setEditTriggers(AllowEdit ? QAbstractItemView::DoubleClicked : QAbstractItemView::NoEditTriggers);
  // At least one row is kept, so selecting and showing row 0 below has a row even for an empty
  // library. That row has no items, so ShowIndicator finds nothing and leaves one blank parameter
  // row.
  IndicatorGrid->setRowCount(std::max(1, Copy_->Count()));
  for (int Row = 0; Row < Copy_->Count(); ++Row) {
    const TIndicator& Ind = *Copy_->Items(Row);
    const QString Cells[3] = {ChartText(Ind.SName), IndicatorTitle(Resources_, Ind),
                              IndicatorGroupName(Resources_, Ind.GroupName)};
    for (int C = 0; C < 3; ++C) SetCell(IndicatorGrid, Row, C, Cells[C], AllowEdit);
  }
  IndicatorGrid->selectRow(0);
  ShowIndicator(0);
}

void TfrmIndicatorsCfg::ShowIndicator(int Row) {
  // Raised before any cell is written, because SetCell emits cellChanged and ValueEdited must
  // ignore those writes.
  Filling_ = true;
  ShownRow_ = Row;
  setWindowTitle(QString());
  Notes->clear();
  ParameterGrid->clearContents();
  ParameterGrid->setRowCount(1);
  const QTableWidgetItem* NameCell = IndicatorGrid->item(Row, 0);
  // The indicator is found again by the text of its name cell, converted to GBK before the lookup.
  const TIndicator* Ind = NameCell ? Copy_->Find(Utf8ToGbk(NameCell->text().toStdString())) : nullptr;
  if (Ind) {
    Notes->setPlainText(IndicatorRemark(Resources_, *Ind));
    ParameterGrid->setRowCount(std::max(1, Ind->Parameters.Count()));
    for (int P = 0; P < Ind->Parameters.Count(); ++P) {
      const TIndPara& Para = *Ind->Parameters.Items(P);
      SetCell(ParameterGrid, P, 0, IndicatorParaTitle(Resources_, *Ind, Para), false);
      SetCell(ParameterGrid, P, 1, ChartText(Para.Value), true);
    }
    setWindowTitle(ChartText(Ind->SName) + " - " + IndicatorTitle(Resources_, *Ind));
  }
  Filling_ = false;
}

void TfrmIndicatorsCfg::ValueEdited(int Row, int Column) {
  if (Filling_ || Column != 1) return;
  // Uses the row last shown rather than the selected one, because the parameter grid holds that
  // indicator's parameters.
  const QTableWidgetItem* NameCell = IndicatorGrid->item(ShownRow_, 0);
  const TIndicator* Ind = NameCell ? Copy_->Find(Utf8ToGbk(NameCell->text().toStdString())) : nullptr;
  // Rows follow the parameters' order; the first cell shows a title, which need not be the
  // parameter's name, so the row and not the title finds the parameter.
  if (!Ind || Row >= Ind->Parameters.Count()) return;
  // The edit lands in the copy only; the caller's library sees it when Execute assigns the copy
  // after OK.
  Ind->Parameters.Items(Row)->Value = Utf8ToGbk(ParameterGrid->item(Row, 1)->text().toStdString());
}
