// Small helpers the order dialogs share: named controls, the quantity list, prices, lots and
// distances as the dialogs write them, the words they put together, and the red alarm of an edit.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "client/session/UOrderEntry.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QWidget;
class TProductItem;
class TSYSResources;

QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text = {});
QLineEdit* NewReadOnlyEdit(QWidget* Parent, const char* Name);
QCheckBox* NewCheckBox(QWidget* Parent, const char* Name, const char* Caption);

// Fills Combo quietly with Choices, each entry's units as its data, and selects Index.
void FillQtyCombo(QComboBox* Combo, const std::vector<TQtyChoice>& Choices, int Index);

// Price in Product's decimals, as the grids and the journal write it; in the shortest form
// when the product is not in the list.
QString DialogPriceText(double Price, const TProductItem* Product);
// Amount in lots of Product as the quantity lists write lots; empty for 0 or an unknown product.
QString DialogLotsText(double Amount, const TProductItem* Product);
// Prefix, a space and the distance with Digit decimals; empty when the distance is 0.
QString DistanceHint(const QString& Prefix, double Distance, int Digit);

// The words the order dialogs put together at run time, in the order OrderWords returns them.
enum TOrderWord {
  owMarketOrder, owPendingOrder, owAtPrice, owAt, owSucceeded, owClose, owFromMarket, owFromEntry,
  owLimitEntry, owStopEntry, owLeaveWaiting
};
// Every word in the chosen language, looked up together when a dialog is made so that a
// harvesting run asks for each; the built-in texts without Resources.
QStringList OrderWords(TSYSResources* Resources);

// The edit's text in pure red, or in the window-text colour again.
void SetEditAlarm(QWidget* Edit, bool On);
// Whether the level in Edit may be sent: 0 (no level), Unchanged, or on Bound's side (AtLeast:
// not below it) at Digit decimals. The edit turns red when not.
bool LevelAllowed(QDoubleSpinBox* Edit, double Unchanged, double Bound, bool AtLeast, int Digit);
