// The indicator library dialog: the indicators with their parameters and notes; the values of
// the parameters can be changed, on a copy that replaces the library only on OK.
#pragma once

#include <QDialog>
#include <memory>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TIndicators;
class TSYSResources;

class TfrmIndicatorsCfg : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmIndicatorsCfg(QWidget* Parent = nullptr, TSYSResources* Resources = nullptr);
  ~TfrmIndicatorsCfg() override;

  // True when OK copied the dialog's copy back into Library.
  bool Execute(TIndicators& Library, bool AllowEdit);
  // Fills the dialog from a copy of Library without showing it (Execute's first half).
  void Fill(const TIndicators& Library, bool AllowEdit);
  const TIndicators& Copy() const { return *Copy_; }

  QTableWidget* IndicatorGrid;
  QTableWidget* ParameterGrid;
  QPlainTextEdit* Notes;
  QPushButton* AddButton;
  QPushButton* DeleteButton;
  QPushButton* OkButton;
  QPushButton* CancelButton;

 private:
  void ShowIndicator(int Row);
  void ValueEdited(int Row, int Column);

  TSYSResources* Resources_;  // not owned; none in a tool without language tables
  std::unique_ptr<TIndicators> Copy_;
  int ShownRow_ = -1;
  bool Filling_ = false;
};
