/*
 * Builds and runs a frameless login dialog with two panels that take turns in the same place: the
 * main panel holds account type, language, account and password, and the options panel holds
 * network line, server and proxy. The constructor lays out the widgets, then FormCreate fills them
 * from the distribution manifest and the client config held by the data module. LogInClick checks
 * the fields and stores the proxy settings, then runs RunAttempt under a TBusyHold; RunAttempt
 * calls the data module's login and then its account download. Because those calls wait with the
 * event loop running, every step after them checks again that the dialog still exists and was not
 * cancelled. Presses in the top band drag the window, and clicks on the link labels and the close
 * glyph reach the dialog through eventFilter.
 */
#include "client/desk/login/UfrmLoginX.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "Public/AnsiCodec.h"
#include "Public/SoftDistribution.h"
#include "Public/ToolsUtils.h"
#include "client/desk/base/UDeskLanguage.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UFieldAlarm.h"
#include "client/desk/base/ULocalizeForm.h"
#include "client/desk/base/UWaitGuard.h"
#include "client/desk/login/UfrmCustRegister.h"
#include "client/desk/login/UfrmWarningDlg.h"
#include "client/model/UClientConfig.h"
#include "client/model/USYSResources.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"

namespace {

// The fixed client size; the background, the progress bar and the drawn default face all span it.
constexpr int kClientWidth = 525;
constexpr int kClientHeight = 312;
// The y position where both panels start, below the title band.
constexpr int kPanelTop = 63;
// Height of the top band: a press there drags the window, and the default background draws its
// title band to this height.
constexpr int kDragZone = 50;

// Manifest and config strings are GBK-encoded std::strings; every one shown in the dialog goes
// through this conversion.
QString Text(const std::string& Gbk) { return GbkToQString(Gbk); }

// Widgets are placed at absolute positions, each 24 pixels high, because the dialog has a fixed
// size and no layout.
QLabel* NewLabel(QWidget* Parent, const char* Name, const char* Caption, int X, int Y, int W = 80) {
  auto* Label = new QLabel(QString::fromUtf8(Caption), Parent);
  Label->setObjectName(Name);
  Label->setGeometry(X, Y, W, 24);
  return Label;
}

QComboBox* NewCombo(QWidget* Parent, const char* Name, const QStringList& Items, int X, int Y, int W = 180) {
  auto* Combo = new QComboBox(Parent);
  Combo->setObjectName(Name);
  Combo->addItems(Items);
  Combo->setGeometry(X, Y, W, 24);
  return Combo;
}

QLineEdit* NewEdit(QWidget* Parent, const char* Name, int X, int Y, int W = 180) {
  auto* Edit = new QLineEdit(Parent);
  Edit->setObjectName(Name);
  Edit->setGeometry(X, Y, W, 24);
  return Edit;
}

// QLabel has no click signal, so a link only reacts because BuildMainPanel installs the dialog as
// its event filter and eventFilter maps the mouse release to an action.
QLabel* NewLink(QWidget* Parent, const char* Name, const char* Caption, int X, int Y, int W) {
  QLabel* Link = NewLabel(Parent, Name, Caption, X, Y, W);
  Link->setCursor(Qt::PointingHandCursor);
  QFont Font = Link->font();
  Font.setUnderline(true);
  Link->setFont(Font);
  SetNormalStyle(Link, "color: #6CB4FF;");
  return Link;
}

// The window's face when the dealer ships no "login.png": a title band over a dark field.
QPixmap DefaultBackground(const QString& Title) {
  QPixmap Face(kClientWidth, kClientHeight);
  QPainter P(&Face);
  QLinearGradient Field(0, 0, 0, kClientHeight);
  Field.setColorAt(0, QColor(0x24, 0x2C, 0x36));
  Field.setColorAt(1, QColor(0x14, 0x19, 0x1F));
  P.fillRect(Face.rect(), Field);
  QLinearGradient Band(0, 0, 0, kDragZone);
  Band.setColorAt(0, QColor(0x2E, 0x4A, 0x6B));
  Band.setColorAt(1, QColor(0x1E, 0x30, 0x46));
  P.fillRect(0, 0, kClientWidth, kDragZone, Band);
  // A 2-pixel rule just below the band marks the lower edge of the drag zone.
  P.fillRect(0, kDragZone, kClientWidth, 2, QColor(0xE0, 0xA0, 0x30));
  QFont Font = P.font();
  Font.setPointSize(15);
  Font.setBold(true);
  P.setFont(Font);
  P.setPen(QColor(0xF2, 0xF5, 0xF8));
  // The text rectangle stops 60 pixels short of the right edge, which keeps the title clear of the
  // close glyph at the top right.
  P.drawText(QRect(20, 0, kClientWidth - 60, kDragZone), Qt::AlignVCenter | Qt::AlignLeft, Title);
  return Face;
}

// The close glyph drawn once: a light cross on a rounded square.
QPixmap CloseGlyph() {
  // The 17 by 17 size matches the geometry that the constructor gives CloseMark_.
  QPixmap Glyph(17, 17);
  Glyph.fill(Qt::transparent);
  QPainter P(&Glyph);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(0xC0, 0x39, 0x2B));
  P.drawRoundedRect(QRectF(0.5, 0.5, 16, 16), 3, 3);
  P.setPen(QPen(QColor(0xF5, 0xF5, 0xF5), 2));
  P.drawLine(QPointF(5, 5), QPointF(12, 12));
  P.drawLine(QPointF(12, 5), QPointF(5, 12));
  return Glyph;
}

}  // namespace

