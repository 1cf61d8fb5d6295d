// The login dialog driven as a user drives it, against the dealer simulator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <iterator>

#include "DeskSim.h"
#include "Public/AnsiCodec.h"
#include "Public/IniFile.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/login/UfrmCustRegister.h"
#include "client/desk/login/UfrmLoginX.h"
#include "client/desk/login/UfrmWarningDlg.h"
#include "client/model/UClientConfig.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/model/USYSResources.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"
#include "client/session/UClientTrading.h"

namespace {

// Whether the label's text is painted in the alarm red.
bool PaintedRed(QLabel* Label) {
  // Renders the label and scans every pixel, returning at the first strongly red one. Any red
  // pixel counts, whether it comes from the text or from the background.
  const QImage Image = Label->grab().toImage();
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      const QColor C = Image.pixelColor(X, Y);
      if (C.red() > 200 && C.green() < 80 && C.blue() < 80) return true;
    }
  return false;
}

// Tests run against the dealer simulator, which is started once for the whole suite. Folder_ and
// Sim_ come from TDealerSimSuite; files written into Folder_ before NewDM are what the new data
// module reads.
class LoginDialog : public TDealerSimSuite {
 protected:
  static void SetUpTestSuite() { StartDealer(); }

  std::unique_ptr<TAppDM> NewDM() const {
    // DataModuleCreate runs before any dialog is built on the data module.
    auto DM = std::make_unique<TAppDM>(Folder_->Path(), false);
    DM->DataModuleCreate();
    return DM;
  }

  // Typed account and password, then Enter in the password box.
  static void Submit(TfrmLoginX& Dialog, const QString& Account, const QString& Password) {
    Fill(Dialog, Account, Password);
    // Enter in the password box starts the attempt. Callers read result() straight after this
    // call, so the attempt has finished by the time the key click returns.
    QTest::keyClick(Dialog.findChild<QLineEdit*>("edtPwd"), Qt::Key_Return);
  }

  // Shows the dialog, then clears each field before typing, so text from an earlier attempt does
  // not carry over into the next one.
  static void Fill(TfrmLoginX& Dialog, const QString& Account, const QString& Password) {
    Dialog.show();
    auto* User = Dialog.findChild<QComboBox*>("cmbUser");
    auto* Pwd = Dialog.findChild<QLineEdit*>("edtPwd");
    User->lineEdit()->clear();
    QTest::keyClicks(User->lineEdit(), Account);
    Pwd->clear();
    QTest::keyClicks(Pwd, Password);
  }

  enum TStage { InLogin, InDownload };

  // Whether an attempt has reached Stage: the login's waits, or the download past its first step.
  static bool Reached(TfrmLoginX& Dialog, TStage Stage) {
    auto* Progress = Dialog.findChild<QProgressBar*>("ProgressBar1");
    // btnCancel is visible only while an attempt is running. InLogin means the progress bar is
    // still hidden. InDownload means the bar is shown and has reached at least step 2, that is,
    // past its first step.
    if (!Dialog.findChild<QPushButton*>("btnCancel")->isVisible()) return false;
    return Stage == InLogin ? Progress->isHidden() : !Progress->isHidden() && Progress->value() >= 2;
  }

  // The controls of both panels and the window that a user could act on now.
  static QStringList LiveControls(TfrmLoginX& Dialog) {
    QStringList Live;
    // Every name must exist on the dialog; a missing one would make findChild return null.
    for (const char* Name : {"cmbtype", "Label4", "cmblanguage", "lblConfirm", "chbConfirm", "cmbUser", "chbRemind",
                             "edtPwd", "BitBtn4", "BitBtn1", "btnCancel", "lblHomePage", "cmbNet", "cmbServer",
                             "ComboBox1", "Edit1", "Edit2", "Edit3", "Edit4", "AdvGlowButton1", "btnOptionCancel",
                             "Image2"}) {
      auto* Control = Dialog.findChild<QWidget*>(Name);
      if (Control->isEnabled() && !Control->isHidden()) Live << Name;
    }
    return Live;
  }

  // Every attempt of a suite's test starts against a dealer that answers at once.
  void TearDown() override { Sim_->Admin("delay 0"); }
};

