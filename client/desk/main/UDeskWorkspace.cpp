/*
 * Saves and restores the main window's layout and contents for the logged-in account, in one file
 * under that account's folder. Read parses the file into Read_ and moves a file that cannot be
 * parsed aside. Restore applies everything but the chart tabs; RestoreCharts applies those later
 * and keeps them pending in Read_ until then. Capture gathers the current state, and Save writes
 * it only after it parses back. A single-shot timer with no interval starts Save when the restore
 * setting is toggled or the chart tabs change. Products the account no longer offers are collected
 * in Missing_ and reported in a single journal line.
 */
#include "client/desk/main/UDeskWorkspace.h"

#include <QAction>
#include <QFile>
#include <QSplitter>
#include <QTimer>
#include <algorithm>

#include "Public/AnsiCodec.h"
#include "Public/DebugLog.h"
#include "client/chart/UQVChartXMng.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/grids/UQVColGrid.h"
#include "client/desk/main/UDeskAccountTabs.h"
#include "client/desk/main/UDeskChartArea.h"
#include "client/desk/main/UDeskJournal.h"
#include "client/desk/main/UDeskQuoteArea.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/model/USYSResources.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"

namespace {

// The journal's lines about the workspace, looked up when the desk starts so that a harvesting
// run asks for all of them.
enum TWorkspaceText { wtUnusable, wtMissing, wtUnsaved };
// Each row holds a key and its default text. The rows are in the order of TWorkspaceText, because
// Texts_ is filled in this order and indexed by those values.
const char* const kWorkspaceTexts[][2] = {
    {"WorkspaceUnusable", "工作区文件无法使用，桌面按默认布局启动: %1"},
    {"WorkspaceMissing", "本账户已没有这些产品，工作区中它们的图表和设置未恢复: %1"},
    {"WorkspaceUnsaved", "工作区未能保存: %1"},
};

// The account number used to name the account's folder; toInt gives 0 when CustId is not a number.
int AccountNumber(const TAppDM& DM) { return QString::fromStdString(DM.Session->Customer.CustId).toInt(); }

// Keeps every splitter size between 0 and kMaxPixels before it is written; for example, a size of
// -5 is written as 0.
QList<int> Bounded(QList<int> Sizes) {
  for (int& Size : Sizes) Size = std::clamp(Size, 0, TWorkspace::kMaxPixels);
  return Sizes;
}

}  // namespace

TDeskWorkspace::TDeskWorkspace(TAppDM& DM, QWidget& Window, TAreas Areas)
    : QObject(&Window),
      DM_(DM),
      Window_(Window),
      Areas_(Areas),
      Journal_(Areas.Tabs.Journal()),
      Files_(TAccountFiles::DefaultRoot(), AccountNumber(DM)) {
  // Named so that the object can be found under this name among the window's children.
  setObjectName("DeskWorkspace");
  // Every text is looked up here, whether or not it is ever shown, so Texts_[wtUnusable],
  // Texts_[wtMissing] and Texts_[wtUnsaved] always exist.
  for (const auto& [Key, Default] : kWorkspaceTexts)
    Texts_ << GbkToQString(DM_.Resources->GetText("TDeskWorkspace", Key, Utf8ToGbk(Default)));
  // Named for the window's localization.
  actRestore_ = new QAction(QStringLiteral("启动时恢复工作区"), this);
  actRestore_->setObjectName("actWorkspaceRestore");
  actRestore_->setCheckable(true);
  actRestore_->setChecked(true);
  // Several start() calls made before the event loop next runs end in a single Save, because the
  // timer is single-shot with a zero interval.
  SaveTimer_ = new QTimer(this);
  SaveTimer_->setSingleShot(true);
  SaveTimer_->setInterval(0);
  connect(SaveTimer_, &QTimer::timeout, this, &TDeskWorkspace::Save);
  // qOverload picks QTimer::start() with no arguments, so the toggled flag is dropped and the
  // timer keeps its zero interval.
  connect(actRestore_, &QAction::toggled, SaveTimer_, qOverload<>(&QTimer::start));
  connect(Areas_.Charts.ChartMng(), &TQVChartXMng::OnTabsChanged, SaveTimer_, qOverload<>(&QTimer::start));
}

