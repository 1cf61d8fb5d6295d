/*
 * A tab widget whose pages are sheets, each stacking a bar chart over a tick-line chart. One
 * indicator library, loaded from the program folder at construction, is shared by pointer with
 * every bar chart. AddSheet gives each new sheet the server endpoint, time zone and language
 * tables, and relays its chart's signals through the manager's own. OpenChart brings forward a tab
 * already showing the same product and period, reuses a lone empty tab, or adds a new one, then
 * adds the layout's indicators. Ticks go to both charts of every tab.
 */
#include "client/chart/UQVChartXMng.h"

#include <QStackedLayout>
#include <QTabBar>
#include <filesystem>

#include "client/chart/UChartDataContainer.h"
#include "client/chart/UChartShapes.h"
#include "client/chart/UGP.h"
#include "client/chart/UIndicators.h"
#include "client/chart/UQVLiveChart.h"
#include "client/chart/UfrmIndicatorsCfg.h"
#include "client/chart/UfrmStockChart.h"
#include "client/model/UTick.h"

namespace {

std::string InFolder(const std::string& Folder, const char* File) {
  return (std::filesystem::path(Folder) / File).string();
}

QString Text(const std::string& Gbk) { return ChartText(Gbk); }

}  // namespace

TQVChartTabSheet::TQVChartTabSheet(QWidget* Parent)
    : QWidget(Parent), Stack_(new QStackedLayout(this)), StockChart_(new TfrmStockChart), LiveChart_(new TQVLiveChart) {
  setObjectName("QVChartTabSheet");
  Stack_->setContentsMargins(0, 0, 0, 0);
  Stack_->addWidget(StockChart_);
  Stack_->addWidget(LiveChart_);
  Stack_->setCurrentWidget(StockChart_);
}

void TQVChartTabSheet::ShowLive(bool Live) {
  // The cast gives the two branches the common type QWidget*.
  Stack_->setCurrentWidget(Live ? static_cast<QWidget*>(LiveChart_) : StockChart_);
}

bool TQVChartTabSheet::LiveShown() const { return Stack_->currentWidget() == LiveChart_; }

TQVChartXMng::TQVChartXMng(const std::string& ProgramDir, QWidget* Parent)
    : QTabWidget(Parent), ProgramDir_(ProgramDir), Library_(std::make_unique<TIndicators>()) {
  setObjectName("QVChartXMng");
  setTabPosition(QTabWidget::South);
  setTabsClosable(true);
  setDocumentMode(true);
  setStyleSheet(
      "QTabBar::tab { background: rgb(59,59,59); color: rgb(154,154,154); border: 1px solid rgb(29,29,27);"
      " padding: 2px 8px; } QTabBar::tab:selected { color: white; }");
  // The result is not checked, so a missing or refused file leaves the fresh library empty.
  // FileName is still set, so ShowOptions later saves the library to this path.
  Library_->LoadFromFile(InFolder(ProgramDir_, TIndicators::LibraryFile));
  connect(this, &QTabWidget::tabCloseRequested, this, &TQVChartXMng::CloseTab);
  connect(this, &QTabWidget::currentChanged, this, &TQVChartXMng::ActiveChanged);
}

TQVChartXMng::~TQVChartXMng() {
  // The sheets' views point at the library: they go first, and quietly, since whoever listens
  // for the active chart may be half destroyed already.
  blockSignals(true);
  while (count() > 0) delete widget(0);
}

// Built from the public fields at each call, so changing Host or Port affects only the sheets set
// up afterwards.
TEndpoint TQVChartXMng::Endpoint() const { return TEndpoint{Host, Port, Firewall}; }

QString TQVChartXMng::LiveCaption() const { return ChartCaption(SYSResources, "TQVChartXMng", "TickChart", "实时线"); }

TQVChartTabSheet* TQVChartXMng::Sheet(int Index) const { return qobject_cast<TQVChartTabSheet*>(widget(Index)); }

TfrmStockChart* TQVChartXMng::ActiveChart() const {
  TQVChartTabSheet* Active = Sheet(currentIndex());
  return Active ? Active->StockChart() : nullptr;
}

// Only builds the sheet and wires it; the caller adds the tab. The senders are the sheet's charts,
// so the connections end when the sheet is deleted.
TQVChartTabSheet* TQVChartXMng::AddSheet() {
  auto* NewSheet = new TQVChartTabSheet;
  NewSheet->StockChart()->Store()->Endpoint = Endpoint();
  NewSheet->LiveChart()->Store()->Endpoint = Endpoint();
  NewSheet->StockChart()->TimeZone = TimeZone;
  NewSheet->LiveChart()->TimeZone = TimeZone;
  NewSheet->StockChart()->SetIndicatorLibrary(Library_.get());
  NewSheet->StockChart()->Chart()->SYSResources = SYSResources;
  NewSheet->LiveChart()->Caption = LiveCaption();
  connect(NewSheet->StockChart(), &TfrmStockChart::OnSymbolShowKLineEvent, this,
          &TQVChartXMng::OnSymbolShowKLineEvent);
  TGP* View = NewSheet->StockChart()->Chart();
  connect(View, &TGP::OnPriceLineMoved, this, &TQVChartXMng::OnPriceLineMoved);
  connect(View, &TGP::OnPriceLineLost, this, &TQVChartXMng::OnPriceLineLost);
  connect(View, &TGP::OnPendingOrderHere, this, [this, NewSheet](int Side, bool StopEntry, double Price) {
    // NewSheet->Symbol is read when the signal fires, so a reused sheet reports the product it
    // shows at that moment.
    emit OnPendingOrderHere(NewSheet->Symbol, Side, StopEntry, Price);
  });
  return NewSheet;
}

