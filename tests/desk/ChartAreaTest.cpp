// The main window's chart area against the dealer simulator: tabs opened from the quote list,
// periods, the tick line, the chart tools and the indicator library dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "DeskSim.h"
#include "Public/AnsiCodec.h"
#include "client/desk/base/UGridTexts.h"
#include "client/chart/UChartDataContainer.h"
#include "client/chart/UGP.h"
#include "client/chart/UGS.h"
#include "client/chart/UIndicators.h"
#include "client/chart/UQVChartXMng.h"
#include "client/chart/UQVLiveChart.h"
#include "client/chart/UfrmIndicatorsCfg.h"
#include "client/chart/UfrmStockChart.h"
#include "client/desk/quotes/UQVRateGrid.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/model/UProducts.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"

namespace {

class ChartArea : public TDealerSimSuite {
 protected:
  static void SetUpTestSuite() { StartDealer(); }

  void TearDown() override {
    Window_.reset();
    DM_.reset();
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