void TDeskWorkspace::Read() {
  // ReadObject fills Complaint when the file cannot be read; an empty object leaves Read_ as it
  // is.
  QString Complaint;
  const QJsonObject Object = Files_.ReadObject(TWorkspace::kFileName, TWorkspace::kMaxFileBytes, Complaint);
  QString Fault;
  // A file is parsed only when it was read without a complaint and holds something; only a failed
  // parse sets the file aside.
  if (Complaint.isEmpty() && !Object.isEmpty() && !ParseWorkspace(Object, Read_, Fault)) {
    // Set aside as a file that is no JSON is, for whoever wants to see what was wrong with it.
    const QString Path = Files_.PathOf(TWorkspace::kFileName), Aside = Path + QStringLiteral(".broken");
    // QFile::rename does not replace an existing file, so an older ".broken" copy is removed
    // first.
    QFile::remove(Aside);
    QFile::rename(Path, Aside);
    Complaint = QStringLiteral("%1 set aside as %2: %3").arg(Path, Aside, Fault);
  }
  // A missing or empty file gives no complaint, and the desk starts silently with the default
  // layout.
  if (Complaint.isEmpty()) return;
  Journal_.Add(Texts_[wtUnusable].arg(Complaint));
  DebugLog("Workspace: " + Complaint.toStdString());
}

void TDeskWorkspace::Restore() {
  Read();
  // If the file switches restoring off, unchecking the action here emits toggled, and that
  // schedules a save.
  actRestore_->setChecked(Read_.Restore);
  if (!Read_.Restore) return;
  // The symbol lists are filtered before the quote area takes them, and the dropped symbols go to
  // Missing_.
  KeepOffered(Read_.HiddenSymbols);
  KeepOffered(Read_.SymbolOrder);
  Areas_.Quotes.RestoreWorkspace(Read_);
  RestoreLayout();
  RestoreGrids();
  // When there are charts to restore, TellMissing waits for RestoreCharts, so products missing
  // from the charts share the same journal line.
  ChartsPending_ = !Read_.Charts.empty();
  if (!ChartsPending_) TellMissing();
}

void TDeskWorkspace::RestoreCharts() {
  // Runs at most once per Restore; a second call, or a call with no charts to restore, does
  // nothing.
  if (!ChartsPending_) return;
  ChartsPending_ = false;
  Areas_.Charts.RestoreCharts(Read_, Missing_);
  TellMissing();
}

void TDeskWorkspace::RestoreLayout() {
  // The splitter names are the ones TfrmExplorer::AssembleAreas gives the splitters.
  auto* Upper = Window_.findChild<QSplitter*>("UpperSplitter");
  if (Upper && Read_.QuoteWidth > 0) {
    const QList<int> Sizes = Upper->sizes();
    // The chart side gets what is left of the current total, and at least 1 pixel. For example,
    // with sizes 400 and 579 and a QuoteWidth of 300, the sizes become 300 and 679. A splitter
    // without exactly two sizes gives a total of 0, and the sizes become QuoteWidth and 1.
    const int Total = Sizes.size() == 2 ? Sizes[0] + Sizes[1] : 0;
    Upper->setSizes({Read_.QuoteWidth, std::max(Total - Read_.QuoteWidth, 1)});
  }
  auto* Work = Window_.findChild<QSplitter*>("WorkSplitter");
  if (Work && Read_.WorkSplitter.size() == 2) Work->setSizes({Read_.WorkSplitter[0], Read_.WorkSplitter[1]});
  TDeskAccountTabs& Tabs = Areas_.Tabs;
  // The bottom tab is matched by object name; if no tab matches, the current tab stays.
  for (int I = 0; I < Tabs.count(); ++I)
    if (Tabs.widget(I)->objectName() == Read_.BottomTab) Tabs.setCurrentIndex(I);
}

// The window's own grids, not those of a dialog it has open.
std::vector<TQVColGrid*> TDeskWorkspace::Grids() const {
  std::vector<TQVColGrid*> Own;
  // A grid inside a dialog that has this window as its parent belongs to another top-level window,
  // so the comparison leaves it out.
  for (TQVColGrid* Grid : Window_.findChildren<TQVColGrid*>())
    if (Grid->window() == &Window_) Own.push_back(Grid);
  return Own;
}

