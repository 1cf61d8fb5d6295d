// Opening the order dialogs from the main window's gestures: each runs modally and only for a
// product or ticket that the lists hold at that moment.
#pragma once

#include <string>

class QWidget;
class TAppDM;

// The new order dialog on its market or pending page, for a product whose State is 1.
bool OpenNewOrder(TAppDM& DM, QWidget* Owner, const std::string& Symbol, bool Pending);
// The close or the modify page of an open position.
bool OpenPositionDialog(TAppDM& DM, QWidget* Owner, const std::string& BillId, bool Modify);
// The dialog of a pending order.
bool OpenPendingDialog(TAppDM& DM, QWidget* Owner, const std::string& BillId);
// The modify page of a position, or the dialog of a pending order (Pending), with its stop (Stop)
// or limit at Price for the trader to confirm; false at once when the lists no longer hold it.
bool OpenLevelDialog(TAppDM& DM, QWidget* Owner, const std::string& BillId, bool Pending, bool Stop, double Price);
// The new order dialog's pending page set for Side's stop or limit entry at Price.
bool OpenPendingAt(TAppDM& DM, QWidget* Owner, const std::string& Symbol, int Side, bool StopEntry, double Price);
