// What the order dialogs share: the clickable price panel, the split price, the quantity lists,
// the message pages and the window's Close command.
#pragma once

#include <QDoubleSpinBox>
#include <QFrame>
#include <QString>
#include <QStringList>
#include <vector>

#include "client/session/UOrderEntry.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TProductItem;
class TSYSResources;

// A panel that acts on a click, on itself or on the labels it holds.
class TPricePanel : public QFrame {
  Q_OBJECT

 public:
  explicit TPricePanel(QWidget* Parent = nullptr);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* Event) override;
};

// A spin edit for prices or distances that tells when its buttons or keys stepped it.
class TPriceSpinEdit : public QDoubleSpinBox {
  Q_OBJECT

 public:
  using QDoubleSpinBox::QDoubleSpinBox;
  void stepBy(int Steps) override;

 signals:
  void stepped();
};

// The price text with Digit decimals cut into a head and the tail shown large: the last two
// characters, or three when Digit is 1.
void SplitPrice(double Price, int Digit, QString& Head, QString& Tail);

// Fills Combo with Choices, each entry's units as its data, and selects Index.
void FillQtyCombo(QComboBox* Combo, const std::vector<TQtyChoice>& Choices, int Index);
// The units of the selected entry; 0 when none is selected.
int SelectedUnits(const QComboBox* Combo);
// The lots of the selected entry (units x lot factor); 0 when none is selected.
double SelectedLots(const QComboBox* Combo, double LotFactor);

QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text = {});
QLineEdit* NewReadOnlyEdit(QWidget* Parent, const char* Name);
QCheckBox* NewCheckBox(QWidget* Parent, const char* Name, const char* Caption);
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

// A spin edit for prices or distances with Digit decimals.
TPriceSpinEdit* NewPriceEdit(QWidget* Parent, const char* Name, int Digit = 4);
void SetPriceEditDigits(QDoubleSpinBox* Edit, int Digit, double Step);
// The edit's text in pure red, or in the window-text colour again.
void SetEditAlarm(QWidget* Edit, bool On);

// The order dialogs' frame: a bold title label "Label1" over the page control "PageControl1".
QTabWidget* AddTitledPages(QDialog* Dialog, QLabel*& Title);

// The waiting page "tbsWaiting": the wait sentence over its cancel button.
QWidget* AddWaitingPage(QTabWidget* PageControl, const char* ButtonName, QPushButton*& Cancel);

// A page of PageControl with one centred message label and one button under it.
QWidget* AddMessagePage(QTabWidget* PageControl, const char* Name, const char* Caption, const char* LabelName,
                        const char* ButtonName, const char* ButtonCaption, QLabel*& Label, QPushButton*& Button);

// Asks Question, whether to leave the waiting page; the order goes on at the server either way.
bool AskLeaveWaiting(QWidget* Owner, const QString& Question);

