#include "client/desk/main/UDeskChartArea.h"

#include <QAction>
#include <QActionGroup>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

#include "Public/AnsiCodec.h"
#include "client/chart/UChartWorkspace.h"
#include "client/chart/UGP.h"
#include "client/chart/UQVChartXMng.h"
#include "client/chart/UfrmStockChart.h"
#include "client/desk/base/UDeskPictures.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/main/UDeskPanels.h"
#include "client/desk/orders/UTradeDialogs.h"
#include "client/model/UClientConfig.h"
#include "client/model/UCustBills.h"
#include "client/model/UProducts.h"
#include "client/model/USYSParams.h"
#include "client/model/USYSResources.h"
#include "client/model/UTick.h"
#include "client/model/UWorkspace.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"

namespace {

// The period a new chart opens with, in minutes.
constexpr int kNewChartPeriod = 30;

using TChartCommand = void (*)(TfrmStockChart& Chart, int Tag);

// The chart tool band, in its order; the tag is the drawing kind or the bar style. The options
// act on the whole area, not on one chart.
struct TTool {
  const char* Name;
  const char* Caption;
  int Tag;
  TChartCommand Command;
  int Key;
  bool BarStyle;
};
const TTool kTools[] = {
    {"actChart_CrossHairs", "十字线", 0, [](TfrmStockChart& C, int) { C.SetShowCursor(true); }, 0, false},
    {"actChart_Remove", "删除", 0, [](TfrmStockChart& C, int) { C.EditIndicatorList(); }, 0, false},
    // Zooming keys belong to the chart area, not to the grids' row navigation.
    {"actChart_Zoomin", "放大", 0, [](TfrmStockChart& C, int) { C.ZoomIn(); }, Qt::Key_Up, false},
    {"actChart_Zoomout", "缩小", 0, [](TfrmStockChart& C, int) { C.ZoomOut(); }, Qt::Key_Down, false},
    {"actChart_LineTrend", "趋势线", 2, [](TfrmStockChart& C, int Tag) { C.StartDrawing(Tag); }, 0, false},
    {"actChart_GannFan", "江恩角度线", 20, [](TfrmStockChart& C, int Tag) { C.StartDrawing(Tag); }, 0, false},
    {"actChart_FibonacciArcs", "圆弧", 7, [](TfrmStockChart& C, int Tag) { C.StartDrawing(Tag); }, 0, false},
    {"actChart_FibonacciRetracements", "百分比线", 11, [](TfrmStockChart& C, int Tag) { C.StartDrawing(Tag); }, 0,
     false},
    {"actChart_AddText", "文字", 24, [](TfrmStockChart& C, int Tag) { C.StartDrawing(Tag); }, 0, false},
    {"actChart_StockBar", "蜡烛图", 0, [](TfrmStockChart& C, int Tag) { C.SetKStyle(Tag); }, 0, true},
    {"actChart_StockBar2", "竹节图", 1, [](TfrmStockChart& C, int Tag) { C.SetKStyle(Tag); }, 0, true},
    {"actChart_Option", "选项", 0, nullptr, 0, false},
};

struct TPeriod {
  const char* Name;
  const char* Caption;
  const char* Hint;
  int Minutes;
};
const TPeriod kPeriods[] = {
    {"actChart_period_Live", "实时", "实时", 0},       {"actChart_period_M1", "M1", "1分钟线", 1},
    {"actChart_period_M5", "M5", "5分钟线", 5},        {"actChart_period_M15", "M15", "15分钟线", 15},
    {"actChart_period_M30", "M30", "30分钟线", 30},    {"actChart_period_H1", "H1", "1小时线", 60},
    {"actChart_period_H4", "H4", "4小时线", 240},      {"actChart_period_D1", "D1", "1日线", 1440},
    {"actChart_period_W1", "W1", "1星期线", 10080},    {"actChart_period_MN", "MN", "1月线", 43200},
};

QString Text(const std::string& Gbk) { return GbkToQString(Gbk); }

// A bar's time in the bar hint: a value below one day is a time of day, zero is no time.
QString BarTimeText(double Time) {
  if (Time == 0) return QString();
  const QDateTime At =
      QDateTime(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc()).addSecs(qint64(Time * 86400 + 0.5));
  return At.toString(Time < 1 ? "hh:mm" : "yyyy.MM.dd hh:mm");
}

}  // namespace

