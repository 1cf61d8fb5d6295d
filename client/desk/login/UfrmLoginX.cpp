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
#include "client/desk/login/UfrmCustRegister.h"
#include "client/desk/login/UfrmWarningDlg.h"
#include "client/model/UClientConfig.h"
#include "client/model/USYSResources.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"

namespace {

constexpr int kClientWidth = 525;
constexpr int kClientHeight = 312;
constexpr int kPanelTop = 63;
constexpr int kDragZone = 50;

QString Text(const std::string& Gbk) { return GbkToQString(Gbk); }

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
  P.fillRect(0, kDragZone, kClientWidth, 2, QColor(0xE0, 0xA0, 0x30));
  QFont Font = P.font();
  Font.setPointSize(15);
  Font.setBold(true);
  P.setFont(Font);
  P.setPen(QColor(0xF2, 0xF5, 0xF8));
  P.drawText(QRect(20, 0, kClientWidth - 60, kDragZone), Qt::AlignVCenter | Qt::AlignLeft, Title);
  return Face;
}

// The close glyph drawn once: a light cross on a rounded square.
QPixmap CloseGlyph() {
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

// Holds the dialog busy for one attempt; it is released however the attempt ends, unless the
// dialog itself went away during one of the attempt's waits.
class TfrmLoginX::TBusyHold {
 public:
  explicit TBusyHold(TfrmLoginX* Dialog) : Dialog_(Dialog) { Dialog_->SetBusy(true); }
  ~TBusyHold() {
    if (Dialog_) Dialog_->SetBusy(false);
  }
  TBusyHold(const TBusyHold&) = delete;
  TBusyHold& operator=(const TBusyHold&) = delete;

 private:
  QPointer<TfrmLoginX> Dialog_;
};

TfrmLoginX::TfrmLoginX(TAppDM& DM, QWidget* Parent) : QDialog(Parent), DM_(DM) {
  setObjectName("frmLoginX");
  setProperty("Tag", kKeepCaptionTag);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setWindowTitle(QStringLiteral("登录"));
  setFixedSize(kClientWidth, kClientHeight);

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(0, 0, kClientWidth, kClientHeight);
  Image1->setScaledContents(true);
  Image1->setAlignment(Qt::AlignCenter);
  Image2 = new QLabel(this);
  Image2->setObjectName("Image2");
  Image2->setGeometry(kClientWidth - 17 - 6, 6, 17, 17);
  Image2->setPixmap(CloseGlyph());
  Image2->setCursor(Qt::PointingHandCursor);
  Image2->installEventFilter(this);
  lblSoftName = NewLabel(this, "lblSoftName", "", 16, 12, 360);
  lblSoftName->setProperty("Tag", kKeepCaptionTag);
  lblSoftName->hide();

  BuildMainPanel();
  BuildOptionPanel();

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setGeometry(0, kClientHeight - 10, kClientWidth, 10);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();

  FormCreate();
}

void TfrmLoginX::BuildMainPanel() {
  RzPanel1 = new QWidget(this);
  RzPanel1->setObjectName("RzPanel1");
  RzPanel1->setGeometry(0, kPanelTop, kClientWidth, kClientHeight - kPanelTop - 12);
  QWidget* P = RzPanel1;

  NewLabel(P, "Label1", "帐号类型", 70, 8);
  cmbtype = NewCombo(P, "cmbtype", {QStringLiteral("模拟账户"), QStringLiteral("实盘账户")}, 150, 8);
  Label4 = NewLink(P, "Label4", "注册模拟帐号", 345, 8, 160);

  NewLabel(P, "Label2", "选择语言", 70, 42);
  cmblanguage = NewCombo(P, "cmblanguage", {"English", QStringLiteral("简体中文"), QStringLiteral("繁體中文")}, 150, 42);
  chbConfirm = new QCheckBox(P);
  chbConfirm->setObjectName("chbConfirm");
  chbConfirm->setGeometry(345, 45, 18, 18);
  lblConfirm = NewLink(P, "lblConfirm", "同意入市协议", 368, 42, 150);

  NewLabel(P, "Label3", "用户账户", 70, 76);
  cmbUser = NewCombo(P, "cmbUser", {}, 150, 76);
  cmbUser->setEditable(true);
  cmbUser->setInsertPolicy(QComboBox::NoInsert);
  connect(cmbUser->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& Typed) {
    if (Typed == Typed.toUpper()) return;
    const int Cursor = cmbUser->lineEdit()->cursorPosition();
    cmbUser->lineEdit()->setText(Typed.toUpper());
    cmbUser->lineEdit()->setCursorPosition(Cursor);
  });
  chbRemind = new QCheckBox(P);
  chbRemind->setObjectName("chbRemind");
  chbRemind->setGeometry(345, 79, 18, 18);
  chbRemind->setChecked(true);
  NewLabel(P, "Label12", "记住我?", 368, 76, 100);

  Label10 = NewLabel(P, "Label10", "用户密码", 70, 110);
  edtPwd = NewEdit(P, "edtPwd", 150, 110);
  edtPwd->setEchoMode(QLineEdit::Password);

  BitBtn4 = new QPushButton(QStringLiteral("登录"), P);
  BitBtn4->setObjectName("BitBtn4");
  BitBtn4->setGeometry(150, 150, 85, 30);
  BitBtn4->setDefault(true);
  BitBtn1 = new QPushButton(QStringLiteral("设置"), P);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(245, 150, 85, 30);
  // The one control an attempt leaves live, in the settings button's place; a child of the
  // dialog, so that it stays enabled while the panel is not.
  btnCancel = new QPushButton(QStringLiteral("取消"), this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setGeometry(BitBtn1->geometry().translated(RzPanel1->pos()));
  btnCancel->hide();
  connect(btnCancel, &QPushButton::clicked, this, &TfrmLoginX::btnCancelClick);

  lblHomePage = NewLink(P, "lblHomePage", "", 0, 198, kClientWidth);
  lblHomePage->setProperty("Tag", kKeepCaptionTag);
  lblHomePage->setAlignment(Qt::AlignCenter);

  for (QLabel* Link : {Label4, lblConfirm, lblHomePage}) Link->installEventFilter(this);
  connect(BitBtn4, &QPushButton::clicked, this, &TfrmLoginX::BitBtn4Click);
  connect(BitBtn1, &QPushButton::clicked, this, &TfrmLoginX::TogglePanels);
}

void TfrmLoginX::BuildOptionPanel() {
  pnOption = new QWidget(this);
  pnOption->setObjectName("pnOption");
  pnOption->setGeometry(RzPanel1->geometry());
  QWidget* P = pnOption;

  NewLabel(P, "Label5", "网络线路", 70, 4);
  cmbNet = NewCombo(P, "cmbNet", {QStringLiteral("自动选择"), QStringLiteral("电信线路"), QStringLiteral("联通线路")},
                    150, 4, 250);
  NewLabel(P, "Label6", "服务器", 70, 34);
  cmbServer = NewCombo(P, "cmbServer", {}, 150, 34, 250);
  NewLabel(P, "Label7", "代理类型", 70, 64);
  ComboBox1 = NewCombo(P, "ComboBox1", {"None", "HTTP", "SOCKS4", "SOCKS5"}, 150, 64, 250);
  NewLabel(P, "Label8", "主机名称", 70, 94);
  Edit1 = NewEdit(P, "Edit1", 150, 94, 180);
  Edit2 = NewEdit(P, "Edit2", 340, 94, 60);
  NewLabel(P, "Label9", "用户名称", 70, 124);
  Edit3 = NewEdit(P, "Edit3", 150, 124, 250);
  NewLabel(P, "Label11", "用户密码", 70, 154);
  Edit4 = NewEdit(P, "Edit4", 150, 154, 250);
  Edit4->setEchoMode(QLineEdit::Password);
  AdvGlowButton1 = new QPushButton(QStringLiteral("确定"), P);
  AdvGlowButton1->setObjectName("AdvGlowButton1");
  AdvGlowButton1->setGeometry(150, 190, 85, 30);
  connect(AdvGlowButton1, &QPushButton::clicked, this, &TfrmLoginX::TogglePanels);
  btnOptionCancel = new QPushButton(QStringLiteral("取消"), P);
  btnOptionCancel->setObjectName("btnOptionCancel");
  btnOptionCancel->setGeometry(245, 190, 85, 30);
  connect(btnOptionCancel, &QPushButton::clicked, this, &TfrmLoginX::btnOptionCancelClick);
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TfrmLoginX::ComboBox1Change);
  pnOption->hide();
}

