#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <set>
#include <utility>
#include <vector>

#include "DeskFixtures.h"
#include "Public/ToolsUtils.h"
#include "client/desk/base/UDeskSkin.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/quotes/UQVRateGrid.h"
#include "client/model/USYSResources.h"

namespace {

using TCellSet = std::set<std::pair<int, int>>;  // (row, column)

struct RateGridFixture : ::testing::Test {
  RateGridFixture() {
    AddDeskProduct(Feed.Products, "EURUSD", "欧元美元", 5, 0.00001);
    AddDeskProduct(Feed.Products, "USDJPY", "美元日元", 3, 0.001);
    AddDeskProduct(Feed.Products, "USDX", "美元指数", 2, 0.01, 0);
    Grid.SYSResources = &Resources;
    Grid.ApplyLook();
    Grid.SetProducts(&Feed.Products);
    Grid.LoadTitles();
    Feed.Start([this](const TTick& Tick) { Grid.ApplyTick(Tick); });
  }
  QAbstractItemModel& Model() { return *Grid.model(); }
  // The names of the rows in view, top to bottom.
  std::vector<std::string> ShownNames() {
    std::vector<std::string> names;
    for (int v = 0; v < Grid.DataRowCount(); ++v) {
      const int r = Grid.verticalHeader()->logicalIndex(v);
      if (!Grid.isRowHidden(r)) names.push_back(Grid.GetDataCell(TQVRateGrid::colName, r).toStdString());
    }
    return names;
  }
  QColor Colour(int Row, int Col, int Role) { return Model().index(Row, Col).data(Role).value<QColor>(); }

  // The cells a tick signalled as changed.
  TCellSet SignalledBy(const TTick& Tick) {
    QSignalSpy spy(&Model(), &QAbstractItemModel::dataChanged);
    Feed.Send(Tick);
    TCellSet cells;
    for (const auto& args : spy) {
      const QModelIndex from = args[0].toModelIndex(), to = args[1].toModelIndex();
      for (int r = from.row(); r <= to.row(); ++r)
        for (int c = from.column(); c <= to.column(); ++c) cells.insert({r, c});
    }
    return cells;
  }

