// The language files that ship beside qmxpro: they hold every text the desk looks up, and the
// desk speaks the language picked at login without cutting or overlapping its captions.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DeskSim.h"
#include "LoopbackHttpServer.h"
#include "Public/AnsiCodec.h"
#include "Public/ToolsUtils.h"
#include "client/chart/UGP.h"
#include "client/chart/UQVChartXMng.h"
#include "client/chart/UfrmIndicatorsCfg.h"
#include "client/chart/UfrmStockChart.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/grids/UQVAccountInfoGrid.h"
#include "client/desk/news/UFormNewsDetail.h"
#include "client/desk/news/UQVRSSNewsGrid.h"
#include "client/desk/reports/UReportPreview.h"
#include "client/desk/quotes/UQVRateGrid.h"
#include "client/desk/account/UfrmAccountDV.h"
#include "client/desk/account/UfrmAccountDlgX.h"
#include "client/desk/account/UfrmAccountPwd.h"
#include "client/desk/reports/UfrmAccountRpt.h"
#include "client/desk/account/UfrmCustFundInOut.h"
#include "client/desk/alerts/UDeskAlerts.h"
#include "client/desk/alerts/UfrmPriceAlert.h"
#include "client/desk/alerts/UfrmPriceAlerts.h"
#include "client/desk/login/UfrmCustRegister.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/desk/login/UfrmLoginX.h"
#include "client/desk/orders/UfrmOrderNewDlgEx.h"
#include "client/desk/orders/UfrmOrderSellDlgEx.h"
#include "client/desk/orders/UfrmTradePendDlg.h"
#include "client/desk/orders/UfrmTrailingStop.h"
#include "client/desk/login/UfrmWarningDlg.h"
#include "client/model/UCustBills.h"
#include "client/model/UProducts.h"
#include "client/model/USYSResources.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"

namespace {

using TEntries = TCollectionOf<TResItem, TCollectionEx>;
using TKey = std::pair<std::string, std::string>;  // owner and key, upper-cased as lookups compare

// The language files as the build writes them into qmxpro's folder.
const QString kProgramDir = QFileInfo(QStringLiteral(QMXPRO_EXE)).absolutePath();

struct TLanguage {
  const char* Word;  // the file's name
  int ListIndex;     // its entry in the login dialog's language list
};
const TLanguage kLanguages[] = {{"English", 0}, {"Simplified", 1}, {"Traditional", 2}};

TKey KeyOf(const TResItem& Item) { return {UpperCase(Item.ClassId), UpperCase(Item.ResID)}; }

std::map<TKey, const TResItem*> Index(const TEntries& Entries) {
  std::map<TKey, const TResItem*> Found;
  for (int I = 0; I < Entries.Count(); ++I) Found.emplace(KeyOf(*Entries.Items(I)), Entries.Items(I));
  return Found;
}

// Every entry the table holds now, with the text a lookup fell back on.
void Collect(const TSYSResources& Resources, std::map<TKey, TResItem>& Asked) {
  for (int I = 0; I < Resources.Count(); ++I) Asked.emplace(KeyOf(*Resources.Items(I)), *Resources.Items(I));
}

// The placeholders of a text in their order, printf's and Qt's: a translation must keep them.
QStringList Conversions(const QString& Text) {
  static const QRegularExpression Placeholder(QStringLiteral("%(?:[-.\\d]*[sdfxu]|\\d+)"));
  QStringList Found;
  for (const auto& M : Placeholder.globalMatch(Text)) Found << M.captured();
  return Found;
}

// A text as a table line writes it.
QString Escaped(QString Text) {
  return Text.replace('\\', QLatin1String("\\\\")).replace('\t', QLatin1String("\\t")).replace('\n', QLatin1String("\\n")).replace('\r', QLatin1String("\\r"));
}

bool HasHan(const QString& Text) {
  for (const QChar C : Text)
    if (C.unicode() >= 0x3400 && C.unicode() <= 0x9FFF) return true;
  return false;
}

// Characters found only in simplified writing: a traditional text holding one was copied, not
// translated.
const QString kSimplifiedOnly = QStringLiteral(
    "账户价买卖单报设码录网络线择语务称认统图亏损额险资时间标题类订币删开关数这发对应为过请输错误无"
    "则实现条场处证种号据户诉读书仓汇盘见历");

// The width a line edit gives its text, as it paints: the contents the style leaves inside its
// frame and padding, less its text margins and the two pixels it keeps clear on either side.
int TextRoom(const QLineEdit* Edit) {
  QStyleOptionFrame Option;
  Option.initFrom(Edit);
  Option.lineWidth = Edit->hasFrame() ? Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &Option, Edit) : 0;
  const QRect Contents = Edit->style()->subElementRect(QStyle::SE_LineEditContents, &Option, Edit);
  const QMargins Margins = Edit->textMargins();
  return Contents.width() - Margins.left() - Margins.right() - 2 * 2;
}

