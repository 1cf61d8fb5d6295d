// Renders the quote board and the account grids with live quotes into PNG files under the
// build folder, for a person to look at after every run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QSplitter>
#include <QTabWidget>
#include <cstdlib>
#include <vector>

#include "DeskFixtures.h"
#include "Public/ToolsUtils.h"
#include "client/desk/base/UDeskSkin.h"
#include "client/desk/grids/UQVAccountInfoGrid.h"
#include "client/desk/grids/UQVHistOrderGrid.h"
#include "client/desk/grids/UQVOrderGridS.h"
#include "client/desk/grids/UQVPendOrderGridS.h"
#include "client/desk/quotes/UQVRateGrid.h"
#include "client/desk/quotes/UQVRatePanel.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UCustomer.h"
#include "client/model/USYSResources.h"

namespace {

// One product and its opening quote; a zero Spread sends the tick with no ask (see the tick loop
// below).
struct TQuote {
  std::string Symbol;
  const char* Name;
  int Digit;
  double dUnit;
  double Bid, Spread;
  int8_t Direction;
  int State;
};

// Directions alternate from the first row, so row 0 gets a rising tick and row 1 a falling one,
// which the quote grid test reads back as flash colours.
const TQuote kQuotes[] = {
    {"EURUSD", "欧元美元", 5, 0.00001, 1.08542, 0.0002, 1, 1},
    {"GBPUSD", "英镑美元", 5, 0.00001, 1.26731, 0.0003, -1, 1},
    {"USDJPY", "美元日元", 3, 0.001, 149.872, 0.03, 1, 1},
    {"AUDUSD", "澳元美元", 5, 0.00001, 0.65813, 0.0002, -1, 1},
    {"USDCHF", "美元瑞郎", 5, 0.00001, 0.88417, 0.0003, 1, 1},
    {"XAUUSD", "伦敦金", 2, 0.01, 2034.56, 0.5, 1, 1},
    {"XAGUSD", "伦敦银", 3, 0.001, 23.105, 0.04, -1, 1},
    {"USDX", "美元指数", 2, 0.01, 103.72, 0, -1, 0},
};

struct ScreenshotFixture : ::testing::Test {
  // The skin goes onto the application once for the suite, before any widget is built, because the
  // pixel checks compare against its colours.
  static void SetUpTestSuite() { ApplyDeskSkin(*qApp); }

  ScreenshotFixture() {
    for (const TQuote& q : kQuotes) {
      TProductItem& p = AddDeskProduct(Feed.Products, q.Symbol, q.Name, q.Digit, q.dUnit, q.State);
      // The first three letters decide, so USDX matches along with USDJPY and USDCHF.
      if (SameSymbol(q.Symbol.substr(0, 3), "USD")) p.itype = 2;  // profit converted through the ask
    }
    // Every position is opened three hours before now, giving the grids a nonzero holding time.
    const TDateTime opened = UnixToDateTime(UnixNow() - 3 * 3600);
    struct TPosition {
      const char* Id;
      const char* Symbol;
      int itype, Amount;
      double Open, Stop, Limit, Margin;
    } positions[] = {{"100231", "EURUSD", 1, 100000, 1.08105, 1.07500, 1.09500, 1000},
                     {"100232", "XAUUSD", 0, 50, 2041.20, 0, 2010.00, 1020},
                     {"100240", "USDJPY", 1, 200000, 150.125, 149.500, 0, 2000},
                     {"100241", "XAUUSD", 1, 750, 2101.35, 0, 0, 15300}};  // a large loss
    Feed.Products.FindItem("XAUUSD")->DAmount = 100;  // gold trades in lots of 100 ounces
    for (const TPosition& p : positions) {
      TCustBillItem& b = AddBill(Feed.Positions, p.Id, p.Symbol, p.itype, p.Open);
      b.Amount = p.Amount;
      b.dUnit = Feed.Products.FindItem(p.Symbol)->dUnit;
      b.Stop = p.Stop;
      b.Limit = p.Limit;
      b.dtOpen = opened;
      b.usedMrg = p.Margin;
      // Commission is minus one percent of the margin: 1000 gives -10, 15300 gives -153.
      b.Comm = -p.Margin / 100;
    }
    Customer.CustId = "8001";
    Customer.FirstName = Utf8ToGbk("张伟");
    Customer.Balance = 250000;
    // The customer points at the feed's own lists, so totals and grids read the same bills.
    Customer.Bills = &Feed.Positions;
    Customer.PendBills = &Feed.Pending;

    // Resources must be set before ApplyLook, which reads them.
    for (TQVColGrid* grid : std::initializer_list<TQVColGrid*>{&Quotes, &Positions, &Account}) {
      grid->SYSResources = &Resources;
      grid->ApplyLook();
    }
    Tiles.SYSResources = &Resources;
    Quotes.SetProducts(&Feed.Products);
    Quotes.LoadTitles();
    Tiles.SetProducts(&Feed.Products);
    Tiles.GroupTradable = false;
    Positions.Products = &Feed.Products;
    Positions.LoadTitles();
    Positions.SetBills(&Feed.Positions, &Customer);
    Account.LoadTitles();
    Account.SetCustomer(&Customer);
    // Totals are recalculated after the quote widgets and before the position and account grids
    // take the tick, so those two show figures that include it.
    Feed.Start([this](const TTick& Tick) {
      Quotes.ApplyTick(Tick);
      Tiles.ApplyTick(Tick);
      Customer.RecalcTotals(false);
      Positions.ApplyTick(Tick);
      Account.Refresh();
    });
    for (const TQuote& q : kQuotes) {
      TTick tick = MakeTick(q.Symbol, q.Bid, q.Spread ? q.Bid + q.Spread : 0, q.Direction);
      // High and low sit 0.4% either side of the bid: 1.08542 gives 1.08976168 and 1.08107832.
      tick.High = q.Bid * 1.004;
      tick.Low = q.Bid * 0.996;
      Feed.Send(tick);
    }
  }