// Holds the dialog busy for one attempt and guards the application's input during its waits;
// both are released however the attempt ends, the dialog only if it did not go away during one
// of the attempt's waits.
class TfrmLoginX::TBusyHold {
 public:
  // Guard_ is built after Dialog_ because members initialise in declaration order. SetBusy(true)
  // then disables both panels and puts Cancel where the settings button was.
  explicit TBusyHold(TfrmLoginX* Dialog) : Dialog_(Dialog), Guard_(Dialog) { Dialog_->SetBusy(true); }
  ~TBusyHold() {
    // The dialog may have been destroyed during one of the attempt's waits; the QPointer is null
    // then, and the destructor does nothing to it.
    if (Dialog_) Dialog_->SetBusy(false);
  }
  TBusyHold(const TBusyHold&) = delete;
  TBusyHold& operator=(const TBusyHold&) = delete;

 private:
  // A QPointer clears itself when the dialog is destroyed. A plain pointer here would dangle.
  QPointer<TfrmLoginX> Dialog_;
  // The whole dialog is the guard's cancel: its panels are disabled for the attempt, and all that
  // stays live in it (Cancel, the close mark, Escape) abandons the attempt.
  TWaitGuard Guard_;
};

TfrmLoginX::TfrmLoginX(TAppDM& DM, QWidget* Parent) : QDialog(Parent), DM_(DM) {
  setObjectName("frmLoginX");
  setProperty("Tag", kKeepCaptionTag);
  // The window is frameless, so the dialog supplies its own close glyph and its own dragging
  // through the mouse handlers.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setWindowTitle(QStringLiteral("登录"));
  setFixedSize(kClientWidth, kClientHeight);

  Background_ = new QLabel(this);
  Background_->setObjectName("Image1");
  Background_->setGeometry(0, 0, kClientWidth, kClientHeight);
  Background_->setScaledContents(true);
  Background_->setAlignment(Qt::AlignCenter);
  CloseMark_ = new QLabel(this);
  CloseMark_->setObjectName("Image2");
  // The glyph sits 6 pixels in from the top-right corner: x = 525 - 17 - 6 = 502.
  CloseMark_->setGeometry(kClientWidth - 17 - 6, 6, 17, 17);
  CloseMark_->setPixmap(CloseGlyph());
  CloseMark_->setCursor(Qt::PointingHandCursor);
  // A mouse release on the glyph is turned into reject() in eventFilter.
  CloseMark_->installEventFilter(this);
  SoftName_ = NewLabel(this, "lblSoftName", "", 16, 12, 360);
  SoftName_->setProperty("Tag", kKeepCaptionTag);
  // The label stays hidden, but FormCreate still sets its text from the manifest.
  SoftName_->hide();

  // The main panel must exist first, because BuildOptionPanel copies its geometry and the Cancel
  // button is placed from its position.
  BuildMainPanel();
  BuildOptionPanel();

  Progress_ = new QProgressBar(this);
  Progress_->setObjectName("ProgressBar1");
  // A 10-pixel strip along the bottom edge. It is shown only between DownloadStart and
  // DownloadDone, or until a failed or cancelled attempt hides it.
  Progress_->setGeometry(0, kClientHeight - 10, kClientWidth, 10);
  Progress_->setTextVisible(false);
  Progress_->hide();

  // FormCreate runs last because it fills and relabels the widgets created above.
  FormCreate();
}

