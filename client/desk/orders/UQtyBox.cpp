/*
 * Pairs a lot list with a read-only amount edit. Fill loads the list through FillQtyCombo, Units
 * and Lots read the selected entry's data, and ShowAmount and SetAlarm only change what is shown.
 */
#include "client/desk/orders/UQtyBox.h"

#include <QComboBox>
#include <QLineEdit>

#include "client/desk/orders/UOrderDlgParts.h"

TQtyBox::TQtyBox(QWidget* Parent, const char* ListName, const char* AmountName)
    : List_(new QComboBox(Parent)), Amount_(NewReadOnlyEdit(Parent, AmountName)) {
  List_->setObjectName(ListName);
}

void TQtyBox::Fill(const std::vector<TQtyChoice>& Choices, int Index) { FillQtyCombo(List_, Choices, Index); }

int TQtyBox::Units() const { return List_->currentIndex() < 0 ? 0 : List_->currentData().toInt(); }

// Example: an entry whose data is 3, with a factor of 0.1, gives 0.3 lots.
double TQtyBox::Lots(double LotFactor) const { return Units() * LotFactor; }

void TQtyBox::ShowAmount(int64_t Amount) { Amount_->setText(QString::number(Amount)); }

void TQtyBox::SetAlarm(bool On) { SetEditAlarm(List_, On); }
