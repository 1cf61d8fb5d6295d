// Trailing stops against the dealer simulator: set from the position's menu with a distance no
// shorter than the product's minimum, moved by the prices the admin control walks, never back, one
// request at a time and at most one a second, a refusal journaled once, kept across a restart of
// the window, removed from the menu and dropped with the position's close.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <cmath>
#include <functional>
#include <vector>

#include "Public/AnsiCodec.h"
#include "TradingDesk.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/grids/UQVOrderGridS.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/model/UAccountFiles.h"
#include "client/model/UCustBills.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"

namespace {

class TrailingStops : public TTradingDesk {
 protected:
  TQVOrderGridS* Grid() const { return Window_->findChild<TQVOrderGridS*>(); }

  int RowOf(const std::string& Ticket) const {
    for (int Row = 0; Row < Grid()->DataRowCount(); ++Row)
      if (Grid()->GetDataCell(TQVBillGrid::colBillId, Row) == GbkToQString(Ticket)) return Row;
    return -1;
  }

  // A command of the positions' menu for Ticket's row, chosen as a trader does: the menu opens,
  // the command is picked.
  void PositionCommand(const std::string& Ticket, const char* Name) {
    ASSERT_TRUE(WaitFor([&] { return RowOf(Ticket) >= 0; }));
    Grid()->SelectDataRow(RowOf(Ticket));
    auto* Menu = Window_->findChild<QMenu*>("BillPopup");
    Menu->popup(Grid()->viewport()->mapToGlobal(QPoint(40, 10)));
    QAction* Command = Action(Name);
    ASSERT_TRUE(Command->isEnabled()) << Name;
    Menu->close();
    Command->trigger();
  }

  // Sets Ticket's trailing stop in its dialog, typing each of Distances in turn and pressing OK;
  // the dialog's fault line after each distance it refused. Look sees the dialog at each try.
  QStringList SetTrailing(const std::string& Ticket, const std::vector<int>& Distances,
                          const std::function<void(QDialog&)>& Look = {}) {
    QStringList Faults;
    size_t Next = 0;
    QTimer Poll;
    Poll.setInterval(20);
    QObject::connect(&Poll, &QTimer::timeout, [&] {
      auto* Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!Dialog || Dialog->objectName() != "frmTrailingStop") return;
      if (Next > 0) Faults << Dialog->findChild<QLabel*>("lblLevelFault")->text();
      if (Look) Look(*Dialog);
      if (Next == Distances.size()) return Dialog->reject();
      Dialog->findChild<QSpinBox*>("edtDistance")->setValue(Distances[Next++]);
      Dialog->findChild<QPushButton*>("btnOK")->click();
    });
    Poll.start();
    PositionCommand(Ticket, "actTrailingStop");
    EXPECT_EQ(Next, Distances.size()) << "the dialog did not come up";
    return Faults;
  }

  double StopOf(const std::string& Ticket) const {
    const TCustBillItem* Found = Position(Ticket);
    return Found ? Found->Stop : -1;
  }
  bool StopIs(const std::string& Ticket, double Stop) const { return std::abs(StopOf(Ticket) - Stop) < 1e-9; }

  // The points the account's file keeps for Ticket, 0 when none.
  int KeptPoints(const std::string& Ticket) const {
    for (const QJsonValue& Entry : TradingFile().value("trailingStops").toArray())
      if (Entry["ticket"].toString().toStdString() == Ticket) return Entry["points"].toInt();
    return 0;
  }

  QString TipAt(const std::string& Ticket) const {
    QToolTip::hideText();
    const QRect Cell = Grid()->visualRect(Grid()->model()->index(RowOf(Ticket), TQVBillGrid::colStop));
    QHelpEvent Help(QEvent::ToolTip, Cell.center(), Grid()->viewport()->mapToGlobal(Cell.center()));
    QApplication::sendEvent(Grid()->viewport(), &Help);
    return QToolTip::text();
  }

  bool Marked(const std::string& Ticket) const {
    const QVariant Marker = Grid()->model()->data(Grid()->model()->index(RowOf(Ticket), TQVBillGrid::colStop),
                                                  Qt::DecorationRole);
    return Marker.isValid() && !Marker.value<QPixmap>().isNull();
  }
};

