/*
 * A QTableView over its own table model, which stores cell texts, pictures and per-column
 * settings. The model asks the grid for fonts and colours through virtual hooks, and the delegate
 * paints the selection and calls DrawCell for overlays. The model always keeps at least one row
 * and one column, while DataRowCount_ holds the real number of data rows. Columns marked FitsCells
 * widen as longer texts arrive and refuse drags that would cut a cell. Double-clicks are passed on
 * in grid coordinates with one header row, and converted back to data rows.
 */
#include "client/desk/grids/UQVColGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "client/desk/base/UDeskSkin.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/model/USYSResources.h"

namespace {

// Data row 0 is grid row 1 in GridDblClickCell.
constexpr int kFixedRows = 1;  // the header row
constexpr int kFixedCols = 0;
// Used until a subclass calls SetDataColCount.
constexpr int kInitialColumns = 12;

}  // namespace

// ---- The cell texts ----------------------------------------------------------------------

class TQVColGrid::TCellModel : public QAbstractTableModel {
 public:
  struct TCell {
    QString Text;
    QPixmap Picture;
    // A centred picture is drawn by the delegate in the middle of the cell instead of as a
    // decoration.
    bool Centred = false;
  };
  struct TColumn {
    QString Title;
    // Marks a column whose text takes the rise, fall or inactive colour from GetRowDirection.
    bool IsFlicker = false;
    Qt::Alignment Align = Qt::AlignLeft;
    QFont Font;
    // When empty, the title follows the cells' alignment.
    Qt::Alignment TitleAlign = {};
    // Marks a column that grows to fit its cells (see FitCell and KeepCellsWhole).
    bool FitsCells = false;
    // The most characters of a text measured into the column since it was last fitted whole.
    qsizetype MeasuredChars = 0;
  };

  explicit TCellModel(TQVColGrid* Grid) : QAbstractTableModel(Grid), Grid_(Grid) {}

  int rowCount(const QModelIndex& Parent = {}) const override {
    // The table is flat: a valid parent has no children.
    return Parent.isValid() ? 0 : int(Rows.size());
  }
  int columnCount(const QModelIndex& Parent = {}) const override {
    return Parent.isValid() ? 0 : int(Columns.size());
  }
  Qt::ItemFlags flags(const QModelIndex&) const override {
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  }

  QVariant data(const QModelIndex& Index, int Role) const override {
    if (!Index.isValid()) return {};
    const int col = Index.column(), row = Index.row();
    const TCell& cell = Rows[size_t(row)][size_t(col)];
    switch (Role) {
      case Qt::DisplayRole:
        return cell.Text;
      case Qt::DecorationRole:
        // Centred pictures are left to the delegate so that they are not drawn twice.
        return cell.Picture.isNull() || cell.Centred ? QVariant() : QVariant(cell.Picture);
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(Columns[size_t(col)].Align | Qt::AlignVCenter);
      case Qt::FontRole: {
        QFont font = Columns[size_t(col)].Font;
        // Each cell gets a copy of the column font, which the subclass may change.
        Grid_->GetCellFont(col, row, font);
        return font;
      }
      case Qt::BackgroundRole:
      case Qt::ForegroundRole: {
        QColor back, text;
        Grid_->GetCellColor(col, row, back, text);
        const QColor& c = Role == Qt::BackgroundRole ? back : text;
        // An invalid colour returns no value, so the view's default applies.
        return c.isValid() ? QVariant(c) : QVariant();
      }
      default:
        return {};
    }
  }

  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override {
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= columnCount()) return {};
    const TColumn& column = Columns[size_t(Section)];
    switch (Role) {
      case Qt::DisplayRole:
        return column.Title;
      case Qt::TextAlignmentRole:
        // A column aligned right with no title alignment gets a right-aligned title.
        return QVariant::fromValue((column.TitleAlign ? column.TitleAlign : column.Align) | Qt::AlignVCenter);
      case Qt::FontRole: {
        QFont font = Grid_->horizontalHeader()->font();
        Grid_->GetTitleFont(Section, font);
        return font;
      }
      default:
        return {};
    }
  }

  void Resize(int RowCount, int ColCount) {
    // A change in the number of columns resets the model because every row changes width. New
    // columns are left-aligned in the grid's font.
    if (ColCount != columnCount()) {
      beginResetModel();
      Columns.resize(size_t(ColCount), TColumn{{}, false, Qt::AlignLeft, Grid_->font()});
      for (auto& r : Rows) r.resize(size_t(ColCount));
      endResetModel();
    }
    const int rows = rowCount();
    if (RowCount > rows) {
      // Rows are inserted, not reset, so the view keeps its selection when the grid grows.
      beginInsertRows({}, rows, RowCount - 1);
      Rows.resize(size_t(RowCount), std::vector<TCell>(size_t(ColCount)));
      endInsertRows();
    } else if (RowCount < rows) {
      beginRemoveRows({}, RowCount, rows - 1);
      Rows.resize(size_t(RowCount));
      endRemoveRows();
    }
  }

  bool Valid(int Col, int Row) const {
    return Row >= 0 && Row < rowCount() && Col >= 0 && Col < columnCount();
  }

  void CellChanged(int Col, int Row) {
    const QModelIndex i = index(Row, Col);
    emit dataChanged(i, i);
  }

  void ColumnsChanged() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

  void RowsRepaint(int First, int Last) {
    // An empty range or a table with no columns would make invalid indexes.
    if (Last < First || columnCount() == 0) return;
    emit dataChanged(index(First, 0), index(Last, columnCount() - 1));
  }

  std::vector<std::vector<TCell>> Rows;
  std::vector<TColumn> Columns;

 private:
  TQVColGrid* Grid_;
};

