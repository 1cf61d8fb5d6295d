/*
 * Builds the statement windows and picks which one a statement gets. The preview shows pages of a
 * TReportPages at the screen resolution scaled by its zoom, and from there they can be paged,
 * printed and exported. The designer compiles and runs the editor's template text against fixed
 * data and shows the result beside it. LoadReportLayout supplies the template text, from the file
 * when it can be read and from the built-in text otherwise. ShowStatement joins these: when the
 * file's layout fails to render it falls back to the built-in layout, and it turns any remaining
 * failure into a message instead of a window.
 */
#include "client/desk/reports/UReportPreview.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "Public/AnsiCodec.h"
#include "Public/DebugLog.h"
#include "Public/ToolsUtils.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/ULocalizeForm.h"
#include "client/desk/base/UWaitGuard.h"
#include "client/desk/reports/UReportEngine.h"
#include "client/model/USYSResources.h"
#include "client/session/UAppDM.h"
#include "client/session/UReportData.h"

namespace {

// Base resolution for page images; it is multiplied by the zoom, so a zoom of 1.25 renders at 120
// dpi.
constexpr double kScreenDpi = 96.0;

// Returns a scroll area on a dark background and hands its page label back through View; setWidget
// makes the area own the label.
QScrollArea* PageArea(QLabel*& View, QWidget* Parent) {
  auto* Area = new QScrollArea(Parent);
  View = new QLabel;
  View->setAlignment(Qt::AlignCenter);
  Area->setWidget(View);
  Area->setWidgetResizable(true);
  Area->setBackgroundRole(QPalette::Dark);
  return Area;
}

// Renders the page afresh at kScreenDpi * Zoom, so a zoom of 2 gives a 192 dpi image.
void ShowPicture(QLabel* View, const TReportPages& Pages, int Page, double Zoom) {
  View->setPixmap(QPixmap::fromImage(Pages.PageImage(Page, kScreenDpi * Zoom)));
}

}  // namespace

// Takes ownership of Pages. Render runs last because it needs both View_ and PageLabel_ to exist.
TfrmReportPreview::TfrmReportPreview(std::unique_ptr<TReportPages> Pages, TSYSResources& Resources, QWidget* Parent)
    : QDialog(Parent), Pages_(std::move(Pages)), Resources_(Resources) {
  setObjectName("frmReportPreview");
  setWindowTitle("报表预览");
  resize(900, 760);
  auto* Bar = new QToolBar(this);
  QAction* Print = Bar->addAction("打印", this, &TfrmReportPreview::PrintReport);
  Print->setObjectName("actPrint");
  Print->setShortcut(QKeySequence::Print);
  Bar->addAction("导出", this, &TfrmReportPreview::ExportReport)->setObjectName("actExport");
  Bar->addSeparator();
  // Zoom moves by factors of 1.25; SetZoom keeps the result inside 0.25 to 4.0.
  Bar->addAction("放大", this, [this] { SetZoom(Zoom_ * 1.25); })->setObjectName("actZoomIn");
  Bar->addAction("缩小", this, [this] { SetZoom(Zoom_ / 1.25); })->setObjectName("actZoomOut");
  Bar->addSeparator();
  Bar->addAction("首页", this, [this] { ShowPage(0); })->setObjectName("actFirst");
  Bar->addAction("上一页", this, [this] { ShowPage(Page_ - 1); })->setObjectName("actPrior");
  Bar->addAction("下一页", this, [this] { ShowPage(Page_ + 1); })->setObjectName("actNext");
  Bar->addAction("末页", this, [this] { ShowPage(Pages_->PageCount() - 1); })->setObjectName("actLast");
  PageLabel_ = new QLabel(Bar);
  Bar->addWidget(PageLabel_);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(Bar);
  // PageArea sets View_ here, before Render first uses it.
  Layout->addWidget(PageArea(View_, this));
  LocalizeForm(this, Resources_);
  Render();
}

TfrmReportPreview::~TfrmReportPreview() = default;

void TfrmReportPreview::ShowPage(int Page) {
  // Out-of-range requests stay at the ends: Prior on page 0 stays on 0, and Next on the last page
  // stays there.
  Page_ = std::clamp(Page, 0, Pages_->PageCount() - 1);
  Render();
}

void TfrmReportPreview::SetZoom(double Zoom) {
  // Steps past the limits stop at them, e.g. 4.0 * 1.25 = 5 becomes 4.0.
  Zoom_ = std::clamp(Zoom, 0.25, 4.0);
  Render();
}

void TfrmReportPreview::Render() {
  ShowPicture(View_, *Pages_, Page_, Zoom_);
  // The page is shown counted from 1, so page index 0 of 3 pages at zoom 1.25 reads "  1 / 3
  // 125%".
  PageLabel_->setText(QString("  %1 / %2   %3%").arg(Page_ + 1).arg(Pages_->PageCount()).arg(qRound(Zoom_ * 100)));
}