// Each stop the window's list shows for a position, in the order they come, with the time since
// the watch began; the first is the stop it had then.
class TStopWatch : public QObject {
 public:
  TStopWatch(TAppDM& DM, const std::string& Ticket) {
    Clock_.start();
    TCustBillItem* Now = nullptr;
    if (DM.Session->Bills.FindBill(Ticket, Now)) Stops.push_back(Now->Stop);
    AtMs.push_back(0);
    connect(DM.Trading.get(), &TClientTrading::OnBillsChanged, this, [this, &DM, Ticket] {
      TCustBillItem* Found = nullptr;
      if (!DM.Session->Bills.FindBill(Ticket, Found) || Stops.back() == Found->Stop) return;
      Stops.push_back(Found->Stop);
      AtMs.push_back(Clock_.elapsed());
    });
  }
  std::vector<double> Stops;
  std::vector<qint64> AtMs;

 private:
  QElapsedTimer Clock_;
};

TEST_F(TrailingStops, WalkedPricesMoveTheStopTighterOnlyOneRequestAtATime) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.0900));
  const std::string Ticket = AdminOpen("EURUSD", "buy", 1);
  ASSERT_EQ(StopOf(Ticket), 0);
  TStopWatch Watch(*DM_, Ticket);

  // EURUSD keeps its stops 10 pips (10 points) away: a shorter distance is refused with the reason.
  const QStringList Faults = SetTrailing(Ticket, {5, 20});
  ASSERT_EQ(Faults.size(), 1);
  EXPECT_TRUE(Faults[0].contains("10")) << Faults[0].toStdString();
  EXPECT_TRUE(Journal().value(0).contains(QStringLiteral("已设置"))) << Journal().value(0).toStdString();
  EXPECT_EQ(KeptPoints(Ticket), 20);
  // The bid less 20 points, at once.
  ASSERT_TRUE(WaitFor([&] { return StopIs(Ticket, 1.0880); })) << StopOf(Ticket);

  // The next rise moves it again, no sooner than a second after the first request.
  ASSERT_TRUE(Quote("EURUSD", 1.0950));
  ASSERT_TRUE(WaitFor([&] { return StopIs(Ticket, 1.0930); })) << StopOf(Ticket);
  ASSERT_EQ(Watch.Stops, (std::vector<double>{0, 1.0880, 1.0930}));
  EXPECT_GE(Watch.AtMs[2] - Watch.AtMs[1], 900);

  // A fall never moves it back.
  ASSERT_TRUE(Quote("EURUSD", 1.0940));
  QTest::qWait(1500);
  EXPECT_TRUE(StopIs(Ticket, 1.0930)) << StopOf(Ticket);

  // The dealer answers slowly: a rise while a request is on its way, past the second since it
  // left, waits for its answer. The stop moves as soon as the dealer takes a request; the answer
  // follows two seconds later.
  ASSERT_EQ(Sim_->Admin("delay 2000").rfind("ok", 0), 0u);
  QTimer::singleShot(1200, [this] { Sim_->Admin("price EURUSD 1.0970"); });
  ASSERT_EQ(Sim_->Admin("price EURUSD 1.0960").rfind("ok", 0), 0u);
  ASSERT_TRUE(WaitFor([&] { return StopIs(Ticket, 1.0950); }, 15000)) << StopOf(Ticket);
  Sim_->Admin("delay 0");
  ASSERT_EQ(Watch.Stops, (std::vector<double>{0, 1.0880, 1.0930, 1.0940, 1.0950}));
  EXPECT_GE(Watch.AtMs[4] - Watch.AtMs[3], 1800);
}

TEST_F(TrailingStops, KeptAcrossARestartUntilRemovedOrClosed) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.0900));
  const std::string Ticket = AdminOpen("EURUSD", "buy", 1);
  SetTrailing(Ticket, {30});
  ASSERT_TRUE(WaitFor([&] { return StopIs(Ticket, 1.0870); })) << StopOf(Ticket);

  Reopen();
  EXPECT_EQ(KeptPoints(Ticket), 30);
  ASSERT_TRUE(WaitFor([&] { return RowOf(Ticket) >= 0; }));
  EXPECT_TRUE(Marked(Ticket));
  EXPECT_TRUE(TipAt(Ticket).contains(QStringLiteral("终端关闭时止损不会移动"))) << TipAt(Ticket).toStdString();
  ASSERT_TRUE(Quote("EURUSD", 1.0950));
  ASSERT_TRUE(WaitFor([&] { return StopIs(Ticket, 1.0920); })) << StopOf(Ticket);

  PositionCommand(Ticket, "actTrailingStopOff");
  EXPECT_EQ(KeptPoints(Ticket), 0);
  EXPECT_FALSE(Marked(Ticket));
  ASSERT_TRUE(Quote("EURUSD", 1.1000));
  QTest::qWait(1500);
  EXPECT_TRUE(StopIs(Ticket, 1.0920)) << StopOf(Ticket);

  // Trailing again, then the market falls through the stop: the position closes and its
  // trailing stop ends with it.
  SetTrailing(Ticket, {30});
  ASSERT_TRUE(WaitFor([&] { return StopIs(Ticket, 1.0970); })) << StopOf(Ticket);
  ASSERT_TRUE(Quote("EURUSD", 1.0960));
  ASSERT_TRUE(WaitFor([&] { return Position(Ticket) == nullptr; }));
  EXPECT_TRUE(WaitFor([&] { return KeptPoints(Ticket) == 0; }));
  EXPECT_FALSE(Journal().filter(QStringLiteral("已结束")).isEmpty()) << Journal().join("\n").toStdString();
}