// ---- Painting: selection under the grid's own colours, pictures, subclass overlays ------

class TQVColGrid::TCellDelegate : public QStyledItemDelegate {
 public:
  TCellDelegate(TQVColGrid* Grid) : QStyledItemDelegate(Grid), Grid_(Grid) {}
  // Changed through SetSelectionColor.
  QColor Selection{DeskColors::Selection};

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QStyleOptionViewItem opt(Option);
    initStyleOption(&opt, Index);
    const bool selected = opt.state & QStyle::State_Selected;
    // The style must not draw its own highlight over the colours chosen below.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    const int col = Index.column(), row = Index.row();
    // A selected row keeps the colours a cell chose for itself (the quote highlight, the
    // bid and ask backgrounds); only band and plain cells take the selection colour.
    QColor back, text;
    Grid_->GetCellColor(col, row, back, text);
    // A plain cell has no colour of its own or only a band colour.
    const bool plain = !back.isValid() || back == Grid_->BandPrimary || back == Grid_->BandSecondary;
    if (selected && plain) opt.backgroundBrush = Selection;
    // Without any brush the cell would show what was painted beneath it.
    if (!opt.backgroundBrush.style() || opt.backgroundBrush.style() == Qt::NoBrush)
      opt.backgroundBrush = Grid_->palette().base();
    Painter->fillRect(opt.rect, opt.backgroundBrush);
    // Drawn from this option as it stands: the base class would read the band colour back
    // from the model and paint it over the selection.
    opt.backgroundBrush = Qt::NoBrush;
    const QWidget* view = opt.widget;
    (view ? view->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &opt, Painter, view);
    // Cells that keep their own colours would hide the selection: the whole row is also ruled
    // above and below in a light shade of the selection colour.
    if (selected) {
      Painter->save();
      Painter->setPen(Selection.lighter(170));
      Painter->drawLine(opt.rect.topLeft(), opt.rect.topRight());
      Painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
      Painter->restore();
    }

    // Centred pictures go over the text and under the subclass overlay.
    const auto& cell = Grid_->Model_->Rows[size_t(row)][size_t(col)];
    if (cell.Centred && !cell.Picture.isNull()) {
      const QSize size = cell.Picture.deviceIndependentSize().toSize();
      QRect r(QPoint(0, 0), size);
      r.moveCenter(opt.rect.center());
      Painter->drawPixmap(r, cell.Picture);
    }
    Painter->save();
    // save and restore keep the subclass's painter changes out of the next cell.
    Painter->setRenderHint(QPainter::Antialiasing);
    Grid_->DrawCell(*Painter, opt.rect, col, row);
    Painter->restore();
  }

 private:
  TQVColGrid* Grid_;
};

