// The order dialogs over a logged-in account of the dealer simulator: new market and pending
// orders, closing and modifying positions, changing and deleting pending orders.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "DeskSim.h"
#include "Public/AnsiCodec.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/grids/UQVOrderGridS.h"
#include "client/desk/grids/UQVPendOrderGridS.h"
#include "client/desk/quotes/UQVRateGrid.h"
#include "client/desk/quotes/UQVRatePanel.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/desk/orders/UfrmOrderNewDlgEx.h"
#include "client/desk/orders/UfrmOrderSellDlgEx.h"
#include "client/desk/orders/UfrmTradePendDlg.h"
#include "client/model/UCompanys.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/model/UTickContainer.h"
#include "client/model/USYSResources.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/UOrderEntry.h"
#include "client/session/USessionData.h"
#include "client/transport/UIPClientTrading.h"

namespace {

// An account whose usable margin holds no whole lot.
constexpr const char* kPoorSeed =
    "[Customer]\nCustId=100021\npassword=demo1234\nitype=0\nCompId=DEMO\nFirstName=Poor\n"
    "Currency=USD\nBalance=500\nLeverage=100\nUnitSize=100000\nDefaultQty=1\nState=1\n"
    "bCanTrade=1\nbCanFund=0\n";

QString U8(const char* Text) { return QString::fromUtf8(Text); }

// Whether the edit shows red text, judged by its picture under the skin: the skin's style sheet
// outranks the palette, so a red palette alone shows nothing.
bool IsRed(QWidget* Edit) {
  const QImage Picture = Edit->grab().toImage();
  for (int Y = 0; Y < Picture.height(); ++Y)
    for (int X = 0; X < Picture.width(); ++X) {
      const QColor Pixel = Picture.pixelColor(X, Y);
      if (Pixel.red() > 180 && Pixel.green() < 90 && Pixel.blue() < 90) return true;
    }
  return false;
}

class OrderDialogs : public TDealerSimSuite {
 protected:
  static void SetUpTestSuite() { StartDealer(kPoorSeed); }

  void TearDown() override {
    Window_.reset();
    DM_.reset();
  }

  // Logs Account in and opens the main window, whose grids and status line show the results.
  void Open(const char* Account = kDemoAccount) {
    DM_ = std::make_unique<TAppDM>(Folder_->Path(), false);
    DM_->DataModuleCreate();
    ASSERT_TRUE(LoginAndDownload(*DM_, Account, kDemoPassword));
    Window_ = ShowDesk(*DM_);
  }

  // Sets the dealer's bid and waits until the product shows it.
  bool Quote(const char* Symbol, double Bid) {
    EXPECT_EQ(Sim_->Admin("price " + std::string(Symbol) + " " + std::to_string(Bid)).rfind("ok", 0), 0u);
    return WaitFor([&] { return std::abs(DM_->Session->Products.FindItem(Symbol)->Bid - Bid) < 1e-9; });
  }

  // Opens a position through the admin control; its ticket once the window's list holds it.
  std::string AdminOpen(const char* Symbol, const char* Side, int Lots, const char* Account = kDemoAccount) {
    // The window's start request travels ahead of this round trip on its trading connection, so
    // once it is answered the dealer pushes the account's changes to the window.
    TCustomerItem Probe;
    std::string ErrorText;
    EXPECT_TRUE(DM_->Trading->GetCustomer(Account, Probe, ErrorText));
    const std::string Answer =
        Sim_->Admin(std::string("open ") + Account + " " + Symbol + " " + Side + " " + std::to_string(Lots));
    EXPECT_EQ(Answer.rfind("ok ", 0), 0u) << Answer;
    const std::string Ticket = Answer.substr(3, Answer.find(' ', 3) - 3);
    EXPECT_TRUE(WaitFor([&] { return Position(Ticket) != nullptr; }));
    return Ticket;
  }

  TCustBillItem* Position(const std::string& Ticket, bool Pending = false) const {
    TCustBillItem* Found = nullptr;
    return (Pending ? DM_->Session->PendBills : DM_->Session->Bills).FindBill(Ticket, Found) ? Found : nullptr;
  }

  QString Text(int Id) const { return QString::fromStdString(GbkToUtf8(DM_->Resources->GetTextById("", Id, ""))); }

  // The name of the page on show.
  static QString Page(const QDialog& Dlg) {
    return Dlg.findChild<QTabWidget*>("PageControl1")->currentWidget()->objectName();
  }

  // Takes the trading link down with nothing listening where it would reconnect: an order's
  // send fails at once.
  void CutTradingLink() {
    DM_->Trading->SetConnected(false);
    QTcpServer Closed;
    ASSERT_TRUE(Closed.listen(QHostAddress::LocalHost, 0));
    DM_->Trading->Channel().Endpoint.Port = Closed.serverPort();
    Closed.close();
  }

  // Picks Lots in the dialog's first quantity list.
  static void SelectQty(const QDialog& Dlg, const char* Lots) {
    auto* Qty = Child<QComboBox>(Dlg, "cmbQty");
    Qty->setCurrentIndex(Qty->findText(Lots));
  }

  // A control of Dlg by the name the language files know it by.
  template <typename T = QWidget>
  static T* Child(const QDialog& Dlg, const char* Name) {
    T* Found = Dlg.findChild<T*>(Name);
    EXPECT_NE(Found, nullptr) << Name;
    return Found;
  }