// An empty password is refused before the dealer is asked. The dialog stays open and rejected,
// focus moves to the password box, and the customer does not go online.
TEST_F(LoginDialog, EmptyPasswordTurnsItsLabelRed) {
  auto DM = NewDM();
  TfrmLoginX Dialog(*DM);
  auto* Label10 = Dialog.findChild<QLabel*>("Label10");
  Submit(Dialog, kDemoAccount, "");
  EXPECT_FALSE(Dialog.isHidden());
  EXPECT_EQ(Dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(PaintedRed(Label10));
  EXPECT_EQ(Dialog.focusWidget(), Dialog.findChild<QLineEdit*>("edtPwd"));
  EXPECT_EQ(DM->Session->Customer.bOnline, 0);

  // The next attempt starts with the label's normal colour.
  TModalAnswerer Answerer(QMessageBox::Ok);
  // A wrong password reaches the server, whose refusal box the answerer dismisses. The label's red
  // must be cleared at the start of this attempt.
  Submit(Dialog, kDemoAccount, "wrong");
  EXPECT_FALSE(PaintedRed(Label10));
}

TEST_F(LoginDialog, AgreementRowFollowsTheAgreementFile) {
  struct Case {
    bool FilePresent;
    bool Accepted;  // a good login with the agreement box unticked
  };
  // Without confirm.rtf the agreement row is hidden and the unticked box does not block the login.
  // With the file present, the unticked box refuses the login and paints the agreement label red.
  for (const Case C : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(C.FilePresent);
    if (C.FilePresent) Folder_->Write("confirm.rtf", "{\\rtf1 Agreement\\par}");
    auto DM = NewDM();
    TfrmLoginX Dialog(*DM);
    EXPECT_EQ(Dialog.findChild<QLabel*>("lblConfirm")->isHidden(), !C.FilePresent);
    EXPECT_EQ(Dialog.findChild<QCheckBox*>("chbConfirm")->isHidden(), !C.FilePresent);
    Submit(Dialog, kDemoAccount, kDemoPassword);
    EXPECT_EQ(Dialog.result() == QDialog::Accepted, C.Accepted);
    EXPECT_EQ(PaintedRed(Dialog.findChild<QLabel*>("lblConfirm")), C.FilePresent);
  }
}

TEST_F(LoginDialog, RefusedLoginShowsTheServersText) {
  struct Case {
    const char* Account;
    const char* Password;
    int Code;  // the server's refusal
  };
  // The expected message is the resource text for each refusal code, looked up in the default
  // section "".
  const Case Cases[] = {{kDemoAccount, "wrong", 20005}, {"999999", kDemoPassword, 20003}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Account);
    auto DM = NewDM();
    TfrmLoginX Dialog(*DM);
    TModalAnswerer Answerer(QMessageBox::Ok);
    Submit(Dialog, C.Account, C.Password);
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
    ASSERT_EQ(Answerer.Texts.size(), 1);
    EXPECT_EQ(Answerer.Texts[0], GbkToQString(DM->Resources->GetTextById("", C.Code, "")));
    EXPECT_FALSE(Answerer.Texts[0].isEmpty());
    // The login button is enabled again after a refusal, so the user can retry.
    EXPECT_TRUE(Dialog.findChild<QPushButton*>("BitBtn4")->isEnabled());
  }
}

TEST_F(LoginDialog, GoodLoginShowsProgressAndRemembersTheChoices) {
  struct Case {
    bool Remind;
    const char* LastUser;
  };
  // With remind on, the account is stored as lastuser. With it off, lastuser is stored empty. Both
  // cases add the account to the userlisg list.
  for (const Case C : {Case{true, kDemoAccount}, Case{false, ""}}) {
    SCOPED_TRACE(C.Remind);
    auto DM = NewDM();
    TfrmLoginX Dialog(*DM);
    Dialog.findChild<QCheckBox*>("chbRemind")->setChecked(C.Remind);
    auto* Progress = Dialog.findChild<QProgressBar*>("ProgressBar1");
    std::vector<int> Steps;
    // Records every value the bar takes, so the test can require each step from 0 to 9 to appear
    // once and in order.
    QObject::connect(Progress, &QProgressBar::valueChanged, [&Steps](int Value) { Steps.push_back(Value); });
    Submit(Dialog, kDemoAccount, kDemoPassword);

    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Progress->maximum(), 9);
    // The download runs ten steps, 0 to 9, against a maximum of 9.
    EXPECT_EQ(Steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(Progress->isHidden());
    EXPECT_EQ(DM->Session->Customer.CustId, kDemoAccount);
    EXPECT_GT(DM->Session->Products.Count(), 0);

    const TIniFile UserCfg(Folder_->File("user.cfg"));
    EXPECT_EQ(UserCfg.ReadString("userConfig", "lastuser", "?"), C.LastUser);
    EXPECT_EQ(UserCfg.ReadInteger("userConfig", "LastUserType", -1), 0);
    EXPECT_EQ(UserCfg.ReadInteger("userConfig", "LastServer", -1), 1);
    // The language is stored by its name, GBK-encoded like the rest of the file.
    EXPECT_EQ(UserCfg.ReadString("userConfig", "SYSResourceFile", ""), Utf8ToGbk("简体中文"));
    EXPECT_EQ(UserCfg.ReadString("userlisg", kDemoAccount, ""), kDemoAccount);
  }
  // The next start offers the remembered account but leaves the box empty after "记住我?" was off.
  auto DM = NewDM();
  TfrmLoginX Dialog(*DM);
  auto* User = Dialog.findChild<QComboBox*>("cmbUser");
  // The remembered account is first in the list, but the edit box stays empty because the last
  // case above stored an empty lastuser.
  EXPECT_EQ(User->findText(kDemoAccount), 0);
  EXPECT_TRUE(User->currentText().isEmpty());
}

