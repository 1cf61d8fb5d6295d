// The small base of the pending-order dialog: the product header (list of tradable products,
// type list, bid and ask line) over a page control whose tabs stay hidden.
#pragma once

#include <string>
#include <vector>

#include "client/desk/base/UfrmBaseDlgEx.h"

class QComboBox;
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

 protected:
  // The parent of a descendant's pages.
  QTabWidget* Pages() const { return Pages_; }
  void AddPage(QWidget* Page, const QString& Caption);
  void ShowFirstPage();
  // Keeps the product list at the product the dialog was opened for.
  void LockProduct();
  // The type list's one entry.
  void ShowType(const QString& Type);
  // Descendants build their pages, then call this; it fills the product list and starts
  // the quote subscription.
  void BaseCreate();
  virtual void ProductChanged();

 private:
  void ShowQuotes();

  QComboBox* ProductList_;
  QComboBox* TypeList_;
  QLabel* Quotes_;
  QTabWidget* Pages_;
  // Symbols parallel to the entries of ProductList_.
  std::vector<std::string> Symbols_;
  std::string Symbol_;
};