  std::unique_ptr<TAppDM> DM_;
  std::unique_ptr<TfrmExplorer> Window_;
};

TEST_F(OrderDialogs, QuantityListsFollowTheLotFactorAndTheCompanyList) {
  Open();
  struct Case {
    int UnitSize;
    const char* QtyList;
    QStringList Items;  // first entries
    int Count;
    QString Selected;
  };
  const Case Cases[] = {
      {100000, "", {"1.0", "2.0", "3.0"}, 22, "2.0"},
      {10000, "", {"0.1", "0.2", "0.3"}, 22, "0.2"},
      {100000, "1;2;5;10", {"1.0", "2.0", "5.0", "10"}, 4, "2.0"},
      {10000, ";1;;5;", {"0.1", "0.5"}, 2, "0.1"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.QtyList);
    DM_->Session->Customer.UnitSize = C.UnitSize;
    DM_->Session->Customer.DefaultQty = 2;
    DM_->Session->Company.QtyList = C.QtyList;
    TfrmOrderNewDlgEx Dlg(*DM_);
    Dlg.Open("EURUSD", false);
    auto* Qty = Child<QComboBox>(Dlg, "cmbQty");
    ASSERT_EQ(Qty->count(), C.Count);
    for (int I = 0; I < C.Items.size(); ++I) EXPECT_EQ(Qty->itemText(I), C.Items[I]);
    EXPECT_EQ(Qty->currentText(), C.Selected);
    EXPECT_EQ(Child<QComboBox>(Dlg, "cmbQty2")->currentText(), C.Selected);
    if (C.Count == 22) {
      EXPECT_EQ(Qty->itemText(21), C.UnitSize == 10000 ? "10" : "100");
      EXPECT_EQ(Qty->itemText(9), C.UnitSize == 10000 ? "1.0" : "10");
    }
  }
}

// With the trading link down, an order that passes the checks fails at the send with the
// network text; one that breaks a rule turns its edit red and stays on its page, and a stop or
// limit says on the line under the rows which rule it breaks. Unasked, the levels break nothing:
// the red and the line go.
TEST_F(OrderDialogs, ValidationTurnsTheOffendingEditRedAndSendsNothing) {
  Open();
  DM_->StartQuotes(false);
  CutTradingLink();
  TProductItem& P = *DM_->Session->Products.FindItem("EURUSD");
  ASSERT_EQ(P.StopPips, 10);
  ASSERT_EQ(P.HangPips, 10);
  struct Case {
    const char* Name;
    bool Pending;
    int Side;
    double Stop, Limit;  // distances; 0 leaves the box unchecked
    double Entry;
    const char* Red;   // null: passes and reaches the send
    const char* Rule;  // the fault line
  };
  // Bid 1.2000, ask 1.2003; 10 pips of 0.0001 each side.
  const Case Cases[] = {
      {"sell stop inside the spread", false, 0, 0.0010, 0, 0, "edtStop", "止损价不得低于 1.2013"},
      {"sell stop clearing the spread", false, 0, 0.0013, 0, 0, nullptr, ""},
      {"sell limit at the minimum", false, 0, 0, 0.0010, 0, nullptr, ""},
      {"sell limit above the market", false, 0, 0, -0.0020, 0, "edtLimit", "止盈价不得高于 1.1993"},
      {"buy stop inside the spread", false, 1, 0.0012, 0, 0, "edtStop", "止损价不得高于 1.1990"},
      {"buy stop clearing the spread", false, 1, 0.0013, 0, 0, nullptr, ""},
      {"stop checked before limit", false, 1, 0.0010, -0.0020, 0, "edtStop", "止损价不得高于 1.1990"},
      {"entry price 0", true, 1, 0, 0, 0, "edtStopLimit", ""},
      {"buy limit entry too near the ask", true, 1, 0, 0, 1.1995, "edtStopLimit", ""},
      {"buy limit entry far enough", true, 1, 0, 0, 1.1993, nullptr, ""},
      {"buy stop entry too near the ask", true, 1, 0, 0, 1.2010, "edtStopLimit", ""},
      {"sell stop entry far enough", true, 0, 0, 0, 1.1990, nullptr, ""},
      {"sell limit entry too near the bid", true, 0, 0, 0, 1.2005, "edtStopLimit", ""},
      {"pending buy stop above its entry", true, 1, -0.0020, 0, 1.1900, "edtStop2", "止损价不得高于 1.1890"},
      {"pending buy limit too near its entry", true, 1, 0, 0.0005, 1.1900, "edtLimit2", "止盈价不得低于 1.1910"},
      {"pending sell with stop and limit", true, 0, 0.0010, 0.0010, 1.2100, nullptr, ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    P.Bid = 1.2000;
    P.Ask = 1.2003;
    TfrmOrderNewDlgEx Dlg(*DM_);
    Dlg.Open("EURUSD", C.Pending);
    Dlg.show();
    auto* StopEdit = Child<QDoubleSpinBox>(Dlg, C.Pending ? "edtStop2" : "edtStop");
    auto* LimitEdit = Child<QDoubleSpinBox>(Dlg, C.Pending ? "edtLimit2" : "edtLimit");
    Child<QCheckBox>(Dlg, C.Pending ? "chbStop2" : "chbStop")->setChecked(C.Stop != 0);
    Child<QCheckBox>(Dlg, C.Pending ? "chbLimit2" : "chbLimit")->setChecked(C.Limit != 0);
    // A negative distance puts the level on the wrong side, as typing a level there would.
    StopEdit->setMinimum(-1);
    LimitEdit->setMinimum(-1);
    StopEdit->setValue(C.Stop);
    LimitEdit->setValue(C.Limit);
    Child<QDoubleSpinBox>(Dlg, "edtStopLimit")->setValue(C.Entry);
    if (C.Pending) {
      Child<QRadioButton>(Dlg, C.Side == 1 ? "rbBuy" : "rbSell")->setChecked(true);
      Child<QPushButton>(Dlg, "AdvGlowButton4")->click();
    } else {
      QTest::mouseClick(Child(Dlg, C.Side == 1 ? "sPanel4" : "sPanel3"), Qt::LeftButton);
    }
    auto* Line = Child<QLabel>(Dlg, C.Pending ? "lblLevelFault2" : "lblLevelFault");
    EXPECT_EQ(Line->text(), U8(C.Rule));
    if (C.Red) {
      EXPECT_EQ(Page(Dlg), C.Pending ? "tbsPend" : "tbsMO");
      auto* Edit = Dlg.findChild<QWidget*>(C.Red);
      EXPECT_TRUE(IsRed(Edit));
      for (QWidget* Other : Dlg.findChildren<QDoubleSpinBox*>())
        if (Other != Edit) {
          EXPECT_FALSE(IsRed(Other)) << Other->objectName().toStdString();
        }
      if (*C.Rule) {
        if (std::string(C.Name) == "sell stop inside the spread") SaveScreenshot(&Dlg, "order-new-level-fault");
        Child<QCheckBox>(Dlg, C.Pending ? "chbStop2" : "chbStop")->setChecked(false);
        Child<QCheckBox>(Dlg, C.Pending ? "chbLimit2" : "chbLimit")->setChecked(false);
        EXPECT_EQ(Line->text(), "");
        EXPECT_FALSE(IsRed(Edit));
      }
    } else {
      EXPECT_EQ(Page(Dlg), "tbsFailed");
      EXPECT_EQ(Child<QLabel>(Dlg, "Label27")->text(), Text(10002));
    }
  }
}

// On the done and the failed page Enter and Space press the page's OK, with no mouse: the done
// page's ends the dialog, the failed page's goes back to the order.
TEST_F(OrderDialogs, ResultPagesTakeEnterAndSpace) {
  Open();
  struct Case {
    bool LinkDown;
    Qt::Key Key;
    const char* Then;  // the page after the key; null: the dialog has ended
  };
  const Case Cases[] = {
      {false, Qt::Key_Return, nullptr},
      {false, Qt::Key_Space, nullptr},
      {true, Qt::Key_Return, "tbsMO"},
      {true, Qt::Key_Space, "tbsMO"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(QTest::toString(C.Key));
    if (C.LinkDown) CutTradingLink();
    TfrmOrderNewDlgEx Dlg(*DM_);
    Dlg.Open("EURUSD", false);
    Dlg.show();
    QTest::mouseClick(Child(Dlg, "sPanel4"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Page(Dlg) == (C.LinkDown ? "tbsFailed" : "tbsOK"); }));
    // Keys go to the window's focus widget, or to the window when none has the focus.
    QTest::keyClick(Dlg.focusWidget() ? Dlg.focusWidget() : &Dlg, C.Key);
    if (C.Then) {
      EXPECT_EQ(Page(Dlg).toStdString(), C.Then);
    } else {
      EXPECT_EQ(Dlg.result(), QDialog::Accepted);
      EXPECT_FALSE(Dlg.isVisible());
    }
  }
}

// Run as the main window runs it, through exec(): the dialog stays up through the waiting and
// done pages, ends only with the done page's OK, and leaves no modal window behind.
TEST_F(OrderDialogs, ModalRunEndsOnlyWithTheDonePagesOk) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.1000));
  TfrmOrderNewDlgEx Dlg(*DM_);
  Dlg.Open("EURUSD", false);
  ASSERT_EQ(Sim_->Admin("delay 300").rfind("ok", 0), 0u);
  QStringList Seen;  // the pages shown while the dialog was up, in order
  QTimer::singleShot(0, &Dlg, [&] { QTest::mouseClick(Child(Dlg, "Label19"), Qt::LeftButton); });
  QTimer Watch;
  QObject::connect(&Watch, &QTimer::timeout, &Dlg, [&] {
    if (!Dlg.isVisible()) return;
    if (Seen.empty() || Seen.back() != Page(Dlg)) Seen.push_back(Page(Dlg));
    if (Page(Dlg) == "tbsOK") Child<QPushButton>(Dlg, "AdvGlowButton2")->click();
  });
  Watch.start(20);
  QTimer::singleShot(10000, &Dlg, [&] { Dlg.done(-1); });  // a bound, should the run hang
  const int Result = Dlg.exec();
  Watch.stop();
  Sim_->Admin("delay 0");
  EXPECT_EQ(Result, QDialog::Accepted);
  ASSERT_GE(Seen.size(), 2);
  EXPECT_EQ(Seen[Seen.size() - 2], "tbsWaiting");
  EXPECT_EQ(Seen.back(), "tbsOK");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(OrderDialogs, MarketBuyEndToEnd) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.1000));
  auto* Positions = Window_->findChild<TQVOrderGridS*>();
  const int Before = Positions->DataRowCount();
  const QString Status = Window_->findChild<QLabel*>("lblCustInfo")->text();
  TfrmOrderNewDlgEx Dlg(*DM_);
  Dlg.Open("EURUSD", false);
  Dlg.show();
  SelectQty(Dlg, "2.0");
  EXPECT_EQ(Child<QLineEdit>(Dlg, "edtAmount")->text(), "200000");
  SaveScreenshot(&Dlg, "order-new-market");
  // The dealer answers late, so that the waiting page can be seen.
  ASSERT_EQ(Sim_->Admin("delay 800").rfind("ok", 0), 0u);
  QTest::mouseClick(Child(Dlg, "Label19"), Qt::LeftButton);
  ASSERT_EQ(Page(Dlg), "tbsWaiting");
  EXPECT_FALSE(Dlg.close());
  {
    TModalAnswerer No(QMessageBox::No);
    Child<QPushButton>(Dlg, "AdvGlowButton1")->click();
    EXPECT_EQ(No.Texts.size(), 1);
  }
  EXPECT_TRUE(Dlg.isVisible());
  SaveScreenshot(&Dlg, "order-new-waiting");
  ASSERT_TRUE(WaitFor([&] { return Page(Dlg) == "tbsOK"; }));
  Sim_->Admin("delay 0");
  SaveScreenshot(&Dlg, "order-new-done");
  ASSERT_TRUE(WaitFor([&] { return Positions->DataRowCount() == Before + 1; }));
  std::string Ticket;
  double Price = 0;
  for (int I = 0; I < DM_->Session->Bills.Count(); ++I)
    if (DM_->Session->Bills.Items(I)->BillId > Ticket) Ticket = DM_->Session->Bills.Items(I)->BillId, Price = DM_->Session->Bills.Items(I)->OpenPrice;
  const QString Sentence = Child<QLabel>(Dlg, "Label26")->text();
  EXPECT_TRUE(Sentence.startsWith(QString::fromUtf8("市价订单 #") + QString::fromStdString(Ticket)))
      << Sentence.toStdString();
  EXPECT_TRUE(Sentence.contains(QString::fromUtf8("买入 2.0 欧元美元"))) << Sentence.toStdString();
  EXPECT_TRUE(Sentence.contains(QString::fromUtf8("于价位: ") + PriceText(Price, 4)));
  ASSERT_TRUE(Quote("EURUSD", 1.1050));
  EXPECT_TRUE(WaitFor([&] { return Window_->findChild<QLabel*>("lblCustInfo")->text() != Status; }));
  Child<QPushButton>(Dlg, "AdvGlowButton2")->click();
  EXPECT_EQ(Dlg.result(), QDialog::Accepted);
}

