// Price alerts, the margin sounds and the history tab's filters, totals and export, in the main
// window over the dealer simulator. Sounds go to a sink of the test's own.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <functional>
#include <vector>

#include "DeskSim.h"
#include "Public/AnsiCodec.h"
#include "Public/ToolsUtils.h"
#include "client/desk/alerts/UDeskAlerts.h"
#include "client/desk/alerts/UfrmPriceAlert.h"
#include "client/desk/alerts/UfrmPriceAlerts.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/grids/UQVHistOrderGrid.h"
#include "client/desk/main/UDeskAccountTabs.h"
#include "client/desk/main/UDeskHistoryBar.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/desk/quotes/UQVRateGrid.h"
#include "client/model/UAccountFiles.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/model/USYSResources.h"
#include "client/model/URoundTo.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"

namespace {

// What the desk played, in order.
class TFakeSound : public TAlertSound {
 public:
  explicit TFakeSound(std::vector<TAlertSoundKind>& Played) : Played_(Played) {}
  void Play(TAlertSoundKind Kind) override { Played_.push_back(Kind); }

 private:
  std::vector<TAlertSoundKind>& Played_;
};

using K = TAlertSoundKind;

QString AlertsPath(const char* Account) {
  return TAccountFiles(TAccountFiles::DefaultRoot(), QString(Account).toInt()).PathOf(TAlertsFile::kName);
}

// Small accounts of their own, one a margin test, as 100002 is: 5,000 dollars, lots of 10,000.
std::string SmallAccountSeed(const char* Account) {
  return std::string("[Customer]\nCustId=") + Account +
         "\npassword=demo1234\nitype=0\nCompId=DEMO\nFirstName=Small\nCurrency=USD\nBalance=5000\n"
         "Leverage=100\nUnitSize=10000\nDefaultQty=1\nState=1\nbCanTrade=1\nbCanFund=0\n";
}

class DeskAlerts : public TDealerSimSuite {
 protected:
  static void SetUpTestSuite() { StartDealer(SmallAccountSeed("100005") + "\n" + SmallAccountSeed("100006")); }

  void SetUp() override {
    TDealerSimSuite::SetUp();
    for (const char* Account : {kDemoAccount, "100005", "100006"}) QFile::remove(AlertsPath(Account));
  }

  void TearDown() override {
    Window_.reset();
    DM_.reset();
  }

  // The desk over Account with its texts in Language ("" for the built-in ones), sounds to Played_.
  void Open(const char* Account = kDemoAccount, const char* Language = "") {
    DM_ = std::make_unique<TAppDM>(Folder_->Path(), false);
    DM_->DataModuleCreate();
    if (*Language) {
      const QString Dir = QFileInfo(QStringLiteral(QMXPRO_EXE)).absolutePath();
      DM_->Resources->FileName = (Dir + "/" + Language + ".lng").toStdString();
      DM_->Resources->LoadFromFile();
    }
    ASSERT_TRUE(LoginAndDownload(*DM_, Account, kDemoPassword));
    Window_ = ShowDesk(*DM_);
    Played_.clear();
    Alerts_ = Window_->findChild<TDeskAlerts*>();
    ASSERT_NE(Alerts_, nullptr);
    Alerts_->SetSound(std::make_unique<TFakeSound>(Played_));
    Grid_ = Window_->findChild<TQVRateGrid*>();
  }

  void Close() {
    Window_.reset();
    DM_.reset();
  }

  // Sets the dealer's bid and waits until the quote list shows it: the window has handed the
  // quote to every area by then, the alerts too.
  bool Quote(const char* Symbol, double Bid) {
    EXPECT_EQ(Sim_->Admin("price " + std::string(Symbol) + " " + std::to_string(Bid)).rfind("ok", 0), 0u);
    return WaitFor([&] {
      const int Row = Grid_->IndexOfSymbol(Symbol);
      return Row >= 0 && std::abs(Grid_->GetDataCell(TQVRateGrid::colBid, Row).toDouble() - Bid) < 1e-9;
    });
  }

