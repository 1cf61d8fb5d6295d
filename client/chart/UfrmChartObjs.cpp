/*
 * Builds a modal list of a chart's indicator names, one checked row per name in the order given,
 * each with its library title and a fixed kind. Execute runs the dialog on the stack. On OK it
 * erases from the caller's vector the names whose rows were unchecked; on Cancel it leaves the
 * vector as it was.
 */
#include "client/chart/UfrmChartObjs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/chart/UChartShapes.h"
#include "client/chart/UIndicatorTexts.h"
#include "client/chart/UIndicators.h"

TfrmChartObjs::TfrmChartObjs(const std::vector<std::string>& Names, const TIndicators* Library,
                             QWidget* Parent, TSYSResources* Resources)
    : QDialog(Parent),
      List(new QTreeWidget(this)),
      OkButton(new QPushButton(this)),
      CancelButton(new QPushButton(this)) {
  setObjectName("frmChartObjs");
  // Every caption is looked up in the resource tables under this dialog's section, with the
  // built-in text as the fallback.
  const auto Caption = [Resources](const char* Key, const char* Default) {
    return ChartCaption(Resources, "frmChartObjs", Key, Default);
  };
  setWindowTitle(Caption("Caption", "对象列表"));
  OkButton->setObjectName("btnOK");
  OkButton->setText(Caption("btnOK", "确定"));
  CancelButton->setObjectName("btnCancel");
  CancelButton->setText(Caption("btnCancel", "取消"));
  List->setColumnCount(3);
  List->setHeaderLabels({Caption("colName", "名称"), Caption("colTitle", "标题"), Caption("colKind", "类别")});
  const QString Kind = Caption("Indicator", "指标");
  List->setRootIsDecorated(false);
  const int Widths[] = {80, 140, 80};
  for (int C = 0; C < 3; ++C) List->setColumnWidth(C, Widths[C]);
  // Room for every column, so the kind is never cut off at the dialog's right edge.
  List->setMinimumWidth(Widths[0] + Widths[1] + Widths[2] + 2 * List->frameWidth() + 4);
  for (const std::string& Name : Names) {
    // A name the library does not hold (from an old template) shows without a title.
    const TIndicator* Ind = Library ? Library->Find(Name) : nullptr;
    auto* Row = new QTreeWidgetItem(List, {ChartText(Name), Ind ? IndicatorTitle(Resources, *Ind) : QString(), Kind});
    // Rows start checked, so pressing OK without a change removes nothing.
    Row->setCheckState(0, Qt::Checked);
  }
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(OkButton);
  Buttons->addWidget(CancelButton);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(List);
  auto* Hint = new QLabel(Caption("lblHint", "勾选表示保留指标, 非勾选表示删除图表指标."), this);
  Hint->setObjectName("lblHint");
  Layout->addWidget(Hint);
  Layout->addLayout(Buttons);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmChartObjs::Execute(std::vector<std::string>& Names, const TIndicators* Library, QWidget* Parent,
                            TSYSResources* Resources) {
  TfrmChartObjs Dialog(Names, Library, Parent, Resources);
  if (Dialog.exec() != QDialog::Accepted) return false;
  bool Changed = false;
  for (int Row = Dialog.List->topLevelItemCount() - 1; Row >= 0; --Row) {
    if (Dialog.List->topLevelItem(Row)->checkState(0) == Qt::Checked) continue;
    Names.erase(Names.begin() + Row);
    Changed = true;
  }
  return Changed;
}
