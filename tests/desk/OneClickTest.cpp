// One-click trading against the dealer simulator: the switch and its first-use warning, a click on
// a quote tile or the chart's button sending one market order of the chosen lots, a double click
// still opening the dialog, a refusal in the dealer's words, and nothing while the session is not
// current.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "Public/AnsiCodec.h"
#include "TradingDesk.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/desk/quotes/UQVRatePanel.h"
#include "client/desk/quotes/UQVTickControl.h"
#include "client/model/UCustBills.h"
#include "client/model/UProducts.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"

namespace {

constexpr int kNoMargin = 30008;

class OneClick : public TTradingDesk {
 protected:
  // Turns the switch on, answering its warning with Answer; the warning's text.
  QString Switch(QMessageBox::StandardButton Answer) {
    TModalAnswerer Answering(Answer);
    Action("actOneClick")->trigger();
    return Answering.Texts.value(0);
  }

  // The quote tiles in view, and the tile of Symbol.
  TQVTickControl* Tile(const std::string& Symbol) {
    auto* Views = Window_->findChild<QComboBox*>("cmbProListType");
    Views->setCurrentIndex(1);
    emit Views->activated(1);
    auto* Panel = Window_->findChild<TQVRatePanel*>();
    const int Index = Panel->IndexOfSymbol(Symbol);
    return Index < 0 ? nullptr : Panel->Tile(Index);
  }

  // The middle of a tile's bid half (Side 0) or ask half (Side 1).
  static QPoint Half(const TQVTickControl* Tile, int Side) {
    return QPoint(Side == 0 ? Tile->width() / 4 : Tile->width() * 3 / 4, 47);
  }

  void ChooseLots(const char* Lots) {
    auto* List = Window_->findChild<QComboBox*>("cmbTileLots");
    List->setCurrentIndex(List->findText(Lots));
    ASSERT_EQ(List->currentText(), Lots);
  }

  // Longer than a click waits to be told from a double click.
  static void PastDoubleClick() { QTest::qWait(QApplication::doubleClickInterval() + 300); }