// Each visible text control of Form whose caption or text is wider than the control, and each
// pair of text controls under one parent that overlap.
QStringList LayoutFaults(QWidget* Form) {
  QStringList Faults;
  std::map<QWidget*, std::vector<QWidget*>> Siblings;
  for (QWidget* W : Form->findChildren<QWidget*>()) {
    if (!W->isVisibleTo(Form) || W->objectName().isEmpty()) continue;
    int Needed = 0;
    if (auto* Label = qobject_cast<QLabel*>(W)) {
      if (Label->text().isEmpty() || Label->wordWrap()) continue;
      Needed = Label->sizeHint().width();
    } else if (auto* Button = qobject_cast<QAbstractButton*>(W)) {
      if (Button->text().isEmpty()) continue;
      Needed = Button->sizeHint().width();
    } else if (auto* Edit = qobject_cast<QLineEdit*>(W)) {
      if (!Edit->displayText().isEmpty())
        Needed = Edit->width() - TextRoom(Edit) + Edit->fontMetrics().horizontalAdvance(Edit->displayText());
    } else if (!qobject_cast<QComboBox*>(W)) {
      continue;
    }
    if (Needed > W->width())
      Faults << QStringLiteral("%1 cut: needs %2, has %3").arg(W->objectName()).arg(Needed).arg(W->width());
    for (QWidget* Other : Siblings[W->parentWidget()])
      if (Other->geometry().intersects(W->geometry()))
        Faults << QStringLiteral("%1 overlaps %2").arg(W->objectName(), Other->objectName());
    Siblings[W->parentWidget()].push_back(W);
  }
  return Faults;
}

void ExpectWellLaidOut(QWidget* Form, const std::string& What) {
  const QStringList Faults = LayoutFaults(Form);
  EXPECT_TRUE(Faults.isEmpty()) << What << ": " << Faults.join("; ").toStdString();
}

void SaveLanguageScreenshot(QWidget* Window, const std::string& Name) {
  const QString Dir = QStringLiteral(QMX_BINARY_DIR "/screenshots/lang");
  QDir().mkpath(Dir);
  EXPECT_TRUE(Window->grab().save(Dir + "/" + QString::fromStdString(Name) + ".png")) << Name;
}

// Runs Open, which shows a modal window, hands that window to Look once it is up and closes it.
// Open may wait on the network first, so the window is looked for until it comes.
void OpenAndClose(const std::function<void()>& Open, const std::function<void(QWidget&)>& Look = {}) {
  QTimer Poll;
  Poll.setInterval(20);
  QObject::connect(&Poll, &QTimer::timeout, [&] {
    QWidget* Modal = QApplication::activeModalWidget();
    if (!Modal) return;
    Poll.stop();
    if (Look) Look(*Modal);
    Modal->close();
  });
  Poll.start();
  Open();
  EXPECT_FALSE(Poll.isActive()) << "no window came up";
}

class Languages : public TDealerSimSuite {
 protected:
  static void SetUpTestSuite() { StartDealer(); }

  // A file of data/ into the program folder, as the release ships it.
  void Ship(const char* Name) const {
    ASSERT_TRUE(QFile::copy(QStringLiteral(QMX_SOURCE_DIR "/data/") + Name, QString::fromStdString(Folder_->File(Name))))
        << Name;
  }

  void TearDown() override {
    Window_.reset();
    DM_.reset();
  }

