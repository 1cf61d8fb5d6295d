// The dialog of one open position: close it wholly or partly at the market (asynchronous, with
// a waiting page), or change its stop and limit levels (synchronous).
#pragma once

#include <QStringList>
#include <memory>
#include <string>

#include "client/desk/base/UfrmBaseDlgEx.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TCustBillItem;
class TPricePanel;
class TProductItem;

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

  void DoTick(QObject* Sender, const TTick& Tick) override;
  void DoOrderResult(const TOrderResult& Result) override;
  void reject() override;

  void CloseClick();
  void SubmitClick();

  // The position is held by its ticket: a push may replace or remove its record at any time.
  std::string BillId;
  std::unique_ptr<TCustBillItem> CloseOrder;

  QLabel* Label1;
  QTabWidget* PageControl1;
  QWidget* tbsCT;
  QWidget* tbsUpdate;
  QWidget* tbsWaiting;
  QWidget* tbsOK;
  QWidget* tbsFailed;
  QLabel* Label5;
  QComboBox* cmbQty;
  QLineEdit* edtAmount;
  QComboBox* cmbBS;
  QLineEdit* sEdit5;
  QLineEdit* sEdit1;
  QLineEdit* sEdit2;
  TPricePanel* sPanel3;
  QLabel* AdvPanel2;
  QLabel* Label10;
  QLabel* Label15;
  QLabel* Label23;
  QLabel* lblTickCaption;
  QLineEdit* sEdit3;
  QComboBox* cmbBS2;
  QLineEdit* sEdit4;
  QComboBox* cmbQty2;
  QCheckBox* chbStop;
  QDoubleSpinBox* edtStop;
  QLineEdit* edtStopHint;
  QCheckBox* chbLimit;
  QDoubleSpinBox* edtLimit;
  QLineEdit* edtLimitHint;
  QPushButton* AdvGlowButton4;
  QPushButton* AdvGlowButton6;
  QPushButton* AdvGlowButton3;
  QLabel* Label11;
  QPushButton* AdvGlowButton1;
  QLabel* Label26;
  QPushButton* AdvGlowButton2;

 private:
  QWidget* CreateClosePage();
  QWidget* CreateModifyPage();
  // The records as the lists hold them now, or null when they are gone.
  TCustBillItem* Bill() const;
  TProductItem* Product() const;
  double LotFactor() const;
  void Fill(const TCustBillItem& Position);
  void ShowClosingPrice();
  void ShowPage(QWidget* Page);
  void ShowFailure(const std::string& Text);
  void chbStopClick(bool Checked);
  void chbLimitClick(bool Checked);
  void QtyChange();
  bool ValidLevels(const TCustBillItem& Position);
  QString ResultSentence(const TOrderResult& Result) const;

  QStringList Words_;  // OrderWords in the chosen language

  std::string Symbol_;
  // The position as it was when its close was sent, for the done sentence.
  std::unique_ptr<TCustBillItem> Closed_;
};