void TfrmLoginX::BuildMainPanel() {
  MainPanel_ = new QWidget(this);
  MainPanel_->setObjectName("RzPanel1");
  // Panel height is 312 - 63 - 12 = 237, leaving room for the progress strip at the bottom.
  MainPanel_->setGeometry(0, kPanelTop, kClientWidth, kClientHeight - kPanelTop - 12);
  QWidget* P = MainPanel_;

  NewLabel(P, "Label1", "帐号类型", 70, 8);
  AccountType_ = NewCombo(P, "cmbtype", {QStringLiteral("模拟账户"), QStringLiteral("实盘账户")}, 150, 8);
  RegisterLink_ = NewLink(P, "Label4", "注册模拟帐号", 345, 8, 160);

  NewLabel(P, "Label2", "选择语言", 70, 42);
  Language_ = NewCombo(P, "cmblanguage", {"English", QStringLiteral("简体中文"), QStringLiteral("繁體中文")}, 150, 42);
  Agreed_ = new QCheckBox(P);
  Agreed_->setObjectName("chbConfirm");
  Agreed_->setGeometry(345, 45, 18, 18);
  AgreementLink_ = NewLink(P, "lblConfirm", "同意入市协议", 368, 42, 150);

  NewLabel(P, "Label3", "用户账户", 70, 76);
  Account_ = NewCombo(P, "cmbUser", {}, 150, 76);
  Account_->setEditable(true);
  Account_->setInsertPolicy(QComboBox::NoInsert);
  // Forces the account to upper case as it is typed; for example, typing "ab" leaves "AB".
  // textEdited is not emitted for setText, so the handler does not trigger itself. The cursor is
  // restored because setText moves it to the end.
  connect(Account_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& Typed) {
    // Text that is already upper case is left alone, so the cursor is not touched.
    if (Typed == Typed.toUpper()) return;
    const int Cursor = Account_->lineEdit()->cursorPosition();
    Account_->lineEdit()->setText(Typed.toUpper());
    Account_->lineEdit()->setCursorPosition(Cursor);
  });
  Remember_ = new QCheckBox(P);
  Remember_->setObjectName("chbRemind");
  Remember_->setGeometry(345, 79, 18, 18);
  Remember_->setChecked(true);
  NewLabel(P, "Label12", "记住我?", 368, 76, 100);

  PasswordLabel_ = NewLabel(P, "Label10", "用户密码", 70, 110);
  Password_ = NewEdit(P, "edtPwd", 150, 110);
  Password_->setEchoMode(QLineEdit::Password);

  LogIn_ = new QPushButton(QStringLiteral("登录"), P);
  LogIn_->setObjectName("BitBtn4");
  LogIn_->setGeometry(150, 150, 85, 30);
  LogIn_->setDefault(true);
  Settings_ = new QPushButton(QStringLiteral("设置"), P);
  Settings_->setObjectName("BitBtn1");
  Settings_->setGeometry(245, 150, 85, 30);
  // The one control an attempt leaves live, in the settings button's place; a child of the
  // dialog, so that it stays enabled while the panel is not.
  Cancel_ = new QPushButton(QStringLiteral("取消"), this);
  Cancel_->setObjectName("btnCancel");
  // Cancel is a child of the dialog, not of the panel, so the settings button's panel-relative
  // geometry is shifted by the panel's position: (245,150) becomes (245,213).
  Cancel_->setGeometry(Settings_->geometry().translated(MainPanel_->pos()));
  Cancel_->hide();
  connect(Cancel_, &QPushButton::clicked, this, &TfrmLoginX::CancelClick);

  // Spans the full width with centred text; FormCreate fills it from the manifest's home page.
  HomePage_ = NewLink(P, "lblHomePage", "", 0, 198, kClientWidth);
  HomePage_->setProperty("Tag", kKeepCaptionTag);
  HomePage_->setAlignment(Qt::AlignCenter);

  // eventFilter handles these three links and the close glyph.
  for (QLabel* Link : {RegisterLink_, AgreementLink_, HomePage_}) Link->installEventFilter(this);
  connect(LogIn_, &QPushButton::clicked, this, &TfrmLoginX::LogInClick);
  // The same slot both opens and closes the options panel; see TogglePanels.
  connect(Settings_, &QPushButton::clicked, this, &TfrmLoginX::TogglePanels);
}

