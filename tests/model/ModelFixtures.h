// Small builders shared by the model tests.
#pragma once

#include <string>

#include "client/model/UCustBills.h"
#include "client/model/UProducts.h"
#include "client/model/UTick.h"

// The product starts with four digits and a unit of 0.0001 by default. Prices and rates stay unset
// for each test to fill.
inline TProductItem& AddProduct(TProducts& Products, const std::string& Symbol, int itype,
                                int Digit = 4, double dUnit = 0.0001) {
  TProductItem& p = *Products.AddItem();
  p.Symbol = Symbol;
  p.itype = itype;
  p.Digit = Digit;
  p.dUnit = dUnit;
  return p;
}

// High takes the ask and Low the bid. The symbol is stored through SetTickSymbol.
inline TTick MakeTick(const std::string& Symbol, double Bid, double Ask, int8_t Direction = 0) {
  TTick t{};
  SetTickSymbol(t, Symbol);
  t.Bid = Bid;
  t.Ask = Ask;
  t.High = Ask;
  t.Low = Bid;
  t.Direction = Direction;
  return t;
}

// Each bill defaults to account 8001, an amount of 100000, one lot, state 1 and a unit of 0.0001.
// The tests' worked numbers assume these values.
inline TCustBillItem& AddBill(TCustBills& Bills, const std::string& BillId, const std::string& Symbol,
                              int itype, double OpenPrice, int State = 1) {
  TCustBillItem& b = *Bills.AddItem();
  b.BillId = BillId;
  b.Symbol = Symbol;
  b.itype = itype;
  b.OpenPrice = OpenPrice;
  b.State = State;
  b.CustId = "8001";
  b.Amount = 100000;
  b.Qty = 1;
  b.dUnit = 0.0001;
  return b;
}