// What the dialog announces before an order is what the position holds after it, for each
// conversion class, with mids that fall between two of the product's steps.
TEST_F(OrderDialogs, AnnouncedMarginIsTheMarginThePositionHolds) {
  Open();
  for (const char* Symbol : {"EURUSD", "USDJPY", "EURJPY", "XAUUSD"}) {
    SCOPED_TRACE(Symbol);
    TfrmOrderNewDlgEx Dlg(*DM_);
    Dlg.Open(Symbol, false);
    Dlg.show();
    SelectQty(Dlg, "2.0");
    const QString Announced = Child<QLineEdit>(Dlg, "sEdit1")->text();
    if (std::string(Symbol) == "EURUSD") SaveScreenshot(&Dlg, "order-new-margin");
    QTest::mouseClick(Child(Dlg, "sPanel4"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Page(Dlg) == "tbsOK"; }));
    const std::string Ticket = Child<QLabel>(Dlg, "Label26")->text().section('#', 1).section(' ', 0, 0).toStdString();
    ASSERT_TRUE(WaitFor([&] { return Position(Ticket) != nullptr; }));
    const double Held = Position(Ticket)->usedMrg;
    EXPECT_GT(Held, 0);
    EXPECT_EQ(Announced, MoneyText(Held) + " / " + MoneyText(Held) + " USD");
  }
}

// The panels' day extremes come with the quotes: before the first one the range is empty or
// in order (the bid once showed as the high and the ask as the low), after it the quote's own.
TEST_F(OrderDialogs, DayRangeIsInOrderBeforeAndAfterTheFirstQuote) {
  Open();
  auto Low = [](const QDialog& Dlg) { return Child<QLabel>(Dlg, "Label21")->text(); };
  auto High = [](const QDialog& Dlg) { return Child<QLabel>(Dlg, "Label17")->text(); };
  TfrmOrderNewDlgEx Dlg(*DM_);
  Dlg.Open("EURUSD", false);
  Dlg.show();
  if (Low(Dlg).isEmpty() || High(Dlg).isEmpty()) {
    EXPECT_EQ(Low(Dlg) + High(Dlg), "");
  } else {
    EXPECT_LE(Low(Dlg).toDouble(), High(Dlg).toDouble()) << Low(Dlg).toStdString() << " / " << High(Dlg).toStdString();
  }
  SaveScreenshot(&Dlg, "order-new-day-range");
  QTest::qWait(1200);  // the dialog's quote subscription is running
  ASSERT_TRUE(Quote("EURUSD", 1.1000));
  TTick Last{};
  ASSERT_TRUE(DM_->TickContainer->GetLastTick("EURUSD", Last));
  ASSERT_LE(Last.Low, Last.High);
  TfrmOrderNewDlgEx Later(*DM_);
  Later.Open("EURUSD", false);
  for (const QDialog* Each : {static_cast<QDialog*>(&Dlg), static_cast<QDialog*>(&Later)}) {
    EXPECT_EQ(High(*Each).toStdString(), PriceText(Last.High, 4).toStdString());
    EXPECT_EQ(Low(*Each).toStdString(), PriceText(Last.Low, 4).toStdString());
  }
}