void TfrmReportPreview::PrintReport() {
  QPrinter Printer(QPrinter::HighResolution);
  QPrintDialog Dialog(&Printer, this);
  // Printing is tried only when the dialog is accepted. The failure text comes from the resources,
  // with a GBK fallback.
  if (Dialog.exec() == QDialog::Accepted && !Pages_->Print(Printer))
    ShowInfo(this, GbkToQString(Resources_.GetText("frmReportPreview", "PrintFailed", Utf8ToGbk("打印失败"))));
}

void TfrmReportPreview::ExportReport() {
  QString Filter;
  // The dialog title is the export action's current text. Filter receives the chosen filter, which
  // ExportFileName uses together with the name.
  const QString FileName = QFileDialog::getSaveFileName(this, findChild<QAction*>("actExport")->text(), QString(),
                                                        TReportPages::ExportFilters(), &Filter);
  // An empty name means the dialog was cancelled.
  if (FileName.isEmpty()) return;
  QString Error;
  if (!Pages_->Export(TReportPages::ExportFileName(FileName, Filter), Error)) ShowInfo(this, Error);
}

TfrmReportDesigner::TfrmReportDesigner(const TReportData& Data, const std::string& LayoutFile,
                                       const std::string& Text, QWidget* Parent)
    : QDialog(Parent), Data_(Data), LayoutFile_(LayoutFile) {
  setObjectName("frmReportDesigner");
  setWindowTitle(QString::fromStdString(LayoutFile));
  resize(1300, 800);
  Editor_ = new QPlainTextEdit(QString::fromStdString(Text));
  Editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  Error_ = new QLabel;
  Error_->setStyleSheet("color: #c00000;");
  Error_->setWordWrap(true);
  PageBox_ = new QSpinBox;
  PageBox_->setPrefix("页 ");
  auto* SaveButton = new QToolBar;
  SaveButton->addAction("保存", this, &TfrmReportDesigner::Save)->setObjectName("actSave");
  SaveButton->addWidget(PageBox_);
  auto* Left = new QWidget;
  auto* LeftLayout = new QVBoxLayout(Left);
  LeftLayout->addWidget(SaveButton);
  LeftLayout->addWidget(Editor_);
  LeftLayout->addWidget(Error_);
  auto* Split = new QSplitter;
  Split->addWidget(Left);
  Split->addWidget(PageArea(View_, this));
  auto* Layout = new QHBoxLayout(this);
  Layout->addWidget(Split);
  // Each edit restarts the single-shot timer, so Apply runs once, 400 ms after typing pauses.
  auto* Delay = new QTimer(this);
  Delay->setSingleShot(true);
  Delay->setInterval(400);
  connect(Delay, &QTimer::timeout, this, &TfrmReportDesigner::Apply);
  connect(Editor_, &QPlainTextEdit::textChanged, Delay, qOverload<>(&QTimer::start));
  // The spin box counts from 1. Nothing is drawn until one render has succeeded.
  connect(PageBox_, &QSpinBox::valueChanged, this, [this](int Page) {
    if (Pages_) ShowPicture(View_, *Pages_, Page - 1, 1.0);
  });
  // Renders the initial text at once, without waiting for an edit.
  Apply();
}

TfrmReportDesigner::~TfrmReportDesigner() = default;

QString TfrmReportDesigner::ErrorText() const { return Error_->text(); }
// Zero until the text has rendered at least once.
int TfrmReportDesigner::PageCount() const { return Pages_ ? Pages_->PageCount() : 0; }

void TfrmReportDesigner::Apply() {
  try {
    // The pages are built fully before they replace Pages_. On a throw the previous pages stay on
    // view, and only the error label changes.
    auto Pages = std::make_unique<TReportPages>(TReportLayout::Compile(Editor_->toPlainText().toStdString()).Run(Data_));
    Pages_ = std::move(Pages);
    Error_->clear();
    // setRange pulls the current page into 1..PageCount, so the index used on the next line is in
    // range.
    PageBox_->setRange(1, Pages_->PageCount());
    ShowPicture(View_, *Pages_, PageBox_->value() - 1, 1.0);
  } catch (const TReportLayoutError& E) {
    Error_->setText(QString::fromStdString(E.what()));
  } catch (const std::bad_alloc&) {
    // Only layout faults and memory exhaustion are caught here; any other exception leaves Apply.
    Error_->setText("the statement does not fit in memory");
  }
}

// Writes the editor text as UTF-8 over the whole file. It reports a failure if the open fails or
// fewer bytes are written than the text holds.
bool TfrmReportDesigner::Save() {
  QFile File(QString::fromStdString(LayoutFile_));
  const QByteArray Bytes = Editor_->toPlainText().toUtf8();
  if (File.open(QIODevice::WriteOnly | QIODevice::Truncate) && File.write(Bytes) == Bytes.size()) return true;
  ShowInfo(this, File.errorString());
  return false;
}

