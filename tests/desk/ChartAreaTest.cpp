// The main window's chart area against the dealer simulator: tabs opened from the quote list,
// periods, the tick line, the chart tools, the indicator library dialog, and trading on the
// chart: trade levels, dragging them, pending orders from the menu, scrolling and the wheel.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "DeskSim.h"
#include "Public/AnsiCodec.h"
#include "client/desk/base/UGridTexts.h"
#include "client/chart/UChartDataContainer.h"
#include "client/chart/UChartShapes.h"
#include "client/chart/UGP.h"
#include "client/chart/UGS.h"
#include "client/chart/UIndicators.h"
#include "client/chart/UQVChartXMng.h"
#include "client/chart/UQVLiveChart.h"
#include "client/chart/UfrmIndicatorsCfg.h"
#include "client/chart/UfrmStockChart.h"
#include "client/desk/quotes/UQVRateGrid.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/model/UCustBills.h"
#include "client/model/UProducts.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/UOrderEntry.h"
#include "client/session/USessionData.h"

namespace {

// Runs Act, which may bring up a modal window; hands each one that comes up to Look and closes
// it. The number of modal windows seen.
int WithModals(const std::function<void()>& Act, const std::function<void(QWidget&)>& Look = {}) {
  int Seen = 0;
  QTimer Poll;
  Poll.setInterval(20);
  QObject::connect(&Poll, &QTimer::timeout, [&] {
    QWidget* Modal = QApplication::activeModalWidget();
    if (!Modal) return;
    ++Seen;
    if (Look) Look(*Modal);
    Modal->close();
  });
  Poll.start();
  Act();
  QTest::qWait(100);
  return Seen;
}

// The colour most pixels of row Y within Plot have, and their share of the row; black is the
// background and does not count.
std::pair<QRgb, double> RowColour(const QImage& Image, const QRect& Plot, int Y) {
  std::map<QRgb, int> Counts;
  for (int X = Plot.left() + 1; X < Plot.right(); ++X)
    if (const QRgb C = Image.pixel(X, Y) & 0xFFFFFF; C != 0) ++Counts[C];
  std::pair<QRgb, int> Most{0, 0};
  for (const auto& [Colour, Count] : Counts)
    if (Count > Most.second) Most = {Colour, Count};
  return {Most.first, double(Most.second) / (Plot.width() - 2)};
}

class ChartArea : public TDealerSimSuite {
 protected:
  static void SetUpTestSuite() { StartDealer(); }

  void TearDown() override {
    if (DM_) CloseTrades();
    Window_.reset();
    DM_.reset();
  }

  // The trades a test placed go, so that the next test's charts show only its own.
  void CloseTrades() {
    TCustBills& Pending = DM_->Session->PendBills;
    std::string Error;
    while (Pending.Count() > 0) {
      TCustBillItem Order;
      Order.Assign(*Pending.Items(0));
      TCustBillItem* Gone = nullptr;
      if (!DM_->Trading->CancelPendingOrder(Order, Error)) break;
      if (!WaitFor([&] { return !Pending.FindBill(Order.BillId, Gone); })) break;
    }
    if (DM_->Session->Bills.Count() == 0) return;
    DM_->Trading->CloseAll(kDemoAccount);
    WaitFor([&] { return DM_->Session->Bills.Count() == 0; });
  }

  void Open(const std::string& Layout = {}) {
    QFile Library(QStringLiteral(QMX_SOURCE_DIR "/data/Chart.ind"));
    ASSERT_TRUE(Library.open(QIODevice::ReadOnly));
    Folder_->Write("Chart.ind", Library.readAll().toStdString());
    if (!Layout.empty()) Folder_->Write("chartind.dat", Layout);
    DM_ = std::make_unique<TAppDM>(Folder_->Path(), false);
    DM_->DataModuleCreate();
    ASSERT_TRUE(LoginAndDownload(*DM_, kDemoAccount, kDemoPassword));
    Window_ = ShowDesk(*DM_);
    Mng_ = Window_->ChartMng();
    ASSERT_TRUE(WaitFor([&] { return Mng_->ActiveChart()->BarsLoaded; }));
  }