void TfrmLoginX::BuildOptionPanel() {
  OptionPanel_ = new QWidget(this);
  OptionPanel_->setObjectName("pnOption");
  // The options panel takes the main panel's place exactly; only one of them is visible at a time.
  OptionPanel_->setGeometry(MainPanel_->geometry());
  QWidget* P = OptionPanel_;

  NewLabel(P, "Label5", "网络线路", 70, 4);
  // Entry positions matter: LanguageChange relabels entries 0 to 2 by index, and the current index
  // is what the login receives.
  NetLine_ = NewCombo(P, "cmbNet", {QStringLiteral("自动选择"), QStringLiteral("电信线路"), QStringLiteral("联通线路")},
                      150, 4, 250);
  NewLabel(P, "Label6", "服务器", 70, 34);
  Server_ = NewCombo(P, "cmbServer", {}, 150, 34, 250);
  NewLabel(P, "Label7", "代理类型", 70, 64);
  ProxyType_ = NewCombo(P, "ComboBox1", {"None", "HTTP", "SOCKS4", "SOCKS5"}, 150, 64, 250);
  NewLabel(P, "Label8", "主机名称", 70, 94);
  ProxyHost_ = NewEdit(P, "Edit1", 150, 94, 180);
  ProxyPort_ = NewEdit(P, "Edit2", 340, 94, 60);
  NewLabel(P, "Label9", "用户名称", 70, 124);
  ProxyUser_ = NewEdit(P, "Edit3", 150, 124, 250);
  NewLabel(P, "Label11", "用户密码", 70, 154);
  ProxyPassword_ = NewEdit(P, "Edit4", 150, 154, 250);
  ProxyPassword_->setEchoMode(QLineEdit::Password);
  OptionOk_ = new QPushButton(QStringLiteral("确定"), P);
  OptionOk_->setObjectName("AdvGlowButton1");
  OptionOk_->setGeometry(150, 190, 85, 30);
  connect(OptionOk_, &QPushButton::clicked, this, &TfrmLoginX::TogglePanels);
  OptionCancel_ = new QPushButton(QStringLiteral("取消"), P);
  OptionCancel_->setObjectName("btnOptionCancel");
  OptionCancel_->setGeometry(245, 190, 85, 30);
  connect(OptionCancel_, &QPushButton::clicked, this, &TfrmLoginX::OptionCancelClick);
  // Every change of proxy type enables or disables the host, port, user and password fields.
  connect(ProxyType_, &QComboBox::currentIndexChanged, this, &TfrmLoginX::ProxyTypeChange);
  // Starts hidden; TogglePanels swaps the two panels.
  OptionPanel_->hide();
}

