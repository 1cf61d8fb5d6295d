// Quote frames (code 401) into a live quote store whose observers are the product list and
// the open and pending bills: any payload is either cut into whole ticks or refused, and the
// prices it carries, however wild, revalue the lists without undefined arithmetic.
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Public/DebugLog.h"

#include "client/model/UCustBills.h"
#include "client/model/UProducts.h"
#include "client/model/UTickContainer.h"

namespace {

struct TQuoteSide {
  TTickContainer Store;
  TProducts Products;
  TCustBills Open;
  TCustBills Pending{true};

  TQuoteSide() {
    struct TRow {
      const char* Symbol;
      int itype;
      int Digit;
      double dUnit;
    };
    const TRow Rows[] = {{"EURUSD", 1, 4, 0.0001}, {"USDJPY", 2, 2, 0.01}, {"EURJPY", 3, 2, 0.01},
                         {"XAUUSD", 4, 2, 0.01}};
    for (const TRow& Row : Rows) {
      Store.FindOrAddSymbol(Row.Symbol, Row.Symbol, Row.dUnit, 3);
      TProductItem& P = *Products.AddItem();
      P.Symbol = Row.Symbol;
      P.itype = Row.itype;
      P.Digit = Row.Digit;
      P.dUnit = Row.dUnit;
      P.RefSymbol = "EURUSD";
      P.CurrRefSymbol = "EURUSD";
      for (TCustBills* Bills : {&Open, &Pending}) {
        TCustBillItem& B = *Bills->AddItem();
        B.Symbol = Row.Symbol;
        B.Amount = 100000;
        B.OpenPrice = 1.5;
        B.dUnit = Row.dUnit;
      }
    }
    Open.Products = &Products;
    Pending.Products = &Products;
    Store.AddObserver(&Products);
    Store.AddObserver(&Open);
    Store.AddObserver(&Pending);
    Store.SetActive(true);
  }
};

TQuoteSide* Side = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
  // The store logs every tick it refuses, a line a write: a run refuses millions, and its log
  // grew by megabytes a minute and took most of the run's time. It goes nowhere.
  const std::string Log = DebugLogFileName();
  std::remove(Log.c_str());
  if (symlink("/dev/null", Log.c_str()) != 0) std::perror(Log.c_str());
  static QCoreApplication App(*Argc, *Argv);
  Side = new TQuoteSide;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  Side->Store.OnIPClientRecvDataX(TTickContainer::kTickCode, Data, int64_t(Size));
  for (int i = 0; i < Side->Store.Count(); ++i)
    if (Side->Store.Items(i)->Count() > Side->Store.MaxTicks) std::abort();
  return 0;
}
