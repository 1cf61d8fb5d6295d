// Real product and bill lists behind a real quote store, with the desk's views as observers
// in the order the main window registers them: products, positions, pending orders, window.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ModelFixtures.h"
#include "Public/AnsiCodec.h"
#include "client/model/UTickContainer.h"
#include "client/model/UTickUpdateObserver.h"

struct TQuoteFeed {
  TQuoteFeed() {
    Positions.Products = &Products;
    Pending.Products = &Products;
  }
  ~TQuoteFeed() { Store.SetActive(false); }

  // Starts the fan-out once the products are in place; OnTick plays the main window.
  void Start(std::function<void(const TTick&)> OnTick) {
    for (int i = 0; i < Products.Count(); ++i) {
      const TProductItem& p = *Products.Items(i);
      Store.FindOrAddSymbol(p.Symbol, p.Symbol, p.dUnit, p.Pips);
    }
    Window.OnTickUpdate = [OnTick](TTickUpdateObserver*, const TTick& Tick) { OnTick(Tick); };
    for (TCollectionEx* observer : std::vector<TCollectionEx*>{&Products, &Positions, &Pending, &Window})
      Store.AddObserver(observer);
    Store.SetActive(true);
  }

  void Send(const TTick& Tick) {
    Store.OnIPClientRecvDataX(TTickContainer::kTickCode, reinterpret_cast<const uint8_t*>(&Tick),
                              int64_t(sizeof Tick));
  }

  TProducts Products;
  TCustBills Positions{false};
  TCustBills Pending{true};
  TTickUpdateObserver Window;
  TTickContainer Store;
};

// A product as the dealer sends it: tradable, named, with lot size and conversion rate 1.
inline TProductItem& AddDeskProduct(TProducts& Products, const std::string& Symbol, const char* Name,
                                    int Digit, double dUnit, int State = 1) {
  TProductItem& p = AddProduct(Products, Symbol, 1, Digit, dUnit);
  p.sName = Utf8ToGbk(Name);
  p.State = State;
  p.DAmount = 100000;
  p.Rate = 1;
  return p;
}

// Where the screenshots of a test run go, made on first use.
inline QString ScreenshotPath(const char* Name) {
  // Under the build folder, wherever the test runs from: never beside the sources.
  const std::filesystem::path dir = std::filesystem::path(QMX_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  return QString::fromStdString((dir / Name).string());
}