  // The main window over the demo account, in the language the table holds now.
  void OpenWindow() {
    ASSERT_TRUE(LoginAndDownload(*DM_, kDemoAccount, kDemoPassword));
    Window_ = ShowDesk(*DM_);
  }

  // Builds each dialog of the desk once and hands it to Visit.
  void ForEachDialog(const std::function<void(QDialog&)>& Visit) {
    TAppDM& DM = *DM_;
    const std::function<std::unique_ptr<QDialog>()> Makers[] = {
        [&] { return std::make_unique<TfrmAccountDlgX>(DM, Window_.get()); },
        [&] { return std::make_unique<TfrmAccountPwd>(DM, Window_.get()); },
        [&] { return std::make_unique<TfrmAccountRpt>(DM, QStringLiteral("活动报表"), Window_.get()); },
        [&] { return std::make_unique<TfrmAccountDV>(DM, Window_.get()); },
        [&] { return std::make_unique<TfrmCustRegister>(DM, Window_.get()); },
        [&] { return std::make_unique<TfrmWarningDlg>(DM, Window_.get()); },
        [&] { return std::make_unique<TfrmOrderNewDlgEx>(DM, Window_.get()); },
        [&] { return std::make_unique<TfrmOrderSellDlgEx>(DM, Window_.get()); },
        [&] { return std::make_unique<TfrmTradePendDlg>(DM, Window_.get()); },
        [&] { return std::make_unique<TfrmPriceAlert>(DM, *Window_->findChild<TDeskAlerts*>(), Window_.get()); },
        [&] { return std::make_unique<TfrmPriceAlerts>(DM, *Window_->findChild<TDeskAlerts*>(), Window_.get()); },
        [&] { return std::make_unique<TfrmTrailingStop>(DM, Window_.get()); },
    };
    for (const auto& Make : Makers) {
      const std::unique_ptr<QDialog> Dialog = Make();
      Visit(*Dialog);
    }
  }

