// The account dialogs over a logged-in account of the dealer simulator.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "DeskSim.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/grids/UQVColGrid.h"
#include "client/desk/main/UfrmAbout.h"
#include "client/desk/account/UfrmAccountDV.h"
#include "Public/SoftDistribution.h"
#include "Public/AnsiCodec.h"
#include <QTextBrowser>
#include "client/desk/account/UfrmAccountDlgX.h"
#include "client/desk/account/UfrmAccountPwd.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/model/UCustomer.h"
#include "client/session/UClientTrading.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"

namespace {

// An account of its own for the password change, its password set in capitals.
constexpr const char* kPwdAccount = "100021";
// Seed for the dealer in its [Customer] format; the password is stored in capitals, while the
// change test types it in small letters and still expects the dialog to accept it, so keep the two
// spellings apart.
constexpr const char* kPwdSeed =
    "[Customer]\nCustId=100021\npassword=OLDPASS1\nitype=0\nCompId=DEMO\nFirstName=Changer\n"
    "Currency=USD\nBalance=10000\nLeverage=100\nUnitSize=100000\nDefaultQty=1\nState=1\n"
    "bCanTrade=1\nbCanFund=0\n";

// An account without positions, with terms of its own.
constexpr const char* kTermsAccount = "100022";
// Balance 2500, leverage 200 and EUR are what the terms test reads back as "2,500.00", "1:200" and
// "EUR", so change them together; that test logs in with kDemoPassword, which this password has to
// match.
constexpr const char* kTermsSeed =
    "[Customer]\nCustId=100022\npassword=demo1234\nitype=0\nCompId=DEMO\nFirstName=Terms\n"
    "Currency=EUR\nBalance=2500\nLeverage=200\nUnitSize=100000\nDefaultQty=1\nState=1\n"
    "bCanTrade=1\nbCanFund=0\n";

// Scans every pixel of the label as drawn for a strong red (red above 200, green and blue below
// 80) and returns at the first one; an unmarked label costs a full scan.
bool PaintedRed(QLabel* Label) {
  const QImage Image = Label->grab().toImage();
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      const QColor C = Image.pixelColor(X, Y);
      if (C.red() > 200 && C.green() < 80 && C.blue() < 80) return true;
    }
  return false;
}

// One dealer serves the whole suite, so what a test changes there, such as a password, stays for
// the tests after it.
class AccountDialogs : public TDealerSimSuite {
 protected:
  static void SetUpTestSuite() { StartDealer(std::string(kPwdSeed) + "\n" + kTermsSeed); }

  // The window was built over *DM_, so it is destroyed before the data module.
  void TearDown() override {
    Window_.reset();
    DM_.reset();
  }

  // DataModuleCreate has to run before the module can log in.
  std::unique_ptr<TAppDM> NewDM() const {
    auto DM = std::make_unique<TAppDM>(Folder_->Path(), false);
    DM->DataModuleCreate();
    return DM;
  }

  // A failed ASSERT_TRUE here leaves only this helper, not the test, so the caller goes on with
  // DM_ already set.
  void Login(const char* Account, const char* Password) {
    DM_ = NewDM();
    ASSERT_TRUE(LoginAndDownload(*DM_, Account, Password));
  }

  // The main window recomputes the account's totals on the ticks that revalue its positions.
  void OpenWindow() {
    Login(kDemoAccount, kDemoPassword);
    Window_ = std::make_unique<TfrmExplorer>(*DM_);
    Window_->show();
    Window_->Timer_IdleTimer();
  }

  // Uses a throwaway data module, so the dealer's stored password is checked without touching
  // DM_'s session; the error text and other outputs are dropped.
  bool LogsIn(const char* Account, const char* Password) const {
    auto DM = NewDM();
    std::string ErrorText;
    int ServerIndex = 0, NetLine = 0;
    return DM->Login(Account, Password, ErrorText, ServerIndex, NetLine, 0);
  }

