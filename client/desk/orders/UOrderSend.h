// The desk's one way of placing a market or pending order and of changing a position's stop and
// limit: the order dialogs, one-click trading and the trailing stops all go through these, so
// that the same inputs make the same request.
#pragma once

#include <string>

#include "client/session/UOrderEntry.h"

class TClientTrading;
class TCustBillItem;
class TCustomerItem;
class TOrderResultReceiver;
class TProductItem;

// Builds Input into Order at the product's current quotes and checks it against the product's
// rules: the first value that breaks one (Broken, when given, receives the bound of a refused
// stop or limit).
TOrderFault PrepareOrder(const TOrderInput& Input, const TProductItem& Product, const TCustomerItem& Customer,
                         TCustBillItem& Order, TOrderBound* Broken = nullptr);
// Sends Order with the new-order request (5301); its result goes to Receiver. With the link down
// the send connects first, and that wait turns the event loop: the trader's input waits too.
bool SendNewOrder(TClientTrading& Trading, TOrderResultReceiver* Receiver, const TCustBillItem& Order,
                  std::string& ErrorText);
// Sends a copy of Position with Stop and Limit with the modify request (5205) and waits for the
// answer, turning the event loop; the copy is taken first, so Position may be replaced meanwhile.
bool SendStopLimit(TClientTrading& Trading, const TCustBillItem& Position, double Stop, double Limit,
                   std::string& ErrorText);