  TSYSResources Resources;
  TQuoteFeed Feed;
  TQVRateGrid Grid;
};

TEST_F(RateGridFixture, QuotesFillPriceCellsWhateverTheSymbolCase) {
  Feed.Send(MakeTick("eurusd", 1.23456, 1.23478, 1));
  Feed.Send(MakeTick("USDJPY", 150.1, 150.125, -1));
  struct Case {
    int Row;
    const char* Bid;
    const char* Ask;
  } cases[] = {{0, "1.23456", "1.23478"}, {1, "150.100", "150.125"}, {2, "", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(Grid.GetDataCell(TQVRateGrid::colBid, c.Row), QString(c.Bid)) << c.Row;
    EXPECT_EQ(Grid.GetDataCell(TQVRateGrid::colAsk, c.Row), QString(c.Ask)) << c.Row;
  }
  EXPECT_EQ(Grid.GetDataCell(TQVRateGrid::colName, 0), QStringLiteral("欧元美元"));
}

TEST_F(RateGridFixture, ZeroAskIsBlankAndZeroBidKeepsTheDecimals) {
  Grid.ApplyTick(MakeTick("EURUSD", 0, 0));
  EXPECT_EQ(Grid.GetDataCell(TQVRateGrid::colBid, 0), QStringLiteral("0.00000"));
  EXPECT_EQ(Grid.GetDataCell(TQVRateGrid::colAsk, 0), QString());
}

TEST_F(RateGridFixture, ATickSignalsOnlyTheCellsItChanges) {
  // First quote of USDJPY: the arrow turns, both prices and their highlight change.
  EXPECT_EQ(SignalledBy(MakeTick("USDJPY", 150.1, 150.12, 1)),
            (TCellSet{{1, TQVRateGrid::colArrow}, {1, TQVRateGrid::colBid}, {1, TQVRateGrid::colAsk}}));
  // Same direction, new prices: the arrow is left alone.
  EXPECT_EQ(SignalledBy(MakeTick("USDJPY", 150.2, 150.22, 1)),
            (TCellSet{{1, TQVRateGrid::colBid}, {1, TQVRateGrid::colAsk}}));
  EXPECT_TRUE(SignalledBy(MakeTick("GBPUSD", 1.5, 1.6, 1)).empty());
}

TEST_F(RateGridFixture, PriceCellsFlashInTheDirectionColourThenFade) {
  struct Case {
    int8_t Direction;
    QColor Lit;
    QColor Text;  // the flicker text colour once the highlight is gone
  } cases[] = {{1, QColor(DeskColors::RiseFlash), QColor(DeskColors::Rise)},
               {-1, QColor(DeskColors::FallFlash), QColor(DeskColors::Fall)}};
  for (const Case& c : cases) {
    Feed.Send(MakeTick("EURUSD", 1.2, 1.2002, c.Direction));
    for (int steps = 0; steps < 3; ++steps) {
      const bool lit = steps < 2;  // lit now and after one timer step, out after two
      for (int col : {int(TQVRateGrid::colBid), int(TQVRateGrid::colAsk)}) {
        const QColor plain(col == TQVRateGrid::colBid ? DeskColors::BidCell : DeskColors::AskCell);
        EXPECT_EQ(Colour(0, col, Qt::BackgroundRole), lit ? c.Lit : plain) << int(c.Direction) << steps;
        EXPECT_EQ(Colour(0, col, Qt::ForegroundRole), lit ? QColor(DeskColors::FlashText) : c.Text)
            << int(c.Direction) << steps;
      }
      Grid.FlashTimerTimer();
    }
  }
}

TEST_F(RateGridFixture, DoubleClicksRaiseTradeAndChartEvents) {
  QSignalSpy trades(&Grid, &TQVRateGrid::OnSymbolTrade);
  QSignalSpy charts(&Grid, &TQVRateGrid::OnSymbolNewChart);
  struct Case {
    int Row, Col;
    int Trades, Charts;
    TTradeType Type;
  } cases[] = {
      {0, TQVRateGrid::colBid, 1, 0, TTradeType::ttSell},
      {0, TQVRateGrid::colAsk, 1, 0, TTradeType::ttBuy},
      {0, TQVRateGrid::colName, 1, 0, TTradeType::ttAll},
      {0, TQVRateGrid::colChart, 0, 1, {}},
      {2, TQVRateGrid::colBid, 0, 0, {}},    // not tradable
      {2, TQVRateGrid::colChart, 0, 0, {}},  // no chart for the dollar index
      {7, TQVRateGrid::colBid, 0, 0, {}},    // beyond the rows
  };
  for (const Case& c : cases) {
    trades.clear();
    charts.clear();
    Grid.GridDblClickCell(c.Row + 1, c.Col);
    ASSERT_EQ(trades.size(), c.Trades) << c.Row << "," << c.Col;
    EXPECT_EQ(charts.size(), c.Charts) << c.Row << "," << c.Col;
    if (c.Trades) EXPECT_EQ(trades[0][2].value<TTradeType>(), c.Type);
  }
  Grid.GridDblClickCell(0, TQVRateGrid::colBid);  // the header row
  EXPECT_TRUE(trades.empty());
}

TEST_F(RateGridFixture, TitlesComeFromTheTableUnderTheGridsName) {
  Resources.SetDefault("TQVRateGrid", "TQVRateGrid_GridTitle(2)", true, Utf8ToGbk("Bid"));
  Grid.LoadTitles();
  EXPECT_EQ(Grid.ColumnTitle(2), QStringLiteral("Bid"));
  EXPECT_EQ(Grid.ColumnTitle(1), QStringLiteral("商品"));
  // A title the table lacked was added with its default, ready for translation.
  EXPECT_EQ(Resources.GetText("TQVRateGrid", "TQVRateGrid_GridTitle(4)", "x"), Utf8ToGbk("图表"));
}

// The chosen product is the one the window's trade and chart actions act on: its row is the
// selected one, through a new product list too; a choice made in the tiles is not reported back.
TEST_F(RateGridFixture, ChosenProductIsTheSelectedRowThroughAReload) {
  auto selectedRows = [this] {
    std::vector<int> rows;
    for (const QModelIndex& i : Grid.selectionModel()->selectedRows()) rows.push_back(i.row());
    return rows;
  };
  EXPECT_EQ(Grid.CurrentSymbol(), "EURUSD");
  EXPECT_EQ(selectedRows(), std::vector<int>{0}) << "the first product until the trader chooses";
  QSignalSpy selected(&Grid, &TQVRateGrid::OnSymbolSelected);
  Grid.selectRow(1);
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected[0][1].value<std::string>(), "USDJPY");

  Feed.Products.Clear();  // a product push that puts a new product first
  AddDeskProduct(Feed.Products, "GBPUSD", "英镑美元", 5, 0.00001);
  AddDeskProduct(Feed.Products, "EURUSD", "欧元美元", 5, 0.00001);
  AddDeskProduct(Feed.Products, "USDJPY", "美元日元", 3, 0.001);
  AddDeskProduct(Feed.Products, "USDX", "美元指数", 2, 0.01, 0);
  Grid.Reload();
  EXPECT_EQ(Grid.CurrentSymbol(), "USDJPY");
  EXPECT_EQ(selectedRows(), std::vector<int>{2});
  EXPECT_EQ(selected.back()[1].value<std::string>(), "USDJPY");

  selected.clear();
  Grid.SelectSymbol("USDX");
  EXPECT_TRUE(selected.empty());
  EXPECT_EQ(Grid.CurrentSymbol(), "USDX");
  EXPECT_EQ(selectedRows(), std::vector<int>{3});
}

// The columns beyond the dealer's: hidden at first, filled from the product's last quote as soon
// as they are shown, then by every quote. The day's change counts from the day's first bid.
// Quotes go to the list itself here: the quote store would stamp them with the time of now.
TEST_F(RateGridFixture, OptionalColumnsShowTheLastQuoteOnceShown) {
  Grid.ClockShift = 3 * 3600;
  TTick first = MakeTick("EURUSD", 1.10000, 1.10012, 1);
  first.High = 1.10500;
  first.Low = 1.09000;
  first.Time = 1'700'000'000;
  Grid.ApplyTick(first);
  for (int c = TQVRateGrid::kFirstOptional; c < TQVRateGrid::kColumns; ++c) {
    EXPECT_FALSE(Grid.ColumnShown(c)) << c;
    EXPECT_TRUE(Grid.GetDataCell(c, 0).isEmpty()) << c;
    Grid.SetColumnShown(c, true);
  }
  EXPECT_EQ(Grid.GetDataCell(TQVRateGrid::colSpread, 0), "12");
  EXPECT_EQ(Grid.GetDataCell(TQVRateGrid::colChange, 0), "+0.00%");

  TTick later = first;
  later.Bid = 1.10550;
  later.Ask = 1.10565;
  later.Time += 60;
  TTick nextDay = later;
  nextDay.Bid = 1.10000;
  nextDay.Ask = 1.10010;
  nextDay.Time += 86400;
  struct Case {
    TTick Tick;
    const char* Spread;
    const char* Change;
  };
  for (const Case& c : {Case{later, "15", "+0.50%"}, Case{nextDay, "10", "+0.00%"}}) {
    Grid.ApplyTick(c.Tick);
    EXPECT_EQ(Grid.GetDataCell(TQVRateGrid::colSpread, 0).toStdString(), c.Spread);
    EXPECT_EQ(Grid.GetDataCell(TQVRateGrid::colChange, 0).toStdString(), c.Change);
    EXPECT_EQ(Grid.GetDataCell(TQVRateGrid::colHigh, 0), "1.10500");
    EXPECT_EQ(Grid.GetDataCell(TQVRateGrid::colLow, 0), "1.09000");
    EXPECT_EQ(Grid.GetDataCell(TQVRateGrid::colTime, 0).toStdString(), FormatUnixTime(c.Tick.Time + 3 * 3600));
  }
  // A fall is written in the falling colour.
  TTick fall = nextDay;
  fall.Bid = 1.09000;
  Grid.ApplyTick(fall);
  EXPECT_EQ(Grid.GetDataCell(TQVRateGrid::colChange, 0), "-0.91%");
  EXPECT_EQ(Colour(0, TQVRateGrid::colChange, Qt::ForegroundRole), Grid.FlickerDownColor);
}

TEST_F(RateGridFixture, SearchKeepsTheRowsWhoseSymbolOrNameHoldsTheText) {
  struct Case {
    const char* Text;
    std::vector<std::string> Shown;
  };
  const Case cases[] = {
      {"jpy", {"美元日元"}},
      {"美元", {"欧元美元", "美元日元", "美元指数"}},
      {"USDX", {"美元指数"}},
      {"GBP", {}},
      {"  ", {"欧元美元", "美元日元", "美元指数"}},
  };
  for (const Case& c : cases) {
    Grid.SetFilter(QString::fromUtf8(c.Text));
    EXPECT_EQ(ShownNames(), c.Shown) << c.Text;
  }
}

// The trader's order and hidden products are kept by symbol: a new product list keeps them, a
// product new to the list comes after the ordered ones; the hidden chosen product passes the
// choice on.
TEST_F(RateGridFixture, HiddenProductsAndTheTradersOrderOutlastANewProductList) {
  QSignalSpy selected(&Grid, &TQVRateGrid::OnSymbolSelected);
  Grid.MoveRow(Grid.IndexOfSymbol("USDX"), 0);
  EXPECT_EQ(Grid.SymbolOrder(), (std::vector<std::string>{"USDX", "EURUSD", "USDJPY"}));
  Grid.HideSymbol("eurusd");
  Grid.HideSymbol("EURUSD");
  EXPECT_EQ(Grid.HiddenSymbols(), std::vector<std::string>{"EURUSD"});
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"美元指数", "美元日元"}));
  EXPECT_EQ(Grid.CurrentSymbol(), "USDX");
  ASSERT_FALSE(selected.empty());
  EXPECT_EQ(selected.back()[1].value<std::string>(), "USDX");

  Feed.Products.Clear();
  AddDeskProduct(Feed.Products, "GBPUSD", "英镑美元", 5, 0.00001);
  AddDeskProduct(Feed.Products, "EURUSD", "欧元美元", 5, 0.00001);
  AddDeskProduct(Feed.Products, "USDJPY", "美元日元", 3, 0.001);
  AddDeskProduct(Feed.Products, "USDX", "美元指数", 2, 0.01, 0);
  Grid.Reload();
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"美元指数", "美元日元", "英镑美元"}));
  Grid.ShowAllSymbols();
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"美元指数", "欧元美元", "美元日元", "英镑美元"}));
  // Quotes still reach their rows wherever these are shown.
  Feed.Send(MakeTick("USDJPY", 150.1, 150.125, 1));
  EXPECT_EQ(Grid.GetDataCell(TQVRateGrid::colBid, Grid.IndexOfSymbol("USDJPY")), "150.100");
}

