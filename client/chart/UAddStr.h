// The add-text dialog of the chart's text tool ("添加文字").
#pragma once

#include <QColor>
#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TSYSResources;

class TAddStr : public QDialog {
  Q_OBJECT

 public:
  explicit TAddStr(QWidget* Parent = nullptr, TSYSResources* Resources = nullptr);

  QPlainTextEdit* Memo;
  QPushButton* ColorButton;
  QSpinBox* SizeEdit;
  QPushButton* OkButton;
  QColor Color = QColor(192, 192, 192);

 private:
  void ChooseColor();
};
