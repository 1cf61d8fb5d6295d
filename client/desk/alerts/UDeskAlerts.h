// The desk's alerts: the account's price alerts checked at every quote, the sounds of price
// alerts, of the margin warning and of the dealer's liquidation, the mute switch and the margin
// sound setting, all kept in the account's "alerts.json".
#pragma once

#include <QObject>
#include <QStringList>
#include <memory>
#include <string>

#include "client/desk/alerts/UAlertSound.h"
#include "client/model/UAlertsFile.h"
#include "client/model/UPriceAlerts.h"

class QAction;
class QWidget;
class TAccountFiles;
class TAppDM;
struct TTick;

class TDeskAlerts : public QObject {
  Q_OBJECT

 public:
  // Window is the dialogs' owner and the actions' parent.
  TDeskAlerts(TAppDM& DM, QWidget* Window);
  ~TDeskAlerts() override;

  // Reads the account's file; a broken file is told through OnJournal and the alerts start empty.
  void Load();
  void ApplyTick(const TTick& Tick);
  // The margin level has just fallen below the warning line; the dealer has liquidated.
  void MarginWarning();
  void StopOut();

  // Asks for a new alert on Symbol's Side, the dialog filled with Price, and keeps it when the
  // trader confirms; the condition is the side of the current quote that Price lies on.
  void NewAlert(const std::string& Symbol, TPriceAlert::TSide Side, double Price);
  // The list window, to view, edit and delete the alerts.
  void ShowList();

  const TPriceAlerts& Alerts() const { return Alerts_; }
  // Replaces, removes or adds (Index beyond the list) an alert and writes the file.
  void Store(size_t Index, const TPriceAlert& Alert);
  void Remove(size_t Index);
  // An alert as the trader reads it: product, side, condition and level.
  QString Describe(const TPriceAlert& Alert) const;
  QString ConditionText(TPriceAlert::TSide Side, TPriceAlert::TWhen When) const;

  void SetSound(std::unique_ptr<TAlertSound> Sound) { Sound_ = std::move(Sound); }

  QAction* ListAction() const { return actPriceAlerts_; }
  QAction* NewAlertAction() const { return actPriceAlertNew_; }
  QAction* MuteAction() const { return actAlertMute_; }
  QAction* MarginSoundAction() const { return actMarginSound_; }

 signals:
  // A line for the journal only, and a line for the journal that the trader must also see.
  void OnJournal(const QString& Line);
  void OnNotice(const QString& Line);
  void OnAlertsChanged();

 private:
  void CreateActions();
  void Save();
  void Play(TAlertSoundKind Kind);

  TAppDM& DM_;
  QWidget* Window_;
  std::unique_ptr<TAccountFiles> Files_;
  std::unique_ptr<TAlertSound> Sound_;
  TPriceAlerts Alerts_;
  QStringList Texts_;  // in the order of the alerts' text table
  QAction* actPriceAlerts_;
  QAction* actPriceAlertNew_;
  QAction* actAlertMute_;
  QAction* actMarginSound_;
};