// ---- The grid --------------------------------------------------------------------------

TQVColGrid::TQVColGrid(const char* ResourceOwner, QWidget* Parent)
    : QTableView(Parent), ResourceOwner(ResourceOwner), Model_(new TCellModel(this)) {
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  horizontalHeader()->setFont(font());
  setModel(Model_);
  setItemDelegate(new TCellDelegate(this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setShowGrid(true);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // The trader may drag a column to another place; the cells keep their columns.
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setMinimumSectionSize(8);
  // One blank row and twelve columns until a subclass sets its sizes.
  Model_->Resize(1, kInitialColumns);
  SetRowHeights(19, 19);

  connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& Index) {
    // Converted to grid coordinates: model row 0 becomes grid row 1, which GridDblClickCell turns
    // back into data row 0.
    GridDblClickCell(Index.row() + kFixedRows, Index.column() + kFixedCols);
  });
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& Current, const QModelIndex&) {
            // The placeholder row of an empty grid is not reported as selected.
            if (Current.isValid() && Current.row() < DataRowCount_) DataRowSelected(Current.row());
          });
  connect(horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int Col, int, int NewWidth) { KeepCellsWhole(Col, NewWidth); });
}

TQVColGrid::~TQVColGrid() = default;

void TQVColGrid::SetDataRowCount(int Value) {
  // Negative counts become 0, but the model keeps one row so that the header and column widths
  // remain.
  DataRowCount_ = std::max(Value, 0);
  Model_->Resize(std::max(Value, 1), Model_->columnCount());
}

void TQVColGrid::SetDataColCount(int Value) {
  DataColCount_ = std::max(Value, 0);
  Model_->Resize(Model_->rowCount(), std::max(Value, 1));
}

void TQVColGrid::SetFontSize(int Points) {
  for (auto& c : Model_->Columns) c.Font.setPointSize(Points);
  Model_->RowsRepaint(0, Model_->rowCount() - 1);
  FitCellColumns();
}

void TQVColGrid::SetFontBold(bool Bold) {
  for (auto& c : Model_->Columns) c.Font.setBold(Bold);
  Model_->RowsRepaint(0, Model_->rowCount() - 1);
  FitCellColumns();
}

bool TQVColGrid::SetDataCell(int Col, int Row, const QString& Text) {
  if (!Model_->Valid(Col, Row)) return false;
  QString& cell = Model_->Rows[size_t(Row)][size_t(Col)].Text;
  // An unchanged text emits nothing and returns false, so callers can tell that nothing changed.
  if (cell == Text) return false;
  cell = Text;
  Model_->CellChanged(Col, Row);
  // A column that measured "123.45" (6 characters) does not measure "123.46" again, but does
  // measure "1234.50".
  if (Text.size() > Model_->Columns[size_t(Col)].MeasuredChars) FitCell(Col, Row);
  return true;
}

QString TQVColGrid::GetDataCell(int Col, int Row) const {
  return Model_->Valid(Col, Row) ? Model_->Rows[size_t(Row)][size_t(Col)].Text : QString();
}

void TQVColGrid::SetDataCellPicture(int Col, int Row, const QPixmap& Picture, bool Centred) {
  if (!Model_->Valid(Col, Row)) return;
  auto& cell = Model_->Rows[size_t(Row)][size_t(Col)];
  cell.Picture = Picture;
  cell.Centred = Centred;
  Model_->CellChanged(Col, Row);
  // A picture always has its cell measured, since its width is not counted in characters.
  FitCell(Col, Row);
}

void TQVColGrid::SetColumnTitle(int Col, const QString& Text) {
  if (Col < 0 || Col >= Model_->columnCount()) return;
  Model_->Columns[size_t(Col)].Title = Text;
  Model_->ColumnsChanged();
  // A new title may widen the column, but never narrows it.
  FitTitle(Col);
}