  // Opens a position at the dealer once the window's pushes run.
  void AdminOpen(const char* Account, const char* Symbol, const char* Side, int Lots) {
    TCustomerItem Unused;
    std::string ErrorText;
    ASSERT_TRUE(DM_->Trading->GetCustomer(Account, Unused, ErrorText));
    const std::string Answer = Sim_->Admin(std::string("open ") + Account + " " + Symbol + " " + Side + " " +
                                           std::to_string(Lots));
    ASSERT_EQ(Answer.rfind("ok ", 0), 0u) << Answer;
  }

  int JournalLines(const QString& Part) const {
    auto* Journal = Window_->findChild<QTreeWidget*>("JournalList");
    int Count = 0;
    for (int I = 0; I < Journal->topLevelItemCount(); ++I) Count += Journal->topLevelItem(I)->text(1).contains(Part);
    return Count;
  }

  // Closes every position and asks for the trades of the days around today.
  void CloseAllAndSearch() {
    const auto& Bills = DM_->Session->Bills;
    ASSERT_TRUE(WaitFor([&] { return Bills.Count() > 0; }));
    DM_->Trading->CloseAll(DM_->Session->Customer.CustId);
    ASSERT_TRUE(WaitFor([&] { return Bills.Count() == 0; }));
    // The dealer's clock may be a day ahead of ours.
    Window_->findChild<QDateEdit*>("dtHistStartDate")->setDate(QDate::currentDate().addDays(-1));
    Window_->findChild<QDateEdit*>("dtHistEndDate")->setDate(QDate::currentDate().addDays(1));
    Window_->findChild<QPushButton*>("btnHistSearch")->click();
  }

  void Choose(const char* Combo, int Index) {
    auto* Box = Window_->findChild<QComboBox*>(Combo);
    Box->setCurrentIndex(Index);
    emit Box->activated(Index);
  }

  std::unique_ptr<TAppDM> DM_;
  std::unique_ptr<TfrmExplorer> Window_;
  TDeskAlerts* Alerts_ = nullptr;
  TQVRateGrid* Grid_ = nullptr;
  std::vector<TAlertSoundKind> Played_;
};

TPriceAlert BidAlert(TPriceAlert::TWhen When, double Price, bool Repeat = false) {
  TPriceAlert A;
  A.Symbol = "EURUSD";
  A.When = When;
  A.Price = Price;
  A.Repeat = Repeat;
  return A;
}

// Quote after quote: the alert sounds and is told at the first quote that reaches its level, not
// before and not again; it is kept disarmed across a restart of the desk.
TEST_F(DeskAlerts, PriceAlertFiresOnceAtTheCrossingQuote) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.1000));
  Alerts_->Store(0, BidAlert(TPriceAlert::AtOrAbove, 1.1050));
  const QString Told = QStringLiteral("价格提醒");
  struct Case {
    double Bid;
    size_t Sounds;
  };
  for (const Case C : {Case{1.1030, 0}, Case{1.1049, 0}, Case{1.1052, 1}, Case{1.1070, 1}, Case{1.1000, 1},
                       Case{1.1060, 1}}) {
    SCOPED_TRACE(C.Bid);
    ASSERT_TRUE(Quote("EURUSD", C.Bid));
    EXPECT_EQ(Played_, std::vector<K>(C.Sounds, K::Price));
    EXPECT_EQ(JournalLines(Told), int(C.Sounds));
  }
  auto* Notice = Window_->findChild<QLabel*>("lblNotice");
  ASSERT_NE(Notice, nullptr);
  EXPECT_TRUE(Notice->text().contains(QStringLiteral("卖出价 ≥ 1.1050"))) << Notice->text().toStdString();
  EXPECT_TRUE(Notice->text().contains(QStringLiteral("现价 1.1052"))) << Notice->text().toStdString();

  Close();
  Open();
  ASSERT_EQ(Alerts_->Alerts().Count(), 1u);
  EXPECT_FALSE(Alerts_->Alerts().Items()[0].Armed);
  ASSERT_TRUE(Quote("EURUSD", 1.1080));
  EXPECT_TRUE(Played_.empty());
}