// The amount shown is the one the order carries: 0.29 lots of a 1,000-unit lot are 29,000 units.
TEST_F(OrderDialogs, AmountIsTheOrdersOwn) {
  Open();
  DM_->Session->Customer.UnitSize = 1000;
  DM_->Session->Company.QtyList = "29;58";
  TfrmOrderNewDlgEx Dlg(*DM_);
  Dlg.Open("EURUSD", false);
  ASSERT_EQ(Child<QComboBox>(Dlg, "cmbQty")->count(), 2);
  const char* const Amounts[] = {"29000", "58000"};
  for (int I = 0; I < 2; ++I) {
    Child<QComboBox>(Dlg, "cmbQty")->setCurrentIndex(I);
    Child<QComboBox>(Dlg, "cmbQty2")->setCurrentIndex(I);
    EXPECT_EQ(Child<QLineEdit>(Dlg, "edtAmount")->text(), Amounts[I]);
    EXPECT_EQ(Child<QLineEdit>(Dlg, "edtAmount2")->text(), Amounts[I]);
  }
}

TEST_F(OrderDialogs, RefusedOrderShowsTheServersTextAndKeepsTheInputs) {
  Open("100021");
  TfrmOrderNewDlgEx Dlg(*DM_);
  Dlg.Open("EURUSD", false);
  Dlg.show();
  Child<QCheckBox>(Dlg, "chbLimit")->setChecked(true);
  Child<QDoubleSpinBox>(Dlg, "edtLimit")->setValue(0.0100);
  const int Qty = Child<QComboBox>(Dlg, "cmbQty")->currentIndex();
  QTest::mouseClick(Child(Dlg, "sPanel4"), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return Page(Dlg) == "tbsFailed"; }));
  EXPECT_EQ(Child<QLabel>(Dlg, "Label27")->text(), Text(30008));
  SaveScreenshot(&Dlg, "order-new-failed");
  Child<QPushButton>(Dlg, "AdvGlowButton3")->click();
  EXPECT_EQ(Page(Dlg), "tbsMO");
  EXPECT_EQ(Child<QComboBox>(Dlg, "cmbQty")->currentIndex(), Qty);
  EXPECT_TRUE(Child<QCheckBox>(Dlg, "chbLimit")->isChecked());
  EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(Dlg, "edtLimit")->value(), 0.0100);
}

TEST_F(OrderDialogs, PartialThenWholeClose) {
  Open();
  const std::string Ticket = AdminOpen("EURUSD", "buy", 2);
  {
    TfrmOrderSellDlgEx Dlg(*DM_);
    ASSERT_TRUE(Dlg.Open(Ticket, false));
    Dlg.show();
    EXPECT_EQ(Child<QComboBox>(Dlg, "cmbQty")->currentText(), "2.0");
    SelectQty(Dlg, "1.0");
    EXPECT_EQ(Child<QLineEdit>(Dlg, "edtAmount")->text(), "100000");
    SaveScreenshot(&Dlg, "order-close");
    QTest::mouseClick(Child(Dlg, "sPanel3"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Page(Dlg) == "tbsOK"; }));
    const QString Sentence = Child<QLabel>(Dlg, "Label11")->text();
    EXPECT_TRUE(Sentence.contains(QString::fromUtf8("买入 2.0 欧元美元"))) << Sentence.toStdString();
    EXPECT_TRUE(Sentence.contains(QString::fromUtf8("平仓 1.0 于价位"))) << Sentence.toStdString();
    SaveScreenshot(&Dlg, "order-close-done");
  }
  ASSERT_TRUE(WaitFor([&] {
    const TCustBillItem* Rest = Position(Ticket);
    return Rest && Rest->Amount - Rest->CloseAmount == 100000;
  }));
  TfrmOrderSellDlgEx Dlg(*DM_);
  ASSERT_TRUE(Dlg.Open(Ticket, false));
  EXPECT_EQ(Child<QComboBox>(Dlg, "cmbQty")->currentText(), "1.0");
  Dlg.show();
  QTest::mouseClick(Child(Dlg, "Label15"), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return Page(Dlg) == "tbsOK"; }));
  EXPECT_TRUE(WaitFor([&] { return Position(Ticket) == nullptr; }));
}

// The close page shows what the lots chosen would realise, to the cent as the dealer books the
// close: the whole position's figure for all its lots, a part's for fewer, kept up on every tick.
// A dollar-based pair converts at a rate of four decimals, so its parts carry fractions of a cent.
TEST_F(OrderDialogs, CloseShowsTheProfitOfTheLotsItCloses) {
  Open();
  for (const char* Symbol : {"EURUSD", "USDJPY"}) {
    SCOPED_TRACE(Symbol);
    const std::string Ticket = AdminOpen(Symbol, "buy", 2);
    TfrmOrderSellDlgEx Dlg(*DM_);
    ASSERT_TRUE(Dlg.Open(Ticket, false));
    Dlg.show();
    auto* Profit = Child<QLineEdit>(Dlg, "sEdit1");
    EXPECT_EQ(Profit->text(), MoneyText(Position(Ticket)->MTMpl));
    SelectQty(Dlg, "1.0");
    QTest::qWait(1200);  // the dialog's quote subscription is running
    const QString Before = Profit->text();
    const TProductItem& P = *DM_->Session->Products.FindItem(Symbol);
    ASSERT_TRUE(Quote(Symbol, P.Bid + 137 * P.dUnit));
    ASSERT_TRUE(WaitFor([&] { return Profit->text() != Before; }));
    const QString Shown = Profit->text();
    if (std::string(Symbol) == "EURUSD") SaveScreenshot(&Dlg, "order-close-part-profit");
    QTest::mouseClick(Child(Dlg, "sPanel3"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Page(Dlg) == "tbsOK"; }));
    const TCustHistorys& Closed = DM_->Session->Historys;
    ASSERT_TRUE(WaitFor([&] { return Closed.Count() > 0 && Closed.Items(Closed.Count() - 1)->OPENBILLID == Ticket; }));
    EXPECT_EQ(Shown.toStdString(), MoneyText(Closed.Items(Closed.Count() - 1)->MTMPL).toStdString());
  }
}