  QString TextOf(int Id) const { return GbkToQString(DM_->Trading->TextById(Id)); }
};

TEST_F(OneClick, TurningItOnTheFirstTimeAsksAndNoLeavesItOff) {
  Open();
  QAction* Switch_ = Action("actOneClick");
  ASSERT_TRUE(Switch_->isEnabled());
  EXPECT_FALSE(Switch_->isChecked());
  EXPECT_FALSE(Window_->findChild<QComboBox*>("cmbChartLots")->isVisible());

  const QString Warning = Switch(QMessageBox::No);
  EXPECT_TRUE(Warning.contains(QStringLiteral("不再弹出订单窗口"))) << Warning.toStdString();
  EXPECT_FALSE(Switch_->isChecked());
  EXPECT_FALSE(TradingFile().value("oneClick").toBool());

  EXPECT_FALSE(Switch(QMessageBox::Yes).isEmpty());
  EXPECT_TRUE(Switch_->isChecked());
  EXPECT_TRUE(Window_->findChild<QComboBox*>("cmbChartLots")->isVisible());
  EXPECT_TRUE(TradingFile().value("oneClick").toBool());
  EXPECT_TRUE(Journal().value(0).contains(QStringLiteral("一键交易已开启")));

  // Confirmed once: off and on again asks nothing.
  EXPECT_TRUE(Switch(QMessageBox::No).isEmpty());
  EXPECT_FALSE(Switch_->isChecked());
  EXPECT_TRUE(Switch(QMessageBox::No).isEmpty());
  EXPECT_TRUE(Switch_->isChecked());

  // The menu and the tool band hold the one switch; the next window of the account has it on.
  auto* Band = Window_->findChild<QToolBar*>("ToolBar1");
  EXPECT_TRUE(qobject_cast<QToolButton*>(Band->widgetForAction(Switch_))->isChecked());
  Reopen();
  EXPECT_TRUE(Action("actOneClick")->isChecked());
  EXPECT_TRUE(Switch(QMessageBox::No).isEmpty());
  EXPECT_FALSE(Action("actOneClick")->isChecked());
  Reopen();
  EXPECT_FALSE(Action("actOneClick")->isChecked());
}

TEST_F(OneClick, ATileClickSendsOneOrderOfTheChosenLotsAndTellsItsFill) {
  Open();
  Switch(QMessageBox::Yes);
  ChooseLots("5.0");
  EXPECT_EQ(Window_->findChild<QComboBox*>("cmbChartLots")->currentText(), "5.0");
  TQVTickControl* Euro = Tile("EURUSD");
  ASSERT_NE(Euro, nullptr);
  EXPECT_TRUE(Euro->OneClick);
  const int Before = PositionCount();

  QTest::mouseClick(Euro, Qt::LeftButton, {}, Half(Euro, 1));
  ASSERT_TRUE(WaitFor([&] { return PositionCount() == Before + 1; }));
  const TCustBillItem Opened = *DM_->Session->Bills.Items(PositionCount() - 1);
  EXPECT_EQ(Opened.Symbol, "EURUSD");
  EXPECT_EQ(Opened.itype, 1);
  EXPECT_EQ(Opened.Qty, 5);
  const QString Ticket = GbkToQString(Opened.BillId);
  EXPECT_TRUE(WaitFor([&] { return Notice().contains(Ticket); })) << Notice().toStdString();
  PastDoubleClick();
  EXPECT_EQ(PositionCount(), Before + 1);
  const QStringList Lines = Journal();
  EXPECT_TRUE(Lines.filter(Ticket).size() == 1) << Lines.join("\n").toStdString();
  EXPECT_TRUE(Lines.filter(QStringLiteral("一键交易: 买入 5.0 手 欧元美元 已发出")).size() == 1)
      << Lines.join("\n").toStdString();
  SaveScreenshot(Window_.get(), "oneclick-filled-Simplified");

  // The chart's Sell button sells its product, as the tile's bid does.
  auto* Sell = Window_->findChild<QPushButton*>("btnSell");
  Sell->click();
  ASSERT_TRUE(WaitFor([&] { return PositionCount() == Before + 2; }));
  EXPECT_EQ(DM_->Session->Bills.Items(PositionCount() - 1)->itype, 0);
}

TEST_F(OneClick, ADoubleClickOpensTheOrderDialogAndSendsNothing) {
  Open();
  Switch(QMessageBox::Yes);
  TQVTickControl* Euro = Tile("EURUSD");
  const int Before = PositionCount();
  QString Opened;
  QTimer Poll;
  Poll.setInterval(20);
  QObject::connect(&Poll, &QTimer::timeout, [&] {
    QWidget* Modal = QApplication::activeModalWidget();
    if (!Modal) return;
    Opened = Modal->objectName();
    Modal->close();
  });
  Poll.start();
  // A double click reaches the tile as two clicks, the second one within the double-click time.
  QTest::mouseClick(Euro, Qt::LeftButton, {}, Half(Euro, 0));
  QTest::mouseClick(Euro, Qt::LeftButton, {}, Half(Euro, 0));
  EXPECT_TRUE(WaitFor([&] { return !Opened.isEmpty(); }));
  Poll.stop();
  EXPECT_EQ(Opened, "frmOrderNewDlgEx");
  PastDoubleClick();
  EXPECT_EQ(PositionCount(), Before);
}

TEST_F(OneClick, ARefusalIsToldInTheDealersWords) {
  // An account of 5,000 whose largest lots need more margin than it has.
  Open("100002");
  Switch(QMessageBox::Yes);
  auto* Lots = Window_->findChild<QComboBox*>("cmbTileLots");
  Lots->setCurrentIndex(Lots->count() - 1);
  TQVTickControl* Euro = Tile("EURUSD");
  const int Before = PositionCount();
  QTest::mouseClick(Euro, Qt::LeftButton, {}, Half(Euro, 1));
  const QString Reason = TextOf(kNoMargin);
  ASSERT_FALSE(Reason.isEmpty());
  EXPECT_TRUE(WaitFor([&] { return Notice().contains(Reason); })) << Notice().toStdString();
  EXPECT_FALSE(Journal().filter(Reason).isEmpty());
  EXPECT_EQ(PositionCount(), Before);
}

TEST_F(OneClick, NothingTradesWhileTheSessionIsNotCurrent) {
  Open();
  Switch(QMessageBox::Yes);
  TQVTickControl* Euro = Tile("EURUSD");
  auto* Sell = Window_->findChild<QPushButton*>("btnSell");
  auto* Lots = Window_->findChild<QComboBox*>("cmbChartLots");
  const int Before = PositionCount();
  {
    const auto Lost = LoseSession();
    EXPECT_FALSE(Sell->isEnabled());
    EXPECT_FALSE(Lots->isEnabled());
    EXPECT_FALSE(Euro->TradeEnabled);
    QTest::mouseClick(Euro, Qt::LeftButton, {}, Half(Euro, 1));
    PastDoubleClick();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    SaveScreenshot(Window_->findChild<TQVRatePanel*>(), "oneclick-tiles-suspended");
  }
  ASSERT_TRUE(WaitFor([&] { return DM_->Trading->LinkState() == TClientTrading::TLinkState::Online; }, 15000));
  EXPECT_TRUE(Sell->isEnabled());
  EXPECT_TRUE(Lots->isEnabled());
  EXPECT_TRUE(Euro->TradeEnabled);
  EXPECT_EQ(PositionCount(), Before);
}

// The pieces a trader sees, in each language: the warning, the switch lit on the band with the
// lots beside the chart's buttons and over the tiles, the tiles' outlined halves and a fill's
// notice.
TEST_F(OneClick, EachPieceInEnglishAndSimplifiedChinese) {
  for (const char* Language : {"English", "Simplified"}) {
    SCOPED_TRACE(Language);
    ForgetTradingFile(kDemoAccount);
    Open(kDemoAccount, Language);
    QTimer Grab;
    Grab.setInterval(50);
    QObject::connect(&Grab, &QTimer::timeout, [&] {
      auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!Box) return;
      SaveScreenshot(Box, (std::string("oneclick-warning-") + Language).c_str());
      Box->button(QMessageBox::Yes)->click();
    });
    Grab.start();
    Action("actOneClick")->trigger();
    Grab.stop();
    ASSERT_TRUE(Action("actOneClick")->isChecked());
    TQVTickControl* Euro = Tile("EURUSD");
    const int Before = PositionCount();
    QTest::mouseClick(Euro, Qt::LeftButton, {}, Half(Euro, 0));
    ASSERT_TRUE(WaitFor([&] { return PositionCount() == Before + 1 && !Notice().isEmpty(); }));
    SaveScreenshot(Window_.get(), (std::string("oneclick-main-") + Language).c_str());
    TearDown();
  }
}

}  // namespace
