// The workspace of an account against the dealer simulator: what the trader left comes back at
// the next start of the desk, a file that cannot be used gives the default desk and a journal
// line, and the quote list's search and spread.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>

#include "DeskSim.h"
#include "Public/AnsiCodec.h"
#include "Public/ToolsUtils.h"
#include "client/chart/UGP.h"
#include "client/chart/UIndicators.h"
#include "client/chart/UQVChartXMng.h"
#include "client/chart/UfrmStockChart.h"
#include "client/desk/grids/UQVOrderGridS.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/desk/quotes/UQVRateGrid.h"
#include "client/model/UAccountFiles.h"
#include "client/model/UProducts.h"
#include "client/model/USYSResources.h"
#include "client/model/UWorkspace.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"

namespace {

// The tests read and plant the workspace in this account's folder, so they rely on the logged-in
// desk saving under the same folder.
constexpr int kAccount = 100001;

class Workspace : public TDealerSimSuite {
 protected:
  // The dealer simulator starts once for the suite; each test starts and stops its own desk
  // against it.
  static void SetUpTestSuite() { StartDealer(); }

  // TearDown runs even after a failed assertion, so the window is still destroyed before the
  // session, in Stop's order.
  void TearDown() override { Stop(); }

  // The desk as the program starts it: login, download, the main window past its first idle
  // tick, its charts loaded. Language names a language file to speak, else the built-in texts.
  void Start(const char* Language = nullptr) {
    // Chart.ind is copied in only when absent, so a library a test edited between runs survives
    // the next Start.
    if (!QFile::exists(QString::fromStdString(Folder_->File("Chart.ind"))))
      ASSERT_TRUE(QFile::copy(QMX_SOURCE_DIR "/data/Chart.ind", QString::fromStdString(Folder_->File("Chart.ind"))));
    DM_ = std::make_unique<TAppDM>(Folder_->Path(), false);
    DM_->DataModuleCreate();
    if (Language) {
      const QString Name = QString::fromUtf8(Language) + ".lng";
      // The language file is taken from beside the program executable and loaded from its copy in
      // the test folder; only LoadFromFile's result is asserted.
      QFile::copy(QFileInfo(QStringLiteral(QMXPRO_EXE)).absolutePath() + "/" + Name,
                  QString::fromStdString(Folder_->File(Name.toUtf8())));
      DM_->Resources->FileName = Folder_->File(Name.toUtf8());
      ASSERT_TRUE(DM_->Resources->LoadFromFile());
    }
    ASSERT_TRUE(LoginAndDownload(*DM_, kDemoAccount, kDemoPassword));
    Window_ = ShowDesk(*DM_);
    Mng_ = Window_->ChartMng();
    Grid_ = Window_->findChild<TQVRateGrid*>();
    // Start returns only when every chart tab has its bars, so restored tabs are fully built
    // before a test reads them.
    ASSERT_TRUE(WaitFor([&] {
      for (int I = 0; I < Mng_->count(); ++I)
        if (!Mng_->Sheet(I)->StockChart()->BarsLoaded) return false;
      return true;
    }));
  }

  // The program ends: the window goes, then the session.
  void Stop() {
    // The window goes before the data module it reads from; tests read the saved workspace right
    // after Stop, so it is on disk by then.
    Window_.reset();
    DM_.reset();
  }

  // Same default root and kAccount folder the desk uses; WriteFile plants bytes there before Start
  // so the desk finds them when it starts.
  static TAccountFiles Files() { return TAccountFiles(TAccountFiles::DefaultRoot(), kAccount); }
  static void WriteFile(const QByteArray& Bytes) {
    // mkpath recreates the account folder when a test has removed the whole root first.
    ASSERT_TRUE(QDir().mkpath(Files().Folder()));
    QFile File(Files().PathOf(TWorkspace::kFileName));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
  }

