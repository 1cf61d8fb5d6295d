// Small helpers the order dialogs share: named controls, the quantity list, prices, lots and
// distances as the dialogs write them, the words they put together, and the red alarm of an edit
// with the line that explains it.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "client/session/UOrderEntry.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class TProductItem;
class TSYSResources;

QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text = {});
QLineEdit* NewReadOnlyEdit(QWidget* Parent, const char* Name);
QCheckBox* NewCheckBox(QWidget* Parent, const char* Name, const char* Caption);
// The line under a page's stop and limit rows that says which rule a red level breaks; empty,
// with its height kept, while none does.
QLabel* NewFaultLine(QWidget* Parent, const char* Name);
// Sets Text in Edit, a read-only hint, and widens the edit to show all of it in any language.
void ShowWholeText(QLineEdit* Edit, const QString& Text);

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
  owLimitEntry, owStopEntry, owLeaveWaiting, owStopAtMost, owStopAtLeast, owLimitAtMost, owLimitAtLeast
};
// Every word in the chosen language, looked up together when a dialog is made so that a
// harvesting run asks for each; the built-in texts without Resources.
QStringList OrderWords(TSYSResources* Resources);

// The edit's text in pure red, or in the skin's colour again.
void SetEditAlarm(QWidget* Edit, bool On);
// Whether Level may be sent: 0 (no level), Unchanged, or on Bound's side at Digit decimals.
bool LevelAllowed(double Level, double Unchanged, const TOrderBound& Bound, int Digit);
// The rule a stop (or a limit) beyond Bound breaks, with the nearest allowed price in Digit
// decimals, as the fault line says it: "止损价不得高于 1.0850".
QString BoundRule(const QStringList& Words, bool Stop, const TOrderBound& Bound, int Digit);