// A close is told under the position it closed: the done page names the position's ticket, and
// the journal has one line for it, a notice, naming the position, the lots closed (in lots, for
// an account whose lot is a tenth of the contract) and what they realised.
TEST_F(OrderDialogs, CloseIsToldOnceUnderThePositionsTicket) {
  Open("100002");
  ASSERT_TRUE(Quote("EURUSD", 1.1000));
  const std::string Ticket = AdminOpen("EURUSD", "buy", 20, "100002");
  auto* Journal = Window_->findChild<QTreeWidget*>("JournalList");
  const int Before = Journal->topLevelItemCount();
  TfrmOrderSellDlgEx Dlg(*DM_);
  ASSERT_TRUE(Dlg.Open(Ticket, false));
  Dlg.show();
  SelectQty(Dlg, "1.0");
  QTest::mouseClick(Child(Dlg, "sPanel3"), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return Page(Dlg) == "tbsOK"; }));
  const TCustHistorys& Closed = DM_->Session->Historys;
  ASSERT_TRUE(WaitFor([&] { return Closed.Count() > 0 && Closed.Items(Closed.Count() - 1)->OPENBILLID == Ticket; }));
  const TCustHistoryItem& Trade = *Closed.Items(Closed.Count() - 1);

  const QString Sentence = Child<QLabel>(Dlg, "Label11")->text();
  EXPECT_TRUE(Sentence.startsWith(U8("市价订单 #") + QString::fromStdString(Ticket) + " ")) << Sentence.toStdString();
  EXPECT_TRUE(Sentence.contains(U8("买入 2.0 欧元美元"))) << Sentence.toStdString();
  EXPECT_TRUE(Sentence.contains(U8("平仓 1.0 于价位"))) << Sentence.toStdString();
  QStringList Told;
  for (int I = 0; I < Journal->topLevelItemCount() - Before; ++I) {
    const QString Line = Journal->topLevelItem(I)->text(1);
    if (Line.contains(QString::fromStdString(Ticket)) || Line.contains(QString::fromStdString(Trade.CLOSEBILLID)))
      Told << Line;
  }
  ASSERT_EQ(Told.size(), 1) << Told.join(" | ").toStdString();
  EXPECT_TRUE(Told[0].contains(QString::fromStdString("#" + Ticket) + U8(" EURUSD 1.0 手"))) << Told[0].toStdString();
  EXPECT_TRUE(Told[0].endsWith(MoneyText(Trade.Netpl))) << Told[0].toStdString();
  EXPECT_EQ(Window_->findChild<QLabel*>("lblNotice")->text().toStdString(), Told[0].toStdString());
  SaveScreenshot(&Dlg, "order-close-part-done");
}

// Every price a dialog writes keeps the product's decimals, trailing zeros included, as the
// grids and the journal write it.
TEST_F(OrderDialogs, EveryPageWritesPricesInTheProductsDecimals) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.0830));  // ask 1.0833
  auto TicketOf = [](const QDialog& Dlg) {
    return Child<QLabel>(Dlg, "Label26")->text().section('#', 1).section(' ', 0, 0).toStdString();
  };
  TfrmOrderNewDlgEx Market(*DM_);
  Market.Open("EURUSD", false);
  Market.show();
  SelectQty(Market, "1.0");
  QTest::mouseClick(Child(Market, "sPanel3"), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return Page(Market) == "tbsOK"; }));
  const std::string Ticket = TicketOf(Market);
  TfrmOrderNewDlgEx Entry(*DM_);
  Entry.Open("EURUSD", true);
  Entry.show();
  Child<QDoubleSpinBox>(Entry, "edtStopLimit")->setValue(1.0900);  // a sell limit above the bid
  Child<QPushButton>(Entry, "AdvGlowButton4")->click();
  ASSERT_TRUE(WaitFor([&] { return Page(Entry) == "tbsOK"; }));
  const std::string PendTicket = TicketOf(Entry);
  ASSERT_TRUE(WaitFor([&] { return Position(Ticket) && Position(PendTicket, true); }));
  TfrmTradePendDlg Pending(*DM_);
  Pending.Open(PendTicket);

  ASSERT_TRUE(Quote("EURUSD", 1.0797));  // ask 1.0800
  TfrmOrderSellDlgEx Modify(*DM_);
  ASSERT_TRUE(Modify.Open(Ticket, true));
  Child<QCheckBox>(Modify, "chbStop")->setChecked(true);  // proposes the ask plus ten pips
  TfrmOrderSellDlgEx Close(*DM_);
  ASSERT_TRUE(Close.Open(Ticket, false));
  Close.show();
  QTest::mouseClick(Child(Close, "sPanel3"), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return Page(Close) == "tbsOK"; }));
  SaveScreenshot(&Close, "order-close-done-decimals");

  struct Case {
    const char* Page;
    QString Text, Expected;
  };
  const Case Cases[] = {
      {"market order done", Child<QLabel>(Market, "Label26")->text(), U8("卖出 1.0 欧元美元 \n于价位: 1.0830 成功")},
      {"pending order done", Child<QLabel>(Entry, "Label26")->text(), U8("于价位: 1.0900 成功")},
      {"pending order entry price", Child<QLineEdit>(Pending, "edtOpenPrice")->text(), "1.0900"},
      {"pending order stop bound", Child<QLineEdit>(Pending, "edtStopHint")->text(), ">= 1.0910"},
      {"pending order limit bound", Child<QLineEdit>(Pending, "edtLimitHint")->text(), "<= 1.0890"},
      {"modify opening price", Child<QLineEdit>(Modify, "sEdit4")->text(), "1.0830"},
      {"modify closing price", Child<QLabel>(Modify, "lblTickCaption")->text(), "1.0800"},
      {"modify proposed stop", Child<QDoubleSpinBox>(Modify, "edtStop")->text(), "1.0810"},
      {"close opening price", Child<QLineEdit>(Close, "sEdit5")->text(), "1.0830"},
      {"close done", Child<QLabel>(Close, "Label11")->text(), U8("卖出 1.0 欧元美元 于价位: 1.0830 成功\n平仓 1.0 于价位 1.0800")},
  };
  for (const Case& C : Cases) EXPECT_TRUE(C.Text.contains(C.Expected)) << C.Page << ": " << C.Text.toStdString();
  std::string Ignored;
  DM_->Trading->CancelPendingOrder(*Position(PendTicket, true), Ignored);
}

TEST_F(OrderDialogs, ModifySetsTheLevelsTheSimulatorReports) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.1000));
  const std::string Ticket = AdminOpen("EURUSD", "buy", 1);
  TfrmOrderSellDlgEx Dlg(*DM_);
  ASSERT_TRUE(Dlg.Open(Ticket, true));
  Dlg.show();
  EXPECT_EQ(Page(Dlg), "tbsUpdate");
  auto* AskStop = Child<QCheckBox>(Dlg, "chbStop");
  auto* Stop = Child<QDoubleSpinBox>(Dlg, "edtStop");
  auto* Submit = Child<QPushButton>(Dlg, "AdvGlowButton4");
  EXPECT_FALSE(AskStop->isChecked());
  // Checking an empty stop proposes the nearest level from the bid.
  AskStop->setChecked(true);
  EXPECT_NEAR(Stop->value(), 1.1000 - 0.0010, 1e-9);
  Stop->setValue(1.0995);  // within ten pips of the bid
  Submit->click();
  EXPECT_TRUE(IsRed(Stop));
  auto* Line = Child<QLabel>(Dlg, "lblLevelFault");
  EXPECT_EQ(Line->text(), U8("止损价不得高于 1.0990"));
  SaveScreenshot(&Dlg, "order-modify-level-fault");
  EXPECT_DOUBLE_EQ(Position(Ticket)->Stop, 0);
  Stop->setValue(1.0950);
  EXPECT_FALSE(IsRed(Stop));
  EXPECT_EQ(Line->text(), "");
  Child<QCheckBox>(Dlg, "chbLimit")->setChecked(true);
  Child<QDoubleSpinBox>(Dlg, "edtLimit")->setValue(1.1060);
  SaveScreenshot(&Dlg, "order-modify");
  Submit->click();
  EXPECT_EQ(Dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(WaitFor([&] { return Position(Ticket)->Stop == 1.0950 && Position(Ticket)->Limit == 1.1060; }));

  // Unchanged levels close the dialog and send nothing.
  TfrmOrderSellDlgEx Again(*DM_);
  ASSERT_TRUE(Again.Open(Ticket, true));
  EXPECT_TRUE(Child<QCheckBox>(Again, "chbStop")->isChecked());
  EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(Again, "edtStop")->value(), 1.0950);
  Child<QPushButton>(Again, "AdvGlowButton4")->click();
  EXPECT_EQ(Again.result(), QDialog::Rejected);
}

