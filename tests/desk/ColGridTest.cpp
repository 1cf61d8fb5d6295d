#include <gtest/gtest.h>

#include <QHeaderView>
#include <vector>

#include "Public/AnsiCodec.h"
#include "client/desk/base/UDeskSkin.h"
#include "client/desk/grids/UQVColGrid.h"
#include "client/model/USYSResources.h"

namespace {

// A grid whose rows report given directions and which records its hooks.
class TProbeGrid : public TQVColGrid {
 public:
  TProbeGrid() : TQVColGrid("TProbeGrid") {}
  std::vector<int16_t> Directions;
  std::vector<std::pair<int, int>> Clicks;
  int16_t GetRowDirection(int Row) const override {
    return Row < int(Directions.size()) ? Directions[size_t(Row)] : 0;
  }
  void DataCellDblClick(int Row, int Col) override { Clicks.push_back({Row, Col}); }
  void LoadTitles() override {
    static constexpr const char* kTitles[] = {"商品", "卖价"};
    LoadTitlesFrom(kTitles);
  }
};

TEST(ColGrid, EmptyGridKeepsOneColumnAndOneClickableRow) {
  TProbeGrid grid;
  grid.SetDataColCount(0);
  grid.SetDataRowCount(0);
  EXPECT_EQ(grid.model()->columnCount(), 1);
  EXPECT_EQ(grid.model()->rowCount(), 1);
  grid.GridDblClickCell(1, 0);
  grid.GridDblClickCell(0, 0);  // the header row
  EXPECT_EQ(grid.Clicks, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST(ColGrid, FlickerColumnsTakeTheRowDirectionColour) {
  TProbeGrid grid;
  grid.SetDataColCount(2);
  grid.SetColumnFlicker(1, true);
  grid.Directions = {1, -1, TQVColGrid::kNotTradable, 0};
  grid.SetDataRowCount(4);
  grid.ApplyLook();
  grid.FlickerActive = true;
  struct Case {
    int Row, Col;
    QColor Text;  // invalid: the view's own text colour
  } cases[] = {
      {0, 1, QColor(DeskColors::Rise)}, {1, 1, QColor(DeskColors::Fall)}, {2, 1, QColor(DeskColors::Inactive)},
      {3, 1, QColor()},
      {0, 0, QColor()}, {1, 0, QColor()},  // not a flicker column
  };
  for (const Case& c : cases) {
    const QVariant text = grid.model()->index(c.Row, c.Col).data(Qt::ForegroundRole);
    EXPECT_EQ(text.isValid() ? text.value<QColor>() : QColor(), c.Text) << c.Row << "," << c.Col;
  }
  // Bands: the first data row takes the primary colour, the second the secondary.
  EXPECT_EQ(grid.model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(DeskColors::Band));
  EXPECT_EQ(grid.model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(DeskColors::BandAlt));
}

TEST(ColGrid, TitlesFallBackToDefaultsAndAreHarvested) {
  TSYSResources resources;
  resources.SetDefault("TProbeGrid", "TProbeGrid_GridTitle(1)", true, Utf8ToGbk("Bid"));
  TProbeGrid grid;
  grid.SetDataColCount(2);
  grid.SYSResources = &resources;
  grid.LoadTitles();
  EXPECT_EQ(grid.ColumnTitle(0), QStringLiteral("商品"));
  EXPECT_EQ(grid.ColumnTitle(1), QStringLiteral("Bid"));
  EXPECT_EQ(resources.GetText("TProbeGrid", "TProbeGrid_GridTitle(0)", "?"), Utf8ToGbk("商品"));

  TProbeGrid unbound;  // no table: the defaults, nothing looked up
  unbound.SetDataColCount(2);
  unbound.LoadTitles();
  EXPECT_EQ(unbound.ColumnTitle(1), QStringLiteral("卖价"));
}

TEST(ColGrid, ClearRowsLeavesOneEmptyRow) {
  TProbeGrid grid;
  grid.SetDataColCount(3);
  grid.SetDataRowCount(5);
  grid.SetDataCell(2, 0, "x");
  grid.SetDataCell(2, 4, "y");
  grid.ClearRows();
  EXPECT_EQ(grid.DataRowCount(), 0);
  EXPECT_EQ(grid.model()->rowCount(), 1);
  EXPECT_EQ(grid.GetDataCell(2, 0), QString());
}

// A grid's columns as the trader left them come back on a fresh grid; an order that does not
// place exactly the grid's columns (it gained or lost one since) leaves the grid's own order.
TEST(ColGrid, ColumnsComeBackAsTheTraderLeftThem) {
  TProbeGrid left;
  left.SetDataColCount(3);
  left.setColumnWidth(1, 133);
  left.horizontalHeader()->moveSection(2, 0);
  EXPECT_EQ(left.ColumnOrder(), (std::vector<int>{2, 0, 1}));
  struct Case {
    std::vector<int> Order;
    std::vector<int> Expected;
  };
  for (const Case& c : {Case{left.ColumnOrder(), {2, 0, 1}}, Case{{2, 0, 1, 3}, {0, 1, 2}}, Case{{1, 1, 0}, {0, 1, 2}}}) {
    TProbeGrid fresh;
    fresh.SetDataColCount(3);
    fresh.RestoreColumns(left.ColumnWidths(), c.Order);
    EXPECT_EQ(fresh.columnWidth(1), 133);
    EXPECT_EQ(fresh.ColumnOrder(), c.Expected);
  }
  left.setColumnHidden(1, true);
  EXPECT_EQ(left.ColumnWidths()[1], 0) << "a hidden column keeps the width it is given when shown";
}

}  // namespace
