/*
 * Builds the status bar's account summary, refresh button, dealer-zone label and the two link
 * labels, and keeps them current as the session changes. The constructor looks up every status
 * text once into Texts_, in TStatusText order, so later calls only format a stored string. The
 * quote link's state lives in QuoteUp_ and LastQuoteTime_, fed by the transport's connect events
 * and by QuoteArrived. The trade link's state is read from the trading session at each
 * RefreshLinks. RefreshStatus renders the account figures, raises a margin call once per crossing
 * (tracked in BelowWarning_), and greys the line while the session is not online.
 */
#include "client/desk/main/UDeskStatusLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <cstdlib>
#include <QTimer>
#include <QToolButton>

#include "Public/AnsiCodec.h"
#include "Public/ToolsUtils.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/base/ULocalizeForm.h"
#include "client/desk/main/UDeskJournal.h"
#include "client/model/UCustomer.h"
#include "client/model/USYSParams.h"
#include "client/model/USYSResources.h"
#include "client/model/UTickContainer.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"
#include "client/transport/UIPClientX.h"

namespace {

// How long a notice stays over the window before its single-shot timer hides it.
constexpr int kNoticeMs = 6000;
// How long an account refresh result stays as the status bar's temporary message.
constexpr int kRefreshMessageMs = 5000;

// The status line's and the journal's texts change with the session, so they are looked up
// rather than localized once as captions; all of them at once, so that a harvesting run asks
// for every one.
enum TStatusText {
  // The order must match kStatusTexts row for row. RefreshLinks also relies on stTradeUp,
  // stTradeRetry and stTradeOff following each other in the order of TClientTrading::TLinkState's
  // values, because it adds the state's integer value to stTradeUp.
  stTradeUp, stTradeRetry, stTradeOff, stQuoteUp, stQuoteRetry, stLastQuote, stStale, stAccount,
  stQuoteBack, stQuoteLost, stTradeBack, stTradeLost, stTradeOut, stTradeOutWhy, stRefreshed, stRefreshFailed,
  stMarginCall, stClockZone, stCount
};
// Each row is a resource key and its UTF-8 default. The %n markers are filled with QString::arg
// where the text is used. The account line is rich text, with bold figures separated by
// non-breaking spaces.
const char* const kStatusTexts[][2] = {
    {"TradeLinkUp", "交易: 已连接"},
    {"TradeLinkRetry", "交易: 重新连接中"},
    {"TradeLinkOff", "交易: 已登出"},
    {"QuoteLinkUp", "行情: 已连接"},
    {"QuoteLinkRetry", "行情: 重新连接中"},
    {"LastQuoteAt", "最新报价"},
    {"StaleFigures", "[数据未更新]"},
    {"AccountStatusLine",
     "账户 <B>%1</B>&nbsp;&nbsp;&nbsp;&nbsp;余额 <B>%2</B>&nbsp;&nbsp;&nbsp;&nbsp;净值 <B>%3</B>"
     "&nbsp;&nbsp;&nbsp;&nbsp;浮动盈亏 <B>%4</B>&nbsp;&nbsp;&nbsp;&nbsp;可用预付款 <B>%5</B>"
     "&nbsp;&nbsp;&nbsp;&nbsp;已用预付款 <B>%6</B>&nbsp;&nbsp;&nbsp;&nbsp;风险率 <B>%7</B>"},
    {"QuoteLinkBack", "行情连接已建立"},
    {"QuoteLinkLost", "行情连接断开，正在重新连接"},
    {"TradeLinkBack", "交易连接已恢复，账户、持仓和委托已重新读取"},
    {"TradeLinkLost", "交易连接断开，正在重新连接"},
    {"TradeLoggedOut", "重新登录失败，交易已停用；显示的数据不是最新的。"},
    {"TradeLoggedOutWhy", "原因: %1。下次尝试: %2。"},
    {"AccountRefreshed", "账户已刷新"},
    {"AccountRefreshFailed", "账户刷新失败: %1"},
    {"MarginCall", "追加保证金通知: 风险率 %1 已低于警戒线 %2"},
    {"ClockZone", "终端上的时间均为交易商时间 (%1)"},
};
// Catches a row added or removed without its enum value, which would shift every later index.
static_assert(std::size(kStatusTexts) == stCount, "a status text for every TStatusText");

// Shorthand for the GBK conversion applied to resource texts and session strings before display.
QString Text(const std::string& Gbk) { return GbkToQString(Gbk); }

// A zone of whole hours as UTC writes it: +8, -5, +0.
QString ZoneText(int Hours) { return (Hours < 0 ? "-" : "+") + QString::number(std::abs(Hours)); }

}  // namespace

