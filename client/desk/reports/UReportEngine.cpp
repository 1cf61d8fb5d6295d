/*
 * Renders a run's blocks as HTML and lays that out in a QTextDocument sized as an A4 page in
 * points, so the preview, printing, PDF and page pictures all share one layout. The document is
 * one tall column that its page size splits into pages. PaintPage shows one page by shifting the
 * painter up by whole page heights and clipping. HTML and plain text come from the formatted
 * blocks, CSV from the plain-number blocks. Export chooses a writer by suffix, and ExportFilters
 * and ExportFileName read the same format table, so the save dialog offers exactly what Export
 * writes.
 */
#include "client/desk/reports/UReportEngine.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

using TKind = TReportBlock::TKind;

// All layout and painting are in points, 72 to the inch, so PageImage and Print only scale.
constexpr double kPageWidth = 595.28;   // A4 in points
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 28.35;       // 10 mm
constexpr double kGridPoints = 7.5;     // the tables' type, made smaller for tables too wide for it
constexpr double kSmallestGridPoints = 5.0;
constexpr double kBorderSpill = 4;      // how far a full-width table's cell borders round past its edge

// The formats Export writes and their suffixes, the first the one a name without a suffix gets.
const std::pair<const char*, QStringList> kExportFormats[] = {
    {"PDF", {"pdf"}}, {"HTML", {"html", "htm"}}, {"CSV", {"csv"}},
    {"Text", {"txt"}}, {"PNG", {"png"}},         {"JPEG", {"jpg", "jpeg"}},
};

QString Q(const std::string& S) { return QString::fromStdString(S); }
// Every text taken from the data passes through H before it enters the HTML, so a character such
// as < in a name shows as text.
QString H(const std::string& S) { return Q(S).toHtmlEscaped(); }

const char* kStyle =
    "body { font-family: 'WenQuanYi Micro Hei', sans-serif; font-size: 7.5pt; color: #000; }"
    "h1 { font-size: 15pt; margin: 0; text-align: center; }"
    "h2 { font-size: 10pt; margin-top: 10px; margin-bottom: 3px; background-color: #dfe6ee; }"
    "table.grid { border-collapse: collapse; }"
    "table.grid th { background-color: #c9d3de; font-weight: bold; padding: 2px; white-space: nowrap; }"
    "table.grid td { padding: 2px; white-space: nowrap; }"
    "td.l { color: #333; } td.v { font-weight: bold; }"
    "tr.t td { font-weight: bold; background-color: #eef1f4; }"
    "p { margin-top: 6px; }";

// Lays fields two to a row, each as a 22% label cell and a 28% value cell, together filling the
// width. An odd count pads the last row with two empty cells, so 5 fields give 3 rows.
void AppendFields(QString& Html, const std::vector<const TReportBlock*>& Fields) {
  Html += "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">";
  for (size_t I = 0; I < Fields.size(); I += 2) {
    Html += "<tr>";
    for (size_t J = I; J < I + 2; ++J) {
      if (J < Fields.size())
        Html += "<td class=\"l\" width=\"22%\">" + H(Fields[J]->Label) + "</td><td class=\"v\" width=\"28%\">" +
                H(Fields[J]->Text) + "</td>";
      else
        Html += "<td></td><td></td>";
    }
    Html += "</tr>";
  }
  Html += "</table>";
}

void AppendTable(QString& Html, const TReportBlock& B) {
  if (!B.Label.empty()) Html += "<h2>" + H(B.Label) + "</h2>";
  Html += "<table class=\"grid\" width=\"100%\" border=\"0.5\" cellspacing=\"0\"><thead><tr>";
  // Chinese above English; neither line breaks (the style keeps headers whole).
  for (const std::string& Header : B.Headers) {
    QString Cell = H(Header);
    // Only the first space becomes a line break, so a two-word header takes two lines. A header
    // with no space, or one starting with a space, stays on one line.
    if (const qsizetype Space = Cell.indexOf(' '); Space > 0) Cell.replace(Space, 1, "<br>");
    Html += "<th>" + Cell + "</th>";
  }
  Html += "</tr></thead>";
  // Each cell is aligned by its column's RightAligned entry, so there must be an entry for every
  // cell. The totals row gets class t for its bold, shaded style.
  auto Row = [&](const std::vector<std::string>& Cells, const char* Class) {
    Html += Class ? QString("<tr class=\"%1\">").arg(Class) : QString("<tr>");
    for (size_t C = 0; C < Cells.size(); ++C)
      Html += (B.RightAligned[C] ? "<td align=\"right\">" : "<td>") + H(Cells[C]) + "</td>";
    Html += "</tr>";
  };
  for (const auto& Cells : B.Rows) Row(Cells, nullptr);
  if (!B.Totals.empty()) Row(B.Totals, "t");
  Html += "</table>";
}

