// A stop or a limit of an order dialog: the check box that asks for the level, its price edit,
// live only while the level is asked for, and the read-only hint beside it.
#pragma once

#include <functional>

class QCheckBox;
class QObject;
class QGridLayout;
class QLineEdit;
class QString;
class QWidget;
class TPriceSpinEdit;
struct TOrderBound;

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
  // Runs Changed, within Context's life, when the level is asked for or not, or its value changes.
  void WhenChanged(QObject* Context, const std::function<void()>& Changed) const;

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
  // Whether the level asked for may be sent: none, Unchanged, or on Bound's side at Digit
  // decimals; the edit is red when not.
  bool Allows(double Unchanged, const TOrderBound& Bound, int Digit);

 private:
  QCheckBox* Check_;
  TPriceSpinEdit* Edit_;
  QLineEdit* Hint_;
};