// A repeating alert sounds again once the price has been back; muted, it is still told, and the
// desk stays muted after a restart.
TEST_F(DeskAlerts, RepeatingAlertSoundsAtEachCrossingUnlessMuted) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.1000));
  Alerts_->Store(0, BidAlert(TPriceAlert::AtOrBelow, 1.0950, true));
  for (const double Bid : {1.0940, 1.0990, 1.0930}) ASSERT_TRUE(Quote("EURUSD", Bid));
  EXPECT_EQ(Played_, (std::vector<K>{K::Price, K::Price}));
  Alerts_->MuteAction()->trigger();
  for (const double Bid : {1.0990, 1.0930}) ASSERT_TRUE(Quote("EURUSD", Bid));
  EXPECT_EQ(Played_.size(), 2u);
  EXPECT_EQ(JournalLines(QStringLiteral("卖出价 ≤ 1.0950")), 3);
  // The switch is the account's, kept with its alerts.
  Close();
  Open();
  EXPECT_TRUE(Alerts_->MuteAction()->isChecked());
  EXPECT_TRUE(Alerts_->MarginSoundAction()->isChecked());
}

// Whatever lies in "alerts.json", the desk starts with no alerts, sets the file aside and says why
// in the journal; what the trader sets then is kept.
TEST_F(DeskAlerts, HostileAlertsFileGivesACleanStart) {
  struct Case {
    const char* Name;
    QByteArray Bytes;
  };
  const Case Cases[] = {
      {"not JSON", "{\"alerts\": [ {\"symbol\": \"EURUSD\", "},
      {"a field of the wrong kind", R"({"alerts": [{"symbol": "EURUSD", "side": "bid", "when": "above", "price": "1.2"}]})"},
      {"an absurd level", R"({"alerts": [{"symbol": "EURUSD", "side": "bid", "when": "above", "price": -5}]})"},
      {"binary", QByteArray("\x00\x01\xff\xfe", 4)},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Path = AlertsPath(kDemoAccount);
    QDir().mkpath(QFileInfo(Path).absolutePath());
    {
      QFile File(Path);
      ASSERT_TRUE(File.open(QIODevice::WriteOnly));
      File.write(C.Bytes);
    }
    Open();
    EXPECT_EQ(Alerts_->Alerts().Count(), 0u);
    EXPECT_EQ(JournalLines(QStringLiteral("价格提醒从空白开始")), 1);
    // Kept aside for the trader to look at, not written over.
    EXPECT_TRUE(QFile::exists(Path + ".broken"));
    Alerts_->Store(0, BidAlert(TPriceAlert::AtOrAbove, 1.2345));
    Close();
    Open();
    ASSERT_EQ(Alerts_->Alerts().Count(), 1u);
    EXPECT_EQ(Alerts_->Alerts().Items()[0].Price, 1.2345);
    EXPECT_EQ(JournalLines(QStringLiteral("价格提醒从空白开始")), 0);
    Close();
  }
}

