#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <set>
#include <vector>

#include "DeskFixtures.h"
#include "client/desk/quotes/UQVRatePanel.h"
#include "client/desk/quotes/UQVTickControl.h"

namespace {

TEST(BigFigure, SplitsThePriceTextByItsDecimals) {
  struct Case {
    const char* Text;
    int Digits;
    const char* Head;
    const char* Big;
    const char* Tail;
  } cases[] = {
      {"1.23456", 5, "1.23", "45", "6"},
      {"4892.78", 2, "4892", ".7", "8"},
      {"1234.5", 1, "1234", ".5", ""},
      {"150.125", 3, "150.", "12", "5"},
      {"7", 0, "", "7", ""},  // shorter than the big part
  };
  for (const Case& c : cases) {
    const TBigFigure f = SplitBigFigure(c.Text, c.Digits);
    EXPECT_EQ(f.Head, c.Head) << c.Text;
    EXPECT_EQ(f.Big, c.Big) << c.Text;
    EXPECT_EQ(f.Tail, c.Tail) << c.Text;
  }
}

struct PanelFixture : ::testing::Test {
  PanelFixture() {
    AddDeskProduct(Products, "EURUSD", "欧元美元", 5, 0.00001);
    AddDeskProduct(Products, "USDX", "美元指数", 2, 0.01, 0);
    AddDeskProduct(Products, "USDJPY", "美元日元", 3, 0.001);
    AddDeskProduct(Products, "XAUUSD", "黄金", 2, 0.01);
    Panel.SetProducts(&Products);
    Panel.show();
  }
  // Resizes the panel so that its client area is Width wide.
  void SetClientWidth(int Width) {
    Panel.resize(Width + Panel.width() - Panel.viewport()->width(), 800);
    QCoreApplication::processEvents();
  }
  // Each tile's column and row, counted over the distinct left and top edges of the tiles.
  std::vector<QPoint> Cells() const {
    std::set<int> lefts, tops;
    for (int i = 0; i < Panel.TileCount(); ++i) {
      lefts.insert(Panel.Tile(i)->x());
      tops.insert(Panel.Tile(i)->y());
    }
    std::vector<QPoint> at;
    for (int i = 0; i < Panel.TileCount(); ++i)
      at.push_back({int(std::distance(lefts.begin(), lefts.find(Panel.Tile(i)->x()))),
                    int(std::distance(tops.begin(), tops.find(Panel.Tile(i)->y())))});
    return at;
  }
  // The tiles whose frame, along the left edge, is the skin's accent.
  std::vector<int> Framed() const {
    std::vector<int> framed;
    for (int i = 0; i < Panel.TileCount(); ++i) {
      const QImage image = Panel.Tile(i)->grab().toImage();
      if (image.pixelColor(0, image.height() / 2) == QColor(DeskColors::Accent)) framed.push_back(i);
    }
    return framed;
  }

