// The dealer's broadcast mails, one at a time, newest first shown: subject, sender and text,
// with "<<" and ">>" to step through the others. The window stays on top and is only hidden
// when put away; the main window keeps it for the whole session.
#pragma once

#include "client/desk/base/UfrmBaseDlgEx.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TMails;

class TfrmBroadcastDlg : public TfrmBaseDlgEx {
  Q_OBJECT

 public:
  TfrmBroadcastDlg(TAppDM& DM, TMails& Mails, QWidget* Parent = nullptr);

  // Selects the newest mail and shows the window without making it modal.
  void ShowLatest();
  int ItemIndex() const { return ItemIndex_; }

  QLineEdit* edtSubject;
  QLineEdit* edtFrom;
  QPlainTextEdit* memContent;
  QPushButton* btnPrev;
  QPushButton* btnNext;
  QPushButton* btnExit;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void ShowMail(int Index);

  TMails& Mails_;  // the controller's
  int ItemIndex_ = -1;
};