// The dialog any view opens for a product, side and price: an alert the quote already meets is
// refused with the reason; one on the other side of the quote is kept.
TEST_F(DeskAlerts, AlertDialogRefusesALevelTheQuoteAlreadyMeets) {
  Open();
  ASSERT_TRUE(Quote("EURUSD", 1.1000));
  QString Refusal;
  int Step = 0;
  QTimer Driver;
  QObject::connect(&Driver, &QTimer::timeout, [&] {
    auto* Dialog = qobject_cast<TfrmPriceAlert*>(QApplication::activeModalWidget());
    if (!Dialog) return;
    auto* Price = Dialog->findChild<QDoubleSpinBox*>("edtAlertPrice");
    auto* Ok = Dialog->findChild<QPushButton*>("btnAlertOk");
    if (Step++ == 0) {
      EXPECT_DOUBLE_EQ(Price->value(), 1.1040);
      Price->setValue(1.0990);  // the bid 1.1000 is already at or above it
      Ok->click();
      Refusal = Dialog->findChild<QLabel*>("lblAlertFault")->text();
      EXPECT_TRUE(Dialog->isVisible());
      return;
    }
    Price->setValue(1.1040);
    Dialog->findChild<QCheckBox*>("chbAlertRepeat")->setChecked(true);
    Ok->click();
  });
  Driver.start(50);
  Alerts_->NewAlert("EURUSD", TPriceAlert::Bid, 1.1040);
  EXPECT_TRUE(Refusal.contains(QStringLiteral("现价已经满足这个条件"))) << Refusal.toStdString();
  ASSERT_EQ(Alerts_->Alerts().Count(), 1u);
  TPriceAlert Expected = BidAlert(TPriceAlert::AtOrAbove, 1.1040, true);
  EXPECT_EQ(Alerts_->Alerts().Items()[0], Expected);
}

// The margin level falls below the warning line and stays there: one margin sound; the dealer
// liquidates: one liquidation sound. Without the margin sound setting, neither.
TEST_F(DeskAlerts, MarginWarningAndStopOutEachSoundOnce) {
  struct Case {
    const char* Account;
    bool MarginSound;
  };
  for (const Case C : {Case{"100005", true}, Case{"100006", false}}) {
    const bool MarginSound = C.MarginSound;
    SCOPED_TRACE(MarginSound);
    Open(C.Account);
    ASSERT_TRUE(Quote("EURUSD", 1.1000));
    Alerts_->MarginSoundAction()->setChecked(MarginSound);
    AdminOpen(C.Account, "EURUSD", "buy", 40);
    TSessionData& S = *DM_->Session;
    ASSERT_TRUE(WaitFor([&] { return S.Bills.Count() == 1 && S.Customer.usedMrg > 0; }));
    // The bid that puts the margin level at Level percent: the position moves its amount a pip.
    const double Amount = S.Bills.Items(0)->Amount;
    const auto BidAtLevel = [&](double Level) {
      return RoundTo(S.Products.FindItem("EURUSD")->Bid - (S.Customer.Equity - Level / 100 * S.Customer.usedMrg) / Amount, 4);
    };
    for (const double Level : {85.0, 80.0}) ASSERT_TRUE(Quote("EURUSD", BidAtLevel(Level)));
    ASSERT_EQ(JournalLines(QStringLiteral("追加保证金通知")), 1);
    EXPECT_EQ(Played_, MarginSound ? std::vector<K>{K::MarginWarning} : std::vector<K>{});
    ASSERT_TRUE(Quote("EURUSD", BidAtLevel(50)));
    ASSERT_TRUE(WaitFor([&] { return JournalLines(QStringLiteral("个持仓被平仓")) == 1; }));
    EXPECT_EQ(Played_, MarginSound ? (std::vector<K>{K::MarginWarning, K::StopOut}) : std::vector<K>{});
    Close();
    Played_.clear();
  }
}