void TfrmLoginX::FormCreate() {
  // Distribution and Config are dereferenced without a check, so the data module must have both
  // before the dialog is built.
  const TSoftDistribution& Manifest = *DM_.Distribution;
  const TClientConfig& Config = *DM_.Config;
  OptionPanel_->move(0, kPanelTop);
  const QString Background = QString::fromStdString(JoinPath({DM_.ProgramDir, "login.png"}));
  // A "login.png" in the program folder replaces the drawn face and is scaled to the client area.
  Background_->setPixmap(QFile::exists(Background) ? QPixmap(Background) : DefaultBackground(Text(Manifest.SoftName)));

  // UserRegType 2 hides the register link. RegisterClick handles 1 by opening the URL and any
  // other value with the registration dialog.
  RegisterLink_->setVisible(Manifest.UserRegType != 2);
  QCoreApplication::setApplicationName(Text(Manifest.SoftName));
  SoftName_->setText(Text(Manifest.SoftName));
  HomePage_->setText(Text(Manifest.CompHomepage));

  // Servers are filled before LanguageChange, which relabels server entry 0.
  FillServers();
  // The stored language is matched exactly against the entry texts, which SaveChoices stores. When
  // there is no match, such as on a first run, entry 1 is chosen.
  const int Language = Language_->findText(Text(Config.SYSResourceFile), Qt::MatchFixedString | Qt::MatchCaseSensitive);
  Language_->setCurrentIndex(Language >= 0 ? Language : 1);
  // Called directly once and only then connected. activated fires only on a user's choice, so the
  // setCurrentIndex above does not load the language file a second time.
  LanguageChange();
  connect(Language_, &QComboBox::activated, this, &TfrmLoginX::LanguageChange);

  // An out-of-range stored type keeps the first entry.
  if (Config.LastUserType >= 0 && Config.LastUserType < AccountType_->count())
    AccountType_->setCurrentIndex(Config.LastUserType);
  for (const std::string& User : Config.UserList) Account_->addItem(Text(User));

  const TFirewall& Firewall = Config.Firewall;
  // An out-of-range stored firewall type falls back to entry 0, "None".
  ProxyType_->setCurrentIndex(Firewall.Type >= 0 && Firewall.Type < ProxyType_->count() ? Firewall.Type : 0);
  ProxyHost_->setText(Text(Firewall.Host));
  ProxyPort_->setText(QString::number(Firewall.Port));
  ProxyUser_->setText(Text(Firewall.User));
  ProxyPassword_->setText(Text(Firewall.Password));
  // Called explicitly because currentIndexChanged does not fire when the index was already 0, and
  // the proxy fields still have to be disabled.
  ProxyTypeChange();

  // Adding items makes the first one current. A LastUser that is empty or not in the list gives
  // index -1, and the edit text is then cleared.
  if (Account_->count() > 0) {
    const int Last = Account_->findText(Text(Config.LastUser), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    Account_->setCurrentIndex(Config.LastUser.empty() ? -1 : Last);
    if (Account_->currentIndex() < 0) Account_->setEditText(QString());
  }

  // The agreement link and checkbox appear only when an agreement file exists. LogInClick and
  // SaveChoices both skip the checkbox while it is hidden.
  const bool Agreement = !AgreementFile(DM_).empty();
  AgreementLink_->setVisible(Agreement);
  Agreed_->setVisible(Agreement);
  Agreed_->setChecked(Agreement && Config.ConfirmAgreed);

  // Centred on the primary screen's available area; with no screen the dialog keeps its position.
  if (const QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());
}

void TfrmLoginX::FillServers() {
  const TSoftDistribution& M = *DM_.Distribution;
  // Entry 0 is automatic selection, and only the non-empty manifest host names follow it. For
  // example, with only names 1 and 3 set, the list is auto, name 1, name 3.
  Server_->addItem(QStringLiteral("自动选择"));
  for (const std::string* Name :
       {&M.TradeHostName, &M.TradeHostName2, &M.TradeHostName3, &M.TradeHostName4, &M.TradeHostName5})
    if (!Name->empty()) Server_->addItem(Text(*Name));
  Server_->setCurrentIndex(0);
  // The stored server is applied only when it is within the list; otherwise automatic selection
  // stays.
  if (DM_.Config->LastServer >= 0 && DM_.Config->LastServer < Server_->count())
    Server_->setCurrentIndex(DM_.Config->LastServer);
}

void TfrmLoginX::LanguageChange() {
  // Index 1 or 2 picks its word, and any other index, including -1, picks English. The word names
  // both the ".lng" file and the Qt language.
  static const char* const Words[] = {"English", "Simplified", "Traditional"};
  const int Index = Language_->currentIndex();
  const char* Word = (Index == 1 || Index == 2) ? Words[Index] : Words[0];
  TSYSResources& Resources = *DM_.Resources;
  // For example, "Simplified" loads ProgramDir/Simplified.lng into the shared resources.
  Resources.FileName = JoinPath({DM_.ProgramDir, std::string(Word) + ".lng"});
  Resources.LoadFromFile();
  SetQtLanguage(Word);
  // Each GetText call supplies a GBK default that is used when the key is absent, so the dialog
  // has text even without a language file.
  SetMessageTitles(Text(Resources.GetText("", "MessageInfo", Utf8ToGbk("信息"))),
                   Text(Resources.GetText("", "MessageQuestion", Utf8ToGbk("询问"))));
  LocalizeForm(this, Resources, "frmLoginX");
  // The account type index is read before its entries are relabelled and set again afterwards.
  const int Type = AccountType_->currentIndex();
  AccountType_->setItemText(0, Text(Resources.GetText("", "PRACTICE", Utf8ToGbk("模拟账户"))));
  AccountType_->setItemText(1, Text(Resources.GetText("", "LIVE", Utf8ToGbk("真实账户"))));
  AccountType_->setCurrentIndex(Type);
  // List entries are no captions: they follow the language here, keeping the choices made.
  const QString Auto = Text(Resources.GetText("", "AutoSelect", Utf8ToGbk("自动选择")));
  NetLine_->setItemText(0, Auto);
  NetLine_->setItemText(1, Text(Resources.GetText("", "TelecomLine", Utf8ToGbk("电信线路"))));
  NetLine_->setItemText(2, Text(Resources.GetText("", "UnicomLine", Utf8ToGbk("联通线路"))));
  Server_->setItemText(0, Auto);
}

bool TfrmLoginX::Execute() { return exec() == QDialog::Accepted; }

void TfrmLoginX::DownloadStart(int Max) {
  Progress_->setRange(0, Max);
  Progress_->setValue(0);
  Progress_->show();
  // repaint paints the bar at once instead of queuing the paint, so each step shows while the
  // download proceeds.
  Progress_->repaint();
}

void TfrmLoginX::DownloadProgress(int Step) {
  Progress_->setValue(Step);
  Progress_->repaint();
}

void TfrmLoginX::DownloadDone() { Progress_->hide(); }

// Without a proxy type the proxy fields are greyed and unused: a port there that is not a number
// must not stop the login the trader cannot see the reason for, and the port stored stays.
bool TfrmLoginX::TakeFirewallSettings() {
  // Example: with type 0 and port "abc", there is no message and the stored port is kept. With
  // type 1 and port " 8080 ", the text is trimmed and 8080 is taken.
  const int Type = ProxyType_->currentIndex();
  bool IsNumber = false;
  int Port = ProxyPort_->text().trimmed().toInt(&IsNumber);
  if (!IsNumber && Type > 0) {
    const std::string Message = DM_.Resources->GetText("", "ProxyPortInvalid", Utf8ToGbk("代理端口 '%1' 不是有效的整数"));
    // The localised text carries "%1", which is replaced with the port exactly as typed.
    ShowInfo(this, Text(Message).arg(ProxyPort_->text()));
    ProxyPort_->setFocus();
    return false;
  }
  if (!IsNumber) Port = DM_.Config->Firewall.Port;
  // The whole firewall record is replaced, so host, user and password are stored even when the
  // type is 0.
  DM_.Config->Firewall = {Type, QStringToGbk(ProxyHost_->text()), Port, QStringToGbk(ProxyUser_->text()),
                          QStringToGbk(ProxyPassword_->text())};
  return true;
}

void TfrmLoginX::LogInClick() {
  // Earlier alarms are cleared so that only the failing check of this click is marked.
  SetFieldAlarm(PasswordLabel_, false);
  SetFieldAlarm(AgreementLink_, false);
  const std::string Password = Trim(QStringToGbk(Password_->text()));
  // A password of only spaces trims to empty, raises the alarm and starts no attempt.
  if (Password.empty()) return RaiseFieldAlarm(PasswordLabel_, Password_);
  // The agreement must be ticked only while its checkbox is shown.
  if (!Agreed_->isHidden() && !Agreed_->isChecked()) return RaiseFieldAlarm(AgreementLink_, Agreed_);
  if (!TakeFirewallSettings()) return;

  // Tells after the attempt whether the dialog survived its waits.
  const QPointer<TfrmLoginX> Self(this);
  std::string ErrorText;
  TAttemptEnd End;
  {
    // The inner scope releases the busy hold before any message is shown, so the panels are
    // enabled again first.
    TBusyHold Busy(this);
    End = RunAttempt(Password, ErrorText);
  }
  // The dialog was destroyed during the attempt, so none of its members may be touched.
  if (!Self) return;
  switch (End) {
    case TAttemptEnd::Done:
      // Ends exec with Accepted, so Execute returns true.
      accept();
      break;
    case TAttemptEnd::LoginFailed:
      ShowInfo(this, Text(ErrorText));
      // Self is checked again after the message returns, before the password field gets focus.
      if (Self) Password_->setFocus();
      break;
    case TAttemptEnd::DownloadFailed:
      // Login succeeded and its choices were already saved; only the download failed.
      Progress_->hide();
      ShowInfo(this, Text(ErrorText));
      break;
    case TAttemptEnd::Cancelled:
      // A login the server granted is not left open behind a dialog that no longer wants it.
      Progress_->hide();
      // Marks the trading connection closed and the customer offline in the session.
      DM_.Trading->SetConnected(false);
      DM_.Session->Customer.bOnline = 0;
      break;
  }
}

// Every wait below may end with the dialog cancelled or destroyed; each is checked for both.
TfrmLoginX::TAttemptEnd TfrmLoginX::RunAttempt(const std::string& Password, std::string& ErrorText) {
  // Each wait below runs the event loop, during which the dialog can be destroyed; this pointer
  // detects that.
  const QPointer<TfrmLoginX> Self(this);
  // The indices as they stand after Login are selected again when in range and then saved.
  int ServerIndex = Server_->currentIndex();
  int NetLine = NetLine_->currentIndex();
  const bool LoggedIn = DM_.Login(Trim(QStringToGbk(Account_->currentText())), Password, ErrorText, ServerIndex,
                                  NetLine, AccountType_->currentIndex());
  // Cancellation is checked before failure, so an attempt that was cancelled reports Cancelled
  // even if the login also failed.
  if (!Self || Cancelled_) return TAttemptEnd::Cancelled;
  if (!LoggedIn) return TAttemptEnd::LoginFailed;
  if (ServerIndex >= 0 && ServerIndex < Server_->count()) Server_->setCurrentIndex(ServerIndex);
  if (NetLine >= 0 && NetLine < NetLine_->count()) NetLine_->setCurrentIndex(NetLine);
  // Choices are saved once the login succeeds and before the download, so a failed download still
  // keeps them.
  SaveChoices(ServerIndex, NetLine);

  // Each callback captures the QPointer and does nothing once the dialog is gone.
  const bool Downloaded = DM_.DownloadAccount(
      ErrorText,
      [Self](int Step) {
        if (Self) Self->DownloadProgress(Step);
      },
      [Self] {
        if (Self) Self->DownloadDone();
      },
      [Self](int Max) {
        if (Self) Self->DownloadStart(Max);
      });
  if (!Self || Cancelled_) return TAttemptEnd::Cancelled;
  return Downloaded ? TAttemptEnd::Done : TAttemptEnd::DownloadFailed;
}

// Each attempt starts with Cancelled_ false. While busy, Cancel replaces Settings in the same spot
// and takes focus, because the panel's own widgets are disabled.
void TfrmLoginX::SetBusy(bool Busy) {
  Busy_ = Busy;
  if (Busy) Cancelled_ = false;
  MainPanel_->setEnabled(!Busy);
  OptionPanel_->setEnabled(!Busy);
  Settings_->setVisible(!Busy);
  Cancel_->setVisible(Busy);
  Cancel_->setEnabled(Busy);
  if (Busy) Cancel_->setFocus();
}

void TfrmLoginX::CancelClick() {
  // Only sets the flag; RunAttempt reads it when the current wait returns.
  Cancelled_ = true;
  // The attempt ends when its current wait returns; until then there is nothing more to cancel.
  Cancel_->setEnabled(false);
}

void TfrmLoginX::reject() {
  // Closing during an attempt still closes the dialog. The flag makes RunAttempt end as Cancelled
  // when its wait returns.
  if (Busy_) Cancelled_ = true;
  QDialog::reject();
}

void TfrmLoginX::SaveChoices(int ServerIndex, int NetLine) {
  // Called only after a successful login.
  TClientConfig& Config = *DM_.Config;
  Config.SYSResourceFile = QStringToGbk(Language_->currentText());
  Config.LastUserType = AccountType_->currentIndex();
  // Without "remember me", an empty account is stored, so the next start shows an empty account.
  Config.LastUser = Remember_->isChecked() ? QStringToGbk(Account_->currentText()) : std::string();
  Config.LastServer = ServerIndex;
  Config.LastNet = NetLine;
  // The stored agreement flag changes only while the checkbox is shown.
  if (!Agreed_->isHidden()) Config.ConfirmAgreed = Agreed_->isChecked();
  Config.SaveUserConfig();
}

void TfrmLoginX::TogglePanels() {
  // The snapshot is taken only when the options panel opens, so OptionCancelClick restores the
  // values from that moment. OK merely toggles back and keeps the edits.
  const bool Options = !OptionPanel_->isHidden();
  if (!Options) OptionsAtOpen_ = CurrentOptions();
  OptionPanel_->setVisible(!Options);
  MainPanel_->setVisible(Options);
}

void TfrmLoginX::OptionCancelClick() {
  // Restores the values from when the panel opened, then toggles. The panel is open at this point,
  // so the toggle hides it without taking a new snapshot.
  ShowOptions(OptionsAtOpen_);
  TogglePanels();
}

TfrmLoginX::TOptions TfrmLoginX::CurrentOptions() const {
  return {NetLine_->currentIndex(), Server_->currentIndex(), ProxyType_->currentIndex(),
          ProxyHost_->text(), ProxyPort_->text(), ProxyUser_->text(), ProxyPassword_->text()};
}

void TfrmLoginX::ShowOptions(const TOptions& Options) {
  NetLine_->setCurrentIndex(Options.Net);
  Server_->setCurrentIndex(Options.Server);
  // A change of type emits currentIndexChanged, which re-enables or disables the proxy fields to
  // match.
  ProxyType_->setCurrentIndex(Options.ProxyType);
  ProxyHost_->setText(Options.Host);
  ProxyPort_->setText(Options.Port);
  ProxyUser_->setText(Options.User);
  ProxyPassword_->setText(Options.Password);
}

void TfrmLoginX::ProxyTypeChange() {
  const bool Proxy = ProxyType_->currentIndex() > 0;
  for (QLineEdit* Edit : {ProxyHost_, ProxyPort_, ProxyUser_, ProxyPassword_}) Edit->setEnabled(Proxy);
}

void TfrmLoginX::RegisterClick() {
  const TSoftDistribution& Manifest = *DM_.Distribution;
  // Type 1 registers on the web; otherwise the registration dialog runs modally.
  if (Manifest.UserRegType == 1) return OpenUrl(Text(Manifest.UserRegUrl));
  TfrmCustRegister Register(DM_, this);
  Register.exec();
  const QString CustId = Register.NewCustId();
  // No account was created, so nothing in the dialog changes.
  if (CustId.isEmpty()) return;
  // The new account is a practice one: entry 0 is selected, and both the account and the password
  // fields are set to the new number.
  AccountType_->setCurrentIndex(0);
  Account_->setEditText(CustId);
  Password_->setText(CustId);
}

void TfrmLoginX::AgreementClick() {
  TfrmWarningDlg Viewer(DM_, this);
  Viewer.exec();
}

bool TfrmLoginX::eventFilter(QObject* Watched, QEvent* Event) {
  // Only a mouse release triggers an action; every other event goes on to the base filter.
  if (Event->type() != QEvent::MouseButtonRelease) return QDialog::eventFilter(Watched, Event);
  // A link's panel is disabled while an attempt runs, and a disabled link does not follow.
  if (auto* Widget = qobject_cast<QWidget*>(Watched); Widget && !Widget->isEnabled()) return true;
  // The close glyph is a child of the dialog, not of a panel, so it stays enabled and can reject
  // during an attempt.
  if (Watched == CloseMark_)
    reject();
  else if (Watched == RegisterLink_)
    RegisterClick();
  else if (Watched == AgreementLink_)
    AgreementClick();
  else if (Watched == HomePage_)
    OpenUrl(Text(DM_.Distribution->CompHomepage));
  else
    return QDialog::eventFilter(Watched, Event);
  // The release is consumed so the label does nothing further with it.
  return true;
}

void TfrmLoginX::mousePressEvent(QMouseEvent* Event) {
  const QPoint At = Event->position().toPoint();
  const QRect Glyph = CloseMark_->geometry().adjusted(-1, -1, 1, 1);
  // A left press in the top 50 pixels starts a drag, except on the glyph widened by one pixel on
  // each side. Example: a press at global (400,210) with the frame at (300,200) stores offset
  // (100,10).
  if (Event->button() == Qt::LeftButton && At.y() < kDragZone && !Glyph.contains(At)) {
    Dragging_ = true;
    DragOffset_ = Event->globalPosition().toPoint() - frameGeometry().topLeft();
    return;
  }
  QDialog::mousePressEvent(Event);
}

void TfrmLoginX::mouseMoveEvent(QMouseEvent* Event) {
  // Continuing the example, a move to (500,260) puts the frame's top-left at (400,250).
  if (Dragging_) return move(Event->globalPosition().toPoint() - DragOffset_);
  QDialog::mouseMoveEvent(Event);
}

void TfrmLoginX::mouseReleaseEvent(QMouseEvent* Event) {
  // Any release ends a drag, whatever the button.
  Dragging_ = false;
  QDialog::mouseReleaseEvent(Event);
}