  // The order dialogs as a trader fills them, handed to Visit with a name: a new order's market
  // and pending pages, and for a position of two lots its close page with one lot chosen and its
  // modify page with a stop too near the market, refused. The position is closed again after, so
  // that the main window's figures stay as they were.
  void ForEachOrderPage(const std::function<void(QDialog&, const std::string&)>& Visit) {
    for (const bool Pending : {false, true}) {
      TfrmOrderNewDlgEx Dialog(*DM_, Window_.get());
      Dialog.Open("EURUSD", Pending);
      Dialog.show();
      Visit(Dialog, Pending ? "order-new-pending" : "order-new-market");
    }
    const std::string Opened = Sim_->Admin(std::string("open ") + kDemoAccount + " EURUSD buy 2");
    ASSERT_EQ(Opened.rfind("ok ", 0), 0u) << Opened;
    const std::string Ticket = Opened.substr(3, Opened.find(' ', 3) - 3);
    TCustBillItem* Position = nullptr;
    ASSERT_TRUE(WaitFor([&] { return DM_->Session->Bills.FindBill(Ticket, Position); }));
    {
      TfrmOrderSellDlgEx Close(*DM_, Window_.get());
      ASSERT_TRUE(Close.Open(Ticket, false));
      Close.show();
      auto* Lots = Close.findChild<QComboBox*>("cmbQty");
      Lots->setCurrentIndex(Lots->findText("1.0"));
      Visit(Close, "order-close-part");
    }
    {
      TfrmOrderSellDlgEx Modify(*DM_, Window_.get());
      ASSERT_TRUE(Modify.Open(Ticket, true));
      Modify.show();
      Modify.findChild<QCheckBox*>("chbStop")->setChecked(true);
      Modify.findChild<QDoubleSpinBox*>("edtStop")->setValue(DM_->Session->Products.FindItem("EURUSD")->Bid);
      Modify.findChild<QPushButton*>("AdvGlowButton4")->click();
      EXPECT_FALSE(Modify.findChild<QLabel*>("lblLevelFault")->text().isEmpty());
      Visit(Modify, "order-modify-refused");
    }
    TfrmOrderSellDlgEx Close(*DM_, Window_.get());
    ASSERT_TRUE(Close.Open(Ticket, false));
    Close.show();
    QTest::mouseClick(Close.findChild<QWidget*>("sPanel3"), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return !DM_->Session->Bills.FindBill(Ticket, Position); }));
  }

  QAction* Action(const char* Name) const { return Window_->findChild<QAction*>(Name); }

  // The news tab with the dealer's feed, its refresh command beside the tabs and in the grid's
  // menu, and an item in the detail window.
  void LookAtTheNews(const char* Refresh, const char* Detail, const std::string& Word) {
    auto* Grid = Window_->findChild<TQVRSSNewsGrid*>();
    ASSERT_TRUE(WaitFor([&] { return Grid->DataRowCount() > 0; }));
    auto* Tabs = Window_->findChild<QTabWidget*>("PageControl1");
    Tabs->setCurrentWidget(Grid->parentWidget());
    auto* Button = Window_->findChild<QToolButton*>("btnNewsRefresh");
    EXPECT_TRUE(Button->isVisible());
    EXPECT_EQ(Button->text().toStdString(), Refresh);
    ExpectWellLaidOut(Window_.get(), "main window with the news");
    SaveLanguageScreenshot(Window_.get(), "news-" + Word);
    auto* Menu = Window_->findChild<QMenu*>("pmNews");
    Menu->popup(Grid->viewport()->mapToGlobal(QPoint(40, 40)));
    EXPECT_EQ(Menu->actions().value(0)->text().toStdString(), Refresh);
    SaveLanguageScreenshot(Menu, "news-menu-" + Word);
    Menu->close();
    Grid->DataCellDblClick(0, 0);
    EXPECT_EQ(Grid->Detail()->windowTitle().toStdString(), Detail);
    Grid->Detail()->close();
  }
  TGP* ChartView() const { return Window_->ChartMng()->ActiveChart()->Chart(); }

  // The chart view's context menu, open.
  QMenu* OpenChartMenu() {
    TGP* View = ChartView();
    QContextMenuEvent Event(QContextMenuEvent::Mouse, QPoint(100, 100), View->mapToGlobal(QPoint(100, 100)));
    QApplication::sendEvent(View, &Event);
    return View->findChild<QMenu*>();
  }

  // Opens the chart area's menu and dialogs, the About box and a statement's preview, handing
  // each modal window to Look.
  void ForEachChartAndInfoWindow(const std::function<void(QWidget&)>& Look) {
    ASSERT_TRUE(WaitFor([&] { return Window_->ChartMng()->ActiveChart()->BarsLoaded; }));
    delete OpenChartMenu();
    for (const char* Opener : {"actChart_Option", "actChart_Remove", "actSysAbout"})
      OpenAndClose([&] { Action(Opener)->trigger(); }, Look);
    Action("actChart_AddText")->trigger();
    OpenAndClose(
        [&] {
          QTest::mousePress(ChartView(), Qt::LeftButton, {}, QPoint(200, 100));
          QTest::mouseRelease(ChartView(), Qt::LeftButton, {}, QPoint(200, 100));
        },
        Look);
    OpenAndClose([&] { ShowCustomerReport(*DM_, DM_->Session->Params.ServerNow(), 0, Window_.get()); }, Look);
  }

  std::unique_ptr<TAppDM> DM_;
  std::unique_ptr<TfrmExplorer> Window_;
};