  void NewChart(const std::string& Symbol) {
    emit Window_->findChild<TQVRateGrid*>()->OnSymbolNewChart(nullptr, Symbol);
  }
  QAction* Action(const char* Name) const { return Window_->findChild<QAction*>(Name); }
  int Connections() const {
    const QRegularExpressionMatch M =
        QRegularExpression("connections=(\\d+)").match(QString::fromStdString(Sim_->Admin("status")));
    return M.hasMatch() ? M.captured(1).toInt() : -1;
  }
  bool AllLoaded() const {
    for (int I = 0; I < Mng_->count(); ++I)
      if (!Mng_->Sheet(I)->StockChart()->BarsLoaded || Mng_->Sheet(I)->LiveChart()->Points().empty()) return false;
    return true;
  }

  TGP& View() const { return *Mng_->ActiveChart()->Chart(); }
  const TProductItem& Product() const { return *DM_->Session->Products.FindItem(Mng_->ActiveChart()->Symbol); }
  double Pip() const { return std::pow(10.0, -Product().Digit); }
  double Round(double Price) const { return std::round(Price / Pip()) * Pip(); }
  // The price pane's scale as the view's last paint left it.
  TValueScale PriceScale() const {
    const TGSPlot& Plot = View().Display(0).Plot;
    return {QRect(QPoint(Plot.Left, Plot.Top), QPoint(Plot.Right, Plot.Bottom)), Plot.HighValue, Plot.LowValue};
  }
  int MidX() const { return PriceScale().Plot.center().x(); }
  double NewestClose() const {
    Tbian* Close = View().PriceEngine().FindSeries("close");
    return Close->Values[size_t(Close->Count - 1)];
  }

  // Sets the dealer's bid of the chart's product and waits until the chart's newest bar closes there.
  bool Quote(double Bid) {
    const std::string Answer = Sim_->Admin("price " + Mng_->ActiveChart()->Symbol + " " + std::to_string(Bid));
    EXPECT_EQ(Answer.rfind("ok", 0), 0u) << Answer;
    return WaitFor([&] { return std::abs(NewestClose() - Bid) < Pip() / 2; });
  }

  TCustBillItem* Bill(const std::string& Ticket, bool Pending) const {
    TCustBillItem* Found = nullptr;
    return (Pending ? DM_->Session->PendBills : DM_->Session->Bills).FindBill(Ticket, Found) ? Found : nullptr;
  }

  // The trades of the levels tests, in steps U of a twentieth of the price range in view around
  // its middle M: the market moved to M, a sell position opened there with its stop at M + 6U and
  // its limit at M - 6U, a buy limit order at M - 3U with its stop at M - 8U and its limit at
  // M + 3U, and the market moved on to M + U; every level has a row of its own.
  struct TTrades {
    std::string Position, Pending;
    double Middle, Step, Pip;
    double At(double Steps) const { return std::round((Middle + Steps * Step) / Pip) * Pip; }
  };
  TTrades PlaceTrades() {
    View().Render();
    const TValueScale Scale = PriceScale();
    TTrades T;
    T.Pip = Pip();
    T.Middle = Round((Scale.High + Scale.Low) / 2);
    T.Step = Round((Scale.High - Scale.Low) / 20);
    EXPECT_TRUE(Quote(T.Middle));
    // The window's start request travels ahead of this round trip on its trading connection, so
    // once it is answered the dealer pushes the account's changes to the window.
    TCustomerItem Probe;
    std::string Error;
    EXPECT_TRUE(DM_->Trading->GetCustomer(kDemoAccount, Probe, Error));
    const std::string Answer = Sim_->Admin(std::string("open ") + kDemoAccount + " " + Product().Symbol + " sell 1");
    EXPECT_EQ(Answer.rfind("ok ", 0), 0u) << Answer;
    T.Position = Answer.substr(3, Answer.find(' ', 3) - 3);
    EXPECT_TRUE(WaitFor([&] { return Bill(T.Position, false); }));
    TCustBillItem Levels;
    Levels.Assign(*Bill(T.Position, false));
    Levels.Stop = T.At(6);
    Levels.Limit = T.At(-6);
    EXPECT_TRUE(DM_->Trading->ModifyOrder(Levels, Error)) << GbkToUtf8(Error);
    const int Before = DM_->Session->PendBills.Count();
    TCustBillItem Order;
    BuildOrder({1, true, 1, T.At(-3), T.At(-8), T.At(3)}, Product(), DM_->Session->Customer, Order);
    EXPECT_TRUE(DM_->Trading->PlaceOrder(Order, Error)) << GbkToUtf8(Error);
    EXPECT_TRUE(WaitFor([&] { return DM_->Session->PendBills.Count() > Before; }));
    T.Pending = DM_->Session->PendBills.Items(DM_->Session->PendBills.Count() - 1)->BillId;
    EXPECT_TRUE(Quote(T.At(1)));
    EXPECT_TRUE(WaitFor([&] { return View().PriceLines().size() == 6 && Bill(T.Position, false)->Stop != 0; }));
    View().Render();
    return T;
  }

