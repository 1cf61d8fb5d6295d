/*
 * Drives the desk's grids on their own, without a dealer or a window: the positions grid, the
 * pending-order grid, the history grid and the account information grid. Each test registers
 * products with AddDeskProduct, adds bills or history items, hands them over with SetBills,
 * SetHistorys or SetCustomer, and reads cells back through GetDataCell, which takes the column
 * before the row, or through the grid's model. Quotes reach a grid through a TQuoteFeed whose
 * Start callback passes each tick to the grid's ApplyTick, and the tests read cells right after
 * Send. ShowsWhole and the width tests measure texts in each cell's own font to check that columns
 * fit their figures.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <set>
#include <utility>

#include "DeskFixtures.h"
#include "client/desk/base/UDeskPictures.h"
#include "client/desk/grids/UQVAccountInfoGrid.h"
#include "client/desk/grids/UQVHistOrderGrid.h"
#include "client/desk/grids/UQVOrderGridS.h"
#include "client/desk/grids/UQVPendOrderGridS.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UCustomer.h"
#include "client/model/USYSResources.h"

namespace {

using TCellSet = std::set<std::pair<int, int>>;  // (row, column)

// Whether a cell's text shows without an ellipsis: the view elides it to the column less the
// style's text margins (three pixels each side) and the grid line.
bool ShowsWhole(const TQVColGrid& Grid, int Row, int Col) {
  const QModelIndex cell = Grid.model()->index(Row, Col);
  // The cell's own FontRole font is used so the measurement matches what the grid draws; an empty
  // role yields a default QFont.
  const QFontMetrics metrics(cell.data(Qt::FontRole).value<QFont>());
  const QString text = cell.data().toString();
  return metrics.elidedText(text, Qt::ElideRight, Grid.columnWidth(Col) - 7) == text;
}

// Products and resources are wired before ApplyLook and LoadTitles; Resources and Feed are
// declared before Grid, which points into them, so they are destroyed after it.
struct PositionsFixture : ::testing::Test {
  PositionsFixture() {
    AddDeskProduct(Feed.Products, "EURUSD", "欧元美元", 4, 0.0001);
    AddDeskProduct(Feed.Products, "USDJPY", "美元日元", 2, 0.01);
    Grid.SYSResources = &Resources;
    Grid.Products = &Feed.Products;
    Grid.ApplyLook();
    Grid.LoadTitles();
    Feed.Start([this](const TTick& Tick) { Grid.ApplyTick(Tick); });
  }
  // Swaps to row-first order, since GetDataCell takes the column first.
  QString Cell(int Row, int Col) const { return Grid.GetDataCell(Col, Row); }

  TSYSResources Resources;
  TQuoteFeed Feed;
  TQVOrderGridS Grid;
};

// First case: a buy of 100,000 opened at 1.2000 closes at the bid 1.2050, so 0.0050 × 100,000 =
// 500.00; the sell closes at the ask 1.2050 for −500.00; 5,000 units read 0.05 lots and earn
// 0.0050 × 5,000 = 25.00.
TEST_F(PositionsFixture, QuotesRevalueTheOpenPositions) {
  struct Case {
    int itype;
    int Amount;
    double Bid, Ask;
    const char* Side;
    const char* Lots;
    const char* Close;
    const char* Profit;
  } cases[] = {
      {1, 100000, 1.2050, 1.2052, "买入", "1.0", "1.2050", "500.00"},
      {0, 100000, 1.2048, 1.2050, "卖出", "1.0", "1.2050", "-500.00"},
      {1, 5000, 1.2050, 1.2052, "买入", "0.05", "1.2050", "25.00"},
  };
  for (const Case& c : cases) {
    Feed.Positions.Clear();
    AddBill(Feed.Positions, "B100", "EURUSD", c.itype, 1.2000).Amount = c.Amount;
    Grid.SetBills(&Feed.Positions);
    // Even in the later cases, after EURUSD ticks have passed, a freshly set bill shows no close
    // price until the next tick.
    EXPECT_EQ(Cell(0, TQVOrderGridS::colClosePrice), QString()) << "no quote yet";
    Feed.Send(MakeTick("EURUSD", c.Bid, c.Ask));
    EXPECT_EQ(Cell(0, TQVOrderGridS::colType), QString::fromUtf8(c.Side));
    EXPECT_EQ(Cell(0, TQVOrderGridS::colLots), QString(c.Lots));
    EXPECT_EQ(Cell(0, TQVOrderGridS::colOpenPrice), QStringLiteral("1.2000"));
    EXPECT_EQ(Cell(0, TQVOrderGridS::colClosePrice), QString(c.Close));
    EXPECT_EQ(Cell(0, TQVOrderGridS::colMTMpl), QString(c.Profit));
    EXPECT_EQ(Cell(0, TQVOrderGridS::colStop), QString()) << "no stop set";
  }
}

TEST_F(PositionsFixture, ATickSignalsOnlyTheLiveCellsOfItsPositions) {
  AddBill(Feed.Positions, "B1", "EURUSD", 1, 1.2000);
  AddBill(Feed.Positions, "B2", "USDJPY", 1, 150.00);
  Grid.SetBills(&Feed.Positions);
  QSignalSpy spy(Grid.model(), &QAbstractItemModel::dataChanged);
  Feed.Send(MakeTick("EURUSD", 1.2050, 1.2052));
  TCellSet cells;
  // Each dataChanged carries a top-left and a bottom-right index; every cell of that range is
  // collected, duplicates merging in the set.
  for (const auto& args : spy)
    for (int r = args[0].toModelIndex().row(); r <= args[1].toModelIndex().row(); ++r)
      for (int c = args[0].toModelIndex().column(); c <= args[1].toModelIndex().column(); ++c) cells.insert({r, c});
  EXPECT_TRUE(cells.count({0, TQVOrderGridS::colClosePrice}));
  EXPECT_TRUE(cells.count({0, TQVOrderGridS::colMTMpl}));
  const TCellSet live = {{0, TQVOrderGridS::colClosePrice}, {0, TQVOrderGridS::colUsedMrg}, {0, TQVOrderGridS::colMTMpl}};
  // Any signaled cell outside the three live cells of row 0, such as the USDJPY row or the open
  // price, fails here; the used margin may be signaled but need not be.
  for (const auto& cell : cells) EXPECT_TRUE(live.count(cell)) << cell.first << "," << cell.second;
}

TEST_F(PositionsFixture, DoubleClicksAskToCloseOrToChangeStopAndLimit) {
  AddBill(Feed.Positions, "B7", "EURUSD", 1, 1.2000);
  Grid.SetBills(&Feed.Positions);
  QSignalSpy closes(&Grid, &TQVOrderGridS::OnBillCloseTradeEvent);
  Grid.DataCellDblClick(0, TQVOrderGridS::colStop);  // no stop/limit handler yet: nothing
  EXPECT_TRUE(closes.empty());
  // Any other column asks to close; the signal's second argument is the bill's id.
  Grid.DataCellDblClick(0, TQVOrderGridS::colOpenPrice);
  ASSERT_EQ(closes.size(), 1);
  EXPECT_EQ(closes[0][1].value<std::string>(), "B7");

  // This spy is the first receiver of OnBillStopLimit; before it, the double click on the stop
  // column emitted neither signal.
  QSignalSpy stops(&Grid, &TQVOrderGridS::OnBillStopLimit);
  Grid.DataCellDblClick(0, TQVOrderGridS::colLimit);
  // Row 3 is past the only bill, so this click emits nothing.
  Grid.DataCellDblClick(3, TQVOrderGridS::colStop);  // beyond the bills
  ASSERT_EQ(stops.size(), 1);
  EXPECT_EQ(stops[0][2].value<TTradePendType>(), TTradePendType::tpLimit);
  EXPECT_EQ(closes.size(), 1);
}

// A loss of tens of millions, then the trader's own widths: dragged wider, the column keeps its
// width through the next push and quote; dragged narrower than its figures, it stops at them.
TEST_F(PositionsFixture, MoneyColumnsGrowWithTheirFiguresAndKeepTheTradersWidth) {
  // A sell of 100,000,000 opened at 1.2000 and valued at the ask 1.6900 loses 0.4900 × 100,000,000
  // = 49,000,000.00.
  AddBill(Feed.Positions, "B1", "EURUSD", 0, 1.2000).Amount = 100000000;
  Grid.SetBills(&Feed.Positions);
  Feed.Send(MakeTick("EURUSD", 1.6898, 1.6900));
  ASSERT_EQ(Cell(0, TQVOrderGridS::colMTMpl), QStringLiteral("-49,000,000.00"));
  for (int col : {int(TQVOrderGridS::colUsedMrg), int(TQVOrderGridS::colMTMpl), int(TQVOrderGridS::colClosePrice)})
    EXPECT_TRUE(ShowsWhole(Grid, 0, col)) << col;

  // A width set by the trader, 300, must survive a reload and a new quote.
  Grid.horizontalHeader()->resizeSection(TQVOrderGridS::colMTMpl, 300);
  Grid.Reload();
  Feed.Send(MakeTick("EURUSD", 1.6800, 1.6802));
  EXPECT_EQ(Grid.columnWidth(TQVOrderGridS::colMTMpl), 300);

  // Dragged to 20, the column stops where its figure still fits; staying below 300 shows the drag
  // took effect.
  Grid.horizontalHeader()->resizeSection(TQVOrderGridS::colMTMpl, 20);
  EXPECT_TRUE(ShowsWhole(Grid, 0, TQVOrderGridS::colMTMpl));
  EXPECT_LT(Grid.columnWidth(TQVOrderGridS::colMTMpl), 300);
}

// The chosen position is the one the window's position actions act on: a push that adds or
// closes other positions leaves it chosen; when it closes, the first position is chosen.
TEST_F(PositionsFixture, ChosenPositionStaysChosenThroughAPush) {
  AddBill(Feed.Positions, "B1", "EURUSD", 1, 1.2000);
  AddBill(Feed.Positions, "B2", "EURUSD", 1, 1.2000);
  Grid.SetBills(&Feed.Positions);
  EXPECT_TRUE(Grid.selectionModel()->isRowSelected(0)) << "the first position until the trader chooses";
  QSignalSpy chosen(&Grid, &TQVOrderGridS::OnBillSelected);
  Grid.selectRow(1);
  ASSERT_EQ(chosen.size(), 1);

  // The push puts a new B0 in front, so the chosen B2 moves from row 1 to row 2.
  Feed.Positions.Clear();
  AddBill(Feed.Positions, "B0", "USDJPY", 1, 150.00);
  AddBill(Feed.Positions, "B1", "EURUSD", 1, 1.2000);
  AddBill(Feed.Positions, "B2", "EURUSD", 1, 1.2000);
  Grid.Reload();
  EXPECT_TRUE(Grid.selectionModel()->isRowSelected(2));
  EXPECT_EQ(chosen.back()[1].value<std::string>(), "B2");

  // Index 2 is B2, the chosen one; once it is gone, row 0 and B0 are chosen.
  Feed.Positions.Delete(2);
  Grid.Reload();
  EXPECT_TRUE(Grid.selectionModel()->isRowSelected(0));
  EXPECT_EQ(chosen.back()[1].value<std::string>(), "B0");
}

TEST_F(PositionsFixture, BillOfUnknownProductLeavesItsRowEmpty) {
  AddBill(Feed.Positions, "B1", "XAUUSD", 1, 1900);
  AddBill(Feed.Positions, "B2", "EURUSD", 1, 1.2000);
  Grid.SetBills(&Feed.Positions);
  // The XAUUSD bill, unknown to the products, still takes a row with a blank id; the known bill
  // after it shows normally.
  EXPECT_EQ(Grid.DataRowCount(), 2);
  EXPECT_EQ(Cell(0, TQVOrderGridS::colBillId), QString());
  EXPECT_EQ(Cell(1, TQVOrderGridS::colBillId), QStringLiteral("B2"));
}

TEST_F(PositionsFixture, TicketColumnShowsTheWholeNumber) {
  const int SetWidth = Grid.columnWidth(TQVOrderGridS::colBillId);
  struct Case {
    const char* BillId;
    bool Widened;
  };
  // A short id keeps the width ApplyLook set; a twelve-digit one must widen it, and either way the
  // column stays wider than the text.
  for (const Case& c : {Case{"B1", false}, Case{"100000012345", true}}) {
    Feed.Positions.Clear();
    AddBill(Feed.Positions, c.BillId, "EURUSD", 1, 1.2000);
    Grid.SetBills(&Feed.Positions);
    const QModelIndex cell = Grid.model()->index(0, TQVOrderGridS::colBillId);
    ASSERT_EQ(cell.data().toString(), QString(c.BillId));
    const int textWidth = QFontMetrics(cell.data(Qt::FontRole).value<QFont>()).horizontalAdvance(c.BillId);
    EXPECT_GT(Grid.columnWidth(TQVOrderGridS::colBillId), textWidth) << c.BillId;
    EXPECT_EQ(Grid.columnWidth(TQVOrderGridS::colBillId) > SetWidth, c.Widened) << c.BillId;
  }
}

TEST(PendOrderGrid, OrderTypeFollowsSideAndKind) {
  TQuoteFeed feed;
  AddDeskProduct(feed.Products, "EURUSD", "欧元美元", 4, 0.0001);
  struct Case {
    int itype;
    const char* stype;
    const char* Text;
  } cases[] = {{1, "ES", "买入止损"}, {1, "EL", "买入限价"}, {0, "ES", "卖出止损"}, {0, "EL", "卖出限价"}, {1, "MO", ""}};
  // Every case adds a bill with the same id; the type text comes from itype with stype, and "MO"
  // expects a blank one. No feed is started, so close price and profit stay blank.
  for (const Case& c : cases) AddBill(feed.Pending, "P", "EURUSD", c.itype, 1.1, 2).stype = c.stype;
  TSYSResources resources;
  TQVPendOrderGridS grid;
  grid.SYSResources = &resources;
  grid.Products = &feed.Products;
  grid.SetBills(&feed.Pending);
  for (int i = 0; i < int(std::size(cases)); ++i) {
    EXPECT_EQ(grid.GetDataCell(TQVPendOrderGridS::colType, i), QString::fromUtf8(cases[i].Text)) << i;
    EXPECT_EQ(grid.GetDataCell(TQVPendOrderGridS::colClosePrice, i), QString()) << i;
    EXPECT_EQ(grid.GetDataCell(TQVPendOrderGridS::colMTMpl, i), QString()) << i;
  }
}

// The market price a pending order waits for: a buy's ask, a sell's bid, in the product's
// decimals, from the order's arrival on and at every quote of its product.
TEST(PendOrderGrid, MarketPriceFollowsTheQuotesOfEachOrdersSide) {
  TQuoteFeed feed;
  AddDeskProduct(feed.Products, "EURUSD", "欧元美元", 5, 0.00001);
  AddDeskProduct(feed.Products, "USDJPY", "美元日元", 3, 0.001);
  TQVPendOrderGridS grid;
  grid.Products = &feed.Products;
  feed.Start([&grid](const TTick& Tick) { grid.ApplyTick(Tick); });
  // Both quotes arrive before any order exists; the orders must still show them once set.
  feed.Send(MakeTick("EURUSD", 1.2050, 1.2052));
  feed.Send(MakeTick("USDJPY", 150.1, 150.12));
  TCustBills pushed{true};
  AddBill(pushed, "P1", "EURUSD", 1, 1.1000, 2).stype = "EL";
  AddBill(pushed, "P2", "EURUSD", 0, 1.3000, 2).stype = "EL";
  AddBill(pushed, "P3", "USDJPY", 1, 160.0, 2).stype = "ES";
  feed.Pending.MergeFrom(pushed);
  grid.SetBills(&feed.Pending);
  struct Case {
    const char* Buy;
    const char* Sell;
    const char* Yen;
  } expected[] = {{"1.20520", "1.20500", "150.120"}, {"1.21120", "1.21100", "150.120"}};
  // First pass: P1, a buy, shows the ask 1.2052 as "1.20520", P2, a sell, the bid, and P3 the
  // USDJPY ask in three decimals. The tick at the end of the pass moves EURUSD to 1.2110/1.2112
  // for the second pass; the send after that pass is not checked.
  for (const Case& c : expected) {
    EXPECT_EQ(grid.GetDataCell(TQVPendOrderGridS::colClosePrice, 0), QString(c.Buy));
    EXPECT_EQ(grid.GetDataCell(TQVPendOrderGridS::colClosePrice, 1), QString(c.Sell));
    EXPECT_EQ(grid.GetDataCell(TQVPendOrderGridS::colClosePrice, 2), QString(c.Yen));
    EXPECT_EQ(grid.GetDataCell(TQVPendOrderGridS::colMTMpl, 0), QString()) << "no profit on an order";
    feed.Send(MakeTick("EURUSD", 1.2110, 1.2112));
  }
}

// A pending order chosen on its tab is the one the window's stop and limit action opens: it
// stays chosen through a push; once it is gone, none is chosen.
TEST(PendOrderGrid, ChosenOrderStaysChosenWhileItIsPending) {
  TQuoteFeed feed;
  AddDeskProduct(feed.Products, "EURUSD", "欧元美元", 4, 0.0001);
  for (const char* id : {"P1", "P2"}) AddBill(feed.Pending, id, "EURUSD", 1, 1.1, 2).stype = "EL";
  TQVPendOrderGridS grid;
  grid.Products = &feed.Products;
  grid.SetBills(&feed.Pending);
  // Unlike the positions grid, nothing is chosen until the trader chooses.
  EXPECT_FALSE(grid.currentIndex().isValid());
  grid.selectRow(1);
  feed.Pending.Delete(0);
  grid.Reload();
  EXPECT_EQ(grid.currentIndex().row(), 0);
  EXPECT_TRUE(grid.selectionModel()->isRowSelected(0));
  // P2 goes and P3 arrives: a new order is not chosen in its place.
  feed.Pending.Delete(0);
  AddBill(feed.Pending, "P3", "EURUSD", 1, 1.1, 2).stype = "EL";
  grid.Reload();
  EXPECT_FALSE(grid.currentIndex().isValid());
  EXPECT_FALSE(grid.selectionModel()->hasSelection());
}

TEST(HistOrderGrid, ArrowShowsTheResultOfTheTrade) {
  TProducts products;
  AddDeskProduct(products, "EURUSD", "欧元美元", 4, 0.0001);
  TCustHistorys historys;
  struct Case {
    double Profit;
    const char* Picture;
    const char* ProfitText;
  } cases[] = {{-12.5, "ARROW_DOWN3", "-12.50"}, {0, "ARROW_UP3", "0.00"}, {1234.5, "ARROW_UP3", "1,234.50"}};
  for (const Case& c : cases) {
    TCustHistoryItem& h = *historys.AddItem();
    h.OPENBILLID = "H1";
    h.SYMBOL = "EURUSD";
    h.AMOUNT = 100000;
    h.OPENPRICE = 1.2;
    h.MTMPL = c.Profit;
  }
  TQVHistOrderGrid grid;
  grid.Products = &products;
  grid.SetHistorys(&historys);
  for (int i = 0; i < int(std::size(cases)); ++i) {
    // Comparing cache keys checks that the arrow is the very pixmap DeskPicture returns:
    // ARROW_DOWN3 for a loss, ARROW_UP3 for zero or a gain.
    const QPixmap arrow = grid.model()->index(i, 0).data(Qt::DecorationRole).value<QPixmap>();
    EXPECT_EQ(arrow.cacheKey(), DeskPicture(cases[i].Picture).cacheKey()) << i;
    EXPECT_EQ(grid.GetDataCell(TQVHistOrderGrid::colMTMPL, i), QString(cases[i].ProfitText)) << i;
    EXPECT_EQ(grid.GetDataCell(TQVHistOrderGrid::colOpenPrice, i), QStringLiteral("1.2000")) << i;
    EXPECT_EQ(grid.GetDataCell(TQVHistOrderGrid::colComm, i), QString()) << i;
  }
}

TEST(HistOrderGrid, TicketColumnShowsTheWholeNumberBesideTheArrow) {
  TProducts products;
  AddDeskProduct(products, "EURUSD", "欧元美元", 4, 0.0001);
  TCustHistorys historys;
  TCustHistoryItem& h = *historys.AddItem();
  h.OPENBILLID = "100000012345";
  h.SYMBOL = "EURUSD";
  h.AMOUNT = 100000;
  TQVHistOrderGrid grid;
  grid.ApplyLook();
  grid.Products = &products;
  grid.SetHistorys(&historys);
  const QModelIndex cell = grid.model()->index(0, TQVHistOrderGrid::colBillId);
  const int textWidth = QFontMetrics(cell.data(Qt::FontRole).value<QFont>()).horizontalAdvance(cell.data().toString());
  const int arrowWidth = cell.data(Qt::DecorationRole).value<QPixmap>().width();
  // The column must fit the whole number together with the arrow beside it.
  EXPECT_GT(grid.columnWidth(TQVHistOrderGrid::colBillId), textWidth + arrowWidth);
}

TEST(AccountInfoGrid, ShowsTheAccountTotals) {
  TCustBills positions{false}, pending{true};
  struct Case {
    bool WithPosition;
    const char* Equity;
    const char* Usable;
    const char* Risk;
  } cases[] = {{true, "10,488.00", "9,488.00", "1,048.80%"}, {false, "10,000.00", "10,000.00", "0.00%"}};
  // First case: equity 10,000 + 500 − 10 − 2 = 10,488; usable 10,488 − 1,000 used margin = 9,488;
  // risk 10,488 / 1,000 = 1,048.80%. Without a position the used margin is zero and the risk reads
  // 0.00%.
  for (const Case& c : cases) {
    positions.Clear();
    if (c.WithPosition) {
      TCustBillItem& b = AddBill(positions, "B1", "EURUSD", 1, 1.2);
      b.MTMpl = 500;
      b.Comm = -10;
      b.Prms = -2;
      b.usedMrg = 1000;
    }
    TCustomerItem customer;
    customer.CustId = "8001";
    customer.Balance = 10000;
    customer.Bills = &positions;
    customer.PendBills = &pending;
    // The totals the grid reads are computed here, before the grid is given the customer.
    customer.RecalcTotals(false);
    TQVAccountInfoGrid grid;
    grid.LoadTitles();
    grid.SetCustomer(&customer);
    // Column 0 holds the id and the titles, column 1 the figures; rows 1, 2, 6 and 7 carry
    // balance, equity, usable margin and risk.
    EXPECT_EQ(grid.GetDataCell(0, 0), QStringLiteral("8001"));
    EXPECT_EQ(grid.GetDataCell(0, 2), QStringLiteral("净值"));
    EXPECT_EQ(grid.GetDataCell(1, 1), QStringLiteral("10,000.00"));
    EXPECT_EQ(grid.GetDataCell(1, 2), QString(c.Equity));
    EXPECT_EQ(grid.GetDataCell(1, 6), QString(c.Usable));
    EXPECT_EQ(grid.GetDataCell(1, 7), QString(c.Risk));
    EXPECT_EQ(grid.ColumnTitle(0), QStringLiteral("基本信息资料"));
  }
}

}  // namespace
