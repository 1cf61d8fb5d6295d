/*
 * Keeps a check box, a price edit and a hint together as one row. The check box switches the edit
 * on and off, Level reads 0 whenever the box is clear, and Allows colours the edit by
 * LevelAllowed's verdict.
 */
#include "client/desk/orders/UStopLimitRow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSignalBlocker>

#include "client/desk/orders/UOrderDlgParts.h"
#include "client/desk/orders/UPriceSpinEdit.h"

TStopLimitRow::TStopLimitRow(QWidget* Parent, const char* CheckName, const char* Caption, const char* EditName,
                             const char* HintName)
    : Check_(NewCheckBox(Parent, CheckName, Caption)),
      Edit_(new TPriceSpinEdit(Parent, EditName)),
      Hint_(NewReadOnlyEdit(Parent, HintName)) {
  // Disabled until the box is checked; the connection below then follows every toggle.
  Edit_->setEnabled(false);
  QObject::connect(Check_, &QCheckBox::toggled, Edit_, &QWidget::setEnabled);
}

void TStopLimitRow::AddTo(QGridLayout* Grid, int Row, int HintSpan) const {
  Grid->addWidget(Check_, Row, 0);
  Grid->addWidget(Edit_, Row, 1);
  Grid->addWidget(Hint_, Row, 2, 1, HintSpan);
}

void TStopLimitRow::WhenChanged(QObject* Context, const std::function<void()>& Changed) const {
  QObject::connect(Check_, &QCheckBox::toggled, Context, Changed);
  QObject::connect(Edit_, &QDoubleSpinBox::valueChanged, Context, Changed);
}

bool TStopLimitRow::Asked() const { return Check_->isChecked(); }

double TStopLimitRow::Value() const { return Edit_->value(); }

double TStopLimitRow::Level() const { return Asked() ? Value() : 0; }

void TStopLimitRow::SetValue(double Value) { Edit_->setValue(Value); }

void TStopLimitRow::SetDigits(int Digit, double Step) { Edit_->SetDigits(Digit, Step); }

void TStopLimitRow::StartAt(double Least) {
  // The minimum goes first so that the value is then taken as Least, even when an earlier minimum
  // was higher.
  Edit_->setMinimum(Least);
  Edit_->setValue(Least);
}

void TStopLimitRow::ShowLevel(double Level) {
  // Only the box's signals are held, so its toggle reaches neither the enable link nor
  // WhenChanged; that is why the edit's enabling is set by hand below.
  const QSignalBlocker Quiet(Check_);
  Edit_->setValue(Level);
  Check_->setChecked(Level != 0);
  Edit_->setEnabled(Check_->isChecked());
}

void TStopLimitRow::SetHint(const QString& Text) { ShowWholeText(Hint_, Text); }

void TStopLimitRow::SetAlarm(bool On) { SetEditAlarm(Edit_, On); }

bool TStopLimitRow::Allows(double Unchanged, const TOrderBound& Bound, int Digit) {
  const bool Allowed = LevelAllowed(Level(), Unchanged, Bound, Digit);
  SetAlarm(!Allowed);
  return Allowed;
}