// Looks for "<ProgramDir>/<LayoutName>_cs.dat". A missing file returns the built-in text and
// leaves Error untouched. A file over kMaxBytes (256 KiB) is refused before anything is read.
std::string LoadReportLayout(const std::string& ProgramDir, const std::string& LayoutName, std::string& Error) {
  QFile File(QString::fromStdString(JoinPath({ProgramDir, LayoutName + "_cs.dat"})));
  if (!File.exists()) return TReportLayout::BuiltInText(LayoutName);
  if (File.size() > qint64(TReportLayout::kMaxBytes)) {
    Error = File.fileName().toStdString() + ": larger than the layout limit";
  } else if (!File.open(QIODevice::ReadOnly)) {
    Error = File.fileName().toStdString() + ": " + File.errorString().toStdString();
  } else {
    return File.readAll().toStdString();
  }
  return TReportLayout::BuiltInText(LayoutName);
}

namespace {

// Compiles, runs and paginates in one step; it can throw TReportLayoutError or std::bad_alloc.
std::unique_ptr<TReportPages> StatementPages(const std::string& Text, const TReportData& Data) {
  return std::make_unique<TReportPages>(TReportLayout::Compile(Text).Run(Data));
}

// The built-in layout failing as well, or a statement too large for the computer's memory:
// reaching the message loop, the fault would only be logged and the trader left without a window.
void TellNotShown(TAppDM& DM, const TReportData& Data, const std::exception& E, const std::string& Why,
                  QWidget* Parent) {
  DebugLogFmt("Statement %s not shown: %s", Data.LayoutName.c_str(), E.what());
  ShowInfo(Parent, GbkToQString(DM.Resources->GetText("frmReportPreview", "NotShown", Utf8ToGbk("报表无法显示。")) + "\n" + Why));
}

}  // namespace

void ShowStatement(TAppDM& DM, const TReportData& Data, QWidget* Parent) {
  const std::string LayoutFile = JoinPath({DM.ProgramDir, Data.LayoutName + "_cs.dat"});
  std::string Error;
  std::string Text = LoadReportLayout(DM.ProgramDir, Data.LayoutName, Error);
  // In debug mode the designer opens with whatever text was loaded, possibly the built-in one, and
  // a load error is not shown.
  if (DM.DebugFlag) {
    TfrmReportDesigner(Data, LayoutFile, Text, Parent).exec();
    return;
  }
  const std::string& BuiltIn = TReportLayout::BuiltInText(Data.LayoutName);
  std::unique_ptr<TReportPages> Pages;
  try {
    try {
      // Turns a load error into a layout error, so it takes the same fallback to the built-in
      // layout.
      if (!Error.empty()) throw TReportLayoutError(Error);
      Pages = StatementPages(Text, Data);
    } catch (const TReportLayoutError& E) {
      // If the built-in text itself failed, rendering it again would fail the same way. The
      // rethrow reaches the std::exception handler below, since TReportLayoutError is a
      // runtime_error.
      if (Error.empty() && Text == BuiltIn) throw;
      // A broken layout file must not cost the customer the statement: say why and use the
      // built-in layout.
      ShowInfo(Parent, QString::fromStdString(LayoutFile + "\n" + E.what()));
      // A failure of the built-in layout here also goes to the outer handlers.
      Pages = StatementPages(BuiltIn, Data);
    }
  } catch (const std::bad_alloc& E) {
    const std::string Why = Utf8ToGbk("报表太大，本机内存不足；请选择较短的期间。");
    TellNotShown(DM, Data, E, DM.Resources->GetText("frmReportPreview", "OutOfMemory", Why), Parent);
    return;
  } catch (const std::exception& E) {
    // The exception's own text becomes the reason given to the trader.
    TellNotShown(DM, Data, E, Utf8ToGbk(E.what()), Parent);
    return;
  }
  // The preview takes ownership of the pages and runs modally.
  TfrmReportPreview(std::move(Pages), *DM.Resources, Parent).exec();
}

void ShowCustomerReport(TAppDM& DM, TDateTime EndDate, TDateTime StartDate, QWidget* Parent) {
  TReportData Data;
  {
    // The wait indicator covers only the data preparation and is released before any window opens.
    TWaitGuard Wait;
    PrepareCustomerReport(*DM.Trading, *DM.Session, EndDate, StartDate, Data);
  }
  ShowStatement(DM, Data, Parent);
}

void ShowActivityReport(TAppDM& DM, TDateTime EndDate, TDateTime StartDate, QWidget* Parent) {
  TReportData Data;
  {
    TWaitGuard Wait;
    PrepareActivityReport(*DM.Trading, *DM.Session, EndDate, StartDate, Data);
  }
  ShowStatement(DM, Data, Parent);
}
