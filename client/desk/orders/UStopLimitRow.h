// A stop or a limit of an order dialog: the check box that asks for the level, its price edit,
// live only while the level is asked for, and the read-only hint beside it.
#pragma once

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QString;
class QWidget;
class TPriceSpinEdit;

class TStopLimitRow {
 public:
  // The check box named CheckName with its built-in Caption, the edit and the hint, made in
  // that order.
  TStopLimitRow(QWidget* Parent, const char* CheckName, const char* Caption, const char* EditName,
                const char* HintName);

  // The check box in column 0, the edit in 1 and the hint from 2 on over HintSpan columns.
  void AddTo(QGridLayout* Grid, int Row, int HintSpan) const;
  // For a dialog that reacts to the level being asked for.
  QCheckBox* Check() const { return Check_; }

  bool Asked() const;
  // What the edit holds, asked for or not.
  double Value() const;
  // The level asked for; 0 when none is.
  double Level() const;
  void SetValue(double Value);
  void SetDigits(int Digit, double Step);
  // The least the edit takes, and its value to start from.
  void StartAt(double Least);
  // Level shown without a change event: asked for when it is not 0.
  void ShowLevel(double Level);
  void SetHint(const QString& Text);
  void SetAlarm(bool On);
  // Whether the edit's value may be sent: 0, Unchanged, or on Bound's side (AtLeast: not below
  // it) at Digit decimals; the edit turns red when not.
  bool Allows(double Unchanged, double Bound, bool AtLeast, int Digit) const;

 private:
  QCheckBox* Check_;
  TPriceSpinEdit* Edit_;
  QLineEdit* Hint_;
};