TEST_F(OrderDialogs, PendingOrderPlacedModifiedAndDeleted) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.2000));
  std::string Ticket;
  {
    TfrmOrderNewDlgEx Dlg(*DM_);
    Dlg.Open("EURUSD", true);
    Dlg.show();
    Child<QRadioButton>(Dlg, "rbBuy")->click();
    EXPECT_NEAR(Child<QDoubleSpinBox>(Dlg, "edtStopLimit")->value(), 1.2003 - 0.0010, 1e-9);
    Child<QDoubleSpinBox>(Dlg, "edtStopLimit")->setValue(1.2100);  // above the ask: a buy stop
    SaveScreenshot(&Dlg, "order-new-pending");
    Child<QPushButton>(Dlg, "AdvGlowButton4")->click();
    ASSERT_TRUE(WaitFor([&] { return Page(Dlg) == "tbsOK"; }));
    const QString Done = Child<QLabel>(Dlg, "Label26")->text();
    EXPECT_TRUE(Done.contains(QString::fromUtf8("委托订单 #"))) << Done.toStdString();
    EXPECT_TRUE(Done.contains(QString::fromUtf8("买入止损")));
    Ticket = Done.section('#', 1).section(' ', 0, 0).toStdString();
  }
  ASSERT_TRUE(WaitFor([&] { return Position(Ticket, true) != nullptr; }));
  EXPECT_EQ(Position(Ticket, true)->stype, "ES");
  {
    TfrmTradePendDlg Dlg(*DM_);
    Dlg.Open(Ticket);
    Dlg.show();
    EXPECT_EQ(Child<QComboBox>(Dlg, "cmbBS2")->currentIndex(), 3);
    EXPECT_EQ(Child<QLineEdit>(Dlg, "edtStopHint")->text(), "<= 1.2090");
    EXPECT_EQ(Child<QLineEdit>(Dlg, "edtLimitHint")->text(), ">= 1.2110");
    // The first step from an empty level jumps to the bound.
    auto* Stop = Child<QDoubleSpinBox>(Dlg, "edtStop2");
    auto* Modify = Child<QPushButton>(Dlg, "btnSubmit6");
    Stop->stepBy(1);
    EXPECT_DOUBLE_EQ(Stop->value(), 1.2090);
    Stop->setValue(1.2095);
    Modify->click();
    EXPECT_TRUE(IsRed(Stop));
    auto* Line = Child<QLabel>(Dlg, "lblLevelFault");
    EXPECT_EQ(Line->text(), U8("止损价不得高于 1.2090"));
    EXPECT_TRUE(Dlg.isVisible());
    SaveScreenshot(&Dlg, "order-pending-level-fault");
    Stop->setValue(1.2050);
    EXPECT_FALSE(IsRed(Stop));
    EXPECT_EQ(Line->text(), "");
    SaveScreenshot(&Dlg, "order-pending");
    Modify->click();
    EXPECT_EQ(Dlg.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(WaitFor([&] { return Position(Ticket, true)->Stop == 1.2050; }));
  TfrmTradePendDlg Dlg(*DM_);
  Dlg.Open(Ticket);
  EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(Dlg, "edtStop2")->value(), 1.2050);
  Child<QPushButton>(Dlg, "btnSubmit2")->click();
  EXPECT_EQ(Dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(WaitFor([&] { return Position(Ticket, true) == nullptr; }));
  EXPECT_THROW(Dlg.Open(Ticket), std::runtime_error);
}

TEST_F(OrderDialogs, PositionClosedByTheDealerWhileItsDialogIsOpen) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.1000));
  const std::string Ticket = AdminOpen("EURUSD", "buy", 1);
  TCustBillItem WithStop;
  WithStop.Assign(*Position(Ticket));
  WithStop.Stop = 1.0950;
  std::string ErrorText;
  ASSERT_TRUE(DM_->Trading->ModifyOrder(WithStop, ErrorText)) << GbkToUtf8(ErrorText);
  TfrmOrderSellDlgEx Dlg(*DM_);
  ASSERT_TRUE(Dlg.Open(Ticket, false));
  Dlg.show();
  QTest::qWait(1200);  // the dialog's quote subscription is running
  ASSERT_TRUE(Quote("EURUSD", 1.0900));
  ASSERT_TRUE(WaitFor([&] { return Position(Ticket) == nullptr; }));
  QTest::mouseClick(Child(Dlg, "sPanel3"), Qt::LeftButton);
  EXPECT_EQ(Page(Dlg), "tbsFailed");
  EXPECT_EQ(Child<QLabel>(Dlg, "Label26")->text(), Text(30010));
  SaveScreenshot(&Dlg, "order-close-failed");
}

// The first dialog is left while its order waits; the second one's order is answered after the
// first one's, and shows its own result only.
TEST_F(OrderDialogs, LateResultReachesNobodyAndIsNotTakenForTheNextOne) {
  Open();
  auto Newest = [this] {
    std::string Ticket;
    for (int I = 0; I < DM_->Session->Bills.Count(); ++I) Ticket = std::max(Ticket, DM_->Session->Bills.Items(I)->BillId);
    return Ticket;
  };
  const std::string Before = Newest();
  ASSERT_EQ(Sim_->Admin("delay 1000").rfind("ok", 0), 0u);
  {
    auto First = std::make_unique<TfrmOrderNewDlgEx>(*DM_);
    First->Open("EURUSD", false);
    First->show();
    QTest::mouseClick(Child(*First, "sPanel4"), Qt::LeftButton);
    ASSERT_EQ(Page(*First), "tbsWaiting");
    TModalAnswerer Yes(QMessageBox::Yes);
    Child<QPushButton>(*First, "AdvGlowButton1")->click();
    EXPECT_EQ(First->result(), QDialog::Rejected);
  }
  TfrmOrderNewDlgEx Second(*DM_);
  Second.Open("EURUSD", false);
  Second.show();
  QTest::mouseClick(Child(Second, "sPanel3"), Qt::LeftButton);
  ASSERT_EQ(Page(Second), "tbsWaiting");
  ASSERT_TRUE(WaitFor([&] { return Page(Second) == "tbsOK"; }));
  Sim_->Admin("delay 0");
  const QString Sentence = Child<QLabel>(Second, "Label26")->text();
  EXPECT_TRUE(Sentence.contains(QString::fromUtf8("卖出"))) << Sentence.toStdString();
  ASSERT_TRUE(WaitFor([&] { return DM_->Session->Bills.Count() > 0 && Newest() > Before; }));
  EXPECT_TRUE(Sentence.contains(QString::fromStdString("#" + Newest()))) << Sentence.toStdString();
}

