// The main window's quote area: the choice of view, and the quote list or the quote tiles. One
// product is chosen for both views, marked in each, and it is what the window's actions act on.
// The list has a search box, and products the trader hides or orders (kept in the workspace).
#pragma once

#include <QString>
#include <QWidget>
#include <string>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QStackedWidget;
class TAppDM;
class TQVRateGrid;
class TQVRatePanel;
struct TTick;
struct TWorkspace;

class TDeskQuoteArea : public QWidget {
  Q_OBJECT

 public:
  explicit TDeskQuoteArea(TAppDM& DM, QWidget* Parent = nullptr);

  // The list and the tiles, once the window's captions are localized; Popup is the list's menu.
  void CreateViews(QMenu* Popup);
  void Reload();
  void ApplyTick(const TTick& Tick);
  const std::string& ChosenSymbol() const { return ChosenSymbol_; }

  // The view, the list's columns, hidden products and order.
  void SaveWorkspace(TWorkspace& Workspace) const;
  void RestoreWorkspace(const TWorkspace& Workspace);

 signals:
  // A double-click on a price, in the list or on a tile.
  void OnSymbolTrade(const std::string& Symbol);
  void OnSymbolNewChart(const std::string& Symbol);

 private:
  void ViewChosen(int Index);
  void RefreshShowProducts();
  void Choose(const std::string& Symbol);

  TAppDM& DM_;
  QComboBox* cmbProListType_;
  QLineEdit* edtQuoteSearch_;
  QAction* actHideProduct_;
  QAction* actShowProducts_;
  QString ShowProductsText_;  // its caption in the language picked, without the count
  QStackedWidget* QuoteStack_;
  QWidget* pnRateGrid_;
  TQVRateGrid* RateGrid_ = nullptr;
  TQVRatePanel* RatePanel_ = nullptr;
  std::string ChosenSymbol_;
};
