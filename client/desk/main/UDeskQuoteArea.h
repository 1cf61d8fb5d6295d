// The main window's quote area: the choice of view, and the quote list or the quote tiles. One
// product is chosen for both views, marked in each, and it is what the window's actions act on.
#pragma once

#include <QWidget>
#include <string>

class QMenu;
class QStackedWidget;
class TAppDM;
class TQVRateGrid;
class TQVRatePanel;
struct TTick;

class TDeskQuoteArea : public QWidget {
  Q_OBJECT

 public:
  explicit TDeskQuoteArea(TAppDM& DM, QWidget* Parent = nullptr);

  // The list and the tiles, once the window's captions are localized; Popup is the list's menu.
  void CreateViews(QMenu* Popup);
  void Reload();
  void ApplyTick(const TTick& Tick);
  const std::string& ChosenSymbol() const { return ChosenSymbol_; }

 signals:
  // A double-click on a price, in the list or on a tile.
  void OnSymbolTrade(const std::string& Symbol);
  void OnSymbolNewChart(const std::string& Symbol);

 private:
  void ViewChosen(int Index);
  void Choose(const std::string& Symbol);

  TAppDM& DM_;
  QStackedWidget* QuoteStack_;
  QWidget* pnRateGrid_;
  TQVRateGrid* RateGrid_ = nullptr;
  TQVRatePanel* RatePanel_ = nullptr;
  std::string ChosenSymbol_;
};
