/*
 * Creates the account's trading settings file, the one-click trading switch and the trailing
 * stops, and places their controls in the window parts given in TPlaces. Both aids share one
 * TDeskTradingFile and the account tabs' journal. The session's state is held in SessionCurrent_
 * and passed on to both aids and to the quote tiles, which take trading clicks only while the
 * session is current.
 */
#include "client/desk/main/UDeskTradingAids.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "client/desk/main/UDeskAccountTabs.h"
#include "client/desk/main/UDeskChartArea.h"
#include "client/desk/main/UDeskOneClick.h"
#include "client/desk/main/UDeskQuoteArea.h"
#include "client/desk/main/UDeskStatusLine.h"
#include "client/desk/main/UDeskTradingFile.h"
#include "client/desk/main/UDeskTrailing.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"

TDeskTradingAids::TDeskTradingAids(TAppDM& DM, const TPlaces& Places, QWidget* Window)
    : QObject(Window), Quotes_(Places.Quotes), Tabs_(Places.Tabs) {
  TDeskJournal& Journal = Places.Tabs.Journal();
  File_ = std::make_unique<TDeskTradingFile>(DM.Session->Customer.CustId, *DM.Resources, Journal);
  OneClick_ = new TDeskOneClick(DM, *File_, Journal, Window);
  Places.TradeMenu.addAction(OneClick_->Switch());
  Places.Band.addAction(OneClick_->Switch());
  // A word on the band, lit while the switch is on: the trader sees at a glance that clicks trade.
  qobject_cast<QToolButton*>(Places.Band.widgetForAction(OneClick_->Switch()))
      ->setToolButtonStyle(Qt::ToolButtonTextOnly);
  Places.Charts.AddToTradeButtons(OneClick_->NewLotsBox("lblChartLots", "cmbChartLots"));
  Places.Quotes.AddToHeader(OneClick_->NewLotsBox("lblTileLots", "cmbTileLots"));
  Trailing_ = new TDeskTrailing(DM, *File_, Journal, Window);
  // The tabs are captured by reference, and the chosen ticket is asked for each time the menu
  // needs it.
  Trailing_->AddToMenu(&Places.PositionMenu, [&Tabs = Places.Tabs] { return Tabs.PositionTicket(); });

  connect(OneClick_, &TDeskOneClick::OnNotice, &Places.Status, &TDeskStatusLine::ShowNotice);
  connect(OneClick_, &TDeskOneClick::OnDialog, this, &TDeskTradingAids::OnDialog);
  // Tile clicks follow the switch, but stay disabled while the session is not current.
  connect(OneClick_, &TDeskOneClick::OnSwitched, this, [this](bool On) { Quotes_.SetTileTrading(On, SessionCurrent_); });
  connect(Trailing_, &TDeskTrailing::OnChanged, this, [this] { Tabs_.ShowTrailing(Trailing_->Tips()); });
}

TDeskTradingAids::~TDeskTradingAids() = default;

void TDeskTradingAids::Start(bool SessionCurrent) {
  SessionCurrent_ = SessionCurrent;
  Quotes_.SetTileTrading(OneClick_->On(), SessionCurrent_);
  Tabs_.ShowTrailing(Trailing_->Tips());
}

bool TDeskTradingAids::Click(const std::string& Symbol, int Side) {
  if (!OneClick_->On()) return false;
  OneClick_->Click(Symbol, Side);
  return true;
}

void TDeskTradingAids::SetSessionCurrent(bool Current) {
  SessionCurrent_ = Current;
  OneClick_->SetSessionCurrent(Current);
  Trailing_->SetSessionCurrent(Current);
  // Re-applied with the switch's present state, so the tiles follow both inputs.
  Quotes_.SetTileTrading(OneClick_->On(), Current);
}

void TDeskTradingAids::ApplyTick(const TTick& Tick) { Trailing_->ApplyTick(Tick); }
