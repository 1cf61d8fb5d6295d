/*
 * Finds the agreement file for the loaded language and shows it in a read-only viewer, converted
 * from RTF to HTML. The login dialog uses AgreementFile both to decide whether agreement is
 * required and, through this dialog, to show the text.
 */
#include "client/desk/login/UfrmWarningDlg.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <filesystem>

#include "Public/ToolsUtils.h"
#include "client/desk/base/URtfText.h"
#include "client/model/USYSResources.h"
#include "client/session/UAppDM.h"

std::string AgreementFile(const TAppDM& DM) {
  const auto Present = [&](const std::string& Name) {
    const std::string Path = JoinPath({DM.ProgramDir, Name});
    return QFile::exists(QString::fromStdString(Path)) ? Path : std::string();
  };
  // The language is the stem of the loaded resource file; for example, ".../Simplified.lng" gives
  // "Simplified" and a lookup of "confirm_Simplified.rtf".
  const std::string Language = std::filesystem::path(DM.Resources->FileName).stem().string();
  const std::string Own = Language.empty() ? std::string() : Present("confirm_" + Language + ".rtf");
  // Without a language-specific file, the shared file is tried; when neither exists the result is
  // empty.
  return Own.empty() ? Present("confirm.rtf") : Own;
}

TfrmWarningDlg::TfrmWarningDlg(TAppDM& DM, QWidget* Parent) : TfrmBaseDlgEx(DM, Parent) {
  setObjectName("frmWarningDlg");
  setWindowTitle(QStringLiteral("文本内容"));
  resize(620, 460);

  auto* Label1 = new QLabel(QStringLiteral("请认真阅读以下文字"), this);
  Label1->setObjectName("Label1");
  RichEdit1 = new QTextBrowser(this);
  RichEdit1->setObjectName("RichEdit1");
  RichEdit1->setReadOnly(true);
  auto* btnClose = new QPushButton(QStringLiteral("关闭"), this);
  btnClose->setObjectName("btnClose");
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Label1);
  Layout->addWidget(RichEdit1, 1);
  Layout->addWidget(btnClose, 0, Qt::AlignRight);

  QFile File(QString::fromStdString(AgreementFile(DM)));
  // A file that cannot be opened, including an empty path, shows a fixed placeholder instead.
  if (File.open(QIODevice::ReadOnly))
    RichEdit1->setHtml(RtfToHtml(File.readAll().toStdString()));
  else
    RichEdit1->setPlainText(QStringLiteral("入市协议"));
  // Called after the widgets exist, because it works on the finished dialog.
  FormCreate();
}
