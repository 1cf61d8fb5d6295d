/*
 * Manages the account's price alerts, the alert sounds and two checkable settings, all kept in the
 * account's alerts file. The constructor looks up the texts and builds the actions. Load fills the
 * list and the switches from the file without writing it back. ApplyTick checks every quote,
 * reports fired alerts, plays one sound and writes the file. Store, Remove and NewAlert change the
 * list, save it and emit OnAlertsChanged. Toggling either switch also saves.
 */
#include "client/desk/alerts/UDeskAlerts.h"

#include <QAction>
#include <QSignalBlocker>
#include <QWidget>

#include "Public/AnsiCodec.h"
#include "client/desk/alerts/UfrmPriceAlert.h"
#include "client/desk/alerts/UfrmPriceAlerts.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/model/UAccountFiles.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/model/USYSResources.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"

namespace {

// Looked up all at once when the desk starts, so that a harvesting run asks for every one.
enum TAlertText { atFired, atBroken, atNotSaved, atListFull, atBidAbove, atBidBelow, atAskAbove, atAskBelow, atCount };
// Each row pairs a resource key with its default, in TAlertText order, so Texts_[atX] holds that
// entry's text. The four condition texts must keep their Bid/Ask by above/below order because
// ConditionText indexes them by arithmetic.
const char* const kAlertTexts[][2] = {
    {"AlertFired", "价格提醒: %1，现价 %2"},
    {"AlertsBroken", "价格提醒从空白开始: %1"},
    {"AlertsNotSaved", "价格提醒没有保存: %1"},
    {"AlertsFull", "最多可以设置 %1 个价格提醒。"},
    {"BidAtOrAbove", "卖出价 ≥"},
    {"BidAtOrBelow", "卖出价 ≤"},
    {"AskAtOrAbove", "买入价 ≥"},
    {"AskAtOrBelow", "买入价 ≤"},
};
static_assert(std::size(kAlertTexts) == atCount, "a text for every TAlertText");

}  // namespace

// The files are filed under the customer id read as an integer, and QString::toInt gives 0 for an
// id that is not numeric.
TDeskAlerts::TDeskAlerts(TAppDM& DM, QWidget* Window)
    : QObject(Window),
      DM_(DM),
      Window_(Window),
      Files_(std::make_unique<TAccountFiles>(TAccountFiles::DefaultRoot(),
                                             QString::fromStdString(DM.Session->Customer.CustId).toInt())),
      Sound_(std::make_unique<TQtAlertSound>()) {
  setObjectName("DeskAlerts");
  // Defaults are converted from UTF-8 to GBK, so a default and a resource text both pass through
  // the same GBK conversion.
  for (const auto& [Key, Default] : kAlertTexts)
    Texts_ << GbkToQString(DM_.Resources->GetText("DeskAlerts", Key, Utf8ToGbk(Default)));
  CreateActions();
}

TDeskAlerts::~TDeskAlerts() = default;

// Named children of the window: the window's captions are localized with them.
void TDeskAlerts::CreateActions() {
  const auto NewAction = [this](const char* Name, const char* Caption) {
    auto* Action = new QAction(QString::fromUtf8(Caption), this);
    Action->setObjectName(Name);
    return Action;
  };
  actPriceAlerts_ = NewAction("actPriceAlerts", "价格提醒...");
  actPriceAlertNew_ = NewAction("actPriceAlertNew", "设置价格提醒...");
  actAlertMute_ = NewAction("actAlertMute", "提醒静音");
  actMarginSound_ = NewAction("actMarginSound", "保证金提醒声音");
  actAlertMute_->setCheckable(true);
  actMarginSound_->setCheckable(true);
  // Until Load runs, margin sounds are on and mute is off.
  actMarginSound_->setChecked(true);
  connect(actPriceAlerts_, &QAction::triggered, this, &TDeskAlerts::ShowList);
  // Toggling either switch writes the file at once.
  connect(actAlertMute_, &QAction::toggled, this, &TDeskAlerts::Save);
  connect(actMarginSound_, &QAction::toggled, this, &TDeskAlerts::Save);
}

void TDeskAlerts::Load() {
  QString Complaint;
  // Complaint reports a read failure, and Why a parse failure; after a parse failure the file is
  // set aside and the journal line carries what SetAside returns. Either way File keeps its
  // defaults, so the alerts start empty.
  const QJsonObject Object = Files_->ReadObject(TAlertsFile::kName, TAlertsFile::kMaxBytes, Complaint);
  TAlertsFile File;
  QString Why;
  if (!Complaint.isEmpty())
    emit OnJournal(Texts_[atBroken].arg(Complaint));
  else if (!TAlertsFile::Parse(Object, File, Why))
    emit OnJournal(Texts_[atBroken].arg(Files_->SetAside(TAlertsFile::kName, Why)));
  Alerts_.Assign(File.Alerts);
  // The blockers stop the loaded settings from triggering Save and rewriting the file that was
  // just read.
  const QSignalBlocker MuteQuiet(actAlertMute_);
  const QSignalBlocker MarginQuiet(actMarginSound_);
  actAlertMute_->setChecked(File.Muted);
  actMarginSound_->setChecked(File.MarginSound);
  emit OnAlertsChanged();
}