  std::unique_ptr<TAppDM> DM_;
  std::unique_ptr<TfrmExplorer> Window_;
};

QString Field(QWidget& Dialog, const char* Name) {
  return Dialog.findChild<QLineEdit*>(QStringLiteral("edt") + Name)->text();
}

TEST_F(AccountDialogs, AccountFiguresFollowTheRevaluedPositions) {
  OpenWindow();
  ASSERT_EQ(Sim_->Admin("price EURUSD 1.1000").rfind("ok", 0), 0u);
  // Once a request is answered, the window's start request has reached the dealer before it,
  // and the dealer pushes the new position to the window.
  TCustomerItem Account;
  std::string ErrorText;
  ASSERT_TRUE(DM_->Trading->GetCustomer(kDemoAccount, Account, ErrorText));
  ASSERT_EQ(Sim_->Admin(std::string("open ") + kDemoAccount + " EURUSD buy 1").rfind("ok ", 0), 0u);
  const TCustomerItem& C = DM_->Session->Customer;
  ASSERT_TRUE(WaitFor([&] { return C.OpenTrades > 0; }));

  TfrmAccountDlgX Dialog(*DM_, Window_.get());
  Dialog.show();
  EXPECT_EQ(Field(Dialog, "CustId"), kDemoAccount);
  EXPECT_EQ(Field(Dialog, "OpenTrades"), QString::number(C.OpenTrades));
  EXPECT_EQ(Field(Dialog, "Balance"), MoneyText(C.Balance));
  // Waits for the dialog's subscription so that the price move below comes after it.
  ASSERT_TRUE(WaitFor([&] { return Dialog.Subscribed(); }));

  // Keeps the valuation shown at 1.1000 and waits for it to change once the price is 1.1123; on a
  // timeout the old text is printed.
  const QString Before = Field(Dialog, "MTMpl");
  ASSERT_EQ(Sim_->Admin("price EURUSD 1.1123").rfind("ok", 0), 0u);
  ASSERT_TRUE(WaitFor([&] { return Field(Dialog, "MTMpl") != Before; })) << Before.toStdString();
  // Figures shown together belong to one recomputation.
  EXPECT_EQ(Field(Dialog, "MTMpl"), MoneyText(C.MTMpl));
  EXPECT_EQ(Field(Dialog, "Equity"), MoneyText(C.Equity));
  EXPECT_EQ(Field(Dialog, "usblMrg"), MoneyText(C.usblMrg));
  SaveScreenshot(&Dialog, "account-information");
  Dialog.close();
  EXPECT_FALSE(Dialog.Subscribed());
}

// Nothing floating, charged or carried over reads 0.00, not a blank; the account's leverage
// and currency show beside its name.
TEST_F(AccountDialogs, AccountFiguresOfNothingReadZeroBesideTheAccountsTerms) {
  Login(kTermsAccount, kDemoPassword);
  TfrmAccountDlgX Dialog(*DM_);
  Dialog.show();
  struct Case {
    const char* Field;
    const char* Text;
  } Cases[] = {{"MTMpl", "0.00"},       {"Comm", "0.00"},     {"Prms", "0.00"},  {"Netpl", "0.00"},
               {"Balance", "2,500.00"}, {"Leverage", "1:200"}, {"Currency", "EUR"}};
  for (const Case& C : Cases) EXPECT_EQ(Field(Dialog, C.Field), QString(C.Text)) << C.Field;
  SaveScreenshot(&Dialog, "account-information-terms");
}

