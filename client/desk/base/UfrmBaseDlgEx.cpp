/*
 * Base behaviour for the client's dialogs. The constructor arms a one-second single-shot timer;
 * StartTicks starts it, and Timer1Timer then adds the observer to the quote store and routes each
 * tick to DoTick. FormCreate must run before the timer fires, because it creates the observer;
 * otherwise the timer subscribes nothing. done, closeEvent and the destructor all call StopTicks,
 * and done and the destructor also release pending order results.
 */
#include "client/desk/base/UfrmBaseDlgEx.h"

#include <QCloseEvent>

#include "client/desk/base/ULocalizeForm.h"
#include "client/model/USYSResources.h"
#include "client/model/UTickContainer.h"
#include "client/model/UTickUpdateObserver.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"

TfrmBaseDlgEx::TfrmBaseDlgEx(TAppDM& AppDM, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowContextHelpButtonHint |
                          Qt::WindowCloseButtonHint),
      AppDM_(AppDM) {
  Timer1.setInterval(1000);
  Timer1.setSingleShot(true);
  connect(&Timer1, &QTimer::timeout, this, &TfrmBaseDlgEx::Timer1Timer);
}

// A dialog destroyed while subscribed must not stay in the quote store's observer list, nor
// receive the result of an order it sent.
TfrmBaseDlgEx::~TfrmBaseDlgEx() {
  StopTicks();
  ReleaseOrderResults();
}

void TfrmBaseDlgEx::ReleaseOrderResults() {
  // Without a trading object there is nothing to release.
  if (Trading()) Trading()->ReleaseOrderResults(this);
}

void TfrmBaseDlgEx::FormCreate() {
  Observer_ = std::make_unique<TTickUpdateObserver>();
  if (Resources()) LocalizeForm(this, *Resources());
  InitDialog();
  Subscribed_ = false;
}

void TfrmBaseDlgEx::StartTicks() { Timer1.start(); }

void TfrmBaseDlgEx::Timer1Timer() {
  Timer1.stop();
  // With no observer or no quote store the timer gives up and is not retried.
  if (!Observer_ || !AppDM_.TickContainer) return;
  AppDM_.TickContainer->AddObserver(Observer_.get());
  // The callback captures this; StopTicks clears it before the observer is removed.
  Observer_->OnTickUpdate = [this](TTickUpdateObserver*, const TTick& Tick) { DoTick(this, Tick); };
  Subscribed_ = true;
}

void TfrmBaseDlgEx::StopTicks() {
  Timer1.stop();
  // Repeated calls are harmless: done followed by the destructor unsubscribes only once.
  if (!Subscribed_) return;
  Observer_->OnTickUpdate = nullptr;
  if (AppDM_.TickContainer) AppDM_.TickContainer->RemoveObserver(Observer_.get());
  Subscribed_ = false;
}

// A result still due when the dialog closes reaches nobody.
void TfrmBaseDlgEx::done(int Result) {
  StopTicks();
  ReleaseOrderResults();
  QDialog::done(Result);
}

void TfrmBaseDlgEx::closeEvent(QCloseEvent* Event) {
  StopTicks();
  QDialog::closeEvent(Event);
}

void TfrmBaseDlgEx::InitDialog() {}
void TfrmBaseDlgEx::DoTick(QObject*, const TTick&) {}
void TfrmBaseDlgEx::DoOrderResult(const TOrderResult&) {}

std::string TfrmBaseDlgEx::GetText(const std::string& ResID, const std::string& Default) const {
  // An empty owner asks for the global text.
  return Resources() ? Resources()->GetText("", ResID, Default) : Default;
}

TSYSResources* TfrmBaseDlgEx::Resources() const { return AppDM_.Resources.get(); }
TProducts* TfrmBaseDlgEx::Products() const { return &AppDM_.Session->Products; }
TCustomerItem* TfrmBaseDlgEx::Customer() const { return &AppDM_.Session->Customer; }
TClientTrading* TfrmBaseDlgEx::Trading() const { return AppDM_.Trading.get(); }
