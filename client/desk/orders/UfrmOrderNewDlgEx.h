// The new order dialog: a market order or a pending entry order for one product, sent
// asynchronously, its result awaited on a page of its own.
#pragma once

#include <QStringList>
#include <memory>
#include <string>

#include "client/desk/base/UfrmBaseDlgEx.h"
#include "client/session/UOrderEntry.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TCustBillItem;
class TPricePanel;
class TProductItem;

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

  void DoTick(QObject* Sender, const TTick& Tick) override;
  void DoOrderResult(const TOrderResult& Result) override;

  void Submit(int Side);
  void reject() override;

  std::string Symbol;
  // The order last built; kept so that its result can be told.
  std::unique_ptr<TCustBillItem> Order;

  QLabel* Label1;
  QTabWidget* PageControl1;
  QWidget* tbsMO;
  QWidget* tbsPend;
  QWidget* tbsWaiting;
  QWidget* tbsOK;
  QWidget* tbsFailed;
  QLabel* Label5;
  QComboBox* cmbQty;
  QLineEdit* edtAmount;
  QCheckBox* chbStop;
  QDoubleSpinBox* edtStop;
  QLineEdit* edtStopHint;
  QCheckBox* chbLimit;
  QDoubleSpinBox* edtLimit;
  QLineEdit* edtLimitHint;
  QLineEdit* sEdit1;
  TPricePanel* sPanel3;
  QLabel* AdvPanel2;
  QLabel* Label10;
  QLabel* Label15;
  QLabel* Label16;
  QLabel* Label17;
  TPricePanel* sPanel4;
  QLabel* AdvPanel3;
  QLabel* Label18;
  QLabel* Label19;
  QLabel* Label20;
  QLabel* Label21;
  QLabel* Label23;
  QLabel* lblTickCaption;
  QRadioButton* rbSell;
  QRadioButton* rbBuy;
  QComboBox* cmbPendType;
  QComboBox* cmbQty2;
  QLineEdit* edtAmount2;
  QDoubleSpinBox* edtStopLimit;
  QLineEdit* edtStopLimitHint;
  QCheckBox* chbStop2;
  QDoubleSpinBox* edtStop2;
  QLineEdit* edtStopHint2;
  QCheckBox* chbLimit2;
  QDoubleSpinBox* edtLimit2;
  QLineEdit* edtLimitHint2;
  QPushButton* AdvGlowButton4;
  QPushButton* AdvGlowButton6;
  QPushButton* AdvGlowButton1;
  QLabel* Label26;
  QPushButton* AdvGlowButton2;
  QLabel* Label27;
  QPushButton* AdvGlowButton3;

 private:
  QWidget* CreateMarketPage();
  QWidget* CreatePendingPage();
  QWidget* CreatePricePanel(bool Sell);
  void LoadProduct(const std::string& NewSymbol);
  // The product of Symbol as the list holds it now; a push may have replaced the record.
  TProductItem* Product() const;
  double LotFactor() const;
  void ShowPage(QWidget* Page);
  void ShowQuotes(double Bid, double Ask);
  void cmbQtyChange();
  void cmbQty2Change();
  void SideClick(int Side);
  void cmbPendTypeChange();
  void WaitingCancelClick();
  void FailedOkClick();
  QWidget* FaultEdit(TOrderFault Fault) const;
  QString ResultSentence(const TOrderResult& Result) const;

  QStringList Words_;  // OrderWords in the chosen language
};
