/*
 * Builds the About dialog from the distribution manifest. The dialog shows the dealer's picture,
 * the dealer's short name, the program name, the version line and the dealer's HTML statement. The
 * statement is shown in a browser that loads no resources. A link in it opens outside the terminal
 * only when it is http or https. Two free functions produce the statement text and the version
 * line. LocalizeForm runs last, and the labels tagged with kKeepCaptionTag keep their text.
 */
#include "client/desk/main/UfrmAbout.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextBrowser>

#include "Public/SoftDistribution.h"
#include "Public/ToolsUtils.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/ULocalizeForm.h"

namespace {

// The statement comes from the manifest, written by the dealer: it may name pictures or pages
// anywhere, and none of them is fetched, neither from the network nor from the disk.
class TStatementBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  // Every resource the statement references, such as an image or a style sheet, gets an empty
  // value, so nothing is read.
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

}  // namespace

QString AboutStatement(const TSoftDistribution& Manifest) {
  // The short name is HTML-escaped before it replaces the placeholder, because the statement is
  // shown as HTML.
  return GbkToQString(Manifest.SoftStatement)
      .replace(QStringLiteral("<CompShortName>"), GbkToQString(Manifest.CompShortName).toHtmlEscaped(),
               Qt::CaseInsensitive);
}

QString AboutVersionLine() {
  int Major = 0, Minor = 0, Release = 0, Build = 0;
  std::string Text;
  // FileVersion fills the numbers and Text from the running program's file; an empty Text means
  // the file carries no version.
  FileVersion(ExeFileName(), Major, Minor, Text, Release, Build);
  if (Text.empty()) return {};
  // Minor and Release are written with no separator between them; for example, 3, 1, 2 and 45 give
  // "Version: 3.12 Build 45".
  return QStringLiteral("Version: %1.%2%3 Build %4").arg(Major).arg(Minor).arg(Release).arg(Build);
}

TfrmAbout::TfrmAbout(const TSoftDistribution& Manifest, TSYSResources& Resources, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("frmAbout");
  setWindowTitle(QCoreApplication::applicationName());
  // The program's and the dealer's names and the version are no captions to translate.
  setProperty("Tag", kKeepCaptionTag);
  auto* Grid = new QGridLayout(this);

  auto* imgComp = new QLabel(this);
  imgComp->setObjectName("imgComp");
  QPixmap Picture;
  const std::string& Bytes = Manifest.CompPicture().Data;
  // The image format is detected from the bytes; if decoding fails, the label stays empty. A
  // picture is scaled to fit within 160×120 and keeps its shape, so 320×120 becomes 160×60.
  if (Picture.loadFromData(reinterpret_cast<const uchar*>(Bytes.data()), uint(Bytes.size())))
    imgComp->setPixmap(Picture.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  imgComp->setAlignment(Qt::AlignCenter);
  auto* lblCompShortName = new QLabel(GbkToQString(Manifest.CompShortName), this);
  lblCompShortName->setObjectName("lblCompShortName");
  lblCompShortName->setAlignment(Qt::AlignCenter);
  auto* lblSoftName = new QLabel(GbkToQString(Manifest.SoftName), this);
  lblSoftName->setObjectName("lblSoftName");
  QFont Bold = lblSoftName->font();
  Bold.setBold(true);
  Bold.setPointSize(Bold.pointSize() + 2);
  lblSoftName->setFont(Bold);
  auto* lblVersion = new QLabel(AboutVersionLine(), this);
  lblVersion->setObjectName("lblVersion");

  auto* Statement = new TStatementBrowser(this);
  Statement->setObjectName("htmlStatement");
  // With automatic link opening switched off, a click never moves the browser away from the
  // statement; the handler below decides what happens instead.
  Statement->setOpenLinks(false);
  connect(Statement, &QTextBrowser::anchorClicked, this, [](const QUrl& Url) {
    // Links with any scheme other than http or https, including file links, do nothing.
    if (Url.scheme() == "http" || Url.scheme() == "https") OpenUrl(Url.toString());
  });
  Statement->setHtml(AboutStatement(Manifest));
  Statement->setMinimumSize(420, 180);

  auto* btnExit = new QPushButton(QStringLiteral("退出"), this);
  btnExit->setObjectName("btnExit");
  connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);

  // The picture spans rows 0 and 1 of the first column, and the statement and the buttons span
  // both columns. Column 1 takes the extra width.
  Grid->addWidget(imgComp, 0, 0, 2, 1);
  Grid->addWidget(lblSoftName, 0, 1);
  Grid->addWidget(lblVersion, 1, 1);
  Grid->addWidget(lblCompShortName, 2, 0);
  Grid->addWidget(Statement, 3, 0, 1, 2);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(btnExit);
  Grid->addLayout(Buttons, 4, 0, 1, 2);
  Grid->setColumnStretch(1, 1);
  // The tag is set on these three labels because their text comes from the manifest and the
  // program file. LocalizeForm runs last, after every widget exists.
  for (QLabel* Name : {lblCompShortName, lblSoftName, lblVersion}) Name->setProperty("Tag", kKeepCaptionTag);
  LocalizeForm(this, Resources);
}