// A position the dealer no longer knows (its close not yet pushed): every move is refused, and the
// journal says so once, not at every quote.
TEST_F(TrailingStops, ARefusedMoveIsJournaledOnce) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.0900));
  const std::string Real = AdminOpen("EURUSD", "buy", 1);
  TCustBills Ghost;
  TCustBillItem* Copy = Ghost.AddItem();
  Copy->Assign(*Position(Real));
  Copy->BillId = "999999";
  DM_->Session->Bills.MergeFrom(Ghost);
  emit DM_->Trading->OnBillsChanged();
  SetTrailing("999999", {20});
  for (const double Bid : {1.0910, 1.0920, 1.0930}) {
    ASSERT_TRUE(Quote("EURUSD", Bid));
    QTest::qWait(1200);
  }
  EXPECT_EQ(Journal().filter(QStringLiteral("#999999 未能把止损移到")).size(), 1) << Journal().join("\n").toStdString();
  EXPECT_EQ(StopOf("999999"), 0);
}

// A file left with a refused entry beside a good one: the desk starts with what it could take, the
// trader's file is kept aside and the journal says so.
TEST_F(TrailingStops, AFileWithRefusedFieldsIsSetAsideAndWhatPassedIsKept) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.0900));
  const std::string Ticket = AdminOpen("EURUSD", "buy", 1);
  const QString Path = TAccountFiles(TAccountFiles::DefaultRoot(), std::stoi(Account_)).PathOf("trading.json");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(Path).absolutePath()));
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write(QStringLiteral(R"({"oneClick": true, "trailingStops": [{"ticket": "%1", "points": 20},
                                {"ticket": "%1x", "points": -4}]})").arg(QString::fromStdString(Ticket)).toUtf8());
  File.close();
  Reopen();
  EXPECT_TRUE(QFile::exists(Path + ".broken"));
  EXPECT_FALSE(Journal().filter(QStringLiteral("交易设置文件")).isEmpty()) << Journal().join("\n").toStdString();
  // One-click was never confirmed there: it stays off.
  EXPECT_FALSE(Action("actOneClick")->isChecked());
  ASSERT_TRUE(Quote("EURUSD", 1.0910));
  ASSERT_TRUE(WaitFor([&] { return StopIs(Ticket, 1.0890); })) << StopOf(Ticket);
  EXPECT_EQ(KeptPoints(Ticket), 20);
}

// The pieces a trader sees, in each language: the distance dialog refusing a short distance, the
// position menu with its two commands, and the marked stop.
TEST_F(TrailingStops, EachPieceInEnglishAndSimplifiedChinese) {
  for (const char* Language : {"English", "Simplified"}) {
    SCOPED_TRACE(Language);
    ForgetTradingFile(kDemoAccount);
    Open(kDemoAccount, Language);
    ASSERT_TRUE(Quote("EURUSD", 1.0900));
    const std::string Ticket = AdminOpen("EURUSD", "buy", 1);
    const std::string Word = Language;
    const QStringList Faults = SetTrailing(Ticket, {3, 25}, [&](QDialog& Dialog) {
      if (!Dialog.findChild<QLabel*>("lblLevelFault")->text().isEmpty())
        SaveScreenshot(&Dialog, ("trailing-dialog-refused-" + Word).c_str());
    });
    ASSERT_EQ(Faults.size(), 1);
    ASSERT_TRUE(WaitFor([&] { return StopIs(Ticket, 1.0875); })) << StopOf(Ticket);
    auto* Menu = Window_->findChild<QMenu*>("BillPopup");
    Grid()->SelectDataRow(RowOf(Ticket));
    Menu->popup(Grid()->viewport()->mapToGlobal(QPoint(40, 10)));
    SaveScreenshot(Menu, ("trailing-menu-" + Word).c_str());
    Menu->close();
    Window_->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
    SaveScreenshot(Window_.get(), ("trailing-main-" + Word).c_str());
    TearDown();
  }
}

}  // namespace
