// The main window's status line: the account summary with its refresh button, the trading and
// quote link states with the time of the last quote, the marking of figures that are not
// current, and the notices that rise above the status line.
#pragma once

#include <QStringList>
#include <QWidget>
#include <string>

class QAction;
class QLabel;
class QMainWindow;
class QTimer;
class TAppDM;
class TDeskJournal;

class TDeskStatusLine : public QWidget {
  Q_OBJECT

 public:
  // Installs itself and the link labels in Window's status bar; link events go to Journal.
  TDeskStatusLine(TAppDM& DM, QMainWindow& Window, QAction* Refresh, TDeskJournal& Journal);

  void RefreshStatus();
  // A quote arrived: the quote link is up and its last quote is of now.
  void QuoteArrived();
  // The trading session's state (TClientTrading::TLinkState), journaled, and told in a box when
  // the session is logged out.
  void TradeLinkChanged(int State);
  void AccountRefreshed(bool Done, const std::string& ErrorText);
  void ShowNotice(const QString& Line);

 signals:
  // The margin level has just fallen below the warning line.
  void OnMarginCall();

 private:
  void CreateLinkLabels();
  void QuoteLinkChanged(bool Up);
  void RefreshLinks();
  bool SessionCurrent() const;
  QString LoggedOutReason() const;

  TAppDM& DM_;
  QMainWindow& Window_;
  TDeskJournal& Journal_;
  QStringList Texts_;
  QLabel* lblCustInfo_;
  QLabel* lblTradeLink_;
  QLabel* lblQuoteLink_;
  QLabel* Notice_ = nullptr;
  QTimer* NoticeTimer_ = nullptr;
  bool QuoteUp_ = false;
  bool BelowWarning_ = false;
  QString LastQuoteTime_;
};
