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
class QHBoxLayout;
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
  // Whether the tiles' price halves send an order at a click, and take clicks at all.
  void SetTileTrading(bool OneClick, bool Enabled);
  // A control of the quote area's header, after the choice of view.
  void AddToHeader(QWidget* Widget);

  // The view, the list's columns, hidden products and order.
  void SaveWorkspace(TWorkspace& Workspace) const;
  void RestoreWorkspace(const TWorkspace& Workspace);

 signals:
  // A double-click on a price in the list.
  void OnSymbolTrade(const std::string& Symbol);
  // A click on a tile's price half: Side 0 its bid (sell), 1 its ask (buy).
  void OnTileTrade(const std::string& Symbol, int Side);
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
  QHBoxLayout* Header_;
  QStackedWidget* QuoteStack_;
  QWidget* pnRateGrid_;
  TQVRateGrid* RateGrid_ = nullptr;
  TQVRatePanel* RatePanel_ = nullptr;
  std::string ChosenSymbol_;
};