void TfrmLoginX::FormCreate() {
  const TSoftDistribution& Manifest = *DM_.Distribution;
  const TClientConfig& Config = *DM_.Config;
  pnOption->move(0, kPanelTop);
  const QString Background = QString::fromStdString(JoinPath({DM_.ProgramDir, "login.png"}));
  Image1->setPixmap(QFile::exists(Background) ? QPixmap(Background) : DefaultBackground(Text(Manifest.SoftName)));

  Label4->setVisible(Manifest.UserRegType != 2);
  QCoreApplication::setApplicationName(Text(Manifest.SoftName));
  lblSoftName->setText(Text(Manifest.SoftName));
  lblHomePage->setText(Text(Manifest.CompHomepage));

  FillServers();
  const int Language = cmblanguage->findText(Text(Config.SYSResourceFile), Qt::MatchFixedString | Qt::MatchCaseSensitive);
  cmblanguage->setCurrentIndex(Language >= 0 ? Language : 1);
  cmblanguageChange();
  connect(cmblanguage, &QComboBox::activated, this, &TfrmLoginX::cmblanguageChange);

  if (Config.LastUserType >= 0 && Config.LastUserType < cmbtype->count()) cmbtype->setCurrentIndex(Config.LastUserType);
  for (const std::string& User : Config.UserList) cmbUser->addItem(Text(User));

  const TFirewall& Firewall = Config.Firewall;
  ComboBox1->setCurrentIndex(Firewall.Type >= 0 && Firewall.Type < ComboBox1->count() ? Firewall.Type : 0);
  Edit1->setText(Text(Firewall.Host));
  Edit2->setText(QString::number(Firewall.Port));
  Edit3->setText(Text(Firewall.User));
  Edit4->setText(Text(Firewall.Password));
  ComboBox1Change();

  if (cmbUser->count() > 0) {
    const int Last = cmbUser->findText(Text(Config.LastUser), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    cmbUser->setCurrentIndex(Config.LastUser.empty() ? -1 : Last);
    if (cmbUser->currentIndex() < 0) cmbUser->setEditText(QString());
  }

  const bool Agreement = QFile::exists(QString::fromStdString(JoinPath({DM_.ProgramDir, "confirm.rtf"})));
  lblConfirm->setVisible(Agreement);
  chbConfirm->setVisible(Agreement);
  chbConfirm->setChecked(Agreement && Config.ConfirmAgreed);

  if (const QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());
}

void TfrmLoginX::FillServers() {
  const TSoftDistribution& M = *DM_.Distribution;
  cmbServer->addItem(QStringLiteral("自动选择"));
  for (const std::string* Name :
       {&M.TradeHostName, &M.TradeHostName2, &M.TradeHostName3, &M.TradeHostName4, &M.TradeHostName5})
    if (!Name->empty()) cmbServer->addItem(Text(*Name));
  cmbServer->setCurrentIndex(0);
  if (DM_.Config->LastServer >= 0 && DM_.Config->LastServer < cmbServer->count())
    cmbServer->setCurrentIndex(DM_.Config->LastServer);
}

void TfrmLoginX::cmblanguageChange() {
  static const char* const Words[] = {"English", "Simplified", "Traditional"};
  const int Index = cmblanguage->currentIndex();
  const char* Word = (Index == 1 || Index == 2) ? Words[Index] : Words[0];
  TSYSResources& Resources = *DM_.Resources;
  Resources.FileName = JoinPath({DM_.ProgramDir, std::string(Word) + ".lng"});
  Resources.LoadFromFile();
  SetQtLanguage(Word);
  SetMessageTitles(Text(Resources.GetText("", "MessageInfo", Utf8ToGbk("信息"))),
                   Text(Resources.GetText("", "MessageQuestion", Utf8ToGbk("询问"))));
  LocalizeForm(this, Resources, "frmLoginX");
  const int Type = cmbtype->currentIndex();
  cmbtype->setItemText(0, Text(Resources.GetText("", "PRACTICE", Utf8ToGbk("模拟账户"))));
  cmbtype->setItemText(1, Text(Resources.GetText("", "LIVE", Utf8ToGbk("真实账户"))));
  cmbtype->setCurrentIndex(Type);
  // List entries are no captions: they follow the language here, keeping the choices made.
  const QString Auto = Text(Resources.GetText("", "AutoSelect", Utf8ToGbk("自动选择")));
  cmbNet->setItemText(0, Auto);
  cmbNet->setItemText(1, Text(Resources.GetText("", "TelecomLine", Utf8ToGbk("电信线路"))));
  cmbNet->setItemText(2, Text(Resources.GetText("", "UnicomLine", Utf8ToGbk("联通线路"))));
  cmbServer->setItemText(0, Auto);
}

bool TfrmLoginX::Execute() { return exec() == QDialog::Accepted; }

void TfrmLoginX::DownloadStart(int Max) {
  ProgressBar1->setRange(0, Max);
  ProgressBar1->setValue(0);
  ProgressBar1->show();
  ProgressBar1->repaint();
}

void TfrmLoginX::DownloadProgress(int Step) {
  ProgressBar1->setValue(Step);
  ProgressBar1->repaint();
}

void TfrmLoginX::DownloadDone() { ProgressBar1->hide(); }

// Without a proxy type the proxy fields are greyed and unused: a port there that is not a number
// must not stop the login the trader cannot see the reason for, and the port stored stays.
bool TfrmLoginX::TakeFirewallSettings() {
  const int Type = ComboBox1->currentIndex();
  bool IsNumber = false;
  int Port = Edit2->text().trimmed().toInt(&IsNumber);
  if (!IsNumber && Type > 0) {
    const std::string Message = DM_.Resources->GetText("", "ProxyPortInvalid", Utf8ToGbk("代理端口 '%1' 不是有效的整数"));
    ShowInfo(this, Text(Message).arg(Edit2->text()));
    Edit2->setFocus();
    return false;
  }
  if (!IsNumber) Port = DM_.Config->Firewall.Port;
  DM_.Config->Firewall = {Type, QStringToGbk(Edit1->text()), Port, QStringToGbk(Edit3->text()),
                          QStringToGbk(Edit4->text())};
  return true;
}

void TfrmLoginX::BitBtn4Click() {
  SetFieldAlarm(Label10, false);
  SetFieldAlarm(lblConfirm, false);
  const std::string Password = Trim(QStringToGbk(edtPwd->text()));
  if (Password.empty()) return RaiseFieldAlarm(Label10, edtPwd);
  if (!chbConfirm->isHidden() && !chbConfirm->isChecked()) return RaiseFieldAlarm(lblConfirm, chbConfirm);
  if (!TakeFirewallSettings()) return;

  const QPointer<TfrmLoginX> Self(this);
  std::string ErrorText;
  TAttemptEnd End;
  {
    TBusyHold Busy(this);
    End = RunAttempt(Password, ErrorText);
  }
  if (!Self) return;
  switch (End) {
    case TAttemptEnd::Done:
      accept();
      break;
    case TAttemptEnd::LoginFailed:
      ShowInfo(this, Text(ErrorText));
      if (Self) edtPwd->setFocus();
      break;
    case TAttemptEnd::DownloadFailed:
      ProgressBar1->hide();
      ShowInfo(this, Text(ErrorText));
      break;
    case TAttemptEnd::Cancelled:
      // A login the server granted is not left open behind a dialog that no longer wants it.
      ProgressBar1->hide();
      DM_.Trading->SetConnected(false);
      DM_.Session->Customer.bOnline = 0;
      break;
  }
}

// Every wait below may end with the dialog cancelled or destroyed; each is checked for both.
TfrmLoginX::TAttemptEnd TfrmLoginX::RunAttempt(const std::string& Password, std::string& ErrorText) {
  const QPointer<TfrmLoginX> Self(this);
  int ServerIndex = cmbServer->currentIndex();
  int NetLine = cmbNet->currentIndex();
  const bool LoggedIn = DM_.Login(Trim(QStringToGbk(cmbUser->currentText())), Password, ErrorText, ServerIndex,
                                  NetLine, cmbtype->currentIndex());
  if (!Self || Cancelled_) return TAttemptEnd::Cancelled;
  if (!LoggedIn) return TAttemptEnd::LoginFailed;
  if (ServerIndex >= 0 && ServerIndex < cmbServer->count()) cmbServer->setCurrentIndex(ServerIndex);
  if (NetLine >= 0 && NetLine < cmbNet->count()) cmbNet->setCurrentIndex(NetLine);
  SaveChoices(ServerIndex, NetLine);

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

void TfrmLoginX::SetBusy(bool Busy) {
  Busy_ = Busy;
  if (Busy) Cancelled_ = false;
  RzPanel1->setEnabled(!Busy);
  pnOption->setEnabled(!Busy);
  BitBtn1->setVisible(!Busy);
  btnCancel->setVisible(Busy);
  btnCancel->setEnabled(Busy);
  if (Busy) btnCancel->setFocus();
}

void TfrmLoginX::btnCancelClick() {
  Cancelled_ = true;
  // The attempt ends when its current wait returns; until then there is nothing more to cancel.
  btnCancel->setEnabled(false);
}

void TfrmLoginX::reject() {
  if (Busy_) Cancelled_ = true;
  QDialog::reject();
}

void TfrmLoginX::SaveChoices(int ServerIndex, int NetLine) {
  TClientConfig& Config = *DM_.Config;
  Config.SYSResourceFile = QStringToGbk(cmblanguage->currentText());
  Config.LastUserType = cmbtype->currentIndex();
  Config.LastUser = chbRemind->isChecked() ? QStringToGbk(cmbUser->currentText()) : std::string();
  Config.LastServer = ServerIndex;
  Config.LastNet = NetLine;
  if (!chbConfirm->isHidden()) Config.ConfirmAgreed = chbConfirm->isChecked();
  Config.SaveUserConfig();
}

void TfrmLoginX::TogglePanels() {
  const bool Options = !pnOption->isHidden();
  if (!Options) OptionsAtOpen_ = CurrentOptions();
  pnOption->setVisible(!Options);
  RzPanel1->setVisible(Options);
}

void TfrmLoginX::btnOptionCancelClick() {
  ShowOptions(OptionsAtOpen_);
  TogglePanels();
}

TfrmLoginX::TOptions TfrmLoginX::CurrentOptions() const {
  return {cmbNet->currentIndex(), cmbServer->currentIndex(), ComboBox1->currentIndex(),
          Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text()};
}

void TfrmLoginX::ShowOptions(const TOptions& Options) {
  cmbNet->setCurrentIndex(Options.Net);
  cmbServer->setCurrentIndex(Options.Server);
  ComboBox1->setCurrentIndex(Options.ProxyType);
  Edit1->setText(Options.Host);
  Edit2->setText(Options.Port);
  Edit3->setText(Options.User);
  Edit4->setText(Options.Password);
}

void TfrmLoginX::ComboBox1Change() {
  const bool Proxy = ComboBox1->currentIndex() > 0;
  for (QLineEdit* Edit : {Edit1, Edit2, Edit3, Edit4}) Edit->setEnabled(Proxy);
}

void TfrmLoginX::Label4Click() {
  const TSoftDistribution& Manifest = *DM_.Distribution;
  if (Manifest.UserRegType == 1) return OpenUrl(Text(Manifest.UserRegUrl));
  TfrmCustRegister Register(DM_, this);
  Register.exec();
  const QString CustId = Register.NewCustId();
  if (CustId.isEmpty()) return;
  cmbtype->setCurrentIndex(0);
  cmbUser->setEditText(CustId);
  edtPwd->setText(CustId);
}

void TfrmLoginX::lblConfirmClick() {
  TfrmWarningDlg Viewer(DM_, this);
  Viewer.exec();
}

bool TfrmLoginX::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() != QEvent::MouseButtonRelease) return QDialog::eventFilter(Watched, Event);
  // A link's panel is disabled while an attempt runs, and a disabled link does not follow.
  if (auto* Widget = qobject_cast<QWidget*>(Watched); Widget && !Widget->isEnabled()) return true;
  if (Watched == Image2)
    reject();
  else if (Watched == Label4)
    Label4Click();
  else if (Watched == lblConfirm)
    lblConfirmClick();
  else if (Watched == lblHomePage)
    OpenUrl(Text(DM_.Distribution->CompHomepage));
  else
    return QDialog::eventFilter(Watched, Event);
  return true;
}

void TfrmLoginX::mousePressEvent(QMouseEvent* Event) {
  const QPoint At = Event->position().toPoint();
  const QRect Glyph = Image2->geometry().adjusted(-1, -1, 1, 1);
  if (Event->button() == Qt::LeftButton && At.y() < kDragZone && !Glyph.contains(At)) {
    Dragging_ = true;
    DragOffset_ = Event->globalPosition().toPoint() - frameGeometry().topLeft();
    return;
  }
  QDialog::mousePressEvent(Event);
}

void TfrmLoginX::mouseMoveEvent(QMouseEvent* Event) {
  if (Dragging_) return move(Event->globalPosition().toPoint() - DragOffset_);
  QDialog::mouseMoveEvent(Event);
}

void TfrmLoginX::mouseReleaseEvent(QMouseEvent* Event) {
  Dragging_ = false;
  QDialog::mouseReleaseEvent(Event);
}