// A title is never cut: its column grows to hold it (translations are often longer).
void TQVColGrid::FitTitle(int Col) {
  const int needed = TitleWidth(Col);
  if (columnWidth(Col) < needed) setColumnWidth(Col, needed);
}

int TQVColGrid::TitleWidth(int Col) const {
  // 10 pixels of padding around the title text.
  return horizontalHeader()->fontMetrics().horizontalAdvance(ColumnTitle(Col)) + 10;
}

QString TQVColGrid::ColumnTitle(int Col) const {
  return Col >= 0 && Col < Model_->columnCount() ? Model_->Columns[size_t(Col)].Title : QString();
}

void TQVColGrid::SetColumnFlicker(int Col, bool Flag) {
  if (Col >= 0 && Col < Model_->columnCount()) Model_->Columns[size_t(Col)].IsFlicker = Flag;
}

bool TQVColGrid::IsColumnFlicker(int Col) const {
  return Col >= 0 && Col < Model_->columnCount() && Model_->Columns[size_t(Col)].IsFlicker;
}

void TQVColGrid::SetColumnAlignment(int Col, Qt::Alignment Horizontal) {
  if (Col < 0 || Col >= Model_->columnCount()) return;
  Model_->Columns[size_t(Col)].Align = Horizontal;
  Model_->ColumnsChanged();
}

void TQVColGrid::SetTitleAlignment(int Col, Qt::Alignment Horizontal) {
  if (Col < 0 || Col >= Model_->columnCount()) return;
  Model_->Columns[size_t(Col)].TitleAlign = Horizontal;
  Model_->ColumnsChanged();
}

void TQVColGrid::SetColumnFont(int Col, const QFont& Font) {
  if (Col < 0 || Col >= Model_->columnCount()) return;
  Model_->Columns[size_t(Col)].Font = Font;
  // Only a fitting column is widened for the new font.
  if (Model_->Columns[size_t(Col)].FitsCells) FitColumnToCells(Col);
}

void TQVColGrid::SetColumnWidths(const std::vector<int>& Widths) {
  for (size_t i = 0; i < Widths.size(); ++i) setColumnWidth(int(i), Widths[i]);
}

void TQVColGrid::FitColumnToCells(int Col) {
  if (Col < 0 || Col >= Model_->columnCount()) return;
  // Never narrows the column.
  setColumnWidth(Col, std::max(columnWidth(Col), sizeHintForColumn(Col)));
}

void TQVColGrid::SetColumnFitsCells(int Col, bool Flag) {
  if (Col < 0 || Col >= Model_->columnCount()) return;
  Model_->Columns[size_t(Col)].FitsCells = Flag;
  if (Flag) FitColumnToCells(Col);
}

void TQVColGrid::FitCellColumns() {
  for (int c = 0; c < Model_->columnCount(); ++c)
    if (Model_->Columns[size_t(c)].FitsCells) FitColumnToCells(c);
}

// One cell at a time, so that a quote costs the width of the text it wrote, not of the column;
// and only a text longer than any measured before, since figures are written in digits of one
// width: a quote that changes a price or a profit but not its length is not measured again.
void TQVColGrid::FitCell(int Col, int Row) {
  TCellModel::TColumn& Column = Model_->Columns[size_t(Col)];
  if (!Column.FitsCells) return;
  // The count is raised even when the column is already wide enough, so the same length is not
  // measured again.
  Column.MeasuredChars = std::max(Column.MeasuredChars, Model_->Rows[size_t(Row)][size_t(Col)].Text.size());
  // One extra pixel for the grid line.
  const int needed = sizeHintForIndex(Model_->index(Row, Col)).width() + (showGrid() ? 1 : 0);
  if (columnWidth(Col) < needed) setColumnWidth(Col, needed);
}

// A drag narrower than the widest cell or the title stops there: an elided figure misleads.
void TQVColGrid::KeepCellsWhole(int Col, int NewWidth) {
  if (Col < 0 || Col >= Model_->columnCount() || !Model_->Columns[size_t(Col)].FitsCells) return;
  const int needed = std::max(sizeHintForColumn(Col), TitleWidth(Col));
  if (NewWidth < needed) setColumnWidth(Col, needed);
}

