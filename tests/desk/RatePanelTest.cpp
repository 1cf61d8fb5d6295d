#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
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
  std::vector<QPoint> Positions() const {
    std::vector<QPoint> at;
    for (int i = 0; i < Panel.TileCount(); ++i) at.push_back(Panel.Tile(i)->pos());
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
  // Tiles in product order: EURUSD, USDX (not tradable), USDJPY, XAUUSD.
  struct Case {
    int Width;
    bool Group;
    std::vector<QPoint> At;
  } cases[] = {
      {400, true, {{3, 3}, {202, 3}, {3, 118}, {3, 233}}},
      {250, true, {{3, 3}, {3, 348}, {3, 118}, {3, 233}}},
      {620, true, {{3, 3}, {202, 3}, {401, 3}, {3, 118}}},
      {120, true, {{3, 3}, {3, 118}, {3, 233}, {3, 348}}},  // narrower than a tile
      {400, false, {{3, 3}, {202, 3}, {3, 118}, {202, 118}}},
  };
  for (const Case& c : cases) {
    Panel.GroupTradable = c.Group;
    SetClientWidth(c.Width);
    EXPECT_EQ(Positions(), c.At) << c.Width << (c.Group ? " grouped" : "");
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