// The trades the tab shows and their totals, for each product and side, are the dealer's closed
// trades of the period that match.
TEST_F(DeskAlerts, HistoryFiltersAndTotalsFollowTheDealersBooks) {
  Open();
  AdminOpen(kDemoAccount, "EURUSD", "buy", 1);
  AdminOpen(kDemoAccount, "EURUSD", "sell", 2);
  AdminOpen(kDemoAccount, "GBPUSD", "sell", 3);
  ASSERT_TRUE(WaitFor([&] { return DM_->Session->Bills.Count() >= 3; }));
  CloseAllAndSearch();
  const TCustHistorys& Books = DM_->Session->Historys;
  ASSERT_GE(Books.Count(), 3);
  auto* Grid = Window_->findChild<TQVHistOrderGrid*>();
  auto* Totals = Window_->findChild<QLabel*>("lblHistTotals");
  struct Case {
    int Product;  // entry of the product list: 0 every product
    int Side;     // entry of the side list: 0 both, 1 sell, 2 buy
  };
  auto* Products = Window_->findChild<QComboBox*>("cmbHistProduct");
  const int Eur = Products->findData("EURUSD");
  const int Gbp = Products->findData("GBPUSD");
  const int Gold = Products->findData("XAUUSD");
  for (const Case C : {Case{0, 0}, Case{Eur, 0}, Case{Eur, 1}, Case{0, 2}, Case{Gbp, 2}, Case{Gold, 0}}) {
    SCOPED_TRACE(std::to_string(C.Product) + " " + std::to_string(C.Side));
    Choose("cmbHistProduct", C.Product);
    Choose("cmbHistSide", C.Side);
    const std::string Symbol = Products->itemData(C.Product).toString().toStdString();
    int Trades = 0;
    double Lots = 0, Profit = 0, Comm = 0, Prms = 0;
    for (int I = 0; I < Books.Count(); ++I) {
      const TCustHistoryItem& T = *Books.Items(I);
      if ((!Symbol.empty() && T.SYMBOL != Symbol) || (C.Side == 1 && T.ITYPE != 0) || (C.Side == 2 && T.ITYPE != 1)) continue;
      ++Trades;
      Lots += DM_->Session->Products.FindItem(T.SYMBOL)->LotsOf(T.AMOUNT);
      Profit += T.MTMPL;
      Comm += T.Comm;
      Prms += T.Prms;
    }
    EXPECT_EQ(Grid->DataRowCount(), Trades);
    for (const QString& Figure : {QStringLiteral("共 %1 笔").arg(Trades), PriceText(Lots, 2, false, true),
                                  MoneyText(Profit), MoneyText(Comm), MoneyText(Prms)})
      EXPECT_TRUE(Totals->text().contains("<B>" + Figure + "</B>") || Totals->text().startsWith(Figure))
          << Figure.toStdString() << " in " << Totals->text().toStdString();
  }
  // A new product list from the dealer, here without gold: the list follows it, and the product
  // chosen stays chosen with what the grid shows.
  Choose("cmbHistProduct", Eur);
  Choose("cmbHistSide", 0);
  const int Shown = Grid->DataRowCount();
  TProducts& Listed = DM_->Session->Products;
  for (int I = 0; I < Listed.Count(); ++I)
    if (Listed.Items(I)->Symbol == "XAUUSD") Listed.Delete(I);
  emit DM_->Trading->OnProductsChanged();
  EXPECT_EQ(Products->findData("XAUUSD"), -1);
  EXPECT_EQ(Products->count(), Listed.Count() + 1);
  EXPECT_EQ(Products->currentData().toString(), "EURUSD");
  EXPECT_EQ(Grid->DataRowCount(), Shown);
}

// The simplest reader of what the export writes: fields by commas, quoted fields whole.
std::vector<QStringList> ReadCsv(const QString& Text) {
  std::vector<QStringList> Rows;
  QStringList Row;
  QString Field;
  bool Quoted = false;
  for (int I = 0; I < Text.size(); ++I) {
    const QChar C = Text[I];
    if (Quoted) {
      if (C == '"' && I + 1 < Text.size() && Text[I + 1] == '"') Field += C, ++I;
      else if (C == '"') Quoted = false;
      else Field += C;
    } else if (C == '"') {
      Quoted = true;
    } else if (C == ',') {
      Row << Field;
      Field.clear();
    } else if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') {
      Row << Field;
      Rows.push_back(Row);
      Row.clear();
      Field.clear();
      ++I;
    } else {
      Field += C;
    }
  }
  return Rows;
}

