// The main window's workspace of the logged-in account: what the areas hold (chart tabs, the
// quote area and its list, the bottom tab) and what the window lays out (splitters, every grid's
// columns), read from "workspace.json" when the desk starts and written at exit and whenever the
// chart tabs change. A file that cannot be used is named in the journal and the desk starts as
// the default desk; the trader may switch the restoring off.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "client/model/UAccountFiles.h"
#include "client/model/UWorkspace.h"

class QAction;
class QTimer;
class QWidget;
class TAppDM;
class TDeskAccountTabs;
class TDeskChartArea;
class TDeskJournal;
class TDeskQuoteArea;
class TQVColGrid;

class TDeskWorkspace : public QObject {
  Q_OBJECT

 public:
  struct TAreas {
    TDeskQuoteArea& Quotes;
    TDeskChartArea& Charts;
    TDeskAccountTabs& Tabs;
  };

  // Window holds the splitters and the grids; its areas are made already.
  TDeskWorkspace(TAppDM& DM, QWidget& Window, TAreas Areas);

  // The setting: "restore the workspace at start", checked by default.
  QAction* RestoreAction() const { return actRestore_; }

  // Once the grids are made: everything but the chart tabs.
  void Restore();
  // At the first idle tick, where the default desk opens its first chart: the chart tabs.
  void RestoreCharts();
  void Save();

 private:
  void Read();
  void Capture(TWorkspace& Workspace) const;
  void RestoreLayout();
  void RestoreGrids();
  std::vector<TQVColGrid*> Grids() const;
  void KeepOffered(QStringList& Symbols);
  void TellMissing();

  TAppDM& DM_;
  QWidget& Window_;
  TAreas Areas_;
  TDeskJournal& Journal_;
  TAccountFiles Files_;
  QAction* actRestore_;
  // Chart tab changes come in bursts (a tab opened is also chosen): one write for them all.
  QTimer* SaveTimer_;
  // What the file held; the chart tabs stay here until they are restored, and are written back
  // as read should the window close before.
  TWorkspace Read_;
  bool ChartsPending_ = false;
  QStringList Missing_;  // products of the workspace the account no longer has
  QString LastSaveError_;
  QStringList Texts_;
};
