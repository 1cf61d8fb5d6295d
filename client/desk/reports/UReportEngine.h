// A statement laid out on A4 pages (10 mm margins) from a run of its layout: the same pages
// are shown in the preview, printed, and exported as PDF or page pictures; HTML, CSV and plain
// text come from the same run.
#pragma once

#include <QString>
#include <memory>

#include "client/desk/reports/UReportLayout.h"

class QImage;
class QPainter;
class QPagedPaintDevice;
class QTextDocument;

class TReportPages {
 public:
  explicit TReportPages(TReportOutput Output);
  ~TReportPages();

  const TReportOutput& Output() const { return Output_; }
  int PageCount() const;
  // Page from 0, painted in points onto a painter whose unit is one point.
  void PaintPage(QPainter& Painter, int Page) const;
  QImage PageImage(int Page, double Dpi) const;
  // Every page onto a printer or PDF writer, starting a new page for each.
  bool Print(QPagedPaintDevice& Device) const;

  QString Html() const;
  QString Csv() const;
  QString PlainText() const;

  // By the file's suffix: .pdf, .html/.htm, .csv, .txt, .png, .jpg/.jpeg. Pictures are one file
  // per page, "NAME_2.png" and on after the first. False with Error on failure.
  bool Export(const QString& FileName, QString& Error) const;
  // The save dialog's filters, one a format Export writes.
  static QString ExportFilters();
  // The file to write for a name chosen in the save dialog: as it is when its suffix names a
  // format, else with the suffix of the chosen filter added ("statement" under "PDF (*.pdf)" is
  // "statement.pdf").
  static QString ExportFileName(const QString& FileName, const QString& Filter);

 private:
  QString Html(double GridPoints) const;

  TReportOutput Output_;
  std::unique_ptr<QTextDocument> Document_;
};
