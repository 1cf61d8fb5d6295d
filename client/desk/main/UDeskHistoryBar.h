// What the history tab offers beside the period search: the product and the side the grid
// shows, the totals of what it shows, and the export of what it shows to a CSV file.
#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class TAppDM;
class TDeskJournal;
class TQVHistOrderGrid;

class TDeskHistoryBar : public QObject {
  Q_OBJECT

 public:
  // The filters and the export button go at the end of Band; the totals line is TotalsLine().
  TDeskHistoryBar(TAppDM& DM, QWidget* Band, QHBoxLayout* BandLayout);

  QLabel* TotalsLine() const { return Totals_; }
  // The grid to filter and add up once it is made, and the journal that hears of exports.
  void Attach(TQVHistOrderGrid* Grid, TDeskJournal* Journal);
  // Writes what the grid shows to Path; false with the reason told to the trader.
  bool ExportTo(const QString& Path);

 private:
  void FillProducts();
  void FilterChanged();
  void RefreshTotals();
  void ExportClick();

  TAppDM& DM_;
  TDeskJournal* Journal_ = nullptr;
  QStringList Texts_;  // in the order of the bar's text table
  QComboBox* Product_;
  QComboBox* Side_;
  QPushButton* Export_;
  QLabel* Totals_;
  TQVHistOrderGrid* Grid_ = nullptr;
};