// The file chosen in the save dialog holds the grid's rows, field by field, as plain numbers.
TEST_F(DeskAlerts, HistoryExportReadsBackAsTheGridShowsIt) {
  Open();
  ASSERT_TRUE(Quote("XAUUSD", 2034.56));
  AdminOpen(kDemoAccount, "XAUUSD", "buy", 1);
  AdminOpen(kDemoAccount, "EURUSD", "sell", 1);
  ASSERT_TRUE(WaitFor([&] { return DM_->Session->Bills.Count() >= 2; }));
  CloseAllAndSearch();
  auto* Grid = Window_->findChild<TQVHistOrderGrid*>();
  ASSERT_GE(Grid->DataRowCount(), 2);

  QTemporaryDir Dir;
  QString Chosen;
  QTimer Driver;
  QObject::connect(&Driver, &QTimer::timeout, [&] {
    if (auto* Save = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      Save->selectFile(Dir.filePath("history.csv"));
      Chosen = Save->selectedFiles().value(0);
      QMetaObject::invokeMethod(Save, "accept");
    }
  });
  Driver.start(50);
  Window_->findChild<QPushButton*>("btnHistExport")->click();
  Driver.stop();
  ASSERT_TRUE(Chosen.startsWith(Dir.path())) << Chosen.toStdString();
  QFile File(Chosen);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  const std::vector<QStringList> Rows = ReadCsv(QString::fromUtf8(File.readAll()));
  ASSERT_EQ(int(Rows.size()), Grid->DataRowCount() + 1);
  for (int Col = 0; Col < TQVHistOrderGrid::kColumns; ++Col) EXPECT_EQ(Rows[0].value(Col), Grid->ColumnTitle(Col));
  for (int Row = 0; Row < Grid->DataRowCount(); ++Row) {
    ASSERT_EQ(Rows[size_t(Row) + 1].size(), TQVHistOrderGrid::kColumns) << Row;
    for (int Col = 0; Col < TQVHistOrderGrid::kColumns; ++Col) {
      const QString Field = Rows[size_t(Row) + 1][Col];
      QString Shown = Grid->GetDataCell(Col, Row);
      EXPECT_FALSE(Field.contains(QRegularExpression("\\d,\\d"))) << Field.toStdString();
      if (Col == TQVHistOrderGrid::colOpenTime || Col == TQVHistOrderGrid::colCloseTime) {
        // To the second in the file, to the minute in the grid.
        EXPECT_EQ(Field.left(16), Shown.replace('.', '-')) << Row << "/" << Col;
        continue;
      }
      Shown.remove(',');
      if (Shown.isEmpty() && Field.toDouble() == 0) continue;  // a cost of 0 shows blank
      EXPECT_EQ(Field, Shown) << Row << "/" << Col;
    }
  }
  EXPECT_EQ(JournalLines(QStringLiteral("交易记录已导出")), 1);
}

TEST_F(DeskAlerts, HistoryExportFailureIsTold) {
  Open();
  TModalAnswerer Ok(QMessageBox::Ok);
  EXPECT_FALSE(Window_->findChild<TDeskAccountTabs*>()->findChild<TDeskHistoryBar*>()->ExportTo("/nonexistent/folder/h.csv"));
  ASSERT_EQ(Ok.Texts.size(), 1);
  EXPECT_TRUE(Ok.Texts[0].contains(QStringLiteral("交易记录没有导出"))) << Ok.Texts[0].toStdString();
  EXPECT_EQ(JournalLines(QStringLiteral("交易记录没有导出")), 1);
}