TEST_F(LoginDialog, LanguageChoiceRelabelsTheAccountTypes) {
  // Writes a language file into the folder so that the dialog offers it. The test relies on it
  // being the third entry of cmblanguage.
  TSYSResources Traditional;
  Traditional.SetDefault("", "PRACTICE", true, Utf8ToGbk("模擬帳戶"));
  Traditional.SetDefault("", "LIVE", true, Utf8ToGbk("真實帳戶"));
  Traditional.SetDefault("frmLoginX", "BitBtn4", true, Utf8ToGbk("登錄"));
  Traditional.FileName = Folder_->File("Traditional.lng");
  Traditional.SaveToFile();

  auto DM = NewDM();
  TfrmLoginX Dialog(*DM);
  auto* Language = Dialog.findChild<QComboBox*>("cmblanguage");
  auto* Type = Dialog.findChild<QComboBox*>("cmbtype");
  // The second account type is chosen before the language changes, to show that relabelling keeps
  // the selection.
  Type->setCurrentIndex(1);
  Dialog.show();
  Language->setCurrentIndex(2);
  // setCurrentIndex does not emit activated, which Qt emits only for user choices, so the signal
  // the dialog reacts to is emitted by hand.
  emit Language->activated(2);
  EXPECT_EQ(Type->itemText(0), QStringLiteral("模擬帳戶"));
  EXPECT_EQ(Type->itemText(1), QStringLiteral("真實帳戶"));
  EXPECT_EQ(Type->currentIndex(), 1);
  EXPECT_EQ(Dialog.findChild<QPushButton*>("BitBtn4")->text(), QStringLiteral("登錄"));
  // Choosing a language also switches the data module's resource file to it.
  EXPECT_EQ(DM->Resources->FileName, Folder_->File("Traditional.lng"));
}

TEST_F(LoginDialog, Screenshot) {
  Folder_->Write("confirm.rtf", "{\\rtf1 Agreement\\par}");
  auto DM = NewDM();
  TfrmLoginX Dialog(*DM);
  // Fields are set directly rather than typed, since only the picture matters here.
  Dialog.findChild<QComboBox*>("cmbUser")->setEditText(kDemoAccount);
  Dialog.findChild<QLineEdit*>("edtPwd")->setText(kDemoPassword);
  Dialog.show();
  SaveScreenshot(&Dialog, "login");
  // BitBtn1 opens the options panel pnOption.
  Dialog.findChild<QPushButton*>("BitBtn1")->click();
  SaveScreenshot(&Dialog, "login-options");
  EXPECT_FALSE(Dialog.findChild<QWidget*>("pnOption")->isHidden());
}

TEST_F(LoginDialog, RememberedChoicesFillTheDialog) {
  // Stored values are what a previous run would have written. The server combo lists only two
  // names, so a LastServer of 7 cannot be selected. lastuser is the second account in userlisg,
  // hence index 1 in cmbUser. FirewallTypes=3 selects the fourth proxy type.
  Folder_->Write("user.cfg", "[userConfig]\r\nSYSResourceFile=" + Utf8ToGbk("繁體中文") +
                                 "\r\nlastuser=100002\r\nLastUserType=1\r\nLastServer=7\r\nLastNet=2\r\n"
                                 "[userlisg]\r\n100001=100001\r\n100002=100002\r\n"
                                 "[NetSetting]\r\nFirewallTypes=3\r\nFirewallHost=127.0.0.1\r\n"
                                 "FirewallPort=1081\r\nFirewallUser=me\r\nFirewallPassword=secret\r\n");
  auto DM = NewDM();
  TfrmLoginX Dialog(*DM);
  struct Case {
    const char* Combo;
    int Index;
  };
  // A remembered server beyond the listed names leaves the automatic choice.
  const Case Cases[] = {{"cmblanguage", 2}, {"cmbtype", 1}, {"cmbServer", 0}, {"ComboBox1", 3}, {"cmbUser", 1}};
  for (const Case& C : Cases) EXPECT_EQ(Dialog.findChild<QComboBox*>(C.Combo)->currentIndex(), C.Index) << C.Combo;
  EXPECT_EQ(Dialog.findChild<QComboBox*>("cmbServer")->count(), 2);
  EXPECT_EQ(Dialog.findChild<QLineEdit*>("Edit1")->text(), "127.0.0.1");
  EXPECT_EQ(Dialog.findChild<QLineEdit*>("Edit2")->text(), "1081");
  EXPECT_EQ(Dialog.findChild<QLineEdit*>("Edit3")->text(), "me");
  EXPECT_EQ(Dialog.findChild<QLineEdit*>("Edit4")->text(), "secret");
}

