/*
 * Opens each order dialog on the stack, runs it modally with exec and reports whether the trader
 * accepted it. Every entry first looks the product or ticket up in the session's lists and returns
 * false, without showing a dialog, when it is absent.
 */
#include "client/desk/orders/UTradeDialogs.h"

#include "client/desk/orders/UfrmOrderNewDlgEx.h"
#include "client/desk/orders/UfrmOrderSellDlgEx.h"
#include "client/desk/orders/UfrmTradePendDlg.h"
#include "client/model/UCustBills.h"
#include "client/model/UProducts.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"

namespace {

// FindBill needs a pointer to fill; only whether it found the ticket is kept.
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

bool OpenLevelDialog(TAppDM& DM, QWidget* Owner, const std::string& BillId, bool Pending, bool Stop, double Price) {
  if (Pending) {
    if (!Holds(DM.Session->PendBills, BillId)) return false;
    TfrmTradePendDlg Dialog(DM, Owner);
    Dialog.Open(BillId);
    // The level is preset after Open and before exec, so the trader sees it when the dialog
    // appears and confirms it there.
    Dialog.PresetLevel(Stop, Price);
    return Dialog.exec() == QDialog::Accepted;
  }
  TfrmOrderSellDlgEx Dialog(DM, Owner);
  if (!Dialog.Open(BillId, true)) return false;
  Dialog.PresetLevel(Stop, Price);
  return Dialog.exec() == QDialog::Accepted;
}

bool OpenPendingAt(TAppDM& DM, QWidget* Owner, const std::string& Symbol, int Side, bool StopEntry, double Price) {
  const TProductItem* Product = DM.Session->Products.FindItem(Symbol);
  if (!Product || Product->State != 1) return false;
  TfrmOrderNewDlgEx Dialog(DM, Owner);
  Dialog.Open(Symbol, true);
  // PresetEntry must follow Open: Open's LoadProduct sets the entry price to the bid plus the hang
  // distance, which would overwrite a price set earlier.
  Dialog.PresetEntry(Side, StopEntry, Price);
  return Dialog.exec() == QDialog::Accepted;
}