void TDeskWorkspace::RestoreGrids() {
  for (TQVColGrid* Grid : Grids()) {
    // Grids are keyed by ResourceOwner; a grid with no saved entry keeps its default columns.
    const auto Saved = Read_.Grids.find(QString::fromStdString(Grid->ResourceOwner));
    if (Saved != Read_.Grids.end()) Grid->RestoreColumns(Saved->second.Widths, Saved->second.Order);
  }
}

// The lists name products by symbol; those the account no longer has are left out.
void TDeskWorkspace::KeepOffered(QStringList& Symbols) {
  QStringList Offered;
  for (const QString& Symbol : Symbols)
    (DM_.Session->Products.FindItem(Symbol.toStdString()) ? Offered : Missing_) << Symbol;
  Symbols = Offered;
}

// One line for all the products left out, once everything is restored.
void TDeskWorkspace::TellMissing() {
  // Duplicates are removed without regard to letter case, keeping the first spelling; for example,
  // "eurusd" and "EURUSD" give one name. Missing_ is cleared so that a later call does not repeat
  // them.
  QStringList Named;
  for (const QString& Symbol : Missing_)
    if (!Named.contains(Symbol, Qt::CaseInsensitive)) Named << Symbol;
  Missing_.clear();
  Named.sort(Qt::CaseInsensitive);
  if (!Named.isEmpty()) Journal_.Add(Texts_[wtMissing].arg(Named.join(", ")));
}

void TDeskWorkspace::Capture(TWorkspace& Workspace) const {
  Workspace.Restore = actRestore_->isChecked();
  // If the window closes before the idle tick restores the charts, the charts are written back
  // exactly as they were read, so they are not lost.
  if (ChartsPending_) {
    Workspace.Charts = Read_.Charts;
    Workspace.ActiveChart = Read_.ActiveChart;
  } else {
    Areas_.Charts.SaveWorkspace(Workspace);
  }
  Areas_.Quotes.SaveWorkspace(Workspace);
  if (auto* Upper = Window_.findChild<QSplitter*>("UpperSplitter"); Upper && Upper->sizes().size() == 2)
    Workspace.QuoteWidth = Bounded(Upper->sizes())[0];
  if (auto* Work = Window_.findChild<QSplitter*>("WorkSplitter"); Work && Work->sizes().size() == 2) {
    const QList<int> Sizes = Bounded(Work->sizes());
    Workspace.WorkSplitter = {Sizes[0], Sizes[1]};
  }
  if (const QWidget* Page = Areas_.Tabs.currentWidget()) Workspace.BottomTab = Page->objectName();
  for (const TQVColGrid* Grid : Grids()) {
    // The workspace is new for every Save, so each grid's entry starts empty and its widths are
    // appended only once.
    TWorkspaceGrid& Saved = Workspace.Grids[QString::fromStdString(Grid->ResourceOwner)];
    Saved.Order = Grid->ColumnOrder();
    for (int Width : Grid->ColumnWidths()) Saved.Widths.push_back(std::clamp(Width, 0, TWorkspace::kMaxPixels));
  }
}

// What is written is first read back as the next start will read it: a workspace that would be
// refused there is not written, and the journal says why.
void TDeskWorkspace::Save() {
  // The check parses the JSON that is about to be written, exactly as Read will parse it at the
  // next start.
  TWorkspace Workspace;
  Capture(Workspace);
  const QJsonObject Json = WorkspaceJson(Workspace);
  TWorkspace Check;
  QString Error;
  // Error is filled either by the parse or by the write, whichever fails first.
  if (ParseWorkspace(Json, Check, Error) && Files_.WriteObject(TWorkspace::kFileName, Json, Error)) {
    LastSaveError_.clear();
    return;
  }
  DebugLog("Workspace not saved: " + Error.toStdString());
  // The same error is journaled only once in a row, and a successful save clears it, so the next
  // failure is journaled again.
  if (Error != LastSaveError_) Journal_.Add(Texts_[wtUnsaved].arg(Error));
  LastSaveError_ = Error;
}