// With no language file beside it the desk falls back on its built-in texts and remembers every
// pair it asked for, as the harvesting run does; each shipped file must answer all of them.
TEST_F(Languages, ShippedFilesHoldEveryTextTheDeskLooksUp) {
  std::map<TKey, TResItem> Asked;
  // The library's indicators, each shown once in the library dialog, ask for their texts.
  Ship("Chart.ind");
  DM_ = std::make_unique<TAppDM>(Folder_->Path(), false);
  DM_->DataModuleCreate();
  {
    TfrmLoginX Login(*DM_);
    Collect(*DM_->Resources, Asked);
  }
  OpenWindow();
  ForEachDialog([](QDialog&) {});
  ForEachChartAndInfoWindow([](QWidget& Window) {
    if (auto* Library = qobject_cast<TfrmIndicatorsCfg*>(&Window))
      for (int Row = 0; Row < Library->IndicatorGrid->rowCount(); ++Row) emit Library->IndicatorGrid->cellClicked(Row, 0);
  });
  Action("actChart_period_Live")->trigger();
  TfrmCustFundInOut FundPage(*DM_->Resources);
  {
    TModalAnswerer No(QMessageBox::No);
    Window_->findChild<QAction*>("actTrade_CloseALL")->trigger();
  }
  Collect(*DM_->Resources, Asked);
  ASSERT_GT(Asked.size(), 100u);

  for (const TLanguage& Language : kLanguages) {
    TEntries File;
    File.FileName = JoinPath({kProgramDir.toStdString(), std::string(Language.Word) + ".lng"});
    ASSERT_TRUE(File.LoadFromFile()) << File.FileName;
    const auto Texts = Index(File);
    QStringList Missing, Wrong;
    for (const auto& [Key, Item] : Asked) {
      const QString Default = GbkToQString(Item.Resource);
      const QString Line = GbkToQString(Item.ClassId + "\t" + Item.ResID + "\t") + Escaped(Default);
      const auto Found = Texts.find(Key);
      if (Found == Texts.end()) {
        Missing << Line;
        continue;
      }
      const QString Text = GbkToQString(Found->second->Resource);
      if (Conversions(Text) != Conversions(Default)) Wrong << Line + "  ->  " + Text + "  (conversions differ)";
      if (Text.isEmpty() != Default.isEmpty()) Wrong << Line + "  ->  (empty)";
      if (std::string(Language.Word) == "English" && HasHan(Text)) Wrong << Line + "  ->  " + Text + "  (untranslated)";
      if (std::string(Language.Word) == "Traditional" && Text.contains(QRegularExpression("[" + kSimplifiedOnly + "]")))
        Wrong << Line + "  ->  " + Text + "  (simplified characters)";
    }
    EXPECT_TRUE(Missing.isEmpty()) << Language.Word << ".lng lacks " << Missing.size()
                                   << " texts (table lines with the built-in text):\n"
                                   << Missing.join('\n').toStdString();
    EXPECT_TRUE(Wrong.isEmpty()) << Language.Word << ".lng:\n" << Wrong.join('\n').toStdString();
  }
}