QString CsvCell(const std::string& S) {
  QString Cell = Q(S);
  // Quotes a cell only when it holds a comma, a quote or a newline, and doubles inner quotes: a"b
  // becomes "a""b". Each line ends in CRLF.
  if (Cell.contains(',') || Cell.contains('"') || Cell.contains('\n'))
    Cell = '"' + Cell.replace("\"", "\"\"") + '"';
  return Cell;
}

QString CsvLine(const std::vector<std::string>& Cells) {
  QStringList Line;
  for (const std::string& S : Cells) Line << CsvCell(S);
  return Line.join(',') + "\r\n";
}

QString TextLine(const std::vector<std::string>& Cells, const std::vector<int>& Widths,
                 const std::vector<bool>& Right) {
  QString Line;
  for (size_t C = 0; C < Cells.size(); ++C) {
    const QString Cell = Q(Cells[C]);
    // Pads every cell to its column's width and puts two spaces between columns; trimming then
    // drops the padding after the last column.
    Line += (Right[C] ? Cell.rightJustified(Widths[C]) : Cell.leftJustified(Widths[C])) + "  ";
  }
  return Line.trimmed() + "\n";
}

bool WriteFile(const QString& FileName, const QByteArray& Bytes, QString& Error) {
  QFile File(FileName);
  // Succeeds only when the file opens and every byte is written; otherwise Error takes the file's
  // error text.
  if (File.open(QIODevice::WriteOnly | QIODevice::Truncate) && File.write(Bytes) == Bytes.size()) return true;
  Error = File.errorString();
  return false;
}

}  // namespace

TReportPages::TReportPages(TReportOutput Output) : Output_(std::move(Output)), Document_(new QTextDocument) {
  Document_->setDefaultStyleSheet(kStyle);
  Document_->setDocumentMargin(kMargin);
  Document_->setPageSize(QSizeF(kPageWidth, kPageHeight));
  // Headers and cells never break inside a word, so a table of many or wide columns can need more
  // than the page's width: its type gets smaller until it fits, rather than the right-hand
  // columns running off the page.
  for (double Points = kGridPoints;; Points -= 0.5) {
    // Tries at most six sizes: 7.5, 7, 6.5, 6, 5.5 and 5 points. The layout may pass the page
    // width by kBorderSpill before the type shrinks, and at 5 points the table is kept even if it
    // is still too wide.
    Document_->setHtml(Html(Points));
    if (Document_->size().width() <= kPageWidth + kBorderSpill || Points <= kSmallestGridPoints) break;
  }
}

TReportPages::~TReportPages() = default;

int TReportPages::PageCount() const { return Document_->pageCount(); }

void TReportPages::PaintPage(QPainter& Painter, int Page) const {
  Painter.save();
  Painter.fillRect(QRectF(0, 0, kPageWidth, kPageHeight), Qt::white);
  // Shifting up by Page page heights brings that page to the top: page 2 is drawn from y 1683.78.
  // The clip keeps the next page's top out of view.
  Painter.translate(0, -Page * kPageHeight);
  const QRectF Clip(0, Page * kPageHeight, kPageWidth, kPageHeight);
  Painter.setClipRect(Clip);
  QAbstractTextDocumentLayout::PaintContext Context;
  Context.clip = Clip;
  Context.palette.setColor(QPalette::Text, Qt::black);
  Document_->documentLayout()->draw(&Painter, Context);
  Painter.restore();
  Painter.save();
  QFont Font("WenQuanYi Micro Hei");
  Font.setPixelSize(8);  // in points: the painter's unit
  Painter.setFont(Font);
  Painter.setPen(Qt::darkGray);
  // The page number sits in the bottom margin, right-aligned to the right margin, written as "2 /
  // 5".
  Painter.drawText(QRectF(0, kPageHeight - kMargin + 4, kPageWidth - kMargin, 12), Qt::AlignRight,
                   QString("%1 / %2").arg(Page + 1).arg(PageCount()));
  Painter.restore();
}