  // Emits the quote grid's new-chart signal as its menu would, with a null first argument.
  void NewChart(const std::string& Symbol) { emit Grid_->OnSymbolNewChart(nullptr, Symbol); }
  QAction* Action(const char* Name) const { return Window_->findChild<QAction*>(Name); }
  const TProductItem& Product(int Index) const { return *DM_->Session->Products.Items(Index); }

  QStringList JournalLines() const {
    QStringList Lines;
    auto* Journal = Window_->findChild<QTreeWidget*>("JournalList");
    // Column 1 holds each journal entry's text, which the tests filter.
    for (int I = 0; I < Journal->topLevelItemCount(); ++I) Lines << Journal->topLevelItem(I)->text(1);
    return Lines;
  }

  // The default desk as these tests judge it: one chart of product 0 at period 30, no spread
  // column and nothing hidden in the quote list.
  bool DefaultDesk() const {
    return Mng_->count() == 1 && Mng_->ActiveChart()->Symbol == Product(0).Symbol &&
           Mng_->ActiveChart()->Period == 30 && !Grid_->ColumnShown(TQVRateGrid::colSpread) &&
           Grid_->HiddenSymbols().empty();
  }

  // What the trader sees of the desk, a line a thing, read from the widgets.
  QStringList Desk() const {
    // Each tab line gives its symbol, the chart's period, the period the sheet was opened at,
    // whether live is shown, display 0's bar style, the indicators and the caption. Each drawn
    // object adds its own line. Comparing the list before and after a restart checks every item at
    // once.
    QStringList Lines;
    for (int I = 0; I < Mng_->count(); ++I) {
      const TQVChartTabSheet& Sheet = *Mng_->Sheet(I);
      const TfrmStockChart& Chart = *Sheet.StockChart();
      QStringList Indicators;
      for (const std::string& Name : Chart.Chart()->IndicatorNames) Indicators << QString::fromStdString(Name);
      Lines << QStringLiteral("tab %1 %2 %3 opened at %4 live %5 kind %6 indicators %7 caption %8")
                   .arg(I)
                   .arg(QString::fromStdString(Sheet.Symbol))
                   .arg(Chart.Period)
                   .arg(Sheet.Period)
                   .arg(Sheet.LiveShown())
                   .arg(Chart.Chart()->Display(0).BarStyle)
                   .arg(Indicators.join(','), Mng_->tabText(I));
      // UTC with minute precision keeps the text the same whatever the machine's time zone.
      const auto At = [](int64_t Time) {
        return QDateTime::fromSecsSinceEpoch(Time, QTimeZone::utc()).toString("yyyy.MM.dd hh:mm");
      };
      for (const TTimedObject& Object : Chart.TimedObjects())
        Lines << QStringLiteral("  object %1 pane %2 from %3 %4 to %5 %6")
                     .arg(Object.Line.Type)
                     .arg(Object.Pane)
                     .arg(At(Object.Times[0]))
                     .arg(Object.Line.Values[0])
                     .arg(At(Object.Times[1]))
                     .arg(Object.Line.Values[1]);
    }
    // After the tabs come window-wide settings: the active tab, two chart toggles, the quote view
    // and splitter width, and the account panel's height and page.
    Lines << QStringLiteral("active tab %1").arg(Mng_->currentIndex());
    Lines << QStringLiteral("trade levels %1 auto-scroll %2")
                 .arg(Action("actChart_TradeLevels")->isChecked())
                 .arg(Action("actChart_AutoScroll")->isChecked());
    Lines << QStringLiteral("quote view %1 width %2")
                 .arg(Window_->findChild<QComboBox*>("cmbProListType")->currentIndex())
                 .arg(Window_->findChild<QSplitter*>("UpperSplitter")->sizes().value(0));
    Lines << QStringLiteral("account tabs %1 showing %2")
                 .arg(Window_->findChild<QSplitter*>("WorkSplitter")->sizes().value(1))
                 .arg(Window_->findChild<QTabWidget*>("PageControl1")->currentWidget()->objectName());
    QStringList Shown, Hidden, Order;
    for (int C = 0; C < TQVRateGrid::kColumns; ++C) Shown << (Grid_->ColumnShown(C) ? "1" : "0");
    for (const std::string& Symbol : Grid_->HiddenSymbols()) Hidden << QString::fromStdString(Symbol);
    // Rows are listed in the order the trader sees them: visual position V is mapped through the
    // header to its logical row.
    for (int V = 0; V < Grid_->DataRowCount(); ++V)
      Order << Grid_->GetDataCell(TQVRateGrid::colName, Grid_->verticalHeader()->logicalIndex(V));
    Lines << "quote columns " + Shown.join("") << "hidden " + Hidden.join(',') << "order " + Order.join(',');
    const auto* Positions = Window_->findChild<TQVOrderGridS*>();
    QStringList Widths, Places;
    for (int Width : Positions->ColumnWidths()) Widths << QString::number(Width);
    for (int Place : Positions->ColumnOrder()) Places << QString::number(Place);
    Lines << "positions widths " + Widths.join(',') + " order " + Places.join(',');
    return Lines;
  }