TDeskStatusLine::TDeskStatusLine(TAppDM& DM, QMainWindow& Window, QAction* Refresh, TDeskJournal& Journal)
    : DM_(DM), Window_(Window), Journal_(Journal) {
  setObjectName("pnStatus");
  // Keys are looked up with an empty section. The default goes in through Utf8ToGbk and the result
  // comes back through Text, so GetText deals in GBK bytes. Appending in row order is what lets
  // Texts_[stSomething] index the right text.
  for (const auto& [Key, Default] : kStatusTexts)
    Texts_ << Text(DM_.Resources->GetText("", Key, Utf8ToGbk(Default)));
  auto* Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(4, 0, 4, 0);
  Layout->setSpacing(5);
  lblCustInfo_ = new QLabel(this);
  lblCustInfo_->setObjectName("lblCustInfo");
  // Rich text, so that the bold figures and RefreshStatus's font wrappers render instead of
  // showing as tags.
  lblCustInfo_->setTextFormat(Qt::RichText);
  // The refresh button follows the summary at 5 pixels, however long the summary grows.
  auto* sButton2 = new QToolButton(this);
  sButton2->setObjectName("sButton2");
  sButton2->setDefaultAction(Refresh);
  sButton2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  Layout->addWidget(lblCustInfo_);
  Layout->addWidget(sButton2);
  Layout->addStretch();
  QStatusBar* Bar = Window_.statusBar();
  Bar->setObjectName("StatusBar1");
  // Stretch factor 1 lets the summary panel fill the bar's normal area. The zone and link labels
  // go to the permanent area on the right.
  Bar->addWidget(this, 1);
  // Needs Texts_ filled and the status bar named and set up, both done above.
  CreateLinkLabels();

  // Only quote-link events are wired here. Trade-link changes come through the public
  // TradeLinkChanged.
  TIPClientX* Quotes = &DM_.TickContainer->IPClient();
  connect(Quotes, &TIPClientX::OnConnected, this, [this] { QuoteLinkChanged(true); });
  connect(Quotes, &TIPClientX::OnDisconnected, this, [this] { QuoteLinkChanged(false); });
}

void TDeskStatusLine::CreateLinkLabels() {
  lblTradeLink_ = new QLabel;
  lblTradeLink_->setObjectName("lblTradeLink");
  lblQuoteLink_ = new QLabel;
  lblQuoteLink_->setObjectName("lblQuoteLink");
  // Every time on the desk is the dealer's: its zone is said once, here.
  const QString Utc = "UTC" + ZoneText(DM_.Session->Params.ServerTimeZone());
  // Made without a parent; addPermanentWidget reparents it to the status bar.
  auto* Zone = new QLabel(Utc);
  Zone->setObjectName("lblClockZone");
  Zone->setToolTip(Texts_[stClockZone].arg(Utc));
  Zone->setProperty("Tag", kKeepCaptionTag);
  Window_.statusBar()->addPermanentWidget(Zone);
  for (QLabel* Link : {lblTradeLink_, lblQuoteLink_}) {
    Link->setProperty("Tag", kKeepCaptionTag);
    Window_.statusBar()->addPermanentWidget(Link);
  }
  // Fills both link labels at once, so they are not blank before the first event.
  RefreshLinks();
}