// The alert dialog with a refusal, the list, the tools menu and the history tab with its totals,
// in English and in Chinese, for a person to look at.
TEST_F(DeskAlerts, Screenshots) {
  for (const char* Language : {"English", "Simplified"}) {
    SCOPED_TRACE(Language);
    Open(kDemoAccount, Language);
    ASSERT_TRUE(Quote("EURUSD", 1.1000));
    Alerts_->Store(0, BidAlert(TPriceAlert::AtOrAbove, 1.1050, true));
    Alerts_->Store(1, BidAlert(TPriceAlert::AtOrBelow, 1.0950));
    ASSERT_TRUE(Quote("EURUSD", 1.1060));
    const std::string Word = Language;
    QTimer Driver;
    QObject::connect(&Driver, &QTimer::timeout, [&] {
      QWidget* Modal = QApplication::activeModalWidget();
      if (auto* Dialog = qobject_cast<TfrmPriceAlert*>(Modal)) {
        Dialog->findChild<QDoubleSpinBox*>("edtAlertPrice")->setValue(1.1000);
        Dialog->findChild<QPushButton*>("btnAlertOk")->click();
        SaveScreenshot(Dialog, ("alert-dialog-refused-" + Word).c_str());
        Dialog->reject();
      } else if (auto* List = qobject_cast<TfrmPriceAlerts*>(Modal)) {
        List->findChild<QTableWidget*>()->selectRow(0);
        SaveScreenshot(List, ("alert-list-" + Word).c_str());
        List->accept();
      }
    });
    Driver.start(50);
    Alerts_->NewAlert("EURUSD", TPriceAlert::Bid, 1.1100);
    Alerts_->ListAction()->trigger();
    Driver.stop();
    auto* Tools = Window_->findChild<QMenu*>("mnuTools");
    Tools->popup(Window_->mapToGlobal(QPoint(300, 30)));
    SaveScreenshot(Tools, ("alert-menu-" + Word).c_str());
    Tools->close();

    AdminOpen(kDemoAccount, "EURUSD", "buy", 2);
    AdminOpen(kDemoAccount, "GBPUSD", "sell", 1);
    ASSERT_TRUE(WaitFor([&] { return DM_->Session->Bills.Count() >= 2; }));
    CloseAllAndSearch();
    Window_->findChild<QTabWidget*>("PageControl1")->setCurrentWidget(Window_->findChild<QWidget*>("tsHistory"));
    Choose("cmbHistSide", 2);
    SaveScreenshot(Window_.get(), ("history-totals-" + Word).c_str());
    Close();
  }
}

}  // namespace

namespace {

// The sounds the program carries are what the desk plays: short 16-bit mono PCM beeps that are
// heard and that start and end in silence, so that they do not click.
TEST(AlertSounds, ShippedSoundsAreShortBeepsThatStartAndEndQuietly) {
  for (const char* Name : {":/sounds/price.wav", ":/sounds/margin.wav", ":/sounds/stopout.wav"}) {
    SCOPED_TRACE(Name);
    QFile File(QString::fromLatin1(Name));
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QByteArray Wav = File.readAll();
    ASSERT_GT(Wav.size(), 44);
    const auto U16 = [&](int At) { return quint16(quint8(Wav[At]) | quint8(Wav[At + 1]) << 8); };
    const auto U32 = [&](int At) { return quint32(U16(At)) | quint32(U16(At + 2)) << 16; };
    EXPECT_EQ(Wav.left(4), "RIFF");
    EXPECT_EQ(Wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(U16(20), 1);   // PCM
    EXPECT_EQ(U16(22), 1);   // mono
    EXPECT_EQ(U16(34), 16);  // bits
    ASSERT_EQ(Wav.mid(36, 4), "data");
    const quint32 Rate = U32(24);
    const int Samples = int(U32(40) / 2);
    ASSERT_EQ(44 + 2 * Samples, Wav.size());
    const double Seconds = double(Samples) / Rate;
    EXPECT_GT(Seconds, 0.1);
    EXPECT_LT(Seconds, 1.5);
    const auto Level = [&](int I) { return std::abs(int(qint16(U16(44 + 2 * I)))); };
    int Peak = 0;
    for (int I = 0; I < Samples; ++I) Peak = std::max(Peak, Level(I));
    EXPECT_GT(Peak, 8000);
    EXPECT_LT(Peak, 32767);
    EXPECT_LT(Level(0), 300);
    EXPECT_LT(Level(Samples - 1), 300);
  }
}

}  // namespace