QImage TReportPages::PageImage(int Page, double Dpi) const {
  // At 150 dpi the scale is about 2.083 and the image is 1240 by 1753 pixels, the sizes truncated.
  const double Scale = Dpi / 72.0;
  QImage Image(QSize(int(kPageWidth * Scale), int(kPageHeight * Scale)), QImage::Format_RGB32);
  Image.fill(Qt::white);
  QPainter Painter(&Image);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setRenderHint(QPainter::TextAntialiasing);
  Painter.scale(Scale, Scale);
  PaintPage(Painter, Page);
  return Image;
}

bool TReportPages::Print(QPagedPaintDevice& Device) const {
  Device.setPageSize(QPageSize(QPageSize::A4));
  Device.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter Painter;
  if (!Painter.begin(&Device)) return false;
  // Scales the page's width in points to the device's full width, since the margins were set to
  // zero: a 300 dpi A4 device about 2480 pixels wide gives about 4.17. Every page after the first
  // begins on a new device page.
  const double Scale = Device.width() / kPageWidth;
  for (int Page = 0; Page < PageCount(); ++Page) {
    if (Page > 0) Device.newPage();
    Painter.save();
    Painter.scale(Scale, Scale);
    PaintPage(Painter, Page);
    Painter.restore();
  }
  return Painter.end();
}

// The public HTML always uses the full table size, not the smaller size the constructor may have
// settled on.
QString TReportPages::Html() const { return Html(kGridPoints); }

QString TReportPages::Html(double GridPoints) const {
  QString Html = QString("<html><head><meta charset=\"utf-8\"><style>") + kStyle +
                 QString("table.grid th, table.grid td { font-size: %1pt; }").arg(GridPoints) + "</style></head><body>";
  std::vector<const TReportBlock*> Fields;
  // Runs one step past the last block with B null, so fields at the end are flushed just like
  // those before any other block. Consecutive fields gather into one two-column table.
  for (size_t I = 0; I <= Output_.Blocks.size(); ++I) {
    const TReportBlock* B = I < Output_.Blocks.size() ? &Output_.Blocks[I] : nullptr;
    if (B && B->Kind == TKind::Field) {
      Fields.push_back(B);
      continue;
    }
    if (!Fields.empty()) AppendFields(Html, Fields);
    Fields.clear();
    if (!B) break;
    switch (B->Kind) {
      case TKind::Title: Html += "<h1>" + H(B->Text) + "</h1>"; break;
      case TKind::Heading: Html += "<h2>" + H(B->Text) + "</h2>"; break;
      case TKind::Text: Html += "<p>" + H(B->Text) + "</p>"; break;
      case TKind::Table: AppendTable(Html, *B); break;
      default: break;
    }
  }
  return Html + "</body></html>";
}

QString TReportPages::Csv() const {
  QString Csv;
  // Amounts here carry no money formatting. A table becomes its caption line, header line, rows
  // and totals; titles, headings and texts each become a line of one cell.
  for (const TReportBlock& B : Output_.PlainBlocks) {
    switch (B.Kind) {
      case TKind::Field: Csv += CsvLine({B.Label, B.Text}); break;
      case TKind::Table:
        if (!B.Label.empty()) Csv += CsvLine({B.Label});
        Csv += CsvLine(B.Headers);
        for (const auto& Row : B.Rows) Csv += CsvLine(Row);
        if (!B.Totals.empty()) Csv += CsvLine(B.Totals);
        break;
      default: Csv += CsvLine({B.Text});
    }
  }
  return Csv;
}

