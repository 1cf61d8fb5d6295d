/*
 * Builds the chart's add-text dialog, with a text box across the top and a row below holding a
 * colour button, a size label with its spin box, and an OK button. ChartCaption supplies each
 * caption from Resources, and the built-in Chinese texts are the defaults. The chosen colour is
 * kept in Color, which is light grey until changed.
 */
#include "client/chart/UAddStr.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "client/chart/UChartShapes.h"

TAddStr::TAddStr(QWidget* Parent, TSYSResources* Resources)
    : QDialog(Parent),
      Memo(new QPlainTextEdit(this)),
      ColorButton(new QPushButton(this)),
      SizeEdit(new QSpinBox(this)),
      OkButton(new QPushButton(this)) {
  setObjectName("frmAddStr");
  const auto Caption = [Resources](const char* Key, const char* Default) {
    return ChartCaption(Resources, "frmAddStr", Key, Default);
  };
  setWindowTitle(Caption("Caption", "添加文字"));
  ColorButton->setObjectName("btnColor");
  ColorButton->setText(Caption("btnColor", "颜色"));
  OkButton->setObjectName("btnOK");
  OkButton->setText(Caption("btnOK", "确定"));
  auto* SizeLabel = new QLabel(Caption("lblSize", "大小"), this);
  SizeLabel->setObjectName("lblSize");
  // The size is a whole number by construction, so the text tool never meets a bad one.
  SizeEdit->setRange(1, 72);
  SizeEdit->setValue(8);
  auto* Grid = new QGridLayout(this);
  Grid->addWidget(Memo, 0, 0, 1, 4);
  Grid->addWidget(ColorButton, 1, 0);
  Grid->addWidget(SizeLabel, 1, 1);
  Grid->addWidget(SizeEdit, 1, 2);
  Grid->addWidget(OkButton, 1, 3);
  connect(ColorButton, &QPushButton::clicked, this, &TAddStr::ChooseColor);
  // done(1) matches QDialog::Accepted, so callers that check exec() for acceptance then read the
  // memo text, SizeEdit and Color.
  connect(OkButton, &QPushButton::clicked, this, [this] { done(1); });
}

void TAddStr::ChooseColor() {
  const QColor C = QColorDialog::getColor(Color, this);
  // A cancelled colour dialog returns an invalid colour, so the previous choice is kept.
  if (C.isValid()) Color = C;
}
