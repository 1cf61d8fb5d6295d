// The desk's journal: every order result, fill, triggered stop, forced close, fund movement and
// broadcast the server pushes, and the connection events the window reports, each with its time.
#pragma once

#include <QStringList>
#include <QTreeWidget>
#include <map>
#include <string>

class QTimer;
class TAppDM;
class TCustHistoryItem;
struct TOrderResult;

class TDeskJournal : public QTreeWidget {
  Q_OBJECT

 public:
  TDeskJournal(TAppDM& DM, QWidget* Parent = nullptr);

  // The newest lines kept: a day of orders would otherwise grow the desk without end.
  static constexpr int kMaxLines = 1000;

  // One line stamped with the local time, newest on top; past kMaxLines the oldest goes.
  void Add(const QString& Text);
  // A line the trader must also see at once.
  void Notice(const QString& Text);

 signals:
  // The events a trader must not miss: fills, triggered stops and limits, forced closes.
  void OnNotice(const QString& Text);
  // The dealer has liquidated positions; told once the closes of one liquidation stop.
  void OnStopOut();

 private:
  QString PriceOf(const std::string& Symbol, double Price) const;
  QString LotsOf(const TCustHistoryItem& Trade) const;
  void OrderResult(int Code, const TOrderResult& Result);
  void TradesClosed(int First);
  void RememberMargins();
  double LevelAtClose(const TCustHistoryItem& Trade) const;
  void StopOutOver();
  void AccountChanged();
  void MailsChanged();

  TAppDM& DM_;
  QStringList Texts_;  // in the order of the journal's text table
  double Balance_;
  // Realised by the closes pushed since the last account record; the rest of a balance change
  // is money moved in or out.
  double ClosedSinceAccount_ = 0;
  int MailsSeen_;
  // Each position's margin as last pushed: a position's record is gone by the time its close
  // arrives, and the margin level the dealer liquidated at is worked out from them.
  std::map<std::string, double> Margins_;
  // A liquidation arrives as one close after another; they are told as one once they stop.
  QTimer* StopOutTimer_;
  double StopOutLevel_ = 0;
  int StopOutCloses_ = 0;
};
