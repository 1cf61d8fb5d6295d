// Registration of a practice account from the login dialog.
#pragma once

#include "client/desk/base/UfrmBaseDlgEx.h"
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmCustRegister : public TfrmBaseDlgEx {
  Q_OBJECT

 public:
  explicit TfrmCustRegister(TAppDM& DM, QWidget* Parent = nullptr);

  // The number of the account the server created; empty when none was.
  QString NewCustId() const;

 private:
  QLineEdit* AddField(const char* LabelName, const char* Caption, const char* EditName, int Row,
                      QLabel*& Label);
  QString Hint(const char* Key, const char* Default) const;
  bool Validate();
  void btnSubmitClick();

  QLabel* lblName;
  QLabel* lblArea;
  QLabel* lblIDCard;
  QLabel* lblEmail;
  QLabel* lblAddress;
  QLabel* lblTel;
  QLabel* lblMobile;
  QLineEdit* edtName;
  QLineEdit* edtArea;
  QLineEdit* edtIDCard;
  QLineEdit* edtEmail;
  QLineEdit* edtAddress;
  QLineEdit* edtTel;
  QLineEdit* edtMobile;
  QLineEdit* edtCustId;
  QLineEdit* edtPassword;
  QPushButton* btnSubmit;
};
