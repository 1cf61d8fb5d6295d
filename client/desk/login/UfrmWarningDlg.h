// The market-entry agreement viewer of the login dialog.
#pragma once

#include <string>

#include "client/desk/base/UfrmBaseDlgEx.h"

class QTextBrowser;

// The agreement in the language the desk loaded: beside the language file "English.lng" it is
// "confirm_English.rtf", and "confirm.rtf", the dealer's own, when that language has none.
// Empty when neither is in the program folder: then no agreement is asked for.
std::string AgreementFile(const TAppDM& DM);

class TfrmWarningDlg : public TfrmBaseDlgEx {
  Q_OBJECT

 public:
  explicit TfrmWarningDlg(TAppDM& DM, QWidget* Parent = nullptr);

 private:
  QTextBrowser* RichEdit1;
};
