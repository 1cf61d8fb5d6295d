// The account's figures, read-only, kept current while the dialog is open.
#pragma once

#include "client/desk/base/UfrmBaseDlgEx.h"

class QLineEdit;

class TfrmAccountDlgX : public TfrmBaseDlgEx {
  Q_OBJECT

 public:
  explicit TfrmAccountDlgX(TAppDM& DM, QWidget* Parent = nullptr);

  void InitDialog() override;
  void DoTick(QObject* Sender, const TTick& Tick) override;

 private:
  void RefreshFields();

  // One read-only field per figure, in the order of the figure table.
  std::vector<QLineEdit*> Fields_;
};