  // processEvents lets the freshly shown widget lay out and paint before grab; a failed save is a
  // nonfatal expectation, and the image is still returned for pixel checks.
  static QImage Shoot(QWidget& Widget, const char* File) {
    Widget.show();
    QApplication::processEvents();
    const QImage image = Widget.grab().toImage();
    EXPECT_TRUE(image.save(ScreenshotPath(File))) << File;
    return image;
  }

  // The data rows whose background, just inside the cells of Col, differs from that of every
  // other row by far more than the two bands differ from each other.
  static std::vector<int> RowsStandingOut(TQVColGrid& Grid, int Col, const char* File) {
    const QImage image = Shoot(Grid, File);
    std::vector<QColor> backs;
    for (int row = 0; row < Grid.DataRowCount(); ++row) {
      const QRect cell = Grid.visualRect(Grid.model()->index(row, Col));
      // Sampled one pixel inside the cell's left edge at mid height; visualRect is in viewport
      // coordinates, so it is mapped to the grid, whose grab includes headers.
      backs.push_back(image.pixelColor(Grid.viewport()->mapTo(&Grid, cell.topLeft() + QPoint(1, cell.height() / 2))));
    }
    const auto distance = [](const QColor& A, const QColor& B) {
      return std::abs(A.red() - B.red()) + std::abs(A.green() - B.green()) + std::abs(A.blue() - B.blue());
    };
    std::vector<int> out;
    for (size_t row = 0; row < backs.size(); ++row) {
      // A lone row has nothing to differ from, so it never stands out.
      bool stands = backs.size() > 1;
      for (size_t other = 0; other < backs.size(); ++other)
        if (other != row && distance(backs[row], backs[other]) < 60) stands = false;
      if (stands) out.push_back(int(row));
    }
    return out;
  }