  // The level of kind Kind of order Ticket on the view, or null.
  const TChartPriceLine* Line(const std::string& Ticket, TChartPriceLine::TKind Kind) const {
    for (const TChartPriceLine& L : View().PriceLines())
      if (L.Ticket == Ticket && L.Kind == Kind) return &L;
    return nullptr;
  }

  // Presses the view at Price's row in the middle of the plot, with the focus the view takes: a
  // dialog that closed gives the window back its activation first.
  void PressAt(double Price) {
    Window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window_.get()));
    QTest::mousePress(&View(), Qt::LeftButton, {}, QPoint(MidX(), PriceScale().Y(Price)));
    ASSERT_TRUE(View().hasFocus());
  }
  // Lets go of the mouse at row Y in the middle of the plot; how many modal windows came up.
  int ReleaseAt(int Y) {
    return WithModals([&] { QTest::mouseRelease(&View(), Qt::LeftButton, {}, QPoint(MidX(), Y)); });
  }

  std::unique_ptr<TAppDM> DM_;
  std::unique_ptr<TfrmExplorer> Window_;
  TQVChartXMng* Mng_ = nullptr;
};

TEST_F(ChartArea, TheFirstProductFillsTheEmptyTabAndTheButtonsFollowTheActiveChart) {
  Open();
  const TProductItem& First = *DM_->Session->Products.Items(0);
  ASSERT_EQ(Mng_->count(), 1);
  EXPECT_EQ(Mng_->ActiveChart()->Symbol, First.Symbol);
  EXPECT_EQ(Mng_->tabText(0).toStdString(), GbkToUtf8(First.sName) + ",M30");
  EXPECT_GT(Mng_->ActiveChart()->Store()->Count(), 10);
  // The placeholder is gone; the chart tools act on a chart.
  EXPECT_EQ(Window_->findChild<QLabel*>("lblChartHolder"), nullptr);
  EXPECT_TRUE(Action("actChart_Zoomin")->isEnabled());
  EXPECT_TRUE(Action("actChart_period_M30")->isChecked());

  const std::string Second = DM_->Session->Products.Items(1)->Symbol;
  NewChart(Second);
  ASSERT_EQ(Mng_->count(), 2);
  ASSERT_TRUE(WaitFor([&] { return Mng_->ActiveChart()->BarsLoaded; }));
  auto* Sell = Window_->findChild<QPushButton*>("btnSell");
  const TProductItem* Product = DM_->Session->Products.FindItem(Second);
  EXPECT_TRUE(Sell->text().endsWith(PriceText(Product->Bid, Product->Digit))) << Sell->text().toStdString();
  // The bar hint speaks for the chart in view only.
  auto* Hint = Window_->findChild<QLabel*>("lblChartKHint");
  emit Mng_->Sheet(0)->StockChart()->OnSymbolShowKLineEvent(Mng_->Sheet(0)->StockChart(), "", 9.5, 9.5, 9.5, 9.5, 0);
  EXPECT_FALSE(Hint->text().contains("9.5")) << Hint->text().toStdString();
  Mng_->setCurrentIndex(0);
  EXPECT_TRUE(Sell->text().endsWith(PriceText(First.Bid, First.Digit))) << Sell->text().toStdString();
  EXPECT_TRUE(WaitFor([&] { return Hint->text().contains(PriceText(First.Bid, First.Digit)); }))
      << Hint->text().toStdString();
}

TEST_F(ChartArea, FiveTabsAtMostAndClosingATabClosesItsConnections) {
  Open();
  const TProducts& Products = DM_->Session->Products;
  ASSERT_GE(Products.Count(), 6);
  for (int I = 1; I < 6; ++I) NewChart(Products.Items(I)->Symbol);
  ASSERT_EQ(Mng_->count(), TQVChartXMng::MaxTabs);
  // The sixth product found no room; opening the first again only activates its tab.
  for (int I = 0; I < Mng_->count(); ++I) EXPECT_NE(Mng_->Sheet(I)->Symbol, Products.Items(5)->Symbol);
  NewChart(Products.Items(0)->Symbol);
  EXPECT_EQ(Mng_->count(), TQVChartXMng::MaxTabs);
  ASSERT_TRUE(WaitFor([&] { return AllLoaded(); }));

  const int Before = Connections();
  Mng_->CloseTab(2);
  EXPECT_EQ(Mng_->count(), TQVChartXMng::MaxTabs - 1);
  // Each tab has two: the bar store's and the tick line's.
  EXPECT_TRUE(WaitFor([&] { return Connections() == Before - 2; })) << Before << " " << Connections();
  while (Mng_->count() > 1) Mng_->CloseTab(0);
  Mng_->CloseTab(0);
  EXPECT_EQ(Mng_->count(), 1);
}