TEST_F(LoginDialog, FirewallFieldsServeOnlyAFirewallType) {
  // Only a type of 2 and a host are stored. The other firewall fields start empty.
  Folder_->Write("user.cfg", "[NetSetting]\r\nFirewallTypes=2\r\nFirewallHost=10.0.0.1\r\n");
  auto DM = NewDM();
  TfrmLoginX Dialog(*DM);
  auto* Type = Dialog.findChild<QComboBox*>("ComboBox1");
  const char* const Fields[] = {"Edit1", "Edit2", "Edit3", "Edit4"};
  // The saved SOCKS4 setting opens with its fields live; then every type in turn.
  for (const int Index : {2, 0, 1, 3, 0}) {
    SCOPED_TRACE(Index);
    // The first index equals the loaded type, so no change is made. That pass checks the state the
    // dialog opens with rather than its reaction to a change.
    if (Type->currentIndex() != Index) Type->setCurrentIndex(Index);
    for (const char* Field : Fields) EXPECT_EQ(Dialog.findChild<QLineEdit*>(Field)->isEnabled(), Index > 0) << Field;
  }
  // Greyed, not cleared: choosing the type again brings the host back; and greyed to the eye.
  auto* Host = Dialog.findChild<QLineEdit*>("Edit1");
  // Captured while type 0 greys the host. Re-enabling it must both keep its text and change how it
  // looks.
  const QImage Dead = Host->grab().toImage();
  Type->setCurrentIndex(2);
  EXPECT_EQ(Host->text(), "10.0.0.1");
  EXPECT_NE(Host->grab().toImage(), Dead);
}

TEST_F(LoginDialog, OptionsCancelRestoresWhatThePanelShowedWhenItOpened) {
  auto DM = NewDM();
  TfrmLoginX Dialog(*DM);
  Dialog.show();
  auto* Options = Dialog.findChild<QWidget*>("pnOption");
  auto Combo = [&](const char* Name) { return Dialog.findChild<QComboBox*>(Name); };
  auto Edit = [&](const char* Name) { return Dialog.findChild<QLineEdit*>(Name); };
  // Captures the panel's choices as strings so that two states can be compared whole.
  auto Shown = [&] {
    return QStringList{QString::number(Combo("cmbNet")->currentIndex()), QString::number(Combo("cmbServer")->currentIndex()),
                       QString::number(Combo("ComboBox1")->currentIndex()), Edit("Edit1")->text(),
                       Edit("Edit2")->text(), Edit("Edit3")->text(), Edit("Edit4")->text()};
  };
  // Sets every option, typing into the fields the way a user would.
  auto Change = [&](int Type, const QString& Host) {
    Combo("cmbNet")->setCurrentIndex(2);
    Combo("cmbServer")->setCurrentIndex(1);
    Combo("ComboBox1")->setCurrentIndex(Type);
    for (const char* Name : {"Edit1", "Edit2", "Edit3", "Edit4"}) Edit(Name)->clear();
    QTest::keyClicks(Edit("Edit1"), Host);
    QTest::keyClicks(Edit("Edit2"), "3128");
    QTest::keyClicks(Edit("Edit3"), "me");
    QTest::keyClicks(Edit("Edit4"), "secret");
  };

  const QStringList Original = Shown();
  // BitBtn1 opens the panel. btnOptionCancel closes it and restores what it showed on opening.
  Dialog.findChild<QPushButton*>("BitBtn1")->click();
  ASSERT_TRUE(Options->isVisible());
  Change(1, "proxy.lan");
  Dialog.findChild<QPushButton*>("btnOptionCancel")->click();
  EXPECT_FALSE(Options->isVisible());
  EXPECT_EQ(Shown(), Original);

  // Kept with "确定", the new choices are what the next Cancel returns to.
  Dialog.findChild<QPushButton*>("BitBtn1")->click();
  Change(3, "socks.lan");
  const QStringList Confirmed = Shown();
  // AdvGlowButton1 confirms the choices, which then become the state a later Cancel returns to.
  Dialog.findChild<QPushButton*>("AdvGlowButton1")->click();
  Dialog.findChild<QPushButton*>("BitBtn1")->click();
  Change(2, "other.lan");
  Dialog.findChild<QPushButton*>("btnOptionCancel")->click();
  EXPECT_EQ(Shown(), Confirmed);
  // Type 3 was confirmed, so its fields are live again after the cancel.
  EXPECT_TRUE(Edit("Edit1")->isEnabled());
}

