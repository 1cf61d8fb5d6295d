// The period of a statement: the account shown read-only, start and end dates from the
// server's clock. The dialog carries the title of the statement it asks for.
#pragma once

#include "Public/PropTable.h"  // TDateTime
#include "client/desk/base/UfrmBaseDlgEx.h"

class QDateEdit;

class TfrmAccountRpt : public TfrmBaseDlgEx {
  Q_OBJECT

 public:
  TfrmAccountRpt(TAppDM& DM, const QString& Title, QWidget* Parent = nullptr);

  QDateEdit* dtpStart;
  QDateEdit* dtpEnd;
  // Whole days; the end is the last moment of its day so that the day's trades count.
  TDateTime StartDate() const;
  TDateTime EndDate() const;

 private:
  void btnSubmitClick();
};
