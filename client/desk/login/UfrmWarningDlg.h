// The market-entry agreement viewer of the login dialog.
#pragma once

#include "client/desk/base/UfrmBaseDlgEx.h"

class QTextBrowser;

class TfrmWarningDlg : public TfrmBaseDlgEx {
  Q_OBJECT

 public:
  explicit TfrmWarningDlg(TAppDM& DM, QWidget* Parent = nullptr);

 private:
  QTextBrowser* RichEdit1;
};
