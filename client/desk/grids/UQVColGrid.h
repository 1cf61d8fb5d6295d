// The base of every tabular view of the desk: a read-only table over a model of cell texts.
// Subclasses write display strings into data cells (row 0 is the first row under the header);
// writing a cell signals only that cell, so a quote repaints just what it changed.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QTableView>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TSYSResources;

class TQVColGrid : public QTableView {
  Q_OBJECT

 public:
  // The direction a subclass reports for a product that may not be traded.
  static constexpr int16_t kNotTradable = 100;

  explicit TQVColGrid(const char* ResourceOwner, QWidget* Parent = nullptr);
  ~TQVColGrid() override;

  bool ReadOnly() const { return true; }
  int DataRowCount() const { return DataRowCount_; }
  void SetDataRowCount(int Value);
  int DataColCount() const { return DataColCount_; }
  void SetDataColCount(int Value);
  bool FlickerActive = false;
  QColor FlickerUpColor = Qt::blue;
  QColor FlickerDownColor = Qt::red;
  void SetFontSize(int Points);
  void SetFontBold(bool Bold);

  std::string ResourceOwner;
  TSYSResources* SYSResources = nullptr;  // not owned

  // True when the text changed (and only then is the cell signalled).
  bool SetDataCell(int Col, int Row, const QString& Text);
  QString GetDataCell(int Col, int Row) const;
  // A picture drawn before the text, vertically centred; a null pixmap removes it.
  void SetDataCellPicture(int Col, int Row, const QPixmap& Picture, bool Centred = false);
  void SetColumnTitle(int Col, const QString& Text);
  QString ColumnTitle(int Col) const;
  void SetColumnFlicker(int Col, bool Flag);
  bool IsColumnFlicker(int Col) const;
  void SetColumnAlignment(int Col, Qt::Alignment Horizontal);
  // The title's own alignment; until set, the title aligns as the column's cells.
  void SetTitleAlignment(int Col, Qt::Alignment Horizontal);
  void SetColumnFont(int Col, const QFont& Font);
  void SetColumnWidths(const std::vector<int>& Widths);
  // Widens a column until its widest cell shows whole; never narrows it.
  void FitColumnToCells(int Col);
  // A column that grows with every wider text written into it and that the trader cannot drag
  // narrower than its widest cell; a width dragged wider is kept.
  void SetColumnFitsCells(int Col, bool Flag);
  // Asks the view to repaint one cell without changing its text.
  void RepaintCell(int Col, int Row);

  std::string GlobalText(const std::string& Key, const std::string& Default) const;
  std::string OwnText(const std::string& Key, const std::string& Default) const;

  // Row bands: data rows alternate, the first taking the primary colour.
  bool Bands = false;
  QColor BandPrimary;
  QColor BandSecondary;

  virtual int16_t GetRowDirection(int DataRow) const;
  virtual void DataCellDblClick(int DataRow, int DataCol);
  virtual void DataRowSelected(int DataRow);
  virtual void ClearRows();
  virtual void ApplyLook();
  virtual void LoadTitles();
  // The colours of a data cell; invalid colours leave the view's own.
  virtual void GetCellColor(int Col, int Row, QColor& Back, QColor& Text) const;
  virtual void GetCellFont(int Col, int Row, QFont& Font) const;
  virtual void GetTitleFont(int Col, QFont& Font) const;
  // Drawn over a data cell after the view painted it.
  virtual void DrawCell(QPainter& Painter, const QRect& Rect, int Col, int Row) const;

  void GridDblClickCell(int GridRow, int GridCol);
  // Makes a data row the current and selected one, as a click would, and reports it through
  // DataRowSelected even when it was current already; beyond the rows, nothing is selected.
  void SelectDataRow(int DataRow);
  void SetSelectionColor(const QColor& Color);
  void SetRowHeights(int Row, int Header);
  // The width of all columns plus Extra, for hosts that size the grid to its columns.
  int ColumnsWidth(int Extra) const;
  // The columns as the trader left them: each column's width (0 for a hidden one), and the
  // column shown at each place, left to right.
  std::vector<int> ColumnWidths() const;
  std::vector<int> ColumnOrder() const;
  // Widths above 0 are applied to their columns; an order only when it places exactly this
  // grid's columns (a grid that gained or lost a column keeps its own order).
  void RestoreColumns(const std::vector<int>& Widths, const std::vector<int>& Order);

 protected:
  // The titles from OwnText with the keys "<owner>_GridTitle(i)" over the defaults.
  void LoadTitlesFrom(std::span<const char* const> Defaults);
  QColor InactiveTextColor() const;
  // The side of a bill or trade: "Sell" for 0, else "Buy"; looked up once, at the first use.
  QString SideText(int itype);

 private:
  class TCellModel;
  class TCellDelegate;
  void FitTitle(int Col);
  int TitleWidth(int Col) const;
  void FitCellColumns();
  void FitCell(int Col, int Row);
  void KeepCellsWhole(int Col, int NewWidth);

  TCellModel* Model_;
  int DataRowCount_ = 0;
  int DataColCount_ = 0;
  QString SellText_, BuyText_;
};