TEST_F(LoginDialog, AcceptedAgreementIsTickedAtTheNextStart) {
  Folder_->Write("confirm.rtf", "{\\rtf1 Agreement\\par}");
  {
    auto DM = NewDM();
    TfrmLoginX Dialog(*DM);
    auto* Confirm = Dialog.findChild<QCheckBox*>("chbConfirm");
    EXPECT_FALSE(Confirm->isChecked());
    Confirm->setChecked(true);
    Submit(Dialog, kDemoAccount, kDemoPassword);
    ASSERT_EQ(Dialog.result(), QDialog::Accepted);
  }
  auto DM = NewDM();
  TfrmLoginX Dialog(*DM);
  EXPECT_TRUE(Dialog.findChild<QCheckBox*>("chbConfirm")->isChecked());
  Submit(Dialog, kDemoAccount, kDemoPassword);
  EXPECT_EQ(Dialog.result(), QDialog::Accepted);
}

// The contrast ratio of two colours as accessibility guidelines measure it, from 1 to 21.
double Contrast(const QColor& A, const QColor& B) {
  // Linearises each sRGB channel and weights them into a relative luminance. For white against
  // black, (1 + 0.05) / (0 + 0.05) gives 21; a colour against itself gives 1.
  auto Luminance = [](const QColor& C) {
    auto Linear = [](double V) { return V <= 0.03928 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4); };
    return 0.2126 * Linear(C.redF()) + 0.7152 * Linear(C.greenF()) + 0.0722 * Linear(C.blueF());
  };
  const double La = Luminance(A), Lb = Luminance(B);
  return (std::max(La, Lb) + 0.05) / (std::min(La, Lb) + 0.05);
}

// An unticked box must read against the dark panel it sits on: the edge of its square stands
// out from the panel as a control's edge should (3 : 1), and a tick changes its inside.
TEST_F(LoginDialog, UntickedBoxesStandOutOnTheDarkPanel) {
  // Written so that chbConfirm is shown next to chbRemind.
  Folder_->Write("confirm.rtf", "{\\rtf1 Agreement\\par}");
  auto DM = NewDM();
  TfrmLoginX Dialog(*DM);
  Dialog.show();
  for (const char* Name : {"chbConfirm", "chbRemind"}) {
    SCOPED_TRACE(Name);
    auto* Box = Dialog.findChild<QCheckBox*>(Name);
    QStyleOptionButton Option;
    Option.initFrom(Box);
    // The indicator square in the box's own coordinates.
    const QRect Square = Box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &Option, Box);
    auto Picture = [&] {
      // The grab starts 4 pixels left of the box and is 4 pixels wider. Column 1 of the image
      // therefore shows the panel beside the box, and every box coordinate is shifted right by 4.
      return Dialog.grab(QRect(Box->mapTo(&Dialog, QPoint(0, 0)) - QPoint(4, 0), Box->size() + QSize(4, 0))).toImage();
    };
    Box->setChecked(false);
    const QImage Unticked = Picture();
    const QColor Panel = Unticked.pixelColor(1, Square.center().y());
    // With the 4-pixel shift, this image point falls on the square's left edge, halfway down.
    const QPoint Edge = Square.topLeft() + QPoint(4, Square.height() / 2);
    EXPECT_GE(Contrast(Unticked.pixelColor(Edge), Panel), 3.0)
        << Unticked.pixelColor(Edge).name().toStdString() << " on " << Panel.name().toStdString();
    Box->setChecked(true);
    const QImage Ticked = Picture();
    // The square is shifted by the same 4 pixels. A tick must change some pixel inside it.
    EXPECT_NE(Ticked.copy(Square.translated(4, 0)), Unticked.copy(Square.translated(4, 0)));
    // Unticked again, so the box's state does not carry into the screenshot below.
    Box->setChecked(false);
  }
  SaveScreenshot(&Dialog, "login-unticked");
}

