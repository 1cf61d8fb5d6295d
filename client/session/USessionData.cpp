/*
 * Wires the session's lists together once: both bill lists to the products, the account to both
 * bill lists.
 */
#include "client/session/USessionData.h"

TSessionData::TSessionData() {
  Bills.Products = &Products;
  PendBills.Products = &Products;
  Customer.Bills = &Bills;
  Customer.PendBills = &PendBills;
}
