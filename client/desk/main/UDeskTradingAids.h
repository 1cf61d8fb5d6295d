// The desk's two trading aids, one-click trading and trailing stops, with the file that keeps them
// per account, placed where the trader finds them: the switch on the trade menu and the first band,
// a lots box beside the chart's Sell and Buy and one over the tiles, the trailing commands on the
// positions' menu and their marker on the positions grid.
#pragma once

#include <QObject>
#include <memory>
#include <string>

class QMenu;
class QToolBar;
class QWidget;
class TAppDM;
class TDeskAccountTabs;
class TDeskChartArea;
class TDeskOneClick;
class TDeskQuoteArea;
class TDeskStatusLine;
class TDeskTradingFile;
class TDeskTrailing;
struct TTick;

class TDeskTradingAids : public QObject {
  Q_OBJECT

 public:
  struct TPlaces {
    QMenu& TradeMenu;
    QToolBar& Band;
    QMenu& PositionMenu;
    TDeskChartArea& Charts;
    TDeskQuoteArea& Quotes;
    TDeskAccountTabs& Tabs;
    TDeskStatusLine& Status;
  };
  // Built before the window's texts are localized, so that the lots boxes' captions are too.
  TDeskTradingAids(TAppDM& DM, const TPlaces& Places, QWidget* Window);
  ~TDeskTradingAids() override;

  // Once the grids exist: the trailing marker shown, and the aids set for the session's state.
  void Start(bool SessionCurrent);
  // A sell (Side 0) or buy (1) click on a product's price: sent at once with one-click trading;
  // false when one-click trading is off and the click is the order dialog's.
  bool Click(const std::string& Symbol, int Side);
  void SetSessionCurrent(bool Current);
  void ApplyTick(const TTick& Tick);

 signals:
  // A double click with one-click trading on: the order dialog for Symbol is wanted.
  void OnDialog(const std::string& Symbol);

 private:
  TDeskQuoteArea& Quotes_;
  TDeskAccountTabs& Tabs_;
  std::unique_ptr<TDeskTradingFile> File_;
  TDeskOneClick* OneClick_;
  TDeskTrailing* Trailing_;
  bool SessionCurrent_ = true;
};
