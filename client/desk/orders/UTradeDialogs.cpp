#include "client/desk/orders/UTradeDialogs.h"

#include "client/desk/orders/UfrmOrderNewDlgEx.h"
#include "client/desk/orders/UfrmOrderSellDlgEx.h"
#include "client/desk/orders/UfrmTradePendDlg.h"
#include "client/model/UCustBills.h"
#include "client/model/UProducts.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"

namespace {

bool Holds(const TCustBills& Bills, const std::string& BillId) {
  TCustBillItem* Found = nullptr;
  return Bills.FindBill(BillId, Found);
}

}  // namespace

bool OpenNewOrder(TAppDM& DM, QWidget* Owner, const std::string& Symbol, bool Pending) {
  const TProductItem* Product = DM.Session->Products.FindItem(Symbol);
  if (!Product || Product->State != 1) return false;
  TfrmOrderNewDlgEx Dialog(DM, Owner);
  return Pending ? Dialog.ShowPending(Symbol) : Dialog.ShowMarket(Symbol);
}

bool OpenPositionDialog(TAppDM& DM, QWidget* Owner, const std::string& BillId, bool Modify) {
  if (!Holds(DM.Session->Bills, BillId)) return false;
  TfrmOrderSellDlgEx Dialog(DM, Owner);
  return Modify ? Dialog.ShowModify(BillId) : Dialog.ShowClose(BillId);
}

bool OpenPendingDialog(TAppDM& DM, QWidget* Owner, const std::string& BillId) {
  if (!Holds(DM.Session->PendBills, BillId)) return false;
  TfrmTradePendDlg Dialog(DM, Owner);
  return Dialog.ShowPendingBill(BillId);
}