void TDeskAlerts::Save() {
  TAlertsFile File;
  File.Alerts = Alerts_.Items();
  File.Muted = actAlertMute_->isChecked();
  File.MarginSound = actMarginSound_->isChecked();
  QString Error;
  // A failed write is only journaled; the list in memory stays as it is.
  if (!Files_->WriteObject(TAlertsFile::kName, File.ToJson(), Error)) emit OnJournal(Texts_[atNotSaved].arg(Error));
}

void TDeskAlerts::Play(TAlertSoundKind Kind) {
  // Mute silences every kind, margin warnings and stop-outs included.
  if (!actAlertMute_->isChecked()) Sound_->Play(Kind);
}

void TDeskAlerts::ApplyTick(const TTick& Tick) {
  // Items is read after ApplyTick, so each fired alert is reported as the tick left it.
  const std::vector<size_t> Fired = Alerts_.ApplyTick(Tick);
  if (Fired.empty()) return;
  for (const size_t I : Fired) {
    const TPriceAlert& Alert = Alerts_.Items()[I];
    const TProductItem* Product = DM_.Session->Products.FindItem(Alert.Symbol);
    // The price reported is the side the alert watches.
    const double Price = Alert.Side == TPriceAlert::Bid ? Tick.Bid : Tick.Ask;
    const QString Now = Product ? PriceText(Price, Product->Digit) : QString::number(Price);
    emit OnNotice(Texts_[atFired].arg(Describe(Alert), Now));
  }
  // A tick that fires several alerts still plays one sound, and the list as the tick changed it is
  // written.
  Play(TAlertSoundKind::Price);
  Save();
  emit OnAlertsChanged();
}

void TDeskAlerts::MarginWarning() {
  if (actMarginSound_->isChecked()) Play(TAlertSoundKind::MarginWarning);
}

void TDeskAlerts::StopOut() {
  if (actMarginSound_->isChecked()) Play(TAlertSoundKind::StopOut);
}

QString TDeskAlerts::ConditionText(TPriceAlert::TSide Side, TPriceAlert::TWhen When) const {
  // Side picks a pair of texts and When one of that pair. With Bid, Ask and AtOrAbove, AtOrBelow
  // counting from 0, Ask and AtOrBelow give atBidAbove + 2 + 1 = atAskBelow.
  return Texts_[atBidAbove + 2 * int(Side) + int(When)];
}

QString TDeskAlerts::Describe(const TPriceAlert& Alert) const {
  const TProductItem* Product = DM_.Session->Products.FindItem(Alert.Symbol);
  // For a product the session does not know, the raw symbol and an unformatted price are shown.
  const QString Name = Product ? GbkToQString(Product->sName) : QString::fromStdString(Alert.Symbol);
  const QString Level = Product ? PriceText(Alert.Price, Product->Digit) : QString::number(Alert.Price);
  return Name + " " + ConditionText(Alert.Side, Alert.When) + " " + Level;
}

void TDeskAlerts::Store(size_t Index, const TPriceAlert& Alert) {
  // An Index at or past the count means a new alert; when Add refuses because the list is full,
  // the trader is told and nothing is saved.
  if (Index < Alerts_.Count()) {
    Alerts_.Replace(Index, Alert);
  } else if (!Alerts_.Add(Alert)) {
    ShowInfo(Window_, Texts_[atListFull].arg(TPriceAlerts::kMaxAlerts));
    return;
  }
  Save();
  emit OnAlertsChanged();
}

void TDeskAlerts::Remove(size_t Index) {
  Alerts_.Remove(Index);
  Save();
  emit OnAlertsChanged();
}

void TDeskAlerts::NewAlert(const std::string& Symbol, TPriceAlert::TSide Side, double Price) {
  const TProductItem* Product = DM_.Session->Products.FindItem(Symbol);
  // A symbol missing from the session's products opens no dialog.
  if (!Product) return;
  TPriceAlert Alert;
  Alert.Symbol = Product->Symbol;
  Alert.Side = Side;
  Alert.Price = Price;
  const double Now = Side == TPriceAlert::Bid ? Product->Bid : Product->Ask;
  // For example, with the bid at 1.1000 a level of 1.1050 gives AtOrAbove and 1.0950 gives
  // AtOrBelow; a level equal to the quote gives AtOrAbove.
  Alert.When = Price >= Now ? TPriceAlert::AtOrAbove : TPriceAlert::AtOrBelow;
  TfrmPriceAlert Dialog(DM_, *this, Window_);
  // Storing at Count always appends.
  if (Dialog.Edit(Alert)) Store(Alerts_.Count(), Alert);
}

void TDeskAlerts::ShowList() {
  TfrmPriceAlerts List(DM_, *this, Window_);
  List.exec();
}