TEST_F(ChartArea, PeriodsReloadTheHistoryAndLiveShowsTheTickLine) {
  Open();
  TfrmStockChart* Chart = Mng_->ActiveChart();
  const int BarsAt30 = Chart->Store()->Count();
  const QString Name = Mng_->tabText(0).section(',', 0, 0);
  struct Case {
    const char* Action;
    int Period;
    const char* Caption;
  };
  for (const Case C : {Case{"actChart_period_H1", 60, "H1"}, Case{"actChart_period_D1", 1440, "D1"},
                       Case{"actChart_period_M1", 1, "M1"}}) {
    SCOPED_TRACE(C.Caption);
    Action(C.Action)->trigger();
    EXPECT_FALSE(Chart->BarsLoaded);
    ASSERT_TRUE(WaitFor([&] { return Chart->BarsLoaded; }));
    EXPECT_EQ(Chart->Period, C.Period);
    EXPECT_EQ(RequestPeriod(Chart->Store()->HistoryRequest), C.Period);
    EXPECT_EQ(Chart->Chart()->Week, GSPeriodName(PeriodZhouQi(C.Period)));
    EXPECT_EQ(Chart->Chart()->PriceEngine().BarCount(), std::min(Chart->Store()->Count(), 1501));
    EXPECT_EQ(Mng_->tabText(0), Name + "," + C.Caption);
  }
  EXPECT_GT(BarsAt30, 0);

  TQVChartTabSheet* Sheet = Mng_->Sheet(0);
  Action("actChart_period_Live")->trigger();
  EXPECT_TRUE(Sheet->LiveShown());
  EXPECT_EQ(Mng_->tabText(0), Name + QStringLiteral("实时线"));
  const size_t Points = Sheet->LiveChart()->Points().size();
  for (int Step = 0; Step < 5; ++Step) Sim_->Admin("step");
  EXPECT_TRUE(WaitFor([&] { return Sheet->LiveChart()->Points().size() > Points; }));
  Action("actChart_period_M30")->trigger();
  EXPECT_FALSE(Sheet->LiveShown());
  EXPECT_EQ(Mng_->tabText(0), Name + ",M30");
  // The tab still counts as opened at 30 minutes: opening its product again adds no tab.
  NewChart(Sheet->Symbol);
  EXPECT_EQ(Mng_->count(), 1);
  // The period buttons follow the chart in view.
  Action("actChart_period_H1")->trigger();
  NewChart(DM_->Session->Products.Items(1)->Symbol);
  EXPECT_TRUE(Action("actChart_period_M30")->isChecked());
  Action("actChart_period_Live")->trigger();
  Mng_->setCurrentIndex(0);
  EXPECT_TRUE(Action("actChart_period_H1")->isChecked());
  Mng_->setCurrentIndex(1);
  EXPECT_TRUE(Action("actChart_period_Live")->isChecked());
}