// A synchronous request turns the event loop while it waits: a click then, on the button that
// sent it or on another, must reach nothing and send nothing.
TEST_F(OrderDialogs, ClickDuringASynchronousRequestSendsNothing) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.2000));
  const std::string Ticket = AdminOpen("EURUSD", "buy", 1);
  auto PlacePending = [this](double Entry) {
    const int Before = DM_->Session->PendBills.Count();
    TCustBillItem Order;
    BuildOrder({1, true, 1, Entry}, *DM_->Session->Products.FindItem("EURUSD"), DM_->Session->Customer, Order);
    std::string ErrorText;
    EXPECT_TRUE(DM_->Trading->PlaceOrder(Order, ErrorText));
    EXPECT_TRUE(WaitFor([&] { return DM_->Session->PendBills.Count() > Before; }));
    return DM_->Session->PendBills.Items(DM_->Session->PendBills.Count() - 1)->BillId;
  };
  const std::string Changed = PlacePending(1.1500);
  const std::string Deleted = PlacePending(1.1400);
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<QDialog>()> Open;  // the dialog, ready to send
    const char* First;
    const char* Second;  // clicked while the first one's request waits
  };
  const Case Cases[] = {
      {"position's levels submitted twice",
       [&] {
         auto Dlg = std::make_unique<TfrmOrderSellDlgEx>(*DM_);
         EXPECT_TRUE(Dlg->Open(Ticket, true));
         Child<QCheckBox>(*Dlg, "chbStop")->setChecked(true);
         Child<QDoubleSpinBox>(*Dlg, "edtStop")->setValue(1.1950);
         return std::unique_ptr<QDialog>(std::move(Dlg));
       },
       "AdvGlowButton4", "AdvGlowButton4"},
      {"pending order changed, then deleted",
       [&] {
         auto Dlg = std::make_unique<TfrmTradePendDlg>(*DM_);
         Dlg->Open(Changed);
         Child<QDoubleSpinBox>(*Dlg, "edtStop2")->setValue(1.1400);
         return std::unique_ptr<QDialog>(std::move(Dlg));
       },
       "btnSubmit6", "btnSubmit2"},
      {"pending order deleted twice",
       [&] {
         auto Dlg = std::make_unique<TfrmTradePendDlg>(*DM_);
         Dlg->Open(Deleted);
         return std::unique_ptr<QDialog>(std::move(Dlg));
       },
       "btnSubmit2", "btnSubmit2"},
  };
  // The answers to the link's own requests; pushes carry no request tag.
  int Replies = 0;
  QObject Counter;
  QObject::connect(&DM_->Trading->Channel(), &TIPClientBase::OnClientRecvData, &Counter,
                   [&Replies](const std::string&, const QByteArray& Frame, int) {
                     if (Frame.left(4) != QByteArray(4, '\0')) ++Replies;
                   });
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::unique_ptr<QDialog> Dlg = C.Open();
    Dlg->show();
    int Clicks = 0;
    for (QAbstractButton* Button : Dlg->findChildren<QAbstractButton*>())
      QObject::connect(Button, &QAbstractButton::clicked, Dlg.get(), [&Clicks] { ++Clicks; });
    TModalAnswerer Ok(QMessageBox::Ok);
    bool SecondClicked = false;
    QTimer::singleShot(150, Dlg.get(), [&] {
      QTest::mouseClick(Child(*Dlg, C.Second), Qt::LeftButton);
      SecondClicked = true;
    });
    ASSERT_EQ(Sim_->Admin("delay 500").rfind("ok", 0), 0u);
    const int Before = Replies;
    QTest::mouseClick(Child(*Dlg, C.First), Qt::LeftButton);
    Sim_->Admin("delay 0");
    // Only the first request's wait turned the event loop since the timer started.
    ASSERT_TRUE(SecondClicked);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Replies - Before, 1);
    EXPECT_EQ(Dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(Ok.Texts.isEmpty()) << Ok.Texts.join('|').toStdString();
  }
  std::string Ignored;
  if (const TCustBillItem* Left = Position(Changed, true)) DM_->Trading->CancelPendingOrder(*Left, Ignored);
}

// What a gesture opened: the dialog, its page, its title and the name its title strip shows.
struct TOpened {
  QString Dialog, Page, Title, Name;
};

// Runs Gesture, which runs a modal dialog, and closes the dialog once it is up.
TOpened RunGesture(const std::function<void()>& Gesture) {
  TOpened Seen;
  QTimer Closer;
  Closer.setInterval(50);
  QObject::connect(&Closer, &QTimer::timeout, [&] {
    auto* Dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!Dlg) return;
    auto* Pages = Dlg->findChild<QTabWidget*>("PageControl1");
    auto* Name = Dlg->findChild<QLabel*>("Label1");
    Seen = {Dlg->objectName(), Pages ? Pages->currentWidget()->objectName() : QString(), Dlg->windowTitle(),
            Name ? Name->text() : QString()};
    Dlg->reject();
  });
  Closer.start();
  Gesture();
  return Seen;
}