TEST_F(LoginDialog, PracticeRegistrationFillsTheAccountAndPassword) {
  auto DM = NewDM();
  TfrmLoginX Dialog(*DM);
  Dialog.show();
  Dialog.findChild<QComboBox*>("cmbtype")->setCurrentIndex(1);
  TModalAnswerer Answerer(QMessageBox::Ok);
  // The registration dialog comes up modally behind the link; it is filled in once it shows.
  QString Shown;
  QTimer Filler;
  // The registration dialog runs modally inside the mouse click, so a timer polls for it. The
  // timer stops before filling the dialog so that it does not fire again during the submit.
  QObject::connect(&Filler, &QTimer::timeout, [&] {
    auto* Register = qobject_cast<TfrmCustRegister*>(QApplication::activeModalWidget());
    if (!Register) return;
    Filler.stop();
    struct Field {
      const char* Edit;
      const char* Text;
    };
    for (const Field F : {Field{"edtName", "张三"}, Field{"edtArea", "上海"}, Field{"edtIDCard", "11010119900101123x"},
                          Field{"edtEmail", "a@example.com"}, Field{"edtAddress", "南京路 1 号"},
                          Field{"edtTel", "021-1234567"}, Field{"edtMobile", "13800001111"}})
      Register->findChild<QLineEdit*>(F.Edit)->setText(QString::fromUtf8(F.Text));
    Register->findChild<QPushButton*>("btnSubmit")->click();
    // After a successful submit, edtCustId holds the new account number.
    Shown = Register->findChild<QLineEdit*>("edtCustId")->text();
  });
  Filler.start(50);
  // Label4 works as a link. The click returns only after the registration dialog has closed.
  QTest::mouseClick(Dialog.findChild<QLabel*>("Label4"), Qt::LeftButton);

  ASSERT_FALSE(Shown.isEmpty());
  // Registration switches the account type to index 0.
  EXPECT_EQ(Dialog.findChild<QComboBox*>("cmbtype")->currentIndex(), 0);
  EXPECT_EQ(Dialog.findChild<QComboBox*>("cmbUser")->currentText(), Shown);
  EXPECT_EQ(Dialog.findChild<QLineEdit*>("edtPwd")->text(), Shown);
  ASSERT_EQ(Answerer.Texts.size(), 1);
  // The message box names the new number twice, once as the account and once as the password.
  EXPECT_EQ(Answerer.Texts[0].count(Shown), 2);

  // The new account logs in with its number as password.
  QTest::keyClick(Dialog.findChild<QLineEdit*>("edtPwd"), Qt::Key_Return);
  EXPECT_EQ(Dialog.result(), QDialog::Accepted);
}

TEST_F(LoginDialog, RegistrationRefusesInvalidFieldsInOrder) {
  struct Case {
    const char* IdCard;
    const char* Tel;
    const char* RedLabel;  // empty: all fields pass
  };
  // In each case exactly one field is given a value the dialog must refuse; every other field
  // holds a value that passes.
  const Case Cases[] = {
      {"11010119900101123Y", "1234567", "lblIDCard"},
      {"1101011990010112", "1234567", "lblIDCard"},
      {"11010119900101123x", "123456", "lblTel"},
      {"11010119900101123x", "+861234567", "lblTel"},
  };
  auto DM = NewDM();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.RedLabel);
    TfrmCustRegister Register(*DM);
    Register.show();
    // The same digit string is given to every other field, and the test expects each of them to
    // pass.
    for (const char* Edit : {"edtName", "edtArea", "edtEmail", "edtAddress", "edtMobile"})
      Register.findChild<QLineEdit*>(Edit)->setText("13800001111");
    Register.findChild<QLineEdit*>("edtIDCard")->setText(C.IdCard);
    Register.findChild<QLineEdit*>("edtTel")->setText(C.Tel);
    Register.findChild<QPushButton*>("btnSubmit")->click();
    // A refused registration yields no account number.
    EXPECT_TRUE(Register.NewCustId().isEmpty());
    for (const char* Label : {"lblName", "lblArea", "lblIDCard", "lblEmail", "lblAddress", "lblTel", "lblMobile"})
      EXPECT_EQ(PaintedRed(Register.findChild<QLabel*>(Label)), std::string(Label) == C.RedLabel) << Label;
    if (&C == &Cases[0]) SaveScreenshot(&Register, "registration");
  }
}