// Each chart tool acts on the active chart only: the first tab is left as it was.
TEST_F(ChartArea, ChartToolsActOnTheActiveChart) {
  Open();
  NewChart(DM_->Session->Products.Items(1)->Symbol);
  ASSERT_TRUE(WaitFor([&] { return AllLoaded(); }));
  const TGP& First = *Mng_->Sheet(0)->StockChart()->Chart();
  const TGP& Active = *Mng_->ActiveChart()->Chart();
  ASSERT_NE(&First, &Active);
  const int Scale = Active.Scale();
  struct Case {
    const char* Action;
    std::function<bool(const TGP&)> Acted;
  };
  const Case Cases[] = {
      {"actChart_CrossHairs", [](const TGP& G) { return G.ShowCursor(); }},
      {"actChart_Zoomin", [&](const TGP& G) { return G.Scale() > Scale; }},
      {"actChart_Zoomout", [&](const TGP& G) { return G.Scale() == Scale; }},
      {"actChart_LineTrend", [](const TGP& G) { return G.Drawing(); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Action);
    Action(C.Action)->trigger();
    EXPECT_TRUE(C.Acted(Active));
  }
  EXPECT_FALSE(First.ShowCursor());
  EXPECT_FALSE(First.Drawing());
}

TEST_F(ChartArea, LayoutFileGivesTheIndicatorsOfEveryNewChart) {
  Open("MACD\nKDJ\n");
  EXPECT_EQ(Mng_->ActiveChart()->Chart()->IndicatorNames, (std::vector<std::string>{"MACD", "KDJ"}));
  EXPECT_EQ(Mng_->ActiveChart()->Chart()->TechWindows(), 3);
}

// The dialog's first data row is MA, whose first parameter is its short average.
void EditFirstValue(TfrmIndicatorsCfg& Dialog, const QString& Value) {
  Dialog.IndicatorGrid->selectRow(0);
  Dialog.ParameterGrid->item(0, 1)->setText(Value);
}

std::string MaConst(const TfrmStockChart& Chart) {
  std::string Value;
  Chart.Chart()->PriceEngine().FindConst("M1", Value);
  return Value;
}

TEST_F(ChartArea, LibraryDialogCancelKeepsAndOkRebuildsEveryChart) {
  Open("MA\n");
  NewChart(DM_->Session->Products.Items(1)->Symbol);
  ASSERT_TRUE(WaitFor([&] { return AllLoaded(); }));
  for (int I = 0; I < 2; ++I) ASSERT_EQ(MaConst(*Mng_->Sheet(I)->StockChart()), "5");

  struct Case {
    bool Ok;
    const char* Expected;
  };
  for (const Case C : {Case{false, "5"}, Case{true, "12"}}) {
    SCOPED_TRACE(C.Ok);
    QTimer::singleShot(0, [&] {
      auto* Dialog = qobject_cast<TfrmIndicatorsCfg*>(QApplication::activeModalWidget());
      ASSERT_NE(Dialog, nullptr);
      EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("MA - 均线"));
      EXPECT_FALSE(Dialog->AddButton->isVisible());
      EditFirstValue(*Dialog, "12");
      (C.Ok ? Dialog->OkButton : Dialog->CancelButton)->click();
    });
    Action("actChart_Option")->trigger();
    EXPECT_EQ(Mng_->Library().Find("MA")->Parameters.Items(0)->Value, C.Expected);
    for (int I = 0; I < 2; ++I) EXPECT_EQ(MaConst(*Mng_->Sheet(I)->StockChart()), C.Expected) << I;
  }
  // OK saved the library beside the program.
  TIndicators Saved;
  ASSERT_TRUE(Saved.LoadFromFile(Folder_->File("Chart.ind")));
  EXPECT_EQ(Saved.Find("MA")->Parameters.Items(0)->Value, "12");
}

TEST(IndicatorsCfg, AnIndicatorWithoutParametersOrAnEmptyRowShowsAnEmptyDetail) {
  TIndicators Library;
  TIndicator& Plain = *Library.AddItem();
  Plain.SName = "VOLX";
  Plain.STitle = "X";
  TfrmIndicatorsCfg Dialog;
  Dialog.Fill(Library, false);
  EXPECT_EQ(Dialog.windowTitle(), "VOLX - X");
  EXPECT_EQ(Dialog.ParameterGrid->rowCount(), 1);
  EXPECT_EQ(Dialog.ParameterGrid->item(0, 0), nullptr);
  EXPECT_EQ(Dialog.IndicatorGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
  Dialog.IndicatorGrid->setRowCount(2);
  emit Dialog.IndicatorGrid->cellClicked(1, 0);
  EXPECT_EQ(Dialog.windowTitle(), "");
}

// Every level of a position and a pending order is drawn across the price pane on the row of its
// price, the kinds in colours of their own; the chart option hides them and shows them again.
TEST_F(ChartArea, TradeLevelsAreDrawnOnTheRowsOfTheirPrices) {
  Open();
  const TTrades T = PlaceTrades();
  const QImage Image = View().Render();
  SaveScreenshot(Window_.get(), "chart-trade-levels");
  const TValueScale Scale = PriceScale();
  struct Case {
    const char* Name;
    std::string Ticket;
    TChartPriceLine::TKind Kind;
    double Steps;
  };
  const Case Cases[] = {
      {"position's open price", T.Position, TChartPriceLine::OpenPrice, 0},
      {"position's stop", T.Position, TChartPriceLine::Stop, 6},
      {"position's limit", T.Position, TChartPriceLine::Limit, -6},
      {"pending entry", T.Pending, TChartPriceLine::Entry, -3},
      {"pending stop", T.Pending, TChartPriceLine::EntryStop, -8},
      {"pending limit", T.Pending, TChartPriceLine::EntryLimit, 3},
  };
  std::set<QRgb> Colours;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const double Price = T.At(C.Steps);
    const TChartPriceLine* L = Line(C.Ticket, C.Kind);
    ASSERT_NE(L, nullptr);
    EXPECT_NEAR(L->Price, Price, Pip() / 10);
    ASSERT_TRUE(Price > Scale.Low && Price < Scale.High) << "the level lies within the view";
    const auto [Colour, Share] = RowColour(Image, Scale.Plot, Scale.Y(Price));
    // Dotted lines draw one pixel in three; labels cover a little.
    EXPECT_GE(Share, 0.3) << std::hex << Colour;
    Colours.insert(Colour);
  }
  EXPECT_GE(Colours.size(), 4u) << "sell and buy, stop and limit apart";
  EXPECT_TRUE(Line(T.Position, TChartPriceLine::OpenPrice)->Label.contains(QString::fromStdString("#" + T.Position)));

  // The option sits in the menu of the options button, whose click still opens the library.
  auto* Options = qobject_cast<QToolButton*>(
      Window_->findChild<QToolBar*>("ToolBar2")->widgetForAction(Action("actChart_Option")));
  ASSERT_NE(Options, nullptr);
  EXPECT_EQ(Options->popupMode(), QToolButton::MenuButtonPopup);
  ASSERT_EQ(Options->defaultAction(), Action("actChart_Option"));
  ASSERT_NE(Options->defaultAction()->menu(), nullptr);
  EXPECT_TRUE(Options->defaultAction()->menu()->actions().contains(Action("actChart_TradeLevels")));
  Action("actChart_TradeLevels")->trigger();
  EXPECT_TRUE(View().PriceLines().empty());
  Action("actChart_TradeLevels")->trigger();
  EXPECT_EQ(View().PriceLines().size(), 6u);
}

