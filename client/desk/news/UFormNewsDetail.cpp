#include "client/desk/news/UFormNewsDetail.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "client/desk/news/UNewsHtml.h"

namespace {

// The item's HTML comes from a server outside the dealer's programs and may name any address
// or file: the document loads no resource at all. (A browser's own loadResource is not enough:
// the document reads local files itself when the browser returns nothing.)
class TNewsDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

 protected:
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

// A double click puts the item away.
class TNewsViewer : public QTextBrowser {
 public:
  explicit TNewsViewer(QWidget* Parent) : QTextBrowser(Parent) { setDocument(new TNewsDocument(this)); }

 protected:
  void mouseDoubleClickEvent(QMouseEvent*) override { window()->close(); }
};

bool IsWebLink(const QUrl& Url) { return Url.scheme() == u"http" || Url.scheme() == u"https"; }

}  // namespace

TFormNewsDetail::TFormNewsDetail(QWidget* Parent)
    : QWidget(Parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("FormNewsDetail");
  setWindowTitle(QStringLiteral("市场新闻"));
  resize(662, 488);
  // Read like a dialog, put away like one.
  new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);

  auto* Header = new QFrame(this);
  Header->setObjectName("pnHeader");
  lblTitle = new QLabel(Header);
  lblTitle->setObjectName("lblTitle");
  lblTitle->setTextFormat(Qt::PlainText);
  lblTitle->setWordWrap(true);
  QFont Bold = lblTitle->font();
  Bold.setBold(true);
  lblTitle->setFont(Bold);
  auto* HeaderLayout = new QVBoxLayout(Header);
  HeaderLayout->setContentsMargins(10, 8, 10, 8);
  HeaderLayout->addWidget(lblTitle);

  HtmlViewer = new TNewsViewer(this);
  HtmlViewer->setObjectName("HtmlViewer");
  HtmlViewer->setFrameShape(QFrame::NoFrame);
  QFont Text = HtmlViewer->font();
  Text.setPointSize(10);
  HtmlViewer->setFont(Text);
  HtmlViewer->setOpenLinks(false);
  connect(HtmlViewer, &QTextBrowser::anchorClicked, this, [](const QUrl& Url) {
    if (IsWebLink(Url)) QDesktopServices::openUrl(Url);
  });

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(Header);
  Layout->addWidget(HtmlViewer, 1);
}

void TFormNewsDetail::ShowNews(const QString& Date, const QString& Title, const QString& Html) {
  lblTitle->setText(QStringLiteral("%1  %2").arg(Date, Title));
  HtmlViewer->setHtml(SafeNewsHtml(Html));
  if (!isVisible()) {
    QRect Frame = geometry();
    Frame.moveCenter(parentWidget() ? parentWidget()->window()->geometry().center() : Frame.center());
    move(Frame.topLeft());
  }
  show();
  raise();
}