TEST_F(LoginDialog, AgreementViewerShowsTheShippedText) {
  // QMX_SOURCE_DIR comes from the build. The shipped file is copied byte for byte.
  std::ifstream In(QMX_SOURCE_DIR "/data/confirm.rtf", std::ios::binary);
  Folder_->Write("confirm.rtf", std::string(std::istreambuf_iterator<char>(In), {}));
  auto DM = NewDM();
  TfrmWarningDlg Viewer(*DM);
  Viewer.show();
  EXPECT_TRUE(Viewer.findChild<QTextBrowser*>()->toPlainText().contains(QStringLiteral("风险揭示")));
  SaveScreenshot(&Viewer, "agreement");
}

TEST_F(LoginDialog, AgreementIsTheChosenLanguagesOrElseTheDealers) {
  // A language's agreement is confirm_ followed by the language file's base name, with extension
  // .rtf. Traditional has none, so it falls back to confirm.rtf, and without that file there is no
  // agreement. An empty language name also uses confirm.rtf.
  Folder_->Write("confirm_English.rtf", "{\\rtf1 In English\\par}");
  struct Case {
    const char* LanguageFile;
    bool DealersFile;   // confirm.rtf beside it
    const char* Shown;  // empty: no agreement
  };
  const Case Cases[] = {
      {"English.lng", true, "In English"},
      {"English.lng", false, "In English"},
      {"Traditional.lng", true, "The dealer's"},
      {"Traditional.lng", false, ""},
      {"", true, "The dealer's"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.LanguageFile) + (C.DealersFile ? " with confirm.rtf" : ""));
    if (C.DealersFile)
      Folder_->Write("confirm.rtf", "{\\rtf1 The dealer's\\par}");
    else
      QFile::remove(QString::fromStdString(Folder_->File("confirm.rtf")));
    auto DM = NewDM();
    // The language file itself is never written; only its name is used to find the agreement.
    DM->Resources->FileName = *C.LanguageFile ? Folder_->File(C.LanguageFile) : std::string();
    EXPECT_EQ(AgreementFile(*DM).empty(), *C.Shown == 0);
    // The viewer is built only when an agreement file exists.
    if (*C.Shown == 0) continue;
    TfrmWarningDlg Viewer(*DM);
    EXPECT_EQ(Viewer.findChild<QTextBrowser*>()->toPlainText().trimmed().toStdString(), C.Shown);
  }
}

TEST_F(LoginDialog, AbandonedAttemptOpensNothingAndLeavesOnlyCancelLive) {
  enum TWay { CancelButton, CloseGlyph, CloseWindow, EscapeKey };
  struct Case {
    TStage Stage;
    TWay Way;
  };
  const Case Cases[] = {
      {InLogin, CancelButton}, {InDownload, CancelButton}, {InLogin, CloseGlyph}, {InDownload, CloseWindow},
      {InLogin, EscapeKey},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << "stage " << C.Stage << " way " << C.Way);
    // A slow dealer keeps the attempt inside its waits long enough to act during one.
    ASSERT_EQ(Sim_->Admin("delay 250").rfind("ok", 0), 0u);
    auto DM = NewDM();
    TfrmLoginX Dialog(*DM);
    TModalAnswerer Answerer(QMessageBox::Ok);
    QStringList LiveMidAttempt;
    QStringList LiveAfterCancel;
    bool StillShownAfterCancel = false;
    bool ConnectedAfterCancel = true;
    bool Acted = false;
    bool Retried = false;
    QTimer Driver;
    // The timer fires inside the dialog's nested loops. First it waits for the chosen stage and
    // abandons the attempt in the chosen way. Then, for the Cancel button only, it waits for
    // btnCancel to hide, records the dialog's state and retries with a dealer that answers at
    // once.
    QObject::connect(&Driver, &QTimer::timeout, [&] {
      if (!Acted) {
        if (!Reached(Dialog, C.Stage)) return;
        Acted = true;
        LiveMidAttempt = LiveControls(Dialog);
        switch (C.Way) {
          case CancelButton: Dialog.findChild<QPushButton*>("btnCancel")->click(); break;
          case CloseGlyph: QTest::mouseClick(Dialog.findChild<QLabel*>("Image2"), Qt::LeftButton); break;
          case CloseWindow: Dialog.close(); break;
          case EscapeKey: QTest::keyClick(&Dialog, Qt::Key_Escape); break;
        }
        return;
      }
      // After a cancel the dialog waits for the next attempt, which succeeds.
      if (C.Way != CancelButton || Retried || !Dialog.findChild<QPushButton*>("btnCancel")->isHidden()) return;
      Retried = true;
      LiveAfterCancel = LiveControls(Dialog);
      StillShownAfterCancel = Dialog.isVisible();
      ConnectedAfterCancel = DM->Trading->Connected() || DM->Session->Customer.bOnline != 0;
      Sim_->Admin("delay 0");
      QTest::keyClick(Dialog.findChild<QLineEdit*>("edtPwd"), Qt::Key_Return);
    });
    Driver.start(20);
    // Queued so that the attempt starts inside Execute's event loop.
    QTimer::singleShot(0, &Dialog, [&] { Submit(Dialog, kDemoAccount, kDemoPassword); });
    // Execute returns whether the dialog ended by letting the main window open.
    const bool Opened = Dialog.Execute();
    Driver.stop();

    ASSERT_TRUE(Acted);
    // During an attempt, only the Cancel button and the close glyph can be used.
    EXPECT_EQ(LiveMidAttempt, QStringList({"btnCancel", "Image2"}));
    // Abandoning an attempt raises no message box.
    EXPECT_TRUE(Answerer.Texts.isEmpty()) << Answerer.Texts.join('|').toStdString();
    // Only the attempt after a cancel lets the main window open.
    EXPECT_EQ(Opened, C.Way == CancelButton);
    if (C.Way == CancelButton) {
      ASSERT_TRUE(Retried);
      EXPECT_TRUE(StillShownAfterCancel);
      EXPECT_FALSE(ConnectedAfterCancel);
      EXPECT_TRUE(LiveAfterCancel.contains("BitBtn4") && LiveAfterCancel.contains("cmblanguage") &&
                  LiveAfterCancel.contains("BitBtn1") && !LiveAfterCancel.contains("btnCancel"))
          << LiveAfterCancel.join(' ').toStdString();
    }
  }
}

