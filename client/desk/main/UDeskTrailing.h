// Trailing stops, run by the terminal while it runs: each quote that favours a trailed position
// moves its stop to the bid less the distance (a buy) or the ask plus it (a sell) with the modify
// request the stop/limit dialog sends. A stop is only ever tightened; each position has at most
// one request on its way and sends at most one a second; a refusal is journaled once until a move
// succeeds again. Set and removed from the positions' menu, kept per account in "trading.json",
// dropped with the position's close.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <string>

class QAction;
class QMenu;
class QTimer;
class QWidget;
class TAppDM;
class TDeskJournal;
class TDeskTradingFile;
struct TTick;

class TDeskTrailing : public QObject {
  Q_OBJECT

 public:
  // Window owns the menu commands and parents the distance dialog.
  TDeskTrailing(TAppDM& DM, TDeskTradingFile& File, TDeskJournal& Journal, QWidget* Window);

  // The set and remove commands in Menu, acting on the position Chosen names when it opens.
  void AddToMenu(QMenu* Menu, std::function<std::string()> Chosen);
  // Every trailed position's tip for the positions grid, by ticket.
  std::map<std::string, QString> Tips() const;
  // Sets or changes (Points from 1) the trailing stop of an open position, journaled and kept.
  void Set(const std::string& BillId, int Points);
  void Remove(const std::string& BillId);
  // Every quote: the positions in its product that it favours are moved.
  void ApplyTick(const TTick& Tick);
  // Nothing is moved, set or removed while the session is not current.
  void SetSessionCurrent(bool Current);

 signals:
  // The trailed positions or their distances changed.
  void OnChanged();

 private:
  // What the terminal knows of a trailed position's requests; not kept across a restart.
  struct TRun {
    bool Busy = false;  // a move is queued or on its way
    qint64 SentAtMs = -1;
    double Moved = 0;  // the last stop the dealer accepted from here
    bool RefusalTold = false;
  };

  void SetClick();
  void RefreshCommands();
  void BillsChanged();
  // The stop a move would set now, when it tightens the stop the position has.
  bool DueLevel(const std::string& BillId, double& Level) const;
  void Consider(const std::string& BillId);
  void ConsiderAll();
  void Move(const std::string& BillId);

  TAppDM& DM_;
  TDeskTradingFile& File_;
  TDeskJournal& Journal_;
  QWidget* Window_;
  QStringList Texts_;  // in the order of the trailing text table
  QAction* actTrailingStop_;
  QAction* actTrailingStopOff_;
  std::function<std::string()> Chosen_;
  bool SessionCurrent_ = true;
  std::map<std::string, TRun> Runs_;
  QElapsedTimer Clock_;
  // Brings back a move that had to wait for its second.
  QTimer* Retry_;
};
