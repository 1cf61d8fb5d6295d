// The new order dialog: a market order or a pending entry order for one product, sent
// asynchronously, its result awaited on a page of its own.
#pragma once

#include <QStringList>
#include <memory>
#include <string>

#include "client/desk/base/UfrmBaseDlgEx.h"
#include "client/desk/orders/UOrderPages.h"
#include "client/session/UOrderEntry.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;
class TBigPricePanel;
class TCustBillItem;
class TPriceSpinEdit;
class TProductItem;
class TQtyBox;
class TStopLimitRow;

class TfrmOrderNewDlgEx : public TfrmBaseDlgEx {
  Q_OBJECT

 public:
  explicit TfrmOrderNewDlgEx(TAppDM& AppDM, QWidget* Parent = nullptr);
  ~TfrmOrderNewDlgEx() override;

  // Open on the market or the pending page and run modally; true when closed from the done page.
  bool ShowMarket(const std::string& Symbol);
  bool ShowPending(const std::string& Symbol);
  // What both do before running: become the receiver of order results, load, show the page.
  void Open(const std::string& Symbol, bool Pending);
  // The pending page set for Side's stop entry (StopEntry) or limit entry at Price: the order a
  // chart's menu offered at the price clicked. The rules apply as to an order typed in.
  void PresetEntry(int Side, bool StopEntry, double Price);

  void DoTick(QObject* Sender, const TTick& Tick) override;
  void DoOrderResult(const TOrderResult& Result) override;
  void reject() override;

 private:
  QWidget* CreateMarketPage();
  QWidget* CreatePendingPage();
  TBigPricePanel* CreatePricePanel(QWidget* Page, bool Sell);
  void LoadProduct(const std::string& NewSymbol);
  // The product of Symbol_ as the list holds it now; a push may have replaced the record.
  TProductItem* Product() const;
  double LotFactor() const;
  bool PendingShown() const;
  void ShowQuotes(double Bid, double Ask);
  void ShowDayRange(const TTick& Tick);
  void MarketQtyChange();
  void PendingQtyChange();
  void SideClick(int Side);
  void EntryTypeChange();
  void Submit(int Side);
  // Builds the order of Side from the page on show and marks what breaks a rule; true when
  // nothing does.
  bool Validate(int Side);
  void Recheck();
  void ClearAlarms();
  void ShowFault(TOrderFault Fault, const TOrderBound& Bound, int Digit);
  QString ResultSentence(const TOrderResult& Result) const;

  QStringList Words_;  // OrderWords in the chosen language
  TOrderPages Pages_;

  std::string Symbol_;
  // The order last built; kept so that its result can be told.
  std::unique_ptr<TCustBillItem> Order_;
  // The last check refused the order: every change checks it again.
  bool Refused_ = false;

  QWidget* MarketPage_;
  QLabel* MarketAccount_;
  std::unique_ptr<TQtyBox> MarketQty_;
  std::unique_ptr<TStopLimitRow> MarketStop_;
  std::unique_ptr<TStopLimitRow> MarketLimit_;
  QLabel* MarketFault_;
  QLineEdit* Margin_;
  TBigPricePanel* SellPrice_;
  TBigPricePanel* BuyPrice_;

  QWidget* PendingPage_;
  QLabel* PendingAccount_;
  QLabel* Quotes_;
  QRadioButton* SellSide_;
  QRadioButton* BuySide_;
  QComboBox* EntryType_;
  std::unique_ptr<TQtyBox> PendingQty_;
  TPriceSpinEdit* EntryPrice_;
  QLineEdit* EntryHint_;
  std::unique_ptr<TStopLimitRow> PendingStop_;
  std::unique_ptr<TStopLimitRow> PendingLimit_;
  QLabel* PendingFault_;
};