TEST_F(LoginDialog, DialogDestroyedDuringTheDownloadIsNotTouchedAgain) {
  ASSERT_EQ(Sim_->Admin("delay 150").rfind("ok", 0), 0u);
  auto DM = NewDM();
  // The QPointer becomes null once the dialog is deleted, so the timer and the checks below can
  // tell it is gone.
  QPointer<TfrmLoginX> Dialog = new TfrmLoginX(*DM);
  Fill(*Dialog, kDemoAccount, kDemoPassword);
  QTimer Destroyer;
  QObject::connect(&Destroyer, &QTimer::timeout, [&] {
    // The delete happens inside the click's running attempt, while the download is still under
    // way.
    if (Dialog && Reached(*Dialog, InDownload)) delete Dialog;
  });
  Destroyer.start(20);
  // The click returns only after the download has ended, which it does without the dialog.
  Dialog->findChild<QPushButton*>("BitBtn4")->click();
  Destroyer.stop();

  EXPECT_TRUE(Dialog.isNull());
  // The download ran on to its end for the data module, which outlives the dialog.
  EXPECT_EQ(DM->Session->Customer.CustId, kDemoAccount);
  EXPECT_GT(DM->Session->Products.Count(), 0);
}

// The port is a whole number when a proxy type uses it; without one the greyed fields are not
// checked, and the port stored stays.
TEST_F(LoginDialog, FirewallPortIsCheckedOnlyForAProxyType) {
  struct Case {
    int Type;
    bool Accepted;
  };
  // With proxy type 2, a bad port is refused with a message quoting it. With type 0, the port
  // field is ignored and the login succeeds.
  for (const Case& C : {Case{2, false}, Case{0, true}}) {
    SCOPED_TRACE(C.Type);
    auto DM = NewDM();
    const int StoredPort = DM->Config->Firewall.Port;
    TfrmLoginX Dialog(*DM);
    Dialog.findChild<QComboBox*>("ComboBox1")->setCurrentIndex(C.Type);
    // The port text is not a whole number.
    Dialog.findChild<QLineEdit*>("Edit2")->setText("80a");
    TModalAnswerer Answerer(QMessageBox::Ok);
    Submit(Dialog, kDemoAccount, kDemoPassword);
    EXPECT_EQ(Dialog.result() == QDialog::Accepted, C.Accepted);
    EXPECT_EQ(DM->Session->Customer.bOnline, C.Accepted ? 1 : 0);
    if (C.Accepted) {
      EXPECT_TRUE(Answerer.Texts.isEmpty());
      EXPECT_EQ(DM->Config->Firewall.Port, StoredPort);
    } else {
      ASSERT_EQ(Answerer.Texts.size(), 1);
      EXPECT_TRUE(Answerer.Texts[0].contains(QString::fromUtf8("代理端口 '80a'"))) << Answerer.Texts[0].toStdString();
      // The refusal comes before anything is saved, so user.cfg is never written.
      EXPECT_FALSE(QFile::exists(QString::fromStdString(Folder_->File("user.cfg"))));
    }
  }
}

}  // namespace