TDeskChartArea::TDeskChartArea(TAppDM& DM, QWidget* Parent) : QWidget(Parent), DM_(DM) {
  setObjectName("pnChart");
  TSYSResources& Resources = *DM_.Resources;
  const auto Global = [&Resources](const char* Key, const char* Default) {
    return Text(Resources.GetText("", Key, Utf8ToGbk(Default)));
  };
  SellText_ = Global("Sell", "卖出");
  BuyText_ = Global("Buy", "买入");
  BarHintText_ = Global("BarHint",
                        "开:<b>%1</B>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;高:<b>%2</B>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
                        "低:<b>%3</B>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;收:<b>%4</B>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
                        "时间:<b>%5</B>");
  // Sell and buy, each a limit then a stop entry: the pending orders' types on their lines.
  EntryTypeTexts_ = {Global("SellEL", "卖出限价"), Global("SellES", "卖出止损"), Global("BuyEL", "买入限价"),
                     Global("BuyES", "买入止损")};
  StopLevelText_ = Global("ChartStopLevel", "止损");
  LimitLevelText_ = Global("ChartLimitLevel", "止盈");
  LevelGoneText_ = Global("ChartLevelGone", "订单 #%1 已不存在（已平仓或已成交），所拖动的价位已撤销，未做任何修改。");
  CreateToolActions();
  CreatePeriodActions();

  const TBandedPanel Panel = NewBandedPanel(this, "pnChartHeader");
  auto* Icon = new QLabel(Panel.Band);
  Icon->setObjectName("imgChart");
  Icon->setPixmap(DeskPicture("CHART"));
  lblChartKHint_ = new QLabel(Panel.Band);
  lblChartKHint_->setObjectName("lblChartKHint");
  lblChartKHint_->setTextFormat(Qt::RichText);
  btnSell_ = new QPushButton(Panel.Band);
  btnSell_->setObjectName("btnSell");
  btnBuy_ = new QPushButton(Panel.Band);
  btnBuy_->setObjectName("btnBuy");
  for (QPushButton* Button : {btnSell_, btnBuy_}) Button->setMinimumWidth(110);
  connect(btnSell_, &QPushButton::clicked, this, &TDeskChartArea::OnSellClick);
  connect(btnBuy_, &QPushButton::clicked, this, &TDeskChartArea::OnBuyClick);
  Band_ = Panel.BandLayout;
  Panel.BandLayout->addWidget(Icon);
  Panel.BandLayout->addWidget(lblChartKHint_, 1);
  Panel.BandLayout->addWidget(btnSell_);
  Panel.BandLayout->addWidget(btnBuy_);

  auto* ChartHost = new QWidget(this);
  ChartHost->setObjectName("pnChartHost");
  ChartMng_ = new TQVChartXMng(DM_.ProgramDir, ChartHost);
  auto* HostLayout = new QVBoxLayout(ChartHost);
  HostLayout->setContentsMargins(0, 0, 0, 0);
  HostLayout->addWidget(ChartMng_);
  for (QAction* Action : Tools_) {
    ChartHost->addAction(Action);
    Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  Panel.Layout->addWidget(ChartHost, 1);
}

QAction* TDeskChartArea::NewAction(const char* Name, const char* Caption, int Tag) {
  auto* Action = new QAction(QString::fromUtf8(Caption), this);
  Action->setObjectName(Name);
  Action->setProperty("Tag", Tag);
  return Action;
}

void TDeskChartArea::CreateToolActions() {
  auto* BarStyles = new QActionGroup(this);
  BarStyles->setObjectName("ActionGroup81");
  for (const TTool& Tool : kTools) {
    QAction* Action = NewAction(Tool.Name, Tool.Caption, Tool.Tag);
    if (Tool.Key) Action->setShortcut(Tool.Key);
    if (Tool.BarStyle) {
      Action->setCheckable(true);
      BarStyles->addAction(Action);
    }
    const TChartCommand Command = Tool.Command;
    if (Command)
      connect(Action, &QAction::triggered, this, [this, Action, Command] {
        if (TfrmStockChart* Chart = ChartMng_->ActiveChart()) Command(*Chart, Action->property("Tag").toInt());
      });
    else
      connect(Action, &QAction::triggered, this, [this] { ChartMng_->ShowOptions(); });
    Tools_.append(Action);
  }
  BarStyles->actions().first()->setChecked(true);
  CreateOptionActions();
}

// Two switches for every chart: in a menu under the options button, whose click still opens the
// indicator library, and auto-scroll in the band as well, before the options that close it.
void TDeskChartArea::CreateOptionActions() {
  actTradeLevels_ = NewAction("actChart_TradeLevels", "显示交易价位", 0);
  actAutoScroll_ = NewAction("actChart_AutoScroll", "自动滚动", 0);
  for (QAction* Switch : {actTradeLevels_, actAutoScroll_}) {
    Switch->setCheckable(true);
    Switch->setChecked(true);
    connect(Switch, &QAction::toggled, this, &TDeskChartArea::RefreshCharts);
  }
  auto* Menu = new QMenu(this);
  Menu->addActions({actTradeLevels_, actAutoScroll_});
  QAction* Options = Tools_.takeLast();
  Options->setMenu(Menu);
  Tools_.append(actAutoScroll_);
  Tools_.append(Options);
}

void TDeskChartArea::CreatePeriodActions() {
  auto* PeriodGroup = new QActionGroup(this);
  PeriodGroup->setObjectName("ActionGroup80");
  for (const TPeriod& Period : kPeriods) {
    QAction* Action = NewAction(Period.Name, Period.Caption, Period.Minutes);
    Action->setToolTip(
        Text(DM_.Resources->GetText("frmExplorer", std::string(Period.Name) + ".Hint", Utf8ToGbk(Period.Hint))));
    Action->setCheckable(true);
    Action->setChecked(Period.Minutes == kNewChartPeriod);
    PeriodGroup->addAction(Action);
    connect(Action, &QAction::triggered, this, [this, Action] { ChartMng_->SetPeriod(Action->property("Tag").toInt()); });
    Periods_.append(Action);
  }
}

void TDeskChartArea::Initialize() {
  ChartMng_->Host = DM_.Config->TickCenter_Host;
  ChartMng_->Port = DM_.Config->TickCenter_Port;
  ChartMng_->Firewall = DM_.Config->Firewall;
  ChartMng_->TimeZone = DM_.Session->Params.ServerTimeZone();
  ChartMng_->SYSResources = DM_.Resources.get();
  ChartMng_->TickContainer = DM_.TickContainer.get();
  connect(ChartMng_, &TQVChartXMng::OnChartActiveEvent, this, [this](const QString& Symbol, const QString&, int) {
    ChartSymbolChanged(Symbol.toStdString());
    CheckChartPeriod();
    // A tab is added, or another comes into view: every tab gets what it shows.
    RefreshCharts();
  });
  connect(ChartMng_, &TQVChartXMng::OnPriceLineMoved, this, &TDeskChartArea::LevelMoved);
  // The line goes while the account's lists change, inside a push: the trader is told after it.
  connect(ChartMng_, &TQVChartXMng::OnPriceLineLost, this, [this](const TChartPriceLine& Line) {
    QTimer::singleShot(0, this, [this, Ticket = Line.Ticket] { LevelGone(Ticket); });
  });
  connect(ChartMng_, &TQVChartXMng::OnPendingOrderHere, this,
          [this](const std::string& Symbol, int Side, bool StopEntry, double Price) {
            OpenPendingAt(DM_, window(), Symbol, Side, StopEntry, Price);
          });
  connect(ChartMng_, &TQVChartXMng::OnSymbolShowKLineEvent, this,
          [this](QObject* Sender, const QString&, double Open, double High, double Low, double Close, double Time) {
            ShowBarHint(Sender, Open, High, Low, Close, Time);
          });
  ChartMng_->Initialize();
}

void TDeskChartArea::OpenFirstChart() {
  const TProducts& Products = DM_.Session->Products;
  if (Products.Count() == 0 || ChartMng_->ActiveChart()->BarsLoaded || !ChartMng_->ActiveChart()->Symbol.empty())
    return;
  OpenSymbolChart(Products.Items(0)->Symbol);
}

void TDeskChartArea::OpenSymbolChart(const std::string& Symbol) {
  TProductItem* Product = nullptr;
  if (!DM_.Session->Products.Find(Symbol, Product)) return;
  ChartMng_->OpenChart(Product->sName, Product->Symbol, kNewChartPeriod, Product->Digit, Product->DSymbol);
  // Reopening the active tab's product raises no change of tab; the buttons follow it all the same.
  ChartSymbolChanged(ChartMng_->ActiveChart()->Symbol);
  CheckChartPeriod();
  RefreshCharts();
}

void TDeskChartArea::SaveWorkspace(TWorkspace& Workspace) const {
  Workspace.Charts.clear();
  Workspace.ActiveChart = 0;
  Workspace.TradeLevels = actTradeLevels_->isChecked();
  Workspace.AutoScroll = actAutoScroll_->isChecked();
  for (int I = 0; I < ChartMng_->count(); ++I) {
    const TQVChartTabSheet& Sheet = *ChartMng_->Sheet(I);
    if (Sheet.Symbol.empty()) continue;
    if (I == ChartMng_->currentIndex()) Workspace.ActiveChart = int(Workspace.Charts.size());
    Workspace.Charts.push_back(SaveChartTab(Sheet, ChartMng_->Library()));
  }
}

void TDeskChartArea::RestoreCharts(const TWorkspace& Workspace, QStringList& Missing) {
  actTradeLevels_->setChecked(Workspace.TradeLevels);
  actAutoScroll_->setChecked(Workspace.AutoScroll);
  int Active = -1;
  bool Opened = false;
  for (size_t K = 0; K < Workspace.Charts.size(); ++K) {
    const TWorkspaceChart& Saved = Workspace.Charts[K];
    TProductItem* Product = nullptr;
    if (!DM_.Session->Products.Find(Saved.Symbol.toStdString(), Product)) {
      Missing << Saved.Symbol;
      continue;
    }
    const int Period = PeriodCaption(Saved.Period).empty() ? kNewChartPeriod : Saved.Period;
    // A second tab of one product and period would only bring the first to the front.
    bool Twice = false;
    for (int I = 0; I < ChartMng_->count(); ++I)
      Twice = Twice || (SameSymbol(ChartMng_->Sheet(I)->Symbol, Product->Symbol) && ChartMng_->Sheet(I)->Period == Period);
    if (Twice || ChartMng_->count() >= TQVChartXMng::MaxTabs) continue;
    ChartMng_->OpenChart(Product->sName, Product->Symbol, Period, Product->Digit, Product->DSymbol);
    TWorkspaceChart Restored = Saved;
    Restored.OpenedPeriod = PeriodCaption(Saved.OpenedPeriod).empty() ? Period : Saved.OpenedPeriod;
    RestoreChartTab(*ChartMng_->Sheet(ChartMng_->currentIndex()), Restored, ChartMng_->Library());
    if (Saved.Live) ChartMng_->SetPeriod(0);
    if (int(K) == Workspace.ActiveChart) Active = ChartMng_->currentIndex();
    Opened = true;
  }
  if (!Opened) return;
  if (Active >= 0) ChartMng_->setCurrentIndex(Active);
  ChartSymbolChanged(ChartMng_->ActiveChart()->Symbol);
  CheckChartPeriod();
  RefreshCharts();
}

void TDeskChartArea::ApplyTick(const TTick& Tick) {
  ChartMng_->ApplyTick(Tick);
  if (!ChartSymbol_.empty() && SameTickSymbol(ChartSymbol_, TickSymbol(Tick))) SetTradeButtons(Tick.Bid, Tick.Ask);
  // The quote revalued positions of its product: their profit on the levels of the chart in view,
  // if it shows that product. The other tabs get theirs when they come into view.
  TQVChartTabSheet* Sheet = ChartMng_->Sheet(ChartMng_->currentIndex());
  if (!DM_.Session->Bills.Changed || !actTradeLevels_->isChecked() || !Sheet || Sheet->Symbol.empty() ||
      !SameTickSymbol(Sheet->Symbol, TickSymbol(Tick)))
    return;
  Sheet->StockChart()->Chart()->SetPriceLines(TradeLevels(Sheet->Symbol));
}

void TDeskChartArea::SetTradingEnabled(bool Enabled) {
  btnSell_->setEnabled(Enabled);
  btnBuy_->setEnabled(Enabled);
}

void TDeskChartArea::AddToTradeButtons(QWidget* Widget) { Band_->insertWidget(Band_->indexOf(btnSell_), Widget); }
void TDeskChartArea::ReloadTradeLevels() { RefreshCharts(); }

void TDeskChartArea::SetTradeGestures(bool MoveLevels, bool PlacePending) {
  MoveLevels_ = MoveLevels;
  PlacePending_ = PlacePending;
  RefreshCharts();
}

void TDeskChartArea::RefreshCharts() {
  for (int I = 0; I < ChartMng_->count(); ++I) RefreshChart(*ChartMng_->Sheet(I));
}

void TDeskChartArea::RefreshChart(TQVChartTabSheet& Sheet) {
  TGP& View = *Sheet.StockChart()->Chart();
  View.SetTradeGestures(MoveLevels_, PlacePending_);
  // Switching it on sends the view to the newest bar: only when it changes.
  if (View.AutoScroll() != actAutoScroll_->isChecked()) View.SetAutoScroll(actAutoScroll_->isChecked());
  View.SetPriceLines(actTradeLevels_->isChecked() ? TradeLevels(Sheet.Symbol) : std::vector<TChartPriceLine>());
}

// Each position of the product: its open price, with its side, lots and floating profit, and its
// stop and limit; each pending order: its entry, with its type and lots, and its own stop and
// limit. Every label starts with the ticket.
std::vector<TChartPriceLine> TDeskChartArea::TradeLevels(const std::string& Symbol) const {
  std::vector<TChartPriceLine> Lines;
  const TProductItem* Product = Symbol.empty() ? nullptr : DM_.Session->Products.FindItem(Symbol);
  if (!Product) return Lines;
  for (const TCustBills* Bills : {&DM_.Session->Bills, &DM_.Session->PendBills}) {
    const bool Pending = Bills->Pending;
    TListLock Lock(*Bills);
    for (int I = 0; I < Bills->Count(); ++I) {
      const TCustBillItem& Bill = *Bills->Items(I);
      if (!SameSymbol(Bill.Symbol, Symbol)) continue;
      const QString Ticket = "#" + Text(Bill.BillId) + " ";
      const auto Add = [&](TChartPriceLine::TKind Kind, double Price, const QString& Label) {
        if (Price != 0) Lines.push_back({Kind, Bill.BillId, Bill.itype == 1, Price, Ticket + Label});
      };
      const QString Order = OrderText(Bill, *Product, Pending);
      Add(Pending ? TChartPriceLine::Entry : TChartPriceLine::OpenPrice, Bill.OpenPrice, Order);
      Add(Pending ? TChartPriceLine::EntryStop : TChartPriceLine::Stop, Bill.Stop, StopLevelText_);
      Add(Pending ? TChartPriceLine::EntryLimit : TChartPriceLine::Limit, Bill.Limit, LimitLevelText_);
    }
  }
  return Lines;
}

QString TDeskChartArea::OrderText(const TCustBillItem& Bill, const TProductItem& Product, bool Pending) const {
  const bool Buy = Bill.itype == 1;
  const QString Lots = LotsText(Product, double(Bill.Amount) - Bill.CloseAmount);
  if (!Pending) return (Buy ? BuyText_ : SellText_) + " " + Lots + "  " + MoneyText(Bill.MTMpl);
  return EntryTypeTexts_[(Buy ? 2 : 0) + (Bill.stype == "EL" ? 0 : 1)] + " " + Lots;
}

// A stop or limit let go at Price: the order's dialog, looked up again by its ticket, with the
// level there for the trader to confirm.
void TDeskChartArea::LevelMoved(const TChartPriceLine& Line, double Price) {
  const bool Pending = Line.Kind == TChartPriceLine::EntryStop || Line.Kind == TChartPriceLine::EntryLimit;
  const bool Stop = Line.Kind == TChartPriceLine::Stop || Line.Kind == TChartPriceLine::EntryStop;
  const TCustBills& Bills = Pending ? DM_.Session->PendBills : DM_.Session->Bills;
  TCustBillItem* Order = nullptr;
  if (!Bills.FindBill(Line.Ticket, Order)) return LevelGone(Line.Ticket);
  OpenLevelDialog(DM_, window(), Line.Ticket, Pending, Stop, Price);
}

void TDeskChartArea::LevelGone(const std::string& Ticket) { ShowInfo(this, LevelGoneText_.arg(Text(Ticket))); }

// The period buttons show the period of the chart in view, or "live" while its tick line is in
// front; the empty tab the area starts with has no period to show.
void TDeskChartArea::CheckChartPeriod() {
  const TQVChartTabSheet* Sheet = ChartMng_->Sheet(ChartMng_->currentIndex());
  if (!Sheet || Sheet->Symbol.empty()) return;
  const int Shown = Sheet->LiveShown() ? 0 : Sheet->StockChart()->Period;
  for (QAction* Action : Periods_)
    if (Action->property("Tag").toInt() == Shown) Action->setChecked(true);
}

void TDeskChartArea::ChartSymbolChanged(const std::string& Symbol) {
  TProductItem* Product = nullptr;
  if (!DM_.Session->Products.Find(Symbol, Product)) return;
  ChartSymbol_ = Product->Symbol;
  ChartDigits_ = Product->Digit;
  SetTradeButtons(Product->Bid, Product->Ask);
  // The new active chart fills the hint when it paints; a tick line has no bars to show.
  lblChartKHint_->clear();
}

void TDeskChartArea::ShowBarHint(QObject* Sender, double Open, double High, double Low, double Close, double Time) {
  // Only the chart in view speaks for the hint, in its own product's decimals.
  if (Sender != ChartMng_->ActiveChart()) return;
  lblChartKHint_->setText(BarHintText_.arg(PriceText(Open, ChartDigits_), PriceText(High, ChartDigits_),
                                           PriceText(Low, ChartDigits_), PriceText(Close, ChartDigits_),
                                           BarTimeText(Time)));
}

void TDeskChartArea::SetTradeButtons(double Bid, double Ask) {
  btnSell_->setText(SellText_ + " " + PriceText(Bid, ChartDigits_));
  btnBuy_->setText(BuyText_ + " " + PriceText(Ask, ChartDigits_));
}