// A row pressed and dragged into the lower half of another row lands below it; a press
// released where it began moves nothing.
TEST_F(RateGridFixture, ARowDraggedOntoAnotherMovesThere) {
  Grid.resize(400, 300);
  Grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
  QWidget* rows = Grid.viewport();
  const auto send = [rows](QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Buttons) {
    QMouseEvent event(Type, At, rows->mapToGlobal(At), Button, Buttons, Qt::NoModifier);
    QApplication::sendEvent(rows, &event);
  };
  const QPoint first = Grid.visualRect(Model().index(0, TQVRateGrid::colName)).center();
  const QRect last = Grid.visualRect(Model().index(2, TQVRateGrid::colName));
  struct Case {
    QPoint To;
    std::vector<std::string> Shown;
  };
  for (const Case& c : {Case{first, {"欧元美元", "美元日元", "美元指数"}},
                        Case{last.center() + QPoint(0, last.height() / 4), {"美元日元", "美元指数", "欧元美元"}}}) {
    send(QEvent::MouseButtonPress, first, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (first + c.To) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, c.To, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, c.To, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(ShownNames(), c.Shown);
  }
  EXPECT_EQ(Grid.SymbolOrder(), (std::vector<std::string>{"USDJPY", "USDX", "EURUSD"}));
}

TEST(RateGrid, EmptyProductListLeavesOneBlankRowAndNoSelection) {
  TProducts products;
  TQVRateGrid grid;
  QSignalSpy selected(&grid, &TQVRateGrid::OnSymbolSelected);
  grid.SetProducts(&products);
  EXPECT_EQ(grid.model()->rowCount(), 1);
  EXPECT_EQ(grid.DataRowCount(), 0);
  EXPECT_TRUE(selected.empty());
  EXPECT_TRUE(grid.CurrentSymbol().empty());
}

}  // namespace