void TQVColGrid::RepaintCell(int Col, int Row) {
  if (Model_->Valid(Col, Row)) Model_->CellChanged(Col, Row);
}

std::string TQVColGrid::GlobalText(const std::string& Key, const std::string& Default) const {
  return SYSResources ? SYSResources->GetText("", Key, Default) : Default;
}

std::string TQVColGrid::OwnText(const std::string& Key, const std::string& Default) const {
  // An empty owner falls back to the default without a lookup.
  if (!SYSResources || ResourceOwner.empty()) return Default;
  return SYSResources->GetText(ResourceOwner, Key, Default);
}

// 0 means no direction, so no flicker colour is applied.
int16_t TQVColGrid::GetRowDirection(int) const { return 0; }
void TQVColGrid::DataCellDblClick(int, int) {}
void TQVColGrid::DataRowSelected(int) {}
void TQVColGrid::LoadTitles() {}
void TQVColGrid::GetCellFont(int, int, QFont&) const {}
void TQVColGrid::GetTitleFont(int, QFont&) const {}
void TQVColGrid::DrawCell(QPainter&, const QRect&, int, int) const {}

void TQVColGrid::ClearRows() {
  DataRowCount_ = 0;
  // Resize keeps the surviving row's contents, so row 0 is emptied cell by cell below.
  Model_->Resize(1, Model_->columnCount());
  for (int c = 0; c < Model_->columnCount(); ++c) {
    Model_->Rows[0][size_t(c)] = {};
    Model_->CellChanged(c, 0);
  }
}

void TQVColGrid::GridDblClickCell(int GridRow, int GridCol) {
  if (GridRow >= kFixedRows) DataCellDblClick(GridRow - kFixedRows, GridCol - kFixedCols);
}