void TQVChartXMng::Initialize() {
  // With five tabs already, nothing is added.
  if (count() > MaxTabs - 1) return;
  TQVChartTabSheet* Empty = AddSheet();
  // It has a period but no symbol, which is what lets OpenChart reuse it.
  Empty->Period = 30;
  setCurrentIndex(addTab(Empty, QString()));
  UpdateCloseButtons();
}

void TQVChartXMng::OpenChart(const std::string& Name, const std::string& Symbol, int32_t Period, int32_t Digits,
                             const std::string& DSymbol) {
  // A full tab bar ends the call here, before the search below.
  if (count() >= MaxTabs) return;
  for (int I = 0; I < count(); ++I)
    if (SameSymbol(Sheet(I)->Symbol, Symbol) && Sheet(I)->Period == Period) {
      setCurrentIndex(I);
      return;
    }
  // Only the sole tab, when it is empty, is reused. An empty tab among others is not.
  const bool ReuseEmpty = count() == 1 && Sheet(0)->Symbol.empty();
  TQVChartTabSheet* Target = ReuseEmpty ? Sheet(0) : AddSheet();
  Target->Symbol = Symbol;
  Target->Period = Period;
  // These are set again because a reused sheet may predate changes to the server fields or the
  // time zone.
  for (TChartDataContainer* Store : {Target->StockChart()->Store(), Target->LiveChart()->Store()})
    Store->Endpoint = Endpoint();
  TfrmStockChart& Chart = *Target->StockChart();
  Chart.TimeZone = TimeZone;
  Target->LiveChart()->TimeZone = TimeZone;
  Chart.Quotes = TickContainer;
  Chart.SetIndicatorLibrary(Library_.get());
  Chart.OpenChart(Name, Symbol, Period, Digits, DSymbol);
  Target->LiveChart()->OpenChart(Name, Symbol, Digits, DSymbol);
  Target->ShowLive(false);

  // The layout is read each time a chart is opened. An empty or missing file gives "MA" alone.
  std::vector<std::string> Layout = TIndicators::LoadLayout(InFolder(ProgramDir_, TIndicators::LayoutFile));
  if (Layout.empty()) Layout = {"MA"};
  for (const std::string& Indicator : Layout) Chart.AddIndicator(Indicator);

  // A reused sheet is already at index 0.
  const int Index = ReuseEmpty ? 0 : addTab(Target, QString());
  setTabText(Index, Text(Chart.TabCaption()));
  setCurrentIndex(Index);
  UpdateCloseButtons();
  emit OnTabsChanged();
}

void TQVChartXMng::SetPeriod(int32_t Period) {
  TQVChartTabSheet* Active = Sheet(currentIndex());
  if (!Active) return;
  // A period below 1 switches to the tick line. Neither branch changes the sheet's Period field.
  if (Period < 1) {
    Active->ShowLive(true);
    setTabText(currentIndex(), Text(Active->LiveChart()->DisplayName) + LiveCaption());
    emit OnTabsChanged();
    return;
  }
  Active->ShowLive(false);
  Active->StockChart()->SetPeriod(Period);
  setTabText(currentIndex(), Text(Active->StockChart()->TabCaption()));
  emit OnTabsChanged();
}

void TQVChartXMng::ShowOptions() {
  TfrmIndicatorsCfg Dialog(this, SYSResources);
  if (!Dialog.Execute(*Library_, false)) return;
  // The empty name saves to the library file this manager loaded from the program folder.
  Library_->SaveToFile("");
  // The trader has just chosen the values of every chart.
  for (int I = 0; I < count(); ++I) {
    // Each chart's own parameter values are dropped, so the rebuilt indicators take the library's
    // values.
    Sheet(I)->StockChart()->Chart()->OwnValues.clear();
    Sheet(I)->StockChart()->RebuildIndicators();
  }
}

void TQVChartXMng::ApplyTick(const TTick& Tick) {
  for (int I = 0; I < count(); ++I) {
    // Both charts of every tab get each tick, including the charts not shown.
    Sheet(I)->StockChart()->ApplyTick(Tick);
    Sheet(I)->LiveChart()->ApplyTick(Tick);
  }
}

void TQVChartXMng::CloseTab(int Index) {
  // The last tab is never closed, and indexes out of range are ignored.
  if (count() <= 1 || Index < 0 || Index >= count()) return;
  QWidget* Closed = widget(Index);
  removeTab(Index);
  delete Closed;
  UpdateCloseButtons();
  emit OnTabsChanged();
}

void TQVChartXMng::UpdateCloseButtons() {
  // The close buttons are hidden when only one tab is left, which matches CloseTab's refusal.
  const bool Closable = count() > 1;
  for (int I = 0; I < count(); ++I)
    if (QWidget* Button = tabBar()->tabButton(I, QTabBar::RightSide)) Button->setVisible(Closable);
}

void TQVChartXMng::ActiveChanged() {
  UpdateCloseButtons();
  // With no current sheet, only OnTabsChanged is sent.
  if (TfrmStockChart* Chart = ActiveChart())
    emit OnChartActiveEvent(Text(Chart->Symbol), Text(Chart->DisplayName), Chart->Period);
  emit OnTabsChanged();
}