// Only Online counts as current. Reconnecting and logged out both make RefreshStatus mark the
// figures as stale.
bool TDeskStatusLine::SessionCurrent() const {
  return DM_.Trading->LinkState() == TClientTrading::TLinkState::Online;
}

void TDeskStatusLine::RefreshLinks() {
  // Indexed by the link state's value, in the same order as the stTrade texts: green, amber, red.
  static const char* const TradeColours[] = {"#5fbf6f", "#e0b040", "#ff4040"};
  const int Trade = int(DM_.Trading->LinkState());
  lblTradeLink_->setText(Texts_[stTradeUp + Trade]);
  lblTradeLink_->setStyleSheet(QStringLiteral("color: %1;").arg(TradeColours[Trade]));
  // The quote link has two looks, up or retrying. Once any quote has arrived, the up text is
  // followed by two spaces, the last-quote text and a time such as 14:03:27.
  QString Quote = Texts_[QuoteUp_ ? stQuoteUp : stQuoteRetry];
  if (!LastQuoteTime_.isEmpty()) Quote += "  " + Texts_[stLastQuote] + " " + LastQuoteTime_;
  lblQuoteLink_->setText(Quote);
  lblQuoteLink_->setStyleSheet(QuoteUp_ ? "color: #5fbf6f;" : "color: #e0b040;");
}

void TDeskStatusLine::QuoteArrived() {
  // Seconds on the dealer's clock. The label is redrawn only when this string changes or the link
  // was marked down, so a burst of ticks within one second costs one redraw.
  const QString Now = QString::fromStdString(FormatDateTime("hh:nn:ss", DM_.Session->Params.ServerNow()));
  if (Now == LastQuoteTime_ && QuoteUp_) return;
  LastQuoteTime_ = Now;
  // A quote marks the link up without a journal line. A later connect event then finds no change
  // and writes nothing.
  QuoteUp_ = true;
  RefreshLinks();
}

// The transport raises its connected event twice for one connect; only a change is an event.
void TDeskStatusLine::QuoteLinkChanged(bool Up) {
  // Since QuoteUp_ starts false, a disconnect before any connect or quote is not journaled either.
  if (Up == QuoteUp_) return;
  QuoteUp_ = Up;
  Journal_.Add(Texts_[Up ? stQuoteBack : stQuoteLost]);
  RefreshLinks();
}

// State is a TLinkState value passed as an int. Each state journals its own line, and only
// LoggedOut also opens a box.
void TDeskStatusLine::TradeLinkChanged(int State) {
  switch (TClientTrading::TLinkState(State)) {
    case TClientTrading::TLinkState::Online:
      Journal_.Add(Texts_[stTradeBack]);
      break;
    case TClientTrading::TLinkState::Reconnecting:
      Journal_.Add(Texts_[stTradeLost]);
      break;
    case TClientTrading::TLinkState::LoggedOut: {
      const QString Line = Texts_[stTradeOut] + " " + LoggedOutReason();
      Journal_.Add(Line);
      // Told once: the session stays logged out through every later attempt until one succeeds.
      auto* Box = new QMessageBox(QMessageBox::Warning, Window_.windowTitle(), Line, QMessageBox::Ok, &Window_);
      Box->setObjectName("LinkLostBox");
      // Non-modal and deleted on close: the desk keeps working behind the box, and nothing holds
      // it once Ok is pressed.
      Box->setAttribute(Qt::WA_DeleteOnClose);
      Box->setWindowModality(Qt::NonModal);
      Box->show();
      break;
    }
  }
  // The link label and the summary's stale marking both depend on the new state, so both are
  // redrawn.
  RefreshLinks();
  RefreshStatus();
}

