#include "client/chart/UAddStr.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

TAddStr::TAddStr(QWidget* Parent)
    : QDialog(Parent),
      Memo(new QPlainTextEdit(this)),
      ColorButton(new QPushButton("颜色", this)),
      SizeEdit(new QSpinBox(this)),
      OkButton(new QPushButton("确定", this)) {
  setWindowTitle("添加文字");
  // The size is a whole number by construction, so the text tool never meets a bad one.
  SizeEdit->setRange(1, 72);
  SizeEdit->setValue(8);
  auto* Grid = new QGridLayout(this);
  Grid->addWidget(Memo, 0, 0, 1, 4);
  Grid->addWidget(ColorButton, 1, 0);
  Grid->addWidget(new QLabel("大小", this), 1, 1);
  Grid->addWidget(SizeEdit, 1, 2);
  Grid->addWidget(OkButton, 1, 3);
  connect(ColorButton, &QPushButton::clicked, this, &TAddStr::ChooseColor);
  connect(OkButton, &QPushButton::clicked, this, [this] { done(1); });
}

void TAddStr::ChooseColor() {
  const QColor C = QColorDialog::getColor(Color, this);
  if (C.isValid()) Color = C;
}