  TSYSResources Resources;
  TQuoteFeed Feed;
  TCustomerItem Customer;
  TQVRateGrid Quotes;
  TQVRatePanel Tiles;
  TQVOrderGridS Positions;
  TQVAccountInfoGrid Account;
};

TEST_F(ScreenshotFixture, QuoteGridShowsTheHighlightOfFreshQuotes) {
  Quotes.resize(Quotes.ColumnsWidth(2) + 14, 300);
  const QImage image = Shoot(Quotes, "quote_grid.png");
  // The left edge of a freshly quoted bid cell shows the rising or falling colour.
  const QRect bid = Quotes.visualRect(Quotes.model()->index(0, TQVRateGrid::colBid));
  // Three pixels in from the cell's left edge, where the flash colour shows.
  const QPoint at = Quotes.viewport()->mapTo(&Quotes, bid.topLeft() + QPoint(3, bid.height() / 2));
  EXPECT_EQ(image.pixelColor(at), QColor(DeskColors::RiseFlash));
  const QRect falling = Quotes.visualRect(Quotes.model()->index(1, TQVRateGrid::colBid));
  EXPECT_EQ(image.pixelColor(Quotes.viewport()->mapTo(&Quotes, falling.topLeft() + QPoint(3, falling.height() / 2))),
            QColor(DeskColors::FallFlash));
}

// The row the window's actions act on is plainly marked under the dark skin, whether the grid
// chose it (the first product, the first position) or the trader did.
TEST_F(ScreenshotFixture, SelectedRowStandsOutInEveryGrid) {
  Quotes.resize(Quotes.ColumnsWidth(2) + 14, 300);
  // The expected row is whatever the grid chose itself before any selection.
  EXPECT_EQ(RowsStandingOut(Quotes, TQVRateGrid::colName, "quote_grid_first.png"),
            std::vector<int>{Quotes.IndexOfSymbol(Quotes.CurrentSymbol())});
  Quotes.selectRow(3);
  EXPECT_EQ(RowsStandingOut(Quotes, TQVRateGrid::colName, "quote_grid_selected.png"), std::vector<int>{3});
  // Row 3 maps to AUDUSD because the grid lists products in kQuotes order.
  EXPECT_EQ(Quotes.CurrentSymbol(), "AUDUSD");

  Positions.resize(Positions.ColumnsWidth(4), 160);
  // Nothing is selected here, so row 0 must be marked by the grid's own choice.
  EXPECT_EQ(RowsStandingOut(Positions, TQVOrderGridS::colName, "positions_first.png"), std::vector<int>{0});

  for (const char* id : {"200001", "200002", "200003"})
    AddBill(Feed.Pending, id, "EURUSD", 1, 1.07, 2).stype = "EL";
  TQVPendOrderGridS pending;
  pending.Products = &Feed.Products;
  pending.ApplyLook();
  pending.SetBills(&Feed.Pending);
  pending.resize(pending.ColumnsWidth(4), 160);
  // Row 1 rather than row 0, so the result shows the trader's choice and not a default.
  pending.selectRow(1);
  EXPECT_EQ(RowsStandingOut(pending, TQVPendOrderGridS::colName, "pending_selected.png"), std::vector<int>{1});

  TCustHistorys historys;
  for (const char* symbol : {"EURUSD", "USDJPY", "XAUUSD"}) {
    TCustHistoryItem& h = *historys.AddItem();
    // All rows share one ticket; only the symbol differs.
    h.OPENBILLID = "100100";
    h.SYMBOL = symbol;
    h.AMOUNT = 100000;
  }
  TQVHistOrderGrid history;
  history.Products = &Feed.Products;
  history.ApplyLook();
  history.SetHistorys(&historys);
  history.resize(history.ColumnsWidth(4), 160);
  history.selectRow(2);
  EXPECT_EQ(RowsStandingOut(history, TQVHistOrderGrid::colName, "history_selected.png"), std::vector<int>{2});
}

TEST_F(ScreenshotFixture, TilesAndAccountGrids) {
  Tiles.resize(3 * 199 + 8, 3 * 115 + 8);
  EXPECT_FALSE(Shoot(Tiles, "quote_tiles.png").isNull());

  QWidget desk;
  desk.setObjectName("frmDeskProbe");
  auto* layout = new QHBoxLayout(&desk);
  auto* tabs = new QTabWidget;
  // Detached from the fixture's layout parent, if any, before the tab widget takes it.
  Positions.setParent(nullptr);
  tabs->addTab(&Positions, QStringLiteral("持仓订单"));
  layout->addWidget(tabs, 1);
  layout->addWidget(&Account);
  // The desk is as wide as four position columns plus the account grid and 40 pixels of spacing.
  Account.setFixedWidth(Account.ColumnsWidth(2));
  desk.resize(Positions.ColumnsWidth(4) + Account.width() + 40, 260);
  EXPECT_FALSE(Shoot(desk, "positions.png").isNull());
  // Both fixture members are taken back out of desk's ownership: desk is destroyed at scope end
  // and would otherwise delete widgets the fixture destroys again.
  tabs->removeTab(0);
  Positions.setParent(nullptr);
  Account.setParent(nullptr);
}

}  // namespace