  TProducts Products;
  TQVRatePanel Panel;
};

TEST_F(PanelFixture, TilesFollowTheWidthAndTheGrouping) {
  // Tiles in product order: EURUSD, USDX (not tradable), USDJPY, XAUUSD; cells as (column, row).
  struct Case {
    int Width;
    bool Group;
    std::vector<QPoint> At;
  } cases[] = {
      {400, true, {{0, 0}, {1, 0}, {0, 1}, {0, 2}}},  // two columns: the tradable ones on the left
      {250, true, {{0, 0}, {0, 3}, {0, 1}, {0, 2}}},  // one column: the tradable ones first
      {620, true, {{0, 0}, {1, 0}, {2, 0}, {0, 1}}},
      {120, true, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},  // narrower than a tile
      {400, false, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    Panel.GroupTradable = c.Group;
    SetClientWidth(c.Width);
    EXPECT_EQ(Cells(), c.At) << c.Width << (c.Group ? " grouped" : "");
  }
}

// The main window's quote area is about 386 pixels wide inside: two columns, not one beside an
// empty strip.
TEST_F(PanelFixture, TilesFillTheWidthInAsManyColumnsAsFit) {
  Panel.GroupTradable = false;
  struct Case {
    int Width;
    int Columns;
  } cases[] = {{200, 1}, {386, 2}, {400, 2}, {620, 3}, {760, 4}};
  for (const Case& c : cases) {
    SetClientWidth(c.Width);
    std::set<int> lefts;
    int right = 0;
    for (int i = 0; i < Panel.TileCount(); ++i) {
      const QRect tile = Panel.Tile(i)->geometry();
      lefts.insert(tile.left());
      right = std::max(right, tile.right() + 1);
      EXPECT_GE(tile.width(), TQVTickControl::kMinWidth) << c.Width;
    }
    EXPECT_EQ(int(lefts.size()), c.Columns) << c.Width;
    EXPECT_EQ(*lefts.begin(), 3) << c.Width;
    EXPECT_EQ(right, c.Width - 3) << c.Width << ": the tiles end at the right margin";
    // Side by side, one pixel apart.
    for (int i = 0; i < Panel.TileCount(); ++i) {
      const QRect tile = Panel.Tile(i)->geometry();
      if (tile.right() + 1 < right) EXPECT_TRUE(lefts.count(tile.right() + 2)) << c.Width << " tile " << i;
    }
  }
}

TEST_F(PanelFixture, TicksReachTheTileOfTheirProduct) {
  EXPECT_EQ(Panel.CurrentSymbol(), "EURUSD");
  Panel.ApplyTick(MakeTick("usdjpy", 150.1, 150.12, 1));
  EXPECT_EQ(Panel.Tile(2)->CurrentTick.Bid, 150.1);
  EXPECT_EQ(Panel.Tile(2)->CurrentTick.Direction, 1);
  EXPECT_EQ(Panel.Tile(0)->CurrentTick.Bid, 0);
}

// The tiles outlive the records they were made from: a product push replaces every record
// before the panel hears of it, and ticks keep arriving meanwhile.
TEST_F(PanelFixture, TilesKeepTheirSymbolsWhenTheProductRecordsAreReplaced) {
  Products.Clear();
  AddDeskProduct(Products, "GBPUSD", "英镑美元", 5, 0.00001);
  AddDeskProduct(Products, "AUDUSD", "澳元美元", 5, 0.00001);
  EXPECT_EQ(Panel.IndexOfSymbol("EURUSD"), 0);
  EXPECT_EQ(Panel.IndexOfSymbol("GBPUSD"), -1);
  Panel.ApplyTick(MakeTick("USDJPY", 150.1, 150.12, 1));
  EXPECT_EQ(Panel.Tile(2)->CurrentTick.Bid, 150.1);
  Panel.Reload();
  EXPECT_EQ(Panel.TileCount(), 2);
  EXPECT_EQ(Panel.IndexOfSymbol("AUDUSD"), 1);
}

TEST_F(PanelFixture, TileClicksTradeChartOrSelect) {
  QSignalSpy trades(&Panel, &TQVRatePanel::OnSymbolTrade);
  QSignalSpy charts(&Panel, &TQVRatePanel::OnSymbolNewChart);
  QSignalSpy selections(&Panel, &TQVRatePanel::OnSymbolSelected);
  // Every click that does something chooses the tile's product first.
  struct Case {
    int Tile;
    QPoint At;  // a negative x counts from the tile's right edge
    int Trades, Charts, Selections;
  } cases[] = {
      {0, {40, 50}, 1, 0, 1},   // bid half
      {0, {150, 50}, 1, 0, 1},  // ask half
      {2, {-10, 10}, 0, 1, 1},  // chart box
      {2, {40, 10}, 0, 0, 1},   // title bar
      {1, {40, 50}, 0, 0, 0},   // not tradable: the price halves do nothing
      {1, {40, 10}, 0, 0, 1},
      {1, {-10, 10}, 0, 0, 0},  // no chart for the dollar index
  };
  for (const Case& c : cases) {
    trades.clear();
    charts.clear();
    selections.clear();
    TQVTickControl* tile = Panel.Tile(c.Tile);
    QTest::mouseClick(tile, Qt::LeftButton, {}, {c.At.x() < 0 ? tile->width() + c.At.x() : c.At.x(), c.At.y()});
    EXPECT_EQ(trades.size(), c.Trades) << c.Tile << " " << c.At.x() << "," << c.At.y();
    EXPECT_EQ(charts.size(), c.Charts) << c.Tile << " " << c.At.x() << "," << c.At.y();
    EXPECT_EQ(selections.size(), c.Selections) << c.Tile << " " << c.At.x() << "," << c.At.y();
  }
  EXPECT_EQ(Panel.CurrentSymbol(), "USDX");
}

TEST_F(PanelFixture, ChosenTileIsFramedAndStaysChosenThroughAReload) {
  SetClientWidth(400);
  EXPECT_EQ(Framed(), std::vector<int>{0}) << "the first product until the trader chooses";
  QTest::mouseClick(Panel.Tile(2), Qt::LeftButton, {}, {40, 10});
  EXPECT_EQ(Framed(), std::vector<int>{2});
  QSignalSpy selections(&Panel, &TQVRatePanel::OnSymbolSelected);
  Panel.SelectSymbol("XAUUSD");  // chosen in the quote list
  EXPECT_TRUE(selections.empty());
  EXPECT_EQ(Framed(), std::vector<int>{3});
  Panel.Reload();
  EXPECT_EQ(Panel.CurrentSymbol(), "XAUUSD");
  EXPECT_EQ(Framed(), std::vector<int>{3});
}

// A product push may arrive inside a tile's click (an order dialog waits there) and rebuild the
// tiles: the clicked tile outlives its own handler and goes afterwards.
TEST_F(PanelFixture, TilesRebuiltFromInsideATilesClickGoOnlyAfterIt) {
  const QPointer<TQVTickControl> Clicked = Panel.Tile(0);
  bool AliveInHandler = false;
  QObject::connect(&Panel, &TQVRatePanel::OnSymbolSelected, [&] {
    Panel.Reload();
    AliveInHandler = !Clicked.isNull();
  });
  QTest::mouseClick(Clicked, Qt::LeftButton, {}, {40, 10});
  EXPECT_TRUE(AliveInHandler);
  ASSERT_EQ(Panel.TileCount(), 4);
  EXPECT_NE(Panel.Tile(0), Clicked.data());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Clicked.isNull());
}

}  // namespace