  // Draws a trend line on the active chart with the mouse, as the trader does.
  void DrawTrendLine(QPoint From, QPoint To) {
    // Arms the trend-line tool; the press and release points, in the chart widget's coordinates,
    // become the line's two ends.
    Action("actChart_LineTrend")->trigger();
    TGP* View = Mng_->ActiveChart()->Chart();
    QTest::mousePress(View, Qt::LeftButton, {}, From);
    QTest::mouseRelease(View, Qt::LeftButton, {}, To);
  }

  bool Loaded(int Tab) const { return Mng_->Sheet(Tab)->StockChart()->BarsLoaded; }

  std::unique_ptr<TAppDM> DM_;
  std::unique_ptr<TfrmExplorer> Window_;
  TQVChartXMng* Mng_ = nullptr;
  TQVRateGrid* Grid_ = nullptr;
};

TEST_F(Workspace, WhatTheTraderLeftComesBackAtTheNextStart) {
  Start();
  // With no file yet, the first start has to be the default desk.
  ASSERT_TRUE(DefaultDesk()) << "no file: the default desk";
  NewChart(Product(1).Symbol);
  NewChart(Product(2).Symbol);
  ASSERT_TRUE(WaitFor([&] { return Loaded(1) && Loaded(2); }));
  // MACD goes on tab 0, while the period, bar style, KDJ and trend line all go on tab 1, so each
  // tab must keep its own.
  Mng_->Sheet(0)->StockChart()->Chart()->AddIndicator("MACD", true);
  Mng_->setCurrentIndex(1);
  Action("actChart_period_H1")->trigger();
  // The period change reloads the bars, so the test waits before drawing on the new period's bars.
  ASSERT_TRUE(WaitFor([&] { return Loaded(1); }));
  Action("actChart_StockBar2")->trigger();
  Mng_->Sheet(1)->StockChart()->Chart()->AddIndicator("KDJ", true);
  DrawTrendLine({150, 60}, {400, 140});
  ASSERT_EQ(Mng_->ActiveChart()->TimedObjects().size(), 1u);
  Mng_->setCurrentIndex(2);
  // Tab 2 is switched to live, then tab 1 is made active again, so the saved active tab is not the
  // last one touched.
  Action("actChart_period_Live")->trigger();
  Mng_->setCurrentIndex(1);

  Grid_->SetColumnShown(TQVRateGrid::colSpread, true);
  Grid_->SetColumnShown(TQVRateGrid::colTime, true);
  Grid_->HideSymbol(Product(3).Symbol);
  Grid_->MoveRow(Grid_->IndexOfSymbol(Product(4).Symbol), 0);
  auto* Positions = Window_->findChild<TQVOrderGridS*>();
  // Position column 2 grows by 37 and column 0 moves to visual place 3, so both the widths and the
  // order must be saved.
  Positions->setColumnWidth(2, Positions->columnWidth(2) + 37);
  Positions->horizontalHeader()->moveSection(0, 3);
  auto* Upper = Window_->findChild<QSplitter*>("UpperSplitter");
  // The first pane gets 333 while the total stays the same, a width no default would give.
  Upper->setSizes({333, Upper->sizes()[0] + Upper->sizes()[1] - 333});
  auto* Work = Window_->findChild<QSplitter*>("WorkSplitter");
  Work->setSizes({Work->sizes()[0] - 40, Work->sizes()[1] + 40});
  auto* Tabs = Window_->findChild<QTabWidget*>("PageControl1");
  Tabs->setCurrentWidget(Window_->findChild<QWidget*>("JournalList"));
  Action("actChart_TradeLevels")->setChecked(false);
  Action("actChart_AutoScroll")->setChecked(false);
  // Snapshot of the desk before exit, to compare with the restarted desk.
  const QStringList Left = Desk();

  Stop();
  QFile Saved(Files().PathOf(TWorkspace::kFileName));
  ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
  // The file has to parse as a JSON object, not merely exist.
  EXPECT_TRUE(QJsonDocument::fromJson(Saved.readAll()).isObject()) << "readable JSON";
  Start();
  // Placed on the bars that came: the times below are read back from them.
  ASSERT_TRUE(WaitFor([&] { return Mng_->count() == 3 && Mng_->Sheet(1)->StockChart()->Chart()->Display(0).Objects.size() == 1; }));
  EXPECT_EQ(Desk().join('\n').toStdString(), Left.join('\n').toStdString());
  // A good restore adds no journal line holding the workspace phrase.
  EXPECT_EQ(JournalLines().filter(QStringLiteral("工作区")), QStringList());
}

// The values an indicator ran with stay the chart's when the library changed between two runs;
// a chart opened now runs the library's.
TEST_F(Workspace, AChartKeepsTheIndicatorValuesItShowed) {
  // Reads the constant M1 from the chart's price engine; this test ties it to the first parameter
  // of the library's MA.
  const auto Short = [](const TfrmStockChart& Chart) {
    std::string Value;
    Chart.Chart()->PriceEngine().FindConst("M1", Value);
    return Value;
  };
  Start();
  ASSERT_EQ(Short(*Mng_->ActiveChart()), "5");
  Stop();
  // The library is edited while the desk is stopped, and Start's copy step leaves the existing
  // file alone.
  TIndicators Library;
  ASSERT_TRUE(Library.LoadFromFile(Folder_->File("Chart.ind")));
  Library.Find("MA")->Parameters.Items(0)->Value = "8";
  ASSERT_TRUE(Library.SaveToFile(Folder_->File("Chart.ind")));

  Start();
  // The restored chart keeps the 5 it showed; only the chart opened after the change takes the
  // library's 8.
  EXPECT_EQ(Short(*Mng_->ActiveChart()), "5");
  NewChart(Product(1).Symbol);
  ASSERT_TRUE(WaitFor([&] { return Loaded(1); }));
  EXPECT_EQ(Short(*Mng_->Sheet(1)->StockChart()), "8");
}

// A file the desk cannot use is named in the journal with what is wrong with it, set aside, and
// the desk starts as the default desk; at exit a good file takes its place.
TEST_F(Workspace, UnusableFileGivesTheDefaultDeskAndAJournalLine) {
  struct Case {
    const char* Name;
    QByteArray Bytes;
    const char* Journal;  // what the journal line names
  };
  // Each case names what its journal line must contain: the set-aside file, or the JSON path of
  // the bad field. The binary bytes carry an explicit length so the leading zero byte is kept. The
  // oversized case is well-formed JSON padded past kMaxFileBytes. The last two parse but hold an
  // out-of-range width and a shape kind with no tool.
  const Case Cases[] = {
      {"truncated", R"({"version": 1, "charts": {"tabs": [{"symbol": "EURUSD", "per)", "workspace.json.broken"},
      {"binary", QByteArray("\x00\xff\xfe\x01{[", 6), "workspace.json.broken"},
      {"larger than the bound", "{\"pad\": \"" + QByteArray(TWorkspace::kMaxFileBytes, 'x') + "\"}",
       "workspace.json.broken"},
      {"hostile values",
       R"({"version": 1, "quotes": {"width": 99999999, "hidden": ["EURUSD"]}, "charts": {"tabs": []}})",
       "quotes.width"},
      {"a drawing tool of nobody's",
       R"({"version": 1, "charts": {"tabs": [{"symbol": "EURUSD", "period": 60, "shapes": [{"kind": 666}]}]}})",
       "charts.tabs[0].shapes[0].kind"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Every case starts from an empty root, so no earlier workspace or .broken copy remains.
    QDir(TAccountFiles::DefaultRoot()).removeRecursively();
    WriteFile(C.Bytes);
    Start();
    EXPECT_TRUE(DefaultDesk());
    // Exactly one journal line may hold the phrase, and it must contain the case's expected name.
    const QStringList Lines = JournalLines().filter(QStringLiteral("工作区文件无法使用"));
    ASSERT_EQ(Lines.size(), 1) << JournalLines().join('\n').toStdString();
    EXPECT_TRUE(Lines[0].contains(QLatin1String(C.Journal))) << Lines[0].toStdString();
    QFile Aside(Files().PathOf("workspace.json.broken"));
    ASSERT_TRUE(Aside.open(QIODevice::ReadOnly));
    // The set-aside copy keeps the exact bytes, oversized and binary ones included.
    EXPECT_EQ(Aside.readAll(), C.Bytes);
    // At exit the desk writes a fresh workspace, which ReadObject under the same bound and
    // ParseWorkspace must both accept; on failure they print Complaint and Fault.
    Stop();
    QString Complaint, Fault;
    TWorkspace Written;
    EXPECT_TRUE(ParseWorkspace(Files().ReadObject(TWorkspace::kFileName, TWorkspace::kMaxFileBytes, Complaint), Written,
                               Fault))
        << Complaint.toStdString() << Fault.toStdString();
  }
}

TEST_F(Workspace, ProductsTheAccountNoLongerHasAreSkippedAndNamed) {
  // GONE1 and GONE2 are not among the account's products. Tab 0 and both list entries that name
  // them are dropped, leaving EURUSD's tab as active, USDJPY hidden and only XAUUSD in the order.
  WriteFile(R"({"version": 1,
    "charts": {"tabs": [{"symbol": "GONE1", "period": 30}, {"symbol": "EURUSD", "period": 60}], "active": 1},
    "quotes": {"hidden": ["GONE2", "USDJPY"], "order": ["GONE1", "XAUUSD"]}})");
  Start();
  ASSERT_EQ(Mng_->count(), 1);
  EXPECT_EQ(Mng_->ActiveChart()->Symbol, "EURUSD");
  EXPECT_EQ(Mng_->ActiveChart()->Period, 60);
  EXPECT_EQ(Grid_->HiddenSymbols(), std::vector<std::string>{"USDJPY"});
  EXPECT_EQ(Grid_->SymbolOrder(), std::vector<std::string>{"XAUUSD"});
  // The skipped symbols share one journal line and each is named once: GONE1 appears twice in the
  // file but the line reads "GONE1, GONE2".
  const QStringList Lines = JournalLines().filter("GONE");
  ASSERT_EQ(Lines.size(), 1) << JournalLines().join('\n').toStdString();
  EXPECT_TRUE(Lines[0].contains("GONE1, GONE2")) << Lines[0].toStdString();
}

// Switched off, the next start is the default desk, and the switch stays off.
TEST_F(Workspace, RestoringSwitchedOffGivesTheDefaultDesk) {
  Start();
  NewChart(Product(1).Symbol);
  Grid_->HideSymbol(Product(2).Symbol);
  // The restore switch itself is kept: unchecked, the next start ignores the saved chart and
  // hidden product, and the switch is still off.
  Action("actWorkspaceRestore")->setChecked(false);
  Stop();
  Start();
  EXPECT_TRUE(DefaultDesk());
  EXPECT_FALSE(Action("actWorkspaceRestore")->isChecked());
}

TEST_F(Workspace, QuoteListSearchesHidesAndShowsTheSpreadInPoints) {
  Start();
  auto* Search = Window_->findChild<QLineEdit*>("edtQuoteSearch");
  // Symbols of the rows not hidden, taking grid row R as product R, so the result keeps product
  // order.
  const auto Shown = [&] {
    QStringList Symbols;
    for (int R = 0; R < Grid_->DataRowCount(); ++R)
      if (!Grid_->isRowHidden(R)) Symbols << QString::fromStdString(DM_->Session->Products.Items(R)->Symbol);
    return Symbols;
  };
  // What the trader looks for: a symbol's letters in any case, or a word of a product's name.
  const auto Holding = [&](const QString& Text) {
    // The expected filter: the symbol, or the product name converted from GBK, contains the text
    // in any case.
    QStringList Symbols;
    for (int R = 0; R < DM_->Session->Products.Count(); ++R) {
      const TProductItem& P = *DM_->Session->Products.Items(R);
      if (QString::fromStdString(P.Symbol).contains(Text, Qt::CaseInsensitive) ||
          QString::fromStdString(GbkToUtf8(P.sName)).contains(Text, Qt::CaseInsensitive))
        Symbols << QString::fromStdString(P.Symbol);
    }
    return Symbols;
  };
  QTest::keyClicks(Search, "jp");
  EXPECT_EQ(Shown(), Holding("jp"));
  // keyClicks appends, so the field now reads jpy, and at least two products must match it.
  QTest::keyClicks(Search, "y");
  EXPECT_EQ(Shown(), Holding("jpy"));
  EXPECT_GE(Shown().size(), 2);
  // A search in product-name words matches only XAUUSD.
  Search->setText(QStringLiteral("黄金"));
  EXPECT_EQ(Shown(), QStringList{"XAUUSD"});
  Search->clear();
  EXPECT_EQ(Shown().size(), DM_->Session->Products.Count());

  // The list's menu hides the chosen product and offers the hidden ones back, counted.
  auto* Popup = Window_->findChild<QMenu*>("RatePopup");
  // Row 2 is product 2 because no row has been moved in this test.
  Grid_->selectRow(2);
  Action("actHideProduct")->trigger();
  EXPECT_FALSE(Shown().contains(QString::fromStdString(Product(2).Symbol)));
  // aboutToShow is emitted by hand so the menu refreshes its show-products action without opening.
  emit Popup->aboutToShow();
  EXPECT_TRUE(Action("actShowProducts")->isEnabled());
  // One product is hidden, so the action's text ends in (1).
  EXPECT_TRUE(Action("actShowProducts")->text().endsWith("(1)")) << Action("actShowProducts")->text().toStdString();
  Action("actShowProducts")->trigger();
  emit Popup->aboutToShow();
  EXPECT_EQ(Shown().size(), DM_->Session->Products.Count());
  EXPECT_FALSE(Action("actShowProducts")->isEnabled());

  Grid_->SetColumnShown(TQVRateGrid::colSpread, true);
  // Three simulator steps send quotes; the test waits until every row has an ask.
  for (int Step = 0; Step < 3; ++Step) Sim_->Admin("step");
  ASSERT_TRUE(WaitFor([&] {
    for (int R = 0; R < Grid_->DataRowCount(); ++R)
      if (Grid_->GetDataCell(TQVRateGrid::colAsk, R).isEmpty()) return false;
    return true;
  }));
  for (int R = 0; R < Grid_->DataRowCount(); ++R) {
    const TProductItem& P = *DM_->Session->Products.Items(R);
    // The expected spread in points is (ask − bid) × 10^Digit, rounded. With Digit 5, 1.10012 −
    // 1.10000 = 0.00012 and × 100000 gives 12.
    const double Points = (Grid_->GetDataCell(TQVRateGrid::colAsk, R).toDouble() -
                           Grid_->GetDataCell(TQVRateGrid::colBid, R).toDouble()) * std::pow(10.0, P.Digit);
    EXPECT_EQ(Grid_->GetDataCell(TQVRateGrid::colSpread, R).toLongLong(), std::llround(Points)) << P.Symbol;
    EXPECT_GT(Points, 0) << P.Symbol;
  }
}

// The quote list with every column shown and a search typed, its menus, and the desk restored
// with its charts, in English and in Simplified Chinese under the desk's dark skin.
TEST_F(Workspace, Screenshots) {
  for (const char* Language : {"English", "Simplified"}) {
    SCOPED_TRACE(Language);
    const std::string Word = Language;
    // Each language starts from an empty root, so the second run restores only its own desk.
    QDir(TAccountFiles::DefaultRoot()).removeRecursively();
    Start(Language);
    // Every optional column is shown, from kFirstOptional up to the last one.
    for (int C = TQVRateGrid::kFirstOptional; C < TQVRateGrid::kColumns; ++C) Grid_->SetColumnShown(C, true);
    Grid_->HideSymbol(Product(3).Symbol);
    Grid_->MoveRow(Grid_->IndexOfSymbol(Product(5).Symbol), 0);
    auto* Upper = Window_->findChild<QSplitter*>("UpperSplitter");
    Upper->setSizes({640, Upper->sizes()[0] + Upper->sizes()[1] - 640});
    for (int Step = 0; Step < 4; ++Step) Sim_->Admin("step");
    // The pause lets the stepped quotes reach the grid before the capture.
    QTest::qWait(300);
    NewChart(Product(1).Symbol);
    ASSERT_TRUE(WaitFor([&] { return Loaded(1); }));
    DrawTrendLine({120, 80}, {300, 160});
    SaveScreenshot(Window_.get(), ("workspace-quotes-" + Word).c_str());
    QTest::keyClicks(Window_->findChild<QLineEdit*>("edtQuoteSearch"), "usd");
    SaveScreenshot(Window_->findChild<QWidget*>("pnQuotes"), ("workspace-search-" + Word).c_str());
    auto* Popup = Window_->findChild<QMenu*>("RatePopup");
    Popup->popup(Grid_->viewport()->mapToGlobal(QPoint(60, 40)));
    QTest::qWait(50);
    SaveScreenshot(Popup, ("workspace-quote-menu-" + Word).c_str());
    Popup->close();
    // The timer is set before the header's signal is emitted, so 100 ms later it can capture and
    // close the column menu, whichever popup is active then.
    QTimer::singleShot(100, [&] {
      auto* Columns = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(Columns, nullptr);
      SaveScreenshot(Columns, ("workspace-column-menu-" + Word).c_str());
      Columns->close();
    });
    emit Grid_->horizontalHeader()->customContextMenuRequested(QPoint(40, 5));
    auto* File = Window_->findChild<QMenu*>("mnuFile");
    File->popup(Window_->mapToGlobal(QPoint(10, 30)));
    QTest::qWait(50);
    SaveScreenshot(File, ("workspace-file-menu-" + Word).c_str());
    File->close();
    Stop();
    Start(Language);
    // After restarting in the same language, the restore must bring back both charts before the
    // final capture.
    ASSERT_TRUE(WaitFor([&] { return Mng_->count() == 2 && Loaded(1); }));
    QTest::qWait(200);
    SaveScreenshot(Window_.get(), ("workspace-restored-" + Word).c_str());
    Stop();
  }
}

}  // namespace
