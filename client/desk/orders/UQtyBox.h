// The quantity of an order dialog: the list of lots to choose from and the amount they carry.
#pragma once

#include <cstdint>
#include <vector>

#include "client/session/UOrderEntry.h"

class QComboBox;
class QLineEdit;
class QWidget;

class TQtyBox {
 public:
  // The list named ListName, then the read-only amount named AmountName, made in that order.
  TQtyBox(QWidget* Parent, const char* ListName, const char* AmountName);

  // For the dialog's layout and its reaction to another choice.
  QComboBox* List() const { return List_; }
  QLineEdit* Amount() const { return Amount_; }

  // Fills the list quietly with Choices, each entry's units as its data, and selects Index.
  void Fill(const std::vector<TQtyChoice>& Choices, int Index);
  // The units of the selected entry; 0 when none is selected.
  int Units() const;
  // The lots of the selected entry (units x lot factor).
  double Lots(double LotFactor) const;
  void ShowAmount(int64_t Amount);
  void SetAlarm(bool On);

 private:
  QComboBox* List_;
  QLineEdit* Amount_;
};