TEST_F(AccountDialogs, PasswordChangeRefusesBeforeSending) {
  Login(kDemoAccount, kDemoPassword);
  struct Case {
    const char* Old;
    const char* New;
    const char* Confirm;
    bool OldRed, NewRed;
  };
  // The first two rows give a wrong and an empty old password and expect only its label marked;
  // the last two give the old password in capitals and in small letters, with a mismatched and a
  // blank new one, and expect only the new and confirm labels marked.
  const Case Cases[] = {
      {"demo12345", "abc123", "abc123", true, false},
      {"", "abc123", "abc123", true, false},
      {"DEMO1234", "abc123", "abc124", false, true},
      {"demo1234", "   ", "   ", false, true},
  };
  for (const Case& C : Cases) {
    // Boxes.Texts is expected empty below: each refusal shows in the labels, never in a message
    // box.
    TModalAnswerer Boxes(QMessageBox::Ok);
    TfrmAccountPwd Dialog(*DM_);
    Dialog.show();
    Dialog.findChild<QLineEdit*>("edtOldPwd")->setText(C.Old);
    Dialog.findChild<QLineEdit*>("edtNewPwd")->setText(C.New);
    Dialog.findChild<QLineEdit*>("edtConfirmPwd")->setText(C.Confirm);
    QTest::mouseClick(Dialog.findChild<QPushButton*>("btnSubmit"), Qt::LeftButton);
    EXPECT_EQ(PaintedRed(Dialog.findChild<QLabel*>("lblOldPwd")), C.OldRed) << C.Old;
    EXPECT_EQ(PaintedRed(Dialog.findChild<QLabel*>("lblNewPwd")), C.NewRed) << C.New;
    EXPECT_EQ(PaintedRed(Dialog.findChild<QLabel*>("lblConfirmPwd")), C.NewRed) << C.Confirm;
    EXPECT_TRUE(Dialog.isVisible());
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join('|').toStdString();
  }
  // No refused change reached the dealer: the demo password still logs in.
  EXPECT_TRUE(LogsIn(kDemoAccount, kDemoPassword));
}

TEST_F(AccountDialogs, NewPasswordLogsInAndTheOldNoLonger) {
  Login(kPwdAccount, "OLDPASS1");
  TModalAnswerer Boxes(QMessageBox::Ok);
  TfrmAccountPwd Dialog(*DM_);
  Dialog.show();
  SaveScreenshot(&Dialog, "account-password");
  // Old password typed in small letters; the new one confirmed without its trailing blank.
  QTest::keyClicks(Dialog.findChild<QLineEdit*>("edtOldPwd"), "oldpass1");
  // The new password carries a trailing blank and the confirmation does not; the login below uses
  // "fresh789", so the blank has to be dropped before comparing and sending.
  QTest::keyClicks(Dialog.findChild<QLineEdit*>("edtNewPwd"), "fresh789 ");
  QTest::keyClicks(Dialog.findChild<QLineEdit*>("edtConfirmPwd"), "fresh789");
  QTest::mouseClick(Dialog.findChild<QPushButton*>("btnSubmit"), Qt::LeftButton);

  EXPECT_EQ(Dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Boxes.Texts, QStringList{QStringLiteral("修改密码成功。")});
  EXPECT_TRUE(LogsIn(kPwdAccount, "fresh789"));
  // The dealer runs for the whole suite, so this account keeps the new password for any later
  // test.
  EXPECT_FALSE(LogsIn(kPwdAccount, "OLDPASS1"));
}

