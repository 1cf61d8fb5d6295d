// The small base of the pending-order dialog: the product header (list of tradable products,
// type list, bid and ask line) over a page control whose tabs stay hidden.
#pragma once

#include <string>
#include <vector>

#include "client/desk/base/UfrmBaseDlgEx.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class TProductItem;

class TfrmTradeBaseDlg : public TfrmBaseDlgEx {
  Q_OBJECT

 public:
  explicit TfrmTradeBaseDlg(TAppDM& AppDM, QWidget* Parent = nullptr);

  void DoTick(QObject* Sender, const TTick& Tick) override;
  // Selects Symbol in the product list, which runs the product change.
  void SelectSymbol(const std::string& Symbol);
  // The selected product as the list holds it now; a push may have replaced the record.
  TProductItem* Product() const;

  QComboBox* cmbPro;
  QComboBox* cmbType;
  QLabel* lblTickCaption;
  QTabWidget* PageControl1;

 protected:
  // Descendants build their pages, then call this; it fills the product list and starts
  // the quote subscription.
  void BaseCreate();
  virtual void ProductChanged();

  // Symbols parallel to the entries of cmbPro.
  std::vector<std::string> Symbols_;

 private:
  void ShowQuotes();
  std::string Symbol_;
};
