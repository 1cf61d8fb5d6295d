// The main window's account tabs: positions, pending orders, the trade history with its search,
// market news, the account figures and the journal.
#pragma once

#include <QTabWidget>
#include <map>
#include <string>

class QAction;
class QDateEdit;
class QMenu;
class QTimeEdit;
class TAppDM;
class TDeskHistoryBar;
class TDeskJournal;
class TQVAccountInfoGrid;
class TQVHistOrderGrid;
class TQVOrderGridS;
class TQVPendOrderGridS;
class TQVRSSNewsGrid;
struct TTick;

class TDeskAccountTabs : public QTabWidget {
  Q_OBJECT

 public:
  explicit TDeskAccountTabs(TAppDM& DM, QWidget* Parent = nullptr);

  // The grids, once the window's captions are localized; BillPopup is the positions' menu.
  void CreateGrids(QMenu* BillPopup);
  void StartNews();
  // A quote that revalued the positions: their figures and the account's.
  void ApplyTick(const TTick& Tick);
  // Every quote: the market price of the pending orders in its product.
  void ApplyPendingTick(const TTick& Tick);
  void ReloadBills();
  void ReloadPendBills();
  void ReloadHistorys();
  void RefreshAccount();
  // The positions whose stop the terminal trails, by ticket with the tip of their marker.
  void ShowTrailing(std::map<std::string, QString> Tips);

  TDeskJournal& Journal() const { return *Journal_; }
  // The selected position, or the first one when none is selected.
  std::string PositionTicket() const;
  // The pending order chosen on its tab while the tab is in view, else empty.
  std::string ChosenPendingTicket() const;

 signals:
  // A double-click on a position (StopLimit: on its stop or limit) or on a pending order.
  void OnPositionTrade(const std::string& BillId, bool StopLimit);
  void OnPendingTrade(const std::string& BillId);

 private:
  QWidget* CreateHistoryPage();
  void CreateNewsRefresh();
  void HistorySearchClick();

  TAppDM& DM_;
  QWidget* tsBills_;
  QWidget* tsPendBills_;
  QWidget* pnHistGrid_;
  QWidget* tsNews_;
  QWidget* tsAccount_;
  QDateEdit* dtHistStartDate_;
  QTimeEdit* dtHistStartTime_;
  QDateEdit* dtHistEndDate_;
  QTimeEdit* dtHistEndTime_;
  TDeskJournal* Journal_;
  TDeskHistoryBar* HistoryBar_;
  TQVOrderGridS* BillGrid_ = nullptr;
  TQVPendOrderGridS* PendGrid_ = nullptr;
  TQVHistOrderGrid* HistGrid_ = nullptr;
  TQVAccountInfoGrid* AccountGrid_ = nullptr;
  TQVRSSNewsGrid* NewsGrid_ = nullptr;
  QAction* actNewsRefresh_;
  QMenu* NewsPopup_;
  // Kept as a key: a push may replace the position's record.
  std::string SelectedBillId_;
};