// The server's refusal or the network's failure, and when the terminal asks again, by the
// dealer's clock as every time on the desk.
QString TDeskStatusLine::LoggedOutReason() const {
  TSYSParams& Params = DM_.Session->Params;
  // TDateTime counts days, so the retry delay in milliseconds is divided by 86,400,000 ms per day.
  // For example, 30000 ms adds about 0.000347 day.
  const TDateTime NextTry = Params.ServerNow() + DM_.Trading->ReloginRetryMs() / 86400000.0;
  return Texts_[stTradeOutWhy].arg(Text(DM_.Trading->ReloginFailure()),
                                   QString::fromStdString(FormatDateTime("hh:nn:ss", NextTry)));
}

void TDeskStatusLine::AccountRefreshed(bool Done, const std::string& ErrorText) {
  // A failed refresh carries its error text. While the temporary message shows, the bar hides its
  // normal widgets, this summary among them.
  const QString Line = Done ? Texts_[stRefreshed] : Texts_[stRefreshFailed].arg(Text(ErrorText));
  Journal_.Add(Line);
  Window_.statusBar()->showMessage(Line, kRefreshMessageMs);
}

void TDeskStatusLine::ShowNotice(const QString& Line) {
  // The label and its timer are made on first use and reused. A new notice replaces the text and
  // restarts the timer, so only the latest one shows.
  if (!Notice_) {
    // Parented to the window rather than the status bar, so it can float over the window's
    // content.
    Notice_ = new QLabel(&Window_);
    Notice_->setObjectName("lblNotice");
    Notice_->setStyleSheet(
        "background: #1f2b38; color: #f0f4f8; border: 1px solid #4a90d9; border-radius: 4px; padding: 8px;");
    NoticeTimer_ = new QTimer(this);
    NoticeTimer_->setSingleShot(true);
    connect(NoticeTimer_, &QTimer::timeout, Notice_, &QWidget::hide);
  }
  Notice_->setText(Line);
  Notice_->adjustSize();
  // adjustSize above gives the size used here. The notice sits 16 pixels in from the right edge
  // and 16 above the status bar. For a 1000 by 700 window, a 22-pixel bar and a 300 by 40 notice,
  // it lands at 684, 622.
  Notice_->move(Window_.width() - Notice_->width() - 16,
                Window_.height() - Window_.statusBar()->height() - Notice_->height() - 16);
  Notice_->raise();
  Notice_->show();
  NoticeTimer_->start(kNoticeMs);
}

void TDeskStatusLine::RefreshStatus() {
  const TCustomerItem& C = DM_.Session->Customer;
  const double Risk = C.RiskRatio();
  QString Line = Texts_[stAccount].arg(Text(C.CustId), MoneyText(C.Balance), MoneyText(C.Equity), MoneyText(C.MTMpl),
                                       MoneyText(C.usblMrg), MoneyText(C.usedMrg), PercentText(Risk));
  // The warning line is 20 points above the Account_ForceSell parameter, which defaults to 70.
  // With 70 the line is 90, so a risk ratio of 85 turns the summary red.
  const double WarningLine = DM_.Session->Params.GetInt("Account_ForceSell", 70) + 20;
  // A ratio of exactly zero never counts as below the line.
  const bool BelowWarning = Risk != 0 && Risk < WarningLine;
  if (BelowWarning) Line = "<font color=\"#FF0000\">" + Line + "</font>";
  // Told once a crossing, not at every tick the level stays below the line.
  if (BelowWarning && !BelowWarning_) {
    const QString Call = Texts_[stMarginCall].arg(PercentText(Risk), PercentText(WarningLine));
    Journal_.Add(Call);
    ShowNotice(Call);
    emit OnMarginCall();
  }
  // Stored on every call, so rising back above the line re-arms the margin call for the next fall.
  BelowWarning_ = BelowWarning;
  // Figures of a session that is not current are the last known, not the present ones.
  if (!SessionCurrent()) Line = "<font color=\"#8793a0\">" + Texts_[stStale] + " " + Line + "</font>";
  lblCustInfo_->setText(Line);
}
