// The dialog of one open position: close it wholly or partly at the market (asynchronous, with
// a waiting page), or change its stop and limit levels (synchronous).
#pragma once

#include <QStringList>
#include <memory>
#include <string>

#include "client/desk/base/UfrmBaseDlgEx.h"
#include "client/desk/orders/UOrderPages.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class TBigPricePanel;
class TCustBillItem;
class TProductItem;
class TQtyBox;
class TStopLimitRow;

class TfrmOrderSellDlgEx : public TfrmBaseDlgEx {
  Q_OBJECT

 public:
  explicit TfrmOrderSellDlgEx(TAppDM& AppDM, QWidget* Parent = nullptr);
  ~TfrmOrderSellDlgEx() override;

  // Open on the close or the modify page and run modally; true when the dialog closed with
  // success. False at once when the open positions do not hold the ticket.
  bool ShowClose(const std::string& BillId);
  bool ShowModify(const std::string& BillId);
  // What both do before running: become the receiver of order results, find and show the bill.
  bool Open(const std::string& BillId, bool Modify);
  // The modify page's stop (Stop) or limit asked for at Price: the level a chart's line was
  // dragged to, for the trader to confirm. The rules apply as to a level typed in.
  void PresetLevel(bool Stop, double Price);

  void DoTick(QObject* Sender, const TTick& Tick) override;
  void DoOrderResult(const TOrderResult& Result) override;
  void reject() override;

 private:
  QWidget* CreateClosePage();
  QWidget* CreateModifyPage();
  // The records as the lists hold them now, or null when they are gone.
  TCustBillItem* Bill() const;
  TProductItem* Product() const;
  double LotFactor() const;
  void Fill(const TCustBillItem& Position);
  void ShowClosingPrice();
  // The profit the lots chosen would realise at the closing price.
  void ShowProfit();
  void ShowFailure(const std::string& Text);
  // A stop or limit asked for while empty starts at the product's distance from the market.
  void ProposeLevel(TStopLimitRow& Row, bool Stop);
  void QtyChange();
  void CloseClick();
  void SubmitClick();
  // Marks a level that breaks its rule red and says the rule on the fault line.
  bool ValidLevels(const TCustBillItem& Position);
  void RecheckLevels();
  QString ResultSentence(const TOrderResult& Result) const;

  QStringList Words_;  // OrderWords in the chosen language
  TOrderPages Pages_;

  // The position is held by its ticket: a push may replace or remove its record at any time.
  std::string BillId_;
  std::string Symbol_;
  std::unique_ptr<TCustBillItem> CloseOrder_;
  // The position as it was when its close was sent, for the done sentence.
  std::unique_ptr<TCustBillItem> Closed_;

  QWidget* ClosePage_;
  QLabel* CloseAccount_;
  std::unique_ptr<TQtyBox> CloseQty_;
  QComboBox* CloseSide_;
  QLineEdit* CloseOpenPrice_;
  QLineEdit* Profit_;
  QLineEdit* CloseTicket_;
  TBigPricePanel* ClosePrice_;

  QWidget* ModifyPage_;
  QLabel* ModifyAccount_;
  QLabel* ClosingPrice_;
  QLineEdit* ModifyTicket_;
  QComboBox* ModifySide_;
  QLineEdit* ModifyOpenPrice_;
  QComboBox* ModifyQty_;
  std::unique_ptr<TStopLimitRow> StopRow_;
  std::unique_ptr<TStopLimitRow> LimitRow_;
  QLabel* FaultLine_;
};