// A stop or limit dragged and let go opens its order's dialog with the level at the new price,
// for the trader to confirm; the line stays at the dealer's level meanwhile.
TEST_F(ChartArea, DraggingALevelOpensItsDialogWithThePriceDraggedTo) {
  Open();
  const TTrades T = PlaceTrades();
  struct Case {
    const char* Name;
    std::string Ticket;
    TChartPriceLine::TKind Kind;
    double From, To;  // in the trades' steps
    const char* Dialog;
    const char* Edit;
    const char* Check;  // the check box that asks for the level, if the dialog has one
  };
  const Case Cases[] = {
      {"position's stop", T.Position, TChartPriceLine::Stop, 6, 7.5, "frmOrderSellDlgEx", "edtStop", "chbStop"},
      {"pending order's limit", T.Pending, TChartPriceLine::EntryLimit, 3, 4, "frmTradePendDlg", "edtLimit2", nullptr},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const double From = T.At(C.From), To = T.At(C.To);
    const TValueScale Scale = PriceScale();
    const double PerPixel = (Scale.High - Scale.Low) / Scale.Plot.height();
    PressAt(From);
    QTest::mouseMove(&View(), QPoint(MidX(), Scale.Y(To)));
    EXPECT_TRUE(View().DraggingLine());
    double Shown = 0;
    const auto LetGo = [&] { QTest::mouseRelease(&View(), Qt::LeftButton, {}, QPoint(MidX(), Scale.Y(To))); };
    const int Dialogs = WithModals(LetGo, [&](QWidget& Dialog) {
      EXPECT_EQ(Dialog.objectName(), C.Dialog);
      Shown = Dialog.findChild<QDoubleSpinBox*>(C.Edit)->value();
      if (C.Check) {
        EXPECT_TRUE(Dialog.findChild<QCheckBox*>(C.Check)->isChecked());
      }
      EXPECT_NEAR(Line(C.Ticket, C.Kind)->Price, From, Pip() / 10);
    });
    EXPECT_EQ(Dialogs, 1);
    EXPECT_NEAR(Shown, To, PerPixel + Pip() / 2);
  }
}

// Escape during a drag puts the line back and nothing opens.
TEST_F(ChartArea, EscapeDuringADragPutsTheLineBack) {
  Open();
  const TTrades T = PlaceTrades();
  const double Stop = Bill(T.Position, false)->Stop;
  PressAt(Stop);
  QTest::mouseMove(&View(), QPoint(MidX(), PriceScale().Y(Stop) - 20));
  ASSERT_TRUE(View().DraggingLine());
  EXPECT_GT(Line(T.Position, TChartPriceLine::Stop)->Price, Stop);
  QTest::keyClick(&View(), Qt::Key_Escape);
  EXPECT_FALSE(View().DraggingLine());
  EXPECT_EQ(Line(T.Position, TChartPriceLine::Stop)->Price, Stop);
  EXPECT_EQ(ReleaseAt(PriceScale().Y(Stop) - 20), 0);
}

