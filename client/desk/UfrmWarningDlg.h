// The market-entry agreement viewer of the login dialog.
#pragma once

#include <QDialog>

class QTextBrowser;
class TAppDM;

class TfrmWarningDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmWarningDlg(TAppDM& DM, QWidget* Parent = nullptr);

 private:
  QTextBrowser* RichEdit1;
};