void TQVColGrid::SelectDataRow(int DataRow) {
  if (DataRow < 0 || DataRow >= DataRowCount_) {
    selectionModel()->clear();
    return;
  }
  // setCurrentIndex reports a row change only when the row really changes, so re-selecting the
  // current row calls DataRowSelected directly.
  const bool wasCurrent = currentIndex().row() == DataRow;
  selectionModel()->setCurrentIndex(Model_->index(DataRow, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (wasCurrent) DataRowSelected(DataRow);
}

void TQVColGrid::GetCellColor(int Col, int Row, QColor& Back, QColor& Text) const {
  // Even model rows use BandPrimary and odd rows BandSecondary.
  if (Bands) Back = Row % 2 == 0 ? BandPrimary : BandSecondary;
  if (!FlickerActive || !IsColumnFlicker(Col)) return;
  // -1 colours the text for a fall, 1 for a rise, and kNotTradable greys it.
  switch (GetRowDirection(Row)) {
    case -1:
      Text = FlickerDownColor;
      break;
    case 1:
      Text = FlickerUpColor;
      break;
    case kNotTradable:
      Text = InactiveTextColor();
      break;
    default:
      break;
  }
}

// The greyed text of products that may not be traded, the same under every skin.
QColor TQVColGrid::InactiveTextColor() const { return QColor(DeskColors::Inactive); }

QString TQVColGrid::SideText(int itype) {
  // Loaded on first use from the global "Sell" and "Buy" texts. itype 0 means sell; any other
  // value means buy.
  if (SellText_.isEmpty() && BuyText_.isEmpty()) {
    SellText_ = GbkToQString(GlobalText("Sell", QStringToGbk(QStringLiteral("卖出"))));
    BuyText_ = GbkToQString(GlobalText("Buy", QStringToGbk(QStringLiteral("买入"))));
  }
  return itype == 0 ? SellText_ : BuyText_;
}

void TQVColGrid::SetSelectionColor(const QColor& Color) {
  // The delegate installed in the constructor is always a TCellDelegate.
  static_cast<TCellDelegate*>(itemDelegate())->Selection = Color;
  viewport()->update();
}

void TQVColGrid::SetRowHeights(int Row, int Header) {
  // The minimum is capped at 8 so that rows shorter than the default minimum are allowed.
  verticalHeader()->setMinimumSectionSize(std::min(Row, 8));
  verticalHeader()->setDefaultSectionSize(Row);
  horizontalHeader()->setFixedHeight(Header);
}

int TQVColGrid::ColumnsWidth(int Extra) const {
  int width = Extra;
  for (int c = 0; c < Model_->columnCount(); ++c) width += columnWidth(c);
  return width;
}

std::vector<int> TQVColGrid::ColumnWidths() const {
  std::vector<int> widths;
  // Hidden columns are saved as 0, and RestoreColumns leaves a 0 width alone.
  for (int c = 0; c < Model_->columnCount(); ++c) widths.push_back(isColumnHidden(c) ? 0 : columnWidth(c));
  return widths;
}

std::vector<int> TQVColGrid::ColumnOrder() const {
  std::vector<int> order;
  // Entry v is the logical column shown at visual position v.
  for (int v = 0; v < Model_->columnCount(); ++v) order.push_back(horizontalHeader()->logicalIndex(v));
  return order;
}

void TQVColGrid::RestoreColumns(const std::vector<int>& Widths, const std::vector<int>& Order) {
  const int columns = Model_->columnCount();
  for (int c = 0; c < columns && c < int(Widths.size()); ++c)
    if (Widths[size_t(c)] > 0) setColumnWidth(c, Widths[size_t(c)]);
  std::vector<int> sorted = Order;
  // Order is applied only when it is a permutation of 0..columns-1, such as {2,0,1} for three
  // columns. A wrong length or a duplicate leaves the order as it is.
  std::sort(sorted.begin(), sorted.end());
  if (int(sorted.size()) != columns) return;
  for (int v = 0; v < columns; ++v)
    if (sorted[size_t(v)] != v) return;
  // Going through v in increasing order, each move puts Order[v] at position v without disturbing
  // the positions already placed.
  for (int v = 0; v < columns; ++v) horizontalHeader()->moveSection(horizontalHeader()->visualIndex(Order[size_t(v)]), v);
}

void TQVColGrid::ApplyLook() {
  setFrameShape(QFrame::NoFrame);
  SetRowHeights(21, 18);
  Bands = true;
  BandPrimary = QColor(DeskColors::Band);
  BandSecondary = QColor(DeskColors::BandAlt);
  FlickerUpColor = QColor(DeskColors::Rise);
  FlickerDownColor = QColor(DeskColors::Fall);
  const QString song = QStringLiteral("宋体");
  for (auto& c : Model_->Columns) {
    // Replaces any font set per column, including one from SetColumnFont.
    c.Font = QFont(song, 11);
  }
  QFont header(song, 9);
  horizontalHeader()->setFont(header);
  QPalette pal = horizontalHeader()->palette();
  pal.setColor(QPalette::ButtonText, QApplication::palette().color(QPalette::WindowText));
  horizontalHeader()->setPalette(pal);
  QFont own = font();
  own.setPointSize(11);
  setFont(own);
  SetSelectionColor(QColor(DeskColors::Selection));
  Model_->ColumnsChanged();
  // Titles are refitted first because the header font has changed, and then the cell columns are
  // refitted.
  for (int c = 0; c < Model_->columnCount(); ++c) FitTitle(c);
  FitCellColumns();
  Model_->RowsRepaint(0, Model_->rowCount() - 1);
}

void TQVColGrid::LoadTitlesFrom(std::span<const char* const> Defaults) {
  // Limited by both the data columns and the defaults given.
  for (int i = 0; i < DataColCount_ && i < int(Defaults.size()); ++i) {
    // For example "Owner_GridTitle(0)" for the first column.
    const std::string key = ResourceOwner + "_GridTitle(" + std::to_string(i) + ")";
    SetColumnTitle(i, GbkToQString(OwnText(key, QStringToGbk(QString::fromUtf8(Defaults[size_t(i)])))));
  }
}
