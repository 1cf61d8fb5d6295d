// Change of the account's password: the old one is checked here, the new one by the server.
#pragma once

#include "client/desk/base/UfrmBaseDlgEx.h"

class QLabel;
class QLineEdit;

class TfrmAccountPwd : public TfrmBaseDlgEx {
  Q_OBJECT

 public:
  explicit TfrmAccountPwd(TAppDM& DM, QWidget* Parent = nullptr);

 private:
  QLineEdit* AddField(const char* LabelName, const char* Caption, const char* EditName, int Row,
                      QLabel*& Label);
  bool Validate();
  void btnSubmitClick();

  QLabel* lblOldPwd;
  QLabel* lblNewPwd;
  QLabel* lblConfirmPwd;
  QLineEdit* edtOldPwd;
  QLineEdit* edtNewPwd;
  QLineEdit* edtConfirmPwd;
};