// The language picked in the login dialog reaches its captions, the main window's menus, grid
// titles, tabs and status line, the chart area, the message boxes and every dialog, the order
// dialogs also filled for a product and a position; no caption or text is cut and no two
// controls overlap. Picking English first checks that the next choice replaces every English caption.
TEST_F(Languages, DeskSpeaksTheLanguagePickedAtLogin) {
  struct Case {
    TLanguage Language;
    const char* LogIn;
    const char* FileMenu;
    const char* SymbolTitle;
    const char* PositionsTab;
    const char* TradeLink;
    const char* AccountDialog;
    const char* ChartMenuDeleteIndicators;  // the chart menu's command that removes indicators
    const char* TickTab;
    const char* PreviewTitle;
    const char* InfoTitle;
    const char* NewOrderTip;
    // The two drawing tools named after what they draw: plain arcs, and lines at 25, 33.3 and 50 %.
    const char* ArcsTool;
    const char* PercentTool;
    const char* ActivityPeriodTitle;  // the period dialog of the activity statement
    const char* AccountHeader;   // the account figures' title
    const char* Search;          // the closed-trade and dividend searches
    const char* NewsRefresh;
    const char* NewsWindow;
    const char* IdCardHint;      // at registration
    const char* AgreementTitle;  // the first line of the agreement shipped for the language
    const char* Indicator[4];    // the moving average's title, group, first parameter and first note
  };
  const Case Cases[] = {
      {kLanguages[0], "Log In", "File", "Symbol", "Positions", "Trading: connected", "Account Information",
       "Delete Indicators", "Tick Chart", "Statement Preview", "Information",
       "New Order", "Arcs", "Percentage Lines", "Activity Statement", "Basic Information", "Search", "Refresh News",
       "Market News", "18-digit ID card number", "Market Entry Agreement and Risk Disclosure",
       {"Moving Average", "Trend Indicators", "Short", "* Simple moving average of the close"}},
      {kLanguages[1], "登录", "文件", "商品", "持仓订单", "交易: 已连接", "账户信息", "删除指标", "实时线", "报表预览",
       "信息", "新建订单", "圆弧", "百分比线", "活动报表", "基本信息资料", "检索", "刷新新闻", "市场新闻", "18位身份证号码",
       "入市协议与风险揭示", {"均线", "趋向类指标", "短期", "* 收盘价的简单移动平均"}},
      {kLanguages[2], "登入", "檔案", "商品", "持倉", "交易: 已連接", "帳戶資料", "刪除指標", "實時線", "結單預覽",
       "訊息", "新訂單", "圓弧", "百分比線", "交易活動結單", "基本資料", "檢索", "刷新新聞", "市場新聞", "18位身份證號碼",
       "入市協議與風險揭示", {"均線", "趨向類指標", "短期", "* 收盤價的簡單移動平均"}},
  };
  for (const TLanguage& Language : kLanguages) {
    const QString Name = QString::fromUtf8(Language.Word) + ".lng";
    ASSERT_TRUE(QFile::copy(kProgramDir + "/" + Name, QString::fromStdString(Folder_->File(Name.toUtf8()))));
  }
  // The indicator library fills the chart menu and the library dialog; the agreements show their
  // line in the login dialog.
  for (const char* Name : {"Chart.ind", "confirm.rtf", "confirm_English.rtf", "confirm_Traditional.rtf"}) Ship(Name);
  // The dealer's feeds fill the news tab.
  THttpServer News;
  const int NewsPort = News.Start(Sim_->DataDir() + "/news");
  ASSERT_GT(NewsPort, 0);
  Folder_->Write("CntConfig.ini", "[News]\r\nHost=127.0.0.1:" + std::to_string(NewsPort) + "\r\n");
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Language.Word);
    const std::string Word = C.Language.Word;
    DM_ = std::make_unique<TAppDM>(Folder_->Path(), false);
    DM_->DataModuleCreate();
    {
      TfrmLoginX Login(*DM_);
      Login.show();
      auto* Languages = Login.findChild<QComboBox*>("cmblanguage");
      for (const int Index : {kLanguages[0].ListIndex, C.Language.ListIndex}) {
        Languages->setCurrentIndex(Index);
        emit Languages->activated(Index);
      }
      EXPECT_EQ(Login.findChild<QAbstractButton*>("BitBtn4")->text().toStdString(), C.LogIn);
      ExpectWellLaidOut(&Login, "login");
      SaveLanguageScreenshot(&Login, "login-" + Word);
      Login.findChild<QAbstractButton*>("BitBtn1")->click();
      ExpectWellLaidOut(&Login, "login settings");
      SaveLanguageScreenshot(&Login, "login-settings-" + Word);
    }
    OpenWindow();
    EXPECT_EQ(Window_->findChild<QMenu*>("mnuFile")->title().toStdString(), C.FileMenu);
    const auto* Quotes = Window_->findChild<TQVRateGrid*>();
    EXPECT_EQ(Quotes->model()->headerData(1, Qt::Horizontal).toString().toStdString(), C.SymbolTitle);
    const auto* Tabs = Window_->findChild<QTabWidget*>("PageControl1");
    EXPECT_EQ(Tabs->tabText(0).toStdString(), C.PositionsTab);
    EXPECT_EQ(Window_->findChild<QLabel*>("lblTradeLink")->text().toStdString(), C.TradeLink);
    EXPECT_EQ(Action("actTrade_New")->toolTip().toStdString(), C.NewOrderTip);
    EXPECT_EQ(Action("actChart_FibonacciArcs")->text().toStdString(), C.ArcsTool);
    EXPECT_EQ(Action("actChart_FibonacciRetracements")->text().toStdString(), C.PercentTool);
    EXPECT_EQ(Window_->findChild<TQVAccountInfoGrid*>()->ColumnTitle(0).toStdString(), C.AccountHeader);
    EXPECT_EQ(Window_->findChild<QAbstractButton*>("btnHistSearch")->text().toStdString(), C.Search);
    ExpectWellLaidOut(Window_.get(), "main window");
    SaveLanguageScreenshot(Window_.get(), "main-" + Word);
    LookAtTheNews(C.NewsRefresh, C.NewsWindow, Word);
    ForEachDialog([&](QDialog& Dialog) {
      Dialog.show();
      ExpectWellLaidOut(&Dialog, Dialog.objectName().toStdString());
      SaveLanguageScreenshot(&Dialog, Dialog.objectName().toStdString() + "-" + Word);
      if (Dialog.objectName() == "frmAccountDlgX") {
        EXPECT_EQ(Dialog.windowTitle().toStdString(), C.AccountDialog);
      } else if (Dialog.objectName() == "frmAccountDV") {
        EXPECT_EQ(Dialog.findChild<QAbstractButton*>("btnSearch")->text().toStdString(), C.Search);
      } else if (Dialog.objectName() == "frmCustRegister") {
        EXPECT_EQ(Dialog.findChild<QLineEdit*>("edtIDCard")->placeholderText().toStdString(), C.IdCardHint);
      } else if (Dialog.objectName() == "frmWarningDlg") {
        EXPECT_TRUE(Dialog.findChild<QTextBrowser*>()->toPlainText().startsWith(QString::fromUtf8(C.AgreementTitle)));
      }
    });
    ForEachOrderPage([&](QDialog& Dialog, const std::string& Name) {
      ExpectWellLaidOut(&Dialog, Name);
      SaveLanguageScreenshot(&Dialog, Name + "-" + Word);
    });
    std::unique_ptr<QMenu> ChartMenu(OpenChartMenu());
    EXPECT_EQ(ChartMenu->findChild<QAction*>("DeleteIndicators")->text().toStdString(), C.ChartMenuDeleteIndicators);
    SaveLanguageScreenshot(ChartMenu.get(), "chart-menu-" + Word);
    ChartMenu.reset();
    ForEachChartAndInfoWindow([&](QWidget& Modal) {
      const std::string Name = Modal.objectName().toStdString();
      ExpectWellLaidOut(&Modal, Name);
      SaveLanguageScreenshot(&Modal, Name + "-" + Word);
      if (Name == "frmReportPreview") {
        EXPECT_EQ(Modal.windowTitle().toStdString(), C.PreviewTitle);
      } else if (auto* Library = qobject_cast<TfrmIndicatorsCfg*>(&Modal)) {
        const auto Row = Library->IndicatorGrid->findItems("MA", Qt::MatchExactly);
        ASSERT_FALSE(Row.isEmpty());
        emit Library->IndicatorGrid->cellClicked(Row[0]->row(), 0);
        const QStringList Shown = {Library->IndicatorGrid->item(Row[0]->row(), 1)->text(),
                                   Library->IndicatorGrid->item(Row[0]->row(), 2)->text(),
                                   Library->ParameterGrid->item(0, 0)->text(), Library->Notes->toPlainText()};
        for (int I = 0; I < 3; ++I) EXPECT_EQ(Shown[I].toStdString(), C.Indicator[I]);
        EXPECT_TRUE(Shown[3].startsWith(QString::fromUtf8(C.Indicator[3]))) << Shown[3].toStdString();
      }
    });
    OpenAndClose([&] { ShowInfo(Window_.get(), "-"); },
                 [&](QWidget& Box) { EXPECT_EQ(Box.windowTitle().toStdString(), C.InfoTitle); });
    OpenAndClose([&] { Action("actAccountRpt2")->trigger(); },
                 [&](QWidget& Period) {
                   EXPECT_EQ(Period.windowTitle().toStdString(), C.ActivityPeriodTitle);
                   SaveLanguageScreenshot(&Period, "activity-period-" + Word);
                 });
    ExpectWellLaidOut(Window_.get(), "main window with a chart");
    SaveLanguageScreenshot(Window_.get(), "chart-" + Word);
    Action("actChart_period_Live")->trigger();
    const auto* ChartTabs = Window_->ChartMng();
    EXPECT_TRUE(ChartTabs->tabText(ChartTabs->currentIndex()).endsWith(QString::fromUtf8(C.TickTab)))
        << ChartTabs->tabText(ChartTabs->currentIndex()).toStdString();
    Window_.reset();
    DM_.reset();
  }
}

}  // namespace
