// The base of the client's dialogs: localized captions, a quote subscription that starts one
// second after StartTicks and ends when the dialog closes, the order-result hook, and short
// ways to the controller's shared objects.
//
// A descendant builds its controls in its constructor and then calls FormCreate(), which
// localizes the dialog under its object name and runs InitDialog.
#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>
#include <string>

#include "client/model/UTick.h"
#include "client/session/UOrderResult.h"

class TAppDM;
class TClientTrading;
class TCustomerItem;
class TProducts;
class TSYSResources;
class TTickUpdateObserver;

class TfrmBaseDlgEx : public QDialog, public TOrderResultReceiver {
  Q_OBJECT

 public:
  TfrmBaseDlgEx(TAppDM& AppDM, QWidget* Parent = nullptr);
  ~TfrmBaseDlgEx() override;

  QTimer Timer1;
  bool Subscribed() const { return Subscribed_; }

  void StartTicks();
  void StopTicks();
  void Timer1Timer();

  virtual void InitDialog();
  virtual void DoTick(QObject* Sender, const TTick& Tick);
  void DoOrderResult(const TOrderResult& Result) override;

  // The global text of ResID, or Default when the controller has no texts.
  std::string GetText(const std::string& ResID, const std::string& Default) const;
  TAppDM& AppDM() const { return AppDM_; }
  TSYSResources* Resources() const;
  TProducts* Products() const;
  TCustomerItem* Customer() const;
  TClientTrading* Trading() const;

  void done(int Result) override;

 protected:
  void FormCreate();
  void closeEvent(QCloseEvent* Event) override;

 private:
  void ReleaseOrderResults();

  TAppDM& AppDM_;
  std::unique_ptr<TTickUpdateObserver> Observer_;
  bool Subscribed_ = false;
};