// The position whose stop is held is closed by that stop: its lines go, the drag with them, and
// the trader is told; letting go opens nothing.
TEST_F(ChartArea, APositionClosedDuringTheDragDropsItWithANotice) {
  Open();
  const TTrades T = PlaceTrades();
  const double Stop = Bill(T.Position, false)->Stop;
  PressAt(Stop);
  QTest::mouseMove(&View(), QPoint(MidX(), PriceScale().Y(Stop) - 10));
  ASSERT_TRUE(View().DraggingLine());
  TModalAnswerer Ok(QMessageBox::Ok);
  ASSERT_EQ(Sim_->Admin("price " + Product().Symbol + " " + std::to_string(Stop)).rfind("ok", 0), 0u);
  ASSERT_TRUE(WaitFor([&] { return !Ok.Texts.isEmpty(); }));
  EXPECT_TRUE(Ok.Texts.first().contains(QString::fromStdString("#" + T.Position))) << Ok.Texts.first().toStdString();
  EXPECT_EQ(Bill(T.Position, false), nullptr);
  EXPECT_FALSE(View().DraggingLine());
  EXPECT_EQ(Line(T.Position, TChartPriceLine::Stop), nullptr);
  EXPECT_EQ(ReleaseAt(PriceScale().Y(Stop) - 10), 0);
}

