// The statement windows: the preview (zoom, pages, print, exports) and, for layout work, the
// editor that shows the template text beside a live preview.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "Public/PropTable.h"  // TDateTime

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QSpinBox;
class TAppDM;
class TReportPages;
class TSYSResources;
struct TReportData;

class TfrmReportPreview : public QDialog {
  Q_OBJECT

 public:
  TfrmReportPreview(std::unique_ptr<TReportPages> Pages, TSYSResources& Resources, QWidget* Parent = nullptr);
  ~TfrmReportPreview() override;

  const TReportPages& Pages() const { return *Pages_; }
  int Page() const { return Page_; }
  double Zoom() const { return Zoom_; }
  void ShowPage(int Page);
  void SetZoom(double Zoom);
  void PrintReport();
  void ExportReport();

 private:
  void Render();
  std::unique_ptr<TReportPages> Pages_;
  TSYSResources& Resources_;
  QLabel* View_;
  QLabel* PageLabel_;
  int Page_ = 0;
  double Zoom_ = 1.0;
};

// Template text beside its preview, rendered again a moment after each edit; "保存" writes the
// layout file.
class TfrmReportDesigner : public QDialog {
  Q_OBJECT

 public:
  TfrmReportDesigner(const TReportData& Data, const std::string& LayoutFile, const std::string& Text,
                     QWidget* Parent = nullptr);
  ~TfrmReportDesigner() override;

  QPlainTextEdit* Editor() const { return Editor_; }
  // The fault of the current text, empty when it renders.
  QString ErrorText() const;
  int PageCount() const;
  void Apply();
  bool Save();

 private:
  const TReportData& Data_;
  const std::string LayoutFile_;
  QPlainTextEdit* Editor_;
  QLabel* Error_;
  QLabel* View_;
  QSpinBox* PageBox_;
  std::unique_ptr<TReportPages> Pages_;
};

// The layout named LayoutName: "<LayoutName>_cs.dat" in ProgramDir when it exists, else the
// built-in one; Error holds a file that cannot be read (the built-in text is returned then).
std::string LoadReportLayout(const std::string& ProgramDir, const std::string& LayoutName, std::string& Error);

// Shows the statement of Data in the preview, from the layout file when it renders and from the
// built-in layout otherwise, or in the layout editor when the configuration's debug flag is on.
// A statement that renders from neither, or does not fit in memory, is no window but a message
// that tells the trader why.
void ShowStatement(TAppDM& DM, const TReportData& Data, QWidget* Parent);

// Prepare the statement of the logged-in account for the period and show it (ShowStatement).
void ShowCustomerReport(TAppDM& DM, TDateTime EndDate, TDateTime StartDate, QWidget* Parent);
void ShowActivityReport(TAppDM& DM, TDateTime EndDate, TDateTime StartDate, QWidget* Parent);