QString TReportPages::PlainText() const {
  QString Text;
  for (const TReportBlock& B : Output_.Blocks) {
    switch (B.Kind) {
      case TKind::Field: Text += Q(B.Label + ": " + B.Text) + "\n"; break;
      case TKind::Table: {
        if (!B.Label.empty()) Text += "\n" + Q(B.Label) + "\n";
        std::vector<int> Widths;
        // Widths count QString units over headers, rows and totals; headers are always
        // left-aligned.
        for (const std::string& Header : B.Headers) Widths.push_back(int(Q(Header).size()));
        auto Widen = [&](const std::vector<std::string>& Cells) {
          for (size_t C = 0; C < Cells.size(); ++C) Widths[C] = std::max(Widths[C], int(Q(Cells[C]).size()));
        };
        for (const auto& Row : B.Rows) Widen(Row);
        Widen(B.Totals);
        Text += TextLine(B.Headers, Widths, std::vector<bool>(B.Headers.size(), false));
        for (const auto& Row : B.Rows) Text += TextLine(Row, Widths, B.RightAligned);
        if (!B.Totals.empty()) Text += TextLine(B.Totals, Widths, B.RightAligned);
        break;
      }
      case TKind::Title:
      case TKind::Heading: Text += "\n" + Q(B.Text) + "\n"; break;
      default: Text += "\n" + Q(B.Text) + "\n";
    }
  }
  return Text;
}

bool TReportPages::Export(const QString& FileName, QString& Error) const {
  const QFileInfo Info(FileName);
  const QString Suffix = Info.suffix().toLower();
  if (Suffix == "pdf") {
    QPdfWriter Writer(FileName);
    // Writes through Print at 300 dpi; a failure message carries only the file name.
    Writer.setResolution(300);
    Writer.setCreator("Orvalle Trade System");
    if (Print(Writer)) return true;
    Error = "cannot write " + FileName;
    return false;
  }
  if (Suffix == "html" || Suffix == "htm") return WriteFile(FileName, Html().toUtf8(), Error);
  // Starts the file with the UTF-8 byte-order mark, followed by the UTF-8 text.
  if (Suffix == "csv") return WriteFile(FileName, "\xEF\xBB\xBF" + Csv().toUtf8(), Error);
  if (Suffix == "txt") return WriteFile(FileName, PlainText().toUtf8(), Error);
  if (Suffix == "png" || Suffix == "jpg" || Suffix == "jpeg") {
    for (int Page = 0; Page < PageCount(); ++Page) {
      // The first page keeps the chosen name, and later pages add _N before the suffix in the same
      // folder: st.png, st_2.png, st_3.png. Pages are drawn at 150 dpi, QImage chooses the file
      // type from the suffix, and writing stops at the first page that fails.
      const QString Name = Page == 0 ? FileName
                                     : Info.path() + "/" + Info.completeBaseName() + QString("_%1.").arg(Page + 1) + Suffix;
      if (!PageImage(Page, 150).save(Name)) {
        Error = "cannot write " + Name;
        return false;
      }
    }
    return true;
  }
  Error = "unknown export format: " + Suffix;
  return false;
}

QString TReportPages::ExportFilters() {
  QStringList Filters;
  // Gives entries such as "HTML (*.html *.htm)", joined by ;; as Qt's file dialogs expect.
  for (const auto& [Name, Suffixes] : kExportFormats) Filters << QString("%1 (*.%2)").arg(Name, Suffixes.join(" *."));
  return Filters.join(";;");
}

// A name whose suffix any format lists is kept. Otherwise the first *.word in the filter is
// appended, after dropping a trailing dot: "statement." under "CSV (*.csv)" becomes
// "statement.csv", and "report.v2" under the PDF filter becomes "report.v2.pdf". A filter with no
// *.word leaves the name as it is.
QString TReportPages::ExportFileName(const QString& FileName, const QString& Filter) {
  const QString Suffix = QFileInfo(FileName).suffix().toLower();
  for (const auto& Format : kExportFormats)
    if (Format.second.contains(Suffix)) return FileName;
  static const QRegularExpression FilterSuffix("\\*\\.(\\w+)");
  const QRegularExpressionMatch Match = FilterSuffix.match(Filter);
  if (!Match.hasMatch()) return FileName;
  return (FileName.endsWith('.') ? FileName.chopped(1) : FileName) + "." + Match.captured(1);
}
