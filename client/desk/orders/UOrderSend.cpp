#include "client/desk/orders/UOrderSend.h"

#include <QScopedValueRollback>

#include "client/desk/base/UWaitGuard.h"
#include "client/model/UCustBills.h"
#include "client/session/UClientTrading.h"

TOrderFault PrepareOrder(const TOrderInput& Input, const TProductItem& Product, const TCustomerItem& Customer,
                         TCustBillItem& Order, TOrderBound* Broken) {
  BuildOrder(Input, Product, Customer, Order);
  return CheckOrder(Order, Product, Broken);
}

bool SendNewOrder(TClientTrading& Trading, TOrderResultReceiver* Receiver, const TCustBillItem& Order,
                  std::string& ErrorText) {
  // The receiver is taken with the order when it is sent; whoever received before goes on
  // receiving the results of what it sends.
  const QScopedValueRollback Routed(Trading.OrderResultReceiver, Receiver);
  const TWaitGuard Wait;
  return Trading.PlaceOrder(Order, ErrorText);
}

bool SendStopLimit(TClientTrading& Trading, const TCustBillItem& Position, double Stop, double Limit,
                   std::string& ErrorText) {
  TCustBillItem Changed;
  Changed.Assign(Position);
  Changed.Stop = Stop;
  Changed.Limit = Limit;
  return Trading.ModifyOrder(Changed, ErrorText);
}