// Right-clicked over the bars, the menu offers the two pending orders that enter at that price:
// below the market a buy limit and a sell stop, above it a sell limit and a buy stop. Each opens
// the new order's pending page set for it.
TEST_F(ChartArea, TheMenuOffersThePendingOrdersOfTheClickedPrice) {
  Open();
  View().Render();
  const TValueScale Scale = PriceScale();
  const int Market = Scale.Y(NewestClose());
  struct Case {
    const char* Name;
    int Y;
    const char* Offered[2];
    bool Buy;  // of the first, which is chosen
    int EntryType;  // 0 limit, 1 stop
  };
  const Case Cases[] = {
      {"below the market", (Market + Scale.Plot.bottom()) / 2, {"BuyEL", "SellES"}, true, 0},
      {"above the market", (Market + Scale.Plot.top()) / 2, {"SellEL", "BuyES"}, false, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const double Price = Round(Scale.Value(C.Y));
    QContextMenuEvent Event(QContextMenuEvent::Mouse, QPoint(MidX(), C.Y), View().mapToGlobal(QPoint(MidX(), C.Y)));
    QApplication::sendEvent(&View(), &Event);
    // The dialog the entry opens closes the menu, which then deletes itself.
    const QPointer<QMenu> Menu = View().findChild<QMenu*>();
    ASSERT_NE(Menu, nullptr);
    const QList<QAction*> Entries = Menu->actions();
    ASSERT_GE(Entries.size(), 2);
    for (int I = 0; I < 2; ++I) {
      ASSERT_EQ(Entries[I]->objectName(), C.Offered[I]);
      const QString Text = Entries[I]->text();
      EXPECT_TRUE(Text.contains(QString::number(Price, 'f', Product().Digit))) << Text.toStdString();
    }
    const int Dialogs = WithModals([&] { Entries[0]->trigger(); }, [&](QWidget& Dialog) {
      EXPECT_EQ(Dialog.objectName(), "frmOrderNewDlgEx");
      EXPECT_EQ(Dialog.findChild<QTabWidget*>("PageControl1")->currentWidget()->objectName(), "tbsPend");
      EXPECT_EQ(Dialog.findChild<QRadioButton*>(C.Buy ? "rbBuy" : "rbSell")->isChecked(), true);
      EXPECT_EQ(Dialog.findChild<QComboBox*>("cmbPendType")->currentIndex(), C.EntryType);
      EXPECT_NEAR(Dialog.findChild<QDoubleSpinBox*>("edtStopLimit")->value(), Price, Pip() / 10);
    });
    EXPECT_EQ(Dialogs, 1);
    delete Menu.data();
  }
}

// A view the trader scrolled back stays while the quotes move its newest bar, with auto-scroll
// on or off; End shows the newest bar again and it stays in view. Auto-scroll is a button of the
// chart band that every chart follows.
TEST_F(ChartArea, AScrolledBackViewStaysWhileQuotesArriveAndEndFollowsAgain) {
  Open();
  QAction* AutoScroll = Action("actChart_AutoScroll");
  ASSERT_TRUE(AutoScroll->isChecked());
  EXPECT_NE(Window_->findChild<QToolBar*>("ToolBar2")->widgetForAction(AutoScroll), nullptr);
  const double Base = Round(Product().Bid);
  int Step = 0;
  const auto QuotesArrive = [&] {
    for (int I = 0; I < 3; ++I) ASSERT_TRUE(Quote(Round(Base + (++Step % 5) * Pip())));
    View().Render();
  };
  const auto ShowsNewest = [&] { return View().LeftBar() + View().VisibleBars() >= View().PriceEngine().BarCount(); };
  for (const bool On : {true, false}) {
    SCOPED_TRACE(On ? "auto-scroll on" : "auto-scroll off");
    AutoScroll->setChecked(On);
    EXPECT_EQ(View().AutoScroll(), On);
    View().setFocus();
    QTest::keyClick(&View(), Qt::Key_PageUp);
    View().Render();
    const int Left = View().LeftBar();
    ASSERT_FALSE(ShowsNewest());
    QuotesArrive();
    EXPECT_EQ(View().LeftBar(), Left);
    QTest::keyClick(&View(), Qt::Key_End);
    View().Render();
    EXPECT_TRUE(ShowsNewest());
    QuotesArrive();
    EXPECT_TRUE(ShowsNewest());
  }
  AutoScroll->setChecked(true);
}

// The wheel scrolls a share of the bars in view, back in time when turned away from the trader;
// with Ctrl it zooms, doubling the bar width while six bars are narrower than the view and
// halving it down to one pixel.
TEST_F(ChartArea, WheelScrollsAndWithCtrlZoomsWithinTheLimits) {
  Open();
  TGP& Chart = View();
  Chart.Render();
  const auto Turn = [&](int Delta, Qt::KeyboardModifiers Keys) {
    const QPointF At(MidX(), 100);
    QWheelEvent Event(At, Chart.mapToGlobal(At), QPoint(), QPoint(0, Delta), Qt::NoButton, Keys, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Chart, &Event);
  };
  const int Left = Chart.LeftBar(), Share = std::max(1, Chart.VisibleBars() / 8);
  Turn(120, Qt::NoModifier);
  EXPECT_EQ(Chart.LeftBar(), Left - Share);
  EXPECT_FALSE(Chart.Following());
  Turn(-120, Qt::NoModifier);
  EXPECT_EQ(Chart.LeftBar(), Left);
  EXPECT_TRUE(Chart.Following());
  for (int I = 0; I < 12; ++I) Turn(120, Qt::ControlModifier);
  EXPECT_GE(Chart.Scale() * 6, Chart.width());
  EXPECT_LT(Chart.Scale() / 2 * 6, Chart.width());
  for (int I = 0; I < 12; ++I) Turn(-120, Qt::ControlModifier);
  EXPECT_EQ(Chart.Scale(), 1);
}

TEST_F(ChartArea, Screenshots) {
  Open("MA\nMACD\n");
  const TProducts& Products = DM_->Session->Products;
  NewChart(Products.Items(1)->Symbol);
  NewChart(Products.Items(2)->Symbol);
  ASSERT_TRUE(WaitFor([&] { return AllLoaded(); }));
  Mng_->setCurrentIndex(0);
  for (int Step = 0; Step < 3; ++Step) Sim_->Admin("step");
  QTest::qWait(200);
  SaveScreenshot(Window_.get(), "chart-candles-ma-macd");
  Mng_->setCurrentIndex(1);
  Action("actChart_StockBar2")->trigger();
  QTest::qWait(100);
  SaveScreenshot(Window_.get(), "chart-bamboo");
  Mng_->setCurrentIndex(2);
  Action("actChart_period_Live")->trigger();
  for (int Step = 0; Step < 10; ++Step) {
    Sim_->Admin("step");
    QTest::qWait(30);
  }
  SaveScreenshot(Window_.get(), "chart-live");
  QTimer::singleShot(100, [] {
    QWidget* Dialog = QApplication::activeModalWidget();
    ASSERT_NE(Dialog, nullptr);
    SaveScreenshot(Dialog, "indicator-library");
    qobject_cast<TfrmIndicatorsCfg*>(Dialog)->CancelButton->click();
  });
  Action("actChart_Option")->trigger();
}

}  // namespace