TEST_F(OrderDialogs, EveryTradeGestureOfTheMainWindowOpensItsDialog) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.2000));
  const std::string Ticket = AdminOpen("EURUSD", "sell", 1);
  TCustBillItem Order;
  BuildOrder({1, true, 1, 1.1500}, *DM_->Session->Products.FindItem("EURUSD"), DM_->Session->Customer, Order);
  std::string ErrorText;
  ASSERT_TRUE(DM_->Trading->PlaceOrder(Order, ErrorText));
  ASSERT_TRUE(WaitFor([&] { return DM_->Session->PendBills.Count() > 0; }));
  const std::string PendTicket = DM_->Session->PendBills.Items(DM_->Session->PendBills.Count() - 1)->BillId;

  auto* Rates = Window_->findChild<TQVRateGrid*>();
  auto* Tiles = Window_->findChild<TQVRatePanel*>();
  auto* Positions = Window_->findChild<TQVOrderGridS*>();
  auto* Pending = Window_->findChild<TQVPendOrderGridS*>();
  auto* Tabs = Window_->findChild<QTabWidget*>("PageControl1");
  auto Trigger = [this](const char* Name) { return [this, Name] { Window_->findChild<QAction*>(Name)->trigger(); }; };
  auto RowOf = [](TQVBillGrid* Grid, const std::string& Id) {
    for (int Row = 0; Row < Grid->DataRowCount(); ++Row)
      if (Grid->GetDataCell(TQVBillGrid::colBillId, Row) == QString::fromStdString(Id)) return Row;
    return -1;
  };
  ASSERT_TRUE(WaitFor([&] { return RowOf(Pending, PendTicket) >= 0; }));
  const int PositionRow = RowOf(Positions, Ticket);
  const int PendRow = RowOf(Pending, PendTicket);
  ASSERT_GE(PositionRow, 0);
  const QString Euro = QString::fromUtf8("欧元美元");
  const QString OrderTitle = QStringLiteral("Order # ") + QString::fromStdString(Ticket);
  const QString PendTitle = QStringLiteral("Pending Order # ") + QString::fromStdString(PendTicket);

  struct Case {
    const char* Gesture;
    std::function<void()> Run;
    TOpened Expected;
  };
  const Case Cases[] = {
      {"quote list trade", [&] { emit Rates->OnSymbolTrade(Rates, "EURUSD", TTradeType::ttSell); },
       {"frmOrderNewDlgEx", "tbsMO", "", Euro}},
      {"tile trade", [&] { emit Tiles->OnSymbolTrade(Tiles, "EURUSD", TTradeType::ttBuy); },
       {"frmOrderNewDlgEx", "tbsMO", "", Euro}},
      {"market order action", Trigger("actTrade_New"), {"frmOrderNewDlgEx", "tbsMO", "", Euro}},
      {"pending order action", Trigger("actTradePend_New"), {"frmOrderNewDlgEx", "tbsPend", "", Euro}},
      {"sell button", [this] { Window_->findChild<QPushButton*>("btnSell")->click(); },
       {"frmOrderNewDlgEx", "tbsMO", "", GbkToQString(DM_->Session->Products.Items(0)->sName)}},
      {"buy button", [this] { Window_->findChild<QPushButton*>("btnBuy")->click(); },
       {"frmOrderNewDlgEx", "tbsMO", "", GbkToQString(DM_->Session->Products.Items(0)->sName)}},
      {"position double-click", [&] { Positions->DataCellDblClick(PositionRow, TQVBillGrid::colOpenPrice); },
       {"frmOrderSellDlgEx", "tbsCT", OrderTitle, Euro}},
      {"stop double-click", [&] { Positions->DataCellDblClick(PositionRow, TQVBillGrid::colStop); },
       {"frmOrderSellDlgEx", "tbsUpdate", OrderTitle, Euro}},
      {"close action", [&] { Positions->DataRowSelected(PositionRow); Window_->findChild<QAction*>("actTrade_Close")->trigger(); },
       {"frmOrderSellDlgEx", "tbsCT", OrderTitle, Euro}},
      {"modify action", Trigger("actTrade_StopLimitDel"), {"frmOrderSellDlgEx", "tbsUpdate", OrderTitle, Euro}},
      {"pending double-click", [&] { Pending->DataCellDblClick(PendRow, TQVBillGrid::colOpenPrice); },
       {"frmTradePendDlg", "tbsPend", PendTitle, ""}},
      {"modify action on the pending tab",
       [&] {
         Tabs->setCurrentWidget(Pending->parentWidget());
         Pending->setCurrentIndex(Pending->model()->index(PendRow, 0));
         Window_->findChild<QAction*>("actTrade_StopLimitDel")->trigger();
       },
       {"frmTradePendDlg", "tbsPend", PendTitle, ""}},
  };
  emit Rates->OnSymbolSelected(Rates, "EURUSD");
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Gesture);
    const TOpened Seen = RunGesture(C.Run);
    EXPECT_EQ(Seen.Dialog, C.Expected.Dialog);
    EXPECT_EQ(Seen.Page, C.Expected.Page);
    if (!C.Expected.Title.isEmpty()) {
      EXPECT_EQ(Seen.Title, C.Expected.Title);
    }
    if (!C.Expected.Name.isEmpty()) {
      EXPECT_EQ(Seen.Name, C.Expected.Name);
    }
  }
  std::string Ignored;
  DM_->Trading->CancelPendingOrder(*Position(PendTicket, true), Ignored);
}

// While the session is not current the positions and pending orders on screen may be gone at the
// dealer: none of the grids' gestures opens an order dialog until the session is back.
TEST_F(OrderDialogs, GridGesturesWaitForTheTradingLink) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.2000));
  ASSERT_FALSE(AdminOpen("EURUSD", "buy", 1).empty());
  TCustBillItem Order;
  BuildOrder({1, true, 1, 1.1500}, *DM_->Session->Products.FindItem("EURUSD"), DM_->Session->Customer, Order);
  std::string ErrorText;
  ASSERT_TRUE(DM_->Trading->PlaceOrder(Order, ErrorText));
  ASSERT_TRUE(WaitFor([&] { return DM_->Session->PendBills.Count() > 0; }));
  auto* Positions = Window_->findChild<TQVOrderGridS*>();
  auto* Pending = Window_->findChild<TQVPendOrderGridS*>();
  ASSERT_TRUE(WaitFor([&] { return Positions->DataRowCount() > 0 && Pending->DataRowCount() > 0; }));

  const std::function<void()> Gestures[] = {
      [&] { Positions->DataCellDblClick(0, TQVBillGrid::colOpenPrice); },
      [&] { Positions->DataCellDblClick(0, TQVBillGrid::colStop); },
      [&] { Positions->DataCellDblClick(0, TQVBillGrid::colLimit); },
      [&] { Pending->DataCellDblClick(0, TQVBillGrid::colOpenPrice); },
  };
  auto* Popup = Window_->findChild<QMenu*>("BillPopup");
  auto Reachable = [Popup] {
    QStringList Live;
    for (QAction* Action : Popup->actions())
      if (!Action->isSeparator() && Action->isVisible() && Action->isEnabled()) Live << Action->objectName();
    return Live;
  };
  {
    // The dealer refuses the logins again until the end of the block, whatever ends it.
    const std::unique_ptr<TDealerSimProcess, void (*)(TDealerSimProcess*)> Refusing(
        Sim_, [](TDealerSimProcess* Sim) { Sim->Admin("refuse off"); });
    ASSERT_EQ(Sim_->Admin("refuse on").rfind("ok", 0), 0u);
    ASSERT_EQ(Sim_->Admin(std::string("drop ") + kDemoAccount).rfind("ok", 0), 0u);
    ASSERT_TRUE(WaitFor([&] { return DM_->Trading->LinkState() == TClientTrading::TLinkState::LoggedOut; }, 15000));
    // The rows stay on screen, marked stale: the gestures find what they used to open.
    ASSERT_GT(Positions->DataRowCount(), 0);
    ASSERT_GT(Pending->DataRowCount(), 0);
    for (const auto& Gesture : Gestures) EXPECT_EQ(RunGesture(Gesture).Dialog, QString());
    EXPECT_EQ(Reachable(), QStringList());
  }
  ASSERT_TRUE(WaitFor([&] { return DM_->Trading->LinkState() == TClientTrading::TLinkState::Online; }, 15000));
  ASSERT_TRUE(WaitFor([&] { return Positions->DataRowCount() > 0 && Pending->DataRowCount() > 0; }));
  EXPECT_EQ(RunGesture(Gestures[0]).Dialog, "frmOrderSellDlgEx");
  EXPECT_EQ(RunGesture(Gestures[3]).Dialog, "frmTradePendDlg");
  EXPECT_TRUE(Reachable().contains("actTrade_Close"));
  DM_->Trading->CancelPendingOrder(*Position(DM_->Session->PendBills.Items(0)->BillId, true), ErrorText);
}

}  // namespace