TEST_F(AccountDialogs, DividendGridKeepsTwoRowsAndSumsThePeriod) {
  Login("100002", kDemoPassword);
  TfrmAccountDV Dialog(*DM_);
  Dialog.show();
  auto* Grid = Dialog.findChild<TQVColGrid*>("grdDividends");
  auto* Income = Dialog.findChild<QLabel*>("lblIncome");
  // The search that runs by itself finds nothing: two empty rows and a blank sum.
  ASSERT_TRUE(WaitFor([&] { return !Income->text().isEmpty(); }));
  EXPECT_EQ(Grid->DataRowCount(), 2);
  EXPECT_EQ(Grid->GetDataCell(1, 0), "");
  EXPECT_EQ(Income->text(), QStringLiteral("红利收益： "));
  EXPECT_EQ(Dialog.findChild<QLabel*>("lblRate")->text(), QStringLiteral("收益率(日)：万分之2"));

  // Three dividends and a deposit; the deposit must show neither in the grid nor in the sum.
  for (const char* Line : {"dividend 100002 1234.5 first", "dividend 100002 0.25 second", "dividend 100002 10 third",
                           "deposit 100002 500 not a dividend"})
    ASSERT_EQ(Sim_->Admin(Line), "ok") << Line;
  // Called directly, and the checks below do not wait, so the search has filled the grid by the
  // time it returns.
  Dialog.btnSearchClick();
  ASSERT_EQ(Grid->DataRowCount(), 3);
  // Column first: column 0 of row 2 reads "3", column 2 of row 0 the first amount, column 3 of row
  // 1 the second note.
  EXPECT_EQ(Grid->GetDataCell(0, 2), "3");
  EXPECT_EQ(Grid->GetDataCell(2, 0), "1,234.50");
  EXPECT_EQ(Grid->GetDataCell(3, 1), "second");
  EXPECT_EQ(Grid->GetDataCell(1, 0).size(), 19) << Grid->GetDataCell(1, 0).toStdString();
  // Dividends only: 1234.5 + 0.25 + 10 = 1244.75, the deposit of 500 left out.
  EXPECT_EQ(Income->text(), QStringLiteral("红利收益： 1,244.75"));
  EXPECT_TRUE(Dialog.findChild<QPushButton*>("btnSearch")->isEnabled());
  SaveScreenshot(&Dialog, "account-dividends");
}

TEST_F(AccountDialogs, AboutBoxNamesTheDealerAndShowsTheBuildsVersion) {
  Login(kDemoAccount, kDemoPassword);
  TSoftDistribution& M = *DM_->Distribution;
  M.CompShortName = "Orvalle & Co";
  // The placeholder appears as a tag, HTML-escaped in small letters, and in capitals; the expected
  // text replaces both tag spellings, leaves the escaped one, and escapes the name's ampersand as
  // &amp;.
  M.SoftStatement = Utf8ToGbk("<p>本软件由 <CompShortName> 提供。<b>&lt;compshortname&gt;</b> <COMPSHORTNAME></p>"
                              "<img src=\"http://127.0.0.1:9/none.png\">");
  EXPECT_EQ(AboutStatement(M), QStringLiteral("<p>本软件由 Orvalle &amp; Co 提供。<b>&lt;compshortname&gt;</b> "
                                              "Orvalle &amp; Co</p><img src=\"http://127.0.0.1:9/none.png\">"));
  TfrmAbout Dialog(M, *DM_->Resources);
  Dialog.show();
  EXPECT_EQ(Dialog.findChild<QLabel*>("lblSoftName")->text(), GbkToQString(M.SoftName));
  EXPECT_EQ(Dialog.findChild<QLabel*>("lblCompShortName")->text(), "Orvalle & Co");
  // The project's version as the About box has always written it: "1.2.3" reads "1.23".
  const QStringList Version = QStringLiteral(QMX_PROJECT_VERSION).split('.');
  ASSERT_EQ(Version.size(), 3);
  // Anchored, so the whole label must match: for "1.2.3" the pattern is "Version: 1\.23 Build"
  // followed by digits.
  const QRegularExpression Line(QRegularExpression::anchoredPattern(
      QStringLiteral("Version: %1\\.%2%3 Build \\d+").arg(Version[0], Version[1], Version[2])));
  const QString Shown = Dialog.findChild<QLabel*>("lblVersion")->text();
  EXPECT_TRUE(Line.match(Shown).hasMatch()) << Shown.toStdString();
  EXPECT_TRUE(Dialog.findChild<QTextBrowser*>("htmlStatement")->toPlainText().contains("Orvalle & Co 提供"));
  SaveScreenshot(&Dialog, "about");
}

}  // namespace
