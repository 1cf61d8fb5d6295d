// The statements against the dealer simulator: exports, the layout file, pagination, and the
// period dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>

#include "DeskSim.h"
#include "Public/AnsiCodec.h"
#include "client/desk/reports/UReportEngine.h"
#include "client/desk/reports/UReportPreview.h"
#include "client/desk/reports/UfrmAccountRpt.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/UReportData.h"
#include "client/session/USessionData.h"

namespace {

// "(1,234.56)" or "-1234.56" -> -1234.56
double Amount(QString S) {
  const bool Negative = S.startsWith('(');
  S.remove(QRegularExpression("[(),%]"));
  return Negative ? -S.toDouble() : S.toDouble();
}

const QRegularExpression kPlainNumber("^-?\\d+\\.\\d{2}$");

QString OutDir() {
  const QString Dir = QStringLiteral(QMX_BINARY_DIR "/screenshots");
  QDir().mkpath(Dir);
  return Dir;
}

// The CSV's fields by label and its tables' totals rows by caption.
struct TCsv {
  QMap<QString, QString> Fields;
  QMap<QString, QStringList> Totals;
  explicit TCsv(const QString& Text) {
    QString Caption;
    for (const QString& Line : Text.split("\r\n", Qt::SkipEmptyParts)) {
      QStringList Cells;
      static const QRegularExpression Cell("(\"(?:[^\"]|\"\")*\"|[^,]*)(,|$)");
      for (auto M = Cell.globalMatch(Line); M.hasNext();) {
        const auto Match = M.next();
        if (Match.capturedLength(0) == 0) break;
        QString C = Match.captured(1);
        if (C.startsWith('"')) C = C.mid(1, C.size() - 2).replace("\"\"", "\"");
        Cells << C;
      }
      if (Cells.size() == 2) Fields[Cells[0]] = Cells[1];
      if (Cells.size() == 1) Caption = Cells[0];
      if (Cells.size() > 2 && Cells[0] == "合计") Totals[Caption] = Cells;
    }
  }
};

std::string ReadPdfPage(const QString& Pdf, int Page) {
  QProcess P;
  P.start("pdftotext", {"-f", QString::number(Page), "-l", QString::number(Page), "-layout", Pdf, "-"});
  EXPECT_TRUE(P.waitForFinished(20000));
  return P.readAllStandardOutput().toStdString();
}

// The lines of every page as pdftotext lays them out, each split into its words; only what lies
// inside the right margin (10 mm, less the few points a table's cell borders may take) counts.
std::vector<QStringList> PdfLines(const QString& Pdf) {
  QProcess P;
  P.start("pdftotext", {"-layout", "-x", "0", "-y", "0", "-W", "571", "-H", "842", Pdf, "-"});
  EXPECT_TRUE(P.waitForFinished(20000));
  std::vector<QStringList> Lines;
  for (const QString& Line : QString::fromUtf8(P.readAllStandardOutput()).split('\n'))
    Lines.push_back(Line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts));
  return Lines;
}

// The first table of a run, as printed or as written plainly.
const TReportBlock& FirstTable(const TReportOutput& Output, bool Plain = false) {
  const auto& Blocks = Plain ? Output.PlainBlocks : Output.Blocks;
  return *std::find_if(Blocks.begin(), Blocks.end(), [](const TReportBlock& B) { return B.Kind == TReportBlock::TKind::Table; });
}

// Variables V0 to V(Levels-1), each using the one before Uses times, V0 using the date.
std::string VariableChain(int Levels, int Uses) {
  std::string Layout;
  for (int Level = 0; Level < Levels; ++Level) {
    const std::string Used = Level == 0 ? "[date]" : "[V" + std::to_string(Level - 1) + "]";
    Layout += "var V" + std::to_string(Level) + " |";
    for (int I = 0; I < Uses; ++I) Layout += Used;
    Layout += "\n";
  }
  return Layout;
}

int PdfPages(const QString& Pdf) {
  QProcess P;
  P.start("pdfinfo", {Pdf});
  EXPECT_TRUE(P.waitForFinished(20000));
  const auto M = QRegularExpression("Pages:\\s+(\\d+)").match(P.readAllStandardOutput());
  return M.hasMatch() ? M.captured(1).toInt() : 0;
}

}  // namespace

class Statement : public TDealerSimSuite {
 protected:
  static void SetUpTestSuite() { StartDealer(); }

  void SetUp() override {
    TDealerSimSuite::SetUp();
    DM_ = std::make_unique<TAppDM>(Folder_->Path(), false);
    DM_->DataModuleCreate();
    ASSERT_TRUE(LoginAndDownload(*DM_, kDemoAccount, kDemoPassword));
    DM_->RegisterObservers();
    DM_->StartQuotes(true);
    DM_->Trading->SendStartCommand();
  }

  void TearDown() override { DM_.reset(); }

  bool Quote(const char* Symbol, double Bid) {
    if (Sim_->Admin("price " + std::string(Symbol) + " " + std::to_string(Bid)).rfind("ok", 0) != 0) return false;
    return WaitFor([&] { return std::abs(DM_->Session->Products.FindItem(Symbol)->Bid - Bid) < 1e-9; });
  }

  // A deposit, a trade closed by its stop, and two open positions, with quotes held still.
  void Trade() {
    ASSERT_EQ(Sim_->Admin("pause").rfind("ok", 0), 0u);
    ASSERT_EQ(Sim_->Admin("deposit 100001 2500.55 statement test").rfind("ok", 0), 0u);
    CloseByStop("EURUSD", 1.1000, 1.0950, 1.0900);
    const int Before = DM_->Session->Bills.Count();
    ASSERT_EQ(Sim_->Admin("open 100001 EURUSD sell 2").rfind("ok", 0), 0u);
    ASSERT_EQ(Sim_->Admin("open 100001 GBPUSD buy 1").rfind("ok", 0), 0u);
    ASSERT_TRUE(WaitFor([&] { return DM_->Session->Bills.Count() == Before + 2; }));
    ASSERT_TRUE(Quote("EURUSD", 1.0950));
  }

  // A buy at Bid's ask with its stop at Stop, closed by the stop when the bid falls to Below.
  void CloseByStop(const char* Symbol, double Bid, double Stop, double Below) {
    ASSERT_TRUE(Quote(Symbol, Bid));
    const int Before = DM_->Session->Bills.Count();
    ASSERT_TRUE(BuyWithStop(Symbol, Stop));
    ASSERT_TRUE(WaitFor([&] { return DM_->Session->Bills.Count() == Before + 1; }));
    ASSERT_TRUE(Quote(Symbol, Below));
    ASSERT_TRUE(WaitFor([&] { return DM_->Session->Bills.Count() == Before; }));
  }

  bool BuyWithStop(const char* Symbol, double Stop) {
    const TProductItem* Product = DM_->Session->Products.FindItem(Symbol);
    const TCustomerItem& C = DM_->Session->Customer;
    TCustBillItem Bill;
    Bill.CustId = C.CustId;
    Bill.CompId = C.CompId;
    Bill.Leverage = C.Leverage;
    Bill.Symbol = Product->Symbol;
    Bill.itype = 1;
    Bill.dUnit = Product->dUnit;
    Bill.UnitSize = int32_t(C.LotFactor() * Product->DAmount);
    Bill.Qty = 1;
    Bill.Amount = Bill.Qty * Bill.UnitSize;
    Bill.Price = Bill.OpenPrice = Product->Ask;
    Bill.ClosePrice = Product->Bid;
    Bill.Stop = Stop;
    Bill.stype = "MO";
    Bill.State = 1;
    std::string ErrorText;
    return DM_->Trading->PlaceOrder(Bill, ErrorText);
  }

  TDateTime Today() { return DM_->Session->Params.ServerNow(); }

  std::unique_ptr<TAppDM> DM_;
};

TEST_F(Statement, ExportsCarryTheAccountFiguresToTheCent) {
  Trade();
  TReportData Data;
  PrepareCustomerReport(*DM_->Trading, *DM_->Session, Today() + 1, Today() - 30, Data);
  TReportPages Pages(TReportLayout::Compile(TReportLayout::BuiltInText(Data.LayoutName)).Run(Data));
  const QString Base = OutDir() + "/statement";
  QString Error;
  for (const char* Suffix : {".pdf", ".csv", ".txt", ".html", ".png", ".jpg"})
    ASSERT_TRUE(Pages.Export(Base + Suffix, Error)) << Suffix << " " << Error.toStdString();

  // The PDF as a customer sees it, for a person to look at.
  QProcess::execute("pdftoppm", {"-png", "-r", "110", Base + ".pdf", Base + "-pdf"});
  EXPECT_TRUE(QFile::exists(Base + "-pdf-1.png"));
  const std::string PdfText = ReadPdfPage(Base + ".pdf", 1);
  EXPECT_NE(PdfText.find("100001"), std::string::npos);

  QFile CsvFile(Base + ".csv");
  ASSERT_TRUE(CsvFile.open(QIODevice::ReadOnly));
  const TCsv Csv(QString::fromUtf8(CsvFile.readAll()));
  const TCustomerItem& C = DM_->Session->Customer;
  // The account's own figures, to the cent.
  EXPECT_NEAR(Amount(Csv.Fields["余额 Balance"]), C.Balance, 0.005);
  EXPECT_NEAR(Amount(Csv.Fields["净值 Equity"]), C.Equity, 0.005);
  EXPECT_NEAR(Amount(Csv.Fields["浮动盈亏 Floating P/L"]), C.MTMpl, 0.005);
  // The dealer's books agree with the account: the period's closing balance is the balance,
  // the open positions add up to the floating figure, the closed trades to the period's P/L.
  EXPECT_EQ(Csv.Fields["期末余额 Closing balance"], Csv.Fields["余额 Balance"]);
  const QStringList Open = Csv.Totals["未平仓头寸 Open positions"];
  ASSERT_EQ(Open.size(), 8);
  EXPECT_EQ(Open[7], Csv.Fields["浮动盈亏 Floating P/L"]);
  EXPECT_EQ(Open[2], "3");
  const QStringList Closed = Csv.Totals["平仓交易 Closed trades"];
  ASSERT_EQ(Closed.size(), 11);
  EXPECT_EQ(Closed[10], Csv.Fields["平仓盈亏 Profit and loss"]);
  EXPECT_LT(Amount(Closed[10]), 0);  // the stop closed it at a loss
  EXPECT_NEAR(Amount(Csv.Fields["存款 Deposits"]), 2500.55 + 100000, 0.005);
  // Plain numbers that other programs read: no separators, no parentheses.
  for (const QString& Figure : {Csv.Fields["余额 Balance"], Csv.Fields["存款 Deposits"], Open[7], Closed[10]})
    EXPECT_TRUE(kPlainNumber.match(Figure).hasMatch()) << Figure.toStdString();

  // The text export prints the same figures in the money format, a loss in parentheses.
  QFile TextFile(Base + ".txt");
  ASSERT_TRUE(TextFile.open(QIODevice::ReadOnly));
  const QString Text = QString::fromUtf8(TextFile.readAll());
  for (const QString Label : {"余额 Balance", "浮动盈亏 Floating P/L", "平仓盈亏 Profit and loss"}) {
    const auto Line = QRegularExpression("^" + QRegularExpression::escape(Label) + ": (\\S+)$",
                                         QRegularExpression::MultilineOption).match(Text);
    ASSERT_TRUE(Line.hasMatch()) << Label.toStdString();
    EXPECT_NEAR(Amount(Line.captured(1)), Amount(Csv.Fields[Label]), 0.005) << Label.toStdString();
    EXPECT_EQ(Line.captured(1).startsWith('('), Amount(Csv.Fields[Label]) < 0) << Line.captured(1).toStdString();
  }
}

TEST_F(Statement, LayoutFileReplacesTheBuiltInLayout) {
  struct Case {
    const char* Layout;  // "" for none
    bool DebugFlag;
    const char* Expect;  // the first block's text, the message, or the editor's text
  };
  const std::string Dealer = GbkToUtf8(DM_->Session->RootCompany.CName);
  const std::string Chain = VariableChain(3, 64) + "text [V2]\n";
  const Case Cases[] = {
      {"", false, Dealer.c_str()},  // the built-in layout heads with the dealer's name
      {"title Statement of [DBCustomer.CustId] from [startdt]\n", false, "Statement of 100001 from 2026-"},
      {"title ok\ntable DBNoSuch\ncolumn A | [X]\nend\n", false, "line 2: no dataset \"DBNoSuch\""},
      {"title [DBCustomer.CustId\n", false, "line 1: a [ without its ]"},
      {Chain.c_str(), false, "line 3: the statement grows beyond 2 MiB"},
      {"title in the editor\n", true, "title in the editor"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Layout);
    QFile::remove(QString::fromStdString(Folder_->File("qmx_RptCustSingle_cs.dat")));
    if (*C.Layout) Folder_->Write("qmx_RptCustSingle_cs.dat", C.Layout);
    DM_->DebugFlag = C.DebugFlag;
    QString Seen;
    TModalAnswerer Answerer(QMessageBox::Ok);
    QTimer Closer;
    QObject::connect(&Closer, &QTimer::timeout, [&] {
      for (QWidget* W : QApplication::topLevelWidgets()) {
        if (auto* P = qobject_cast<TfrmReportPreview*>(W); P && P->isVisible()) {
          Seen = QString::fromStdString(P->Pages().Output().Blocks.at(0).Text);
          P->close();
        } else if (auto* D = qobject_cast<TfrmReportDesigner*>(W); D && D->isVisible()) {
          Seen = D->Editor()->toPlainText();
          EXPECT_EQ(D->PageCount(), 1);
          D->close();
        }
      }
    });
    Closer.start(50);
    ShowCustomerReport(*DM_, Today(), Today() - 1, nullptr);
    const QString All = Seen + Answerer.Texts.join("|");
    EXPECT_TRUE(All.contains(QString::fromUtf8(C.Expect))) << All.toStdString();
  }
}

// A statement that renders from no layout is a message naming the fault, not a silent nothing.
TEST_F(Statement, StatementThatCannotBeShownIsToldToTheTrader) {
  const QString NotShown = QStringLiteral("报表无法显示。");
  struct Case {
    const char* Layout;  // "" for none
    QStringList Told;    // the start of each message, in order
  };
  const Case Cases[] = {
      {"", {NotShown + "\nline 1: no dataset \"DBCompany\""}},
      {"frame x\n", {QString::fromStdString(Folder_->File("qmx_RptCustSingle_cs.dat")) + "\nline 1: unknown keyword",
                      NotShown + "\nline 1: no dataset \"DBCompany\""}},
  };
  TReportData Empty;  // a statement without the datasets the built-in layout reads
  Empty.LayoutName = "qmx_RptCustSingle";
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Layout);
    QFile::remove(QString::fromStdString(Folder_->File("qmx_RptCustSingle_cs.dat")));
    if (*C.Layout) Folder_->Write("qmx_RptCustSingle_cs.dat", C.Layout);
    bool Previewed = false;
    TModalAnswerer Answerer(QMessageBox::Ok);
    QTimer Closer;
    QObject::connect(&Closer, &QTimer::timeout, [&] {
      for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* P = qobject_cast<TfrmReportPreview*>(W); P && P->isVisible()) {
          Previewed = true;
          P->close();
        }
    });
    Closer.start(50);
    ShowStatement(*DM_, Empty, nullptr);
    EXPECT_FALSE(Previewed);
    ASSERT_EQ(Answerer.Texts.size(), C.Told.size()) << Answerer.Texts.join("|").toStdString();
    for (qsizetype I = 0; I < C.Told.size(); ++I)
      EXPECT_TRUE(Answerer.Texts[I].startsWith(C.Told[I])) << Answerer.Texts[I].toStdString();
  }
}

TEST_F(Statement, LongStatementRepeatsTheColumnHeadersOnEveryPage) {
  TReportData Data;
  // A period long past: the rows below are the only ones.
  PrepareCustomerReport(*DM_->Trading, *DM_->Session, Today() - 400, Today() - 401, Data);
  TDataTable& History = *Data.Dataset("DBHistoryList");
  for (int I = 0; I < 150; ++I) {
    History.Append();
    History.SetString("OPENBILLID", "T" + std::to_string(1000 + I));
    History.SetString("Symbol", "EURUSD");
    History.SetFloat("dUnit", I % 2 ? 0.01 : 0.0001);
    History.SetFloat("OpenPrice", 1.23456);
    History.SetFloat("MTMpl", I % 3 ? 10.0 : -25.5);
    History.SetFloat("OPENDT", Today() - 2 + I / 1000.0);
    History.SetFloat("CLOSEDT", Today() - 1 + I / 1000.0);
    History.Post();
  }
  TReportPages Pages(TReportLayout::Compile(TReportLayout::BuiltInText(Data.LayoutName)).Run(Data));
  const QString Pdf = OutDir() + "/statement-long.pdf";
  QString Error;
  ASSERT_TRUE(Pages.Export(Pdf, Error)) << Error.toStdString();
  const int Count = PdfPages(Pdf);
  ASSERT_GE(Count, 3);
  EXPECT_EQ(Count, Pages.PageCount());
  int Rows = 0;
  for (int Page = 1; Page <= Count; ++Page) {
    const std::string Text = ReadPdfPage(Pdf, Page);
    static const QRegularExpression Row("(^|\\n)\\s*T1\\d{3}\\s");
    for (auto M = Row.globalMatch(QString::fromStdString(Text)); M.hasNext(); M.next()) ++Rows;
    if (Page < Count) EXPECT_NE(Text.find("开仓时间"), std::string::npos) << "page " << Page;
  }
  EXPECT_EQ(Rows, 150);
  // Prices keep the decimals of their unit.
  const std::string First = ReadPdfPage(Pdf, 2);
  EXPECT_NE(First.find("1.2346"), std::string::npos);
  EXPECT_NE(First.find("1.23 "), std::string::npos);
  // 50 losses of 25.50 and 100 gains of 10.00.
  const TReportBlock& Table = Pages.Output().Blocks.at(
      std::find_if(Pages.Output().Blocks.begin(), Pages.Output().Blocks.end(),
                   [](const TReportBlock& B) { return B.Kind == TReportBlock::TKind::Table; }) -
      Pages.Output().Blocks.begin());
  EXPECT_EQ(Table.Totals.back(), "(275.00)");
}

TEST_F(Statement, PeriodDialogRefusesAnEndBeforeTheStart) {
  TfrmAccountRpt Dialog(*DM_, QStringLiteral("客户报表"));
  const QDate Today = QDate(1899, 12, 30).addDays(qint64(DM_->Session->Params.ServerNow()));
  EXPECT_EQ(Dialog.dtpStart->date(), QDate(Today.year(), Today.month(), 1));
  EXPECT_EQ(Dialog.dtpEnd->date(), Today);
  Dialog.show();
  Dialog.dtpEnd->setDate(Dialog.dtpStart->date().addDays(-1));
  Dialog.findChild<QPushButton*>("btnSubmit")->click();
  EXPECT_TRUE(Dialog.isVisible());
  EXPECT_NE(Dialog.result(), QDialog::Accepted);
  Dialog.dtpEnd->setDate(Dialog.dtpStart->date());
  Dialog.findChild<QPushButton*>("btnSubmit")->click();
  EXPECT_EQ(Dialog.result(), QDialog::Accepted);
  EXPECT_LT(Dialog.StartDate(), Dialog.EndDate());
}

TEST(StatementLayout, BadTemplatesAreRefusedWithTheirLine) {
  const std::pair<const char*, const char*> Cases[] = {
      {"frame x\n", "line 1: unknown keyword"},
      {"\n\ntable DBCustBills\ncolumn A | [Qty]\n", "line 3: table without its \"end\""},
      {"table DBCustBills\ntitle x\nend\n", "line 2: expected \"column\""},
      {"table DBCustBills\ncolumn A | x[Symbol]y | total\nend\n", "line 2: only a column of one number"},
      {"field Balance | [DBCustomer.Balance:euro]\n", "line 1: unknown format"},
      {"text [Balance]\n", "line 1: unknown variable [Balance]"},
      {"field A | [DB.F] | [x]\n", "line 1: a field is"},
      {"table DBCustBills\nend\n", "line 2: a table without columns"},
  };
  for (const auto& [Text, Message] : Cases) {
    try {
      TReportLayout::Compile(Text);
      ADD_FAILURE() << Text;
    } catch (const TReportLayoutError& E) {
      EXPECT_NE(std::string(E.what()).find(Message), std::string::npos) << E.what();
    }
  }
  EXPECT_THROW(TReportLayout::Compile(std::string(TReportLayout::kMaxBytes + 1, '#')), TReportLayoutError);
  EXPECT_THROW(TReportLayout::Compile("text " + std::string(TReportLayout::kMaxLineLength, 'x')), TReportLayoutError);
}

// A few hundred bytes of variables used in one another asked for megabytes to gigabytes of text
// (and the desk for minutes of layout); all a run writes together, table cells included, is
// bounded, and the line that goes past the bound is named before anything that large is held.
TEST(StatementLayout, TextGrowingBeyondTheBoundIsRefusedWithItsLine) {
  const std::string Notes = "title Notes\ntable DBNotes\ncolumn Note | [Note]\nend\n";
  std::string ManyUses = VariableChain(2, 64);  // V1 is 40 KiB
  for (int I = 0; I < 40; ++I) ManyUses += "text [V1]\n";
  struct Case {
    const char* What;
    std::string Layout;
    int Rows;             // of 1000 bytes each in DBNotes
    const char* Refusal;  // empty when the layout runs
  };
  const Case Cases[] = {
      {"three levels, 2.5 MiB", VariableChain(3, 64) + "text [V2]\n", 0, "line 3: the statement grows beyond 2 MiB"},
      {"five levels, 10 GiB", VariableChain(5, 64) + "text [V4]\n", 0, "line 3: the statement grows beyond 2 MiB"},
      {"one variable used often, 1.6 MiB", ManyUses, 0, ""},
      {"rows of long notes, 2.4 MiB", Notes, 2500, "line 2: the statement grows beyond 2 MiB"},
      {"rows of long notes, 1.4 MiB", Notes, 1500, ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    TReportData Data;
    TDataTable& Rows = Data.AddDataset("DBNotes");
    Rows.AddField("Note", TFieldType::String);
    Rows.Open();
    for (int I = 0; I < C.Rows; ++I) {
      Rows.Append();
      Rows.SetString("Note", std::string(1000, 'n'));
      Rows.Post();
    }
    const TReportLayout Layout = TReportLayout::Compile(C.Layout);
    if (*C.Refusal) {
      try {
        Layout.Run(Data);
        ADD_FAILURE() << "ran";
      } catch (const TReportLayoutError& E) {
        EXPECT_NE(std::string(E.what()).find(C.Refusal), std::string::npos) << E.what();
      }
      continue;
    }
    const TReportOutput Output = Layout.Run(Data);
    size_t Written = 0;
    for (const TReportBlock& Block : Output.Blocks) {
      Written += Block.Text.size();
      for (const auto& Row : Block.Rows) Written += Row.at(0).size();
    }
    EXPECT_GT(Written, TReportLayout::kMaxTextBytes / 2);
  }
}

// A layout may give a text field a number's format: text that reads as a number prints as one,
// other text refuses the layout with its line, as a name the data lacks does, instead of an
// exception that no one catches.
TEST(StatementLayout, TextInANumbersFormatPrintsOnlyWhenItIsANumber) {
  TReportData Data;
  TDataTable& Rows = Data.AddDataset("DBFundList");
  Rows.AddField("Symbol", TFieldType::String);
  Rows.AddField("Amount", TFieldType::String);
  Rows.Open();
  Rows.Append();
  Rows.SetString("Symbol", "EURUSD");
  Rows.SetString("Amount", "-1050");
  Rows.Post();
  const std::pair<const char*, const char*> Cases[] = {
      {"field Amount | [DBFundList.Amount:money]\n", "(1,050.00)"},
      {"field Side | [DBFundList.Amount:side]\n", "买"},
      {"field Amount | [DBFundList.Symbol:money]\n", "line 1: field \"Symbol\" holds no number: \"EURUSD\""},
      {"title x\nfield Side | [DBFundList.Symbol:side]\n", "line 2: field \"Symbol\" holds no number"},
      {"field When | [DBFundList.Symbol:datetime]\n", "line 1: field \"Symbol\" holds no number"},
      {"field Net | [DBFundList.Amount-Symbol:money]\n", "line 1: field \"Symbol\" holds no number"},
      {"table DBFundList\ncolumn A | [Amount:money] | total\ncolumn S | [Symbol:int] | total\nend\n",
       "line 1: field \"Symbol\" holds no number"},
  };
  for (const auto& [Text, Expect] : Cases) {
    SCOPED_TRACE(Text);
    std::string Seen;
    try {
      const TReportOutput Output = TReportLayout::Compile(Text).Run(Data);
      ASSERT_FALSE(Output.Blocks.empty());
      Seen = Output.Blocks.back().Text;
    } catch (const TReportLayoutError& E) {
      Seen = E.what();
    }
    EXPECT_NE(Seen.find(Expect), std::string::npos) << Seen;
  }
}

TEST(StatementLayout, ShippedExampleIsTheBuiltInCustomerLayout) {
  QFile Example(QStringLiteral(QMX_SOURCE_DIR "/data/qmx_RptCustSingle_cs.dat.example"));
  ASSERT_TRUE(Example.open(QIODevice::ReadOnly));
  const std::string Text = Example.readAll().toStdString();
  EXPECT_NE(Text.find(TReportLayout::BuiltInText("qmx_RptCustSingle")), std::string::npos);
}

// Money and lots print with separators and losses in parentheses on the pages, and plainly in the
// output the CSV export writes; prices keep their unit's decimals; a field the data leaves empty
// prints nothing, where a zero would read as a sell of 0 at 0.
TEST(StatementLayout, NumbersPrintInTheirFormatsAndEmptyFieldsPrintNothing) {
  struct Case {
    std::optional<int> Side;
    std::optional<int> Qty;
    double Unit;
    std::optional<double> Price;
    double Amount;
    std::vector<std::string> Printed;
    std::vector<std::string> Plain;
  };
  const Case Cases[] = {
      {0, 2, 0.0001, 1.10034, -1050, {"卖", "2", "1.1003", "(1,050.00)"}, {"卖", "2", "1.1003", "-1050.00"}},
      {1, 1, 0.01, 2031.951, 1234567.891, {"买", "1", "2031.95", "1,234,567.89"}, {"买", "1", "2031.95", "1234567.89"}},
      {1, 1, 0.001, 23.1426, -0.001, {"买", "1", "23.143", "0.00"}, {"买", "1", "23.143", "0.00"}},
      {1, 1, 1, 150.4, 0, {"买", "1", "150", "0.00"}, {"买", "1", "150", "0.00"}},
      {{}, {}, 0, {}, 2500.55, {"", "", "", "2,500.55"}, {"", "", "", "2500.55"}},  // no trade: a deposit
  };
  TReportData Data;
  TDataTable& Rows = Data.AddDataset("DBFundList");
  Rows.AddField("itype", TFieldType::Integer);
  Rows.AddField("Qty", TFieldType::Integer);
  Rows.AddField("dUnit", TFieldType::Float);
  Rows.AddField("OpenPrice", TFieldType::Float);
  Rows.AddField("Amount", TFieldType::Float);
  Rows.Open();
  for (const Case& C : Cases) {
    Rows.Append();
    if (C.Side) Rows.SetInteger("itype", *C.Side);
    if (C.Qty) Rows.SetInteger("Qty", *C.Qty);
    Rows.SetFloat("dUnit", C.Unit);
    if (C.Price) Rows.SetFloat("OpenPrice", *C.Price);
    Rows.SetFloat("Amount", C.Amount);
    Rows.Post();
  }
  const TReportOutput Output = TReportLayout::Compile(
      "table DBFundList\n"
      "column 买/卖 | [itype:side]\ncolumn Qty | [Qty:int] | total\ncolumn Price | [OpenPrice:price]\n"
      "column Amount | [Amount:money] | total\nend\n").Run(Data);
  const TReportBlock& Printed = FirstTable(Output);
  const TReportBlock& Plain = FirstTable(Output, true);
  ASSERT_EQ(Printed.Rows.size(), std::size(Cases));
  ASSERT_EQ(Plain.Rows.size(), std::size(Cases));
  for (size_t R = 0; R < std::size(Cases); ++R) {
    EXPECT_EQ(Printed.Rows[R], Cases[R].Printed) << "row " << R;
    EXPECT_EQ(Plain.Rows[R], Cases[R].Plain) << "row " << R;
  }
  EXPECT_EQ(Printed.Totals, (std::vector<std::string>{"合计", "5", "", "1,236,018.44"}));
  EXPECT_EQ(Plain.Totals, (std::vector<std::string>{"合计", "5", "", "1236018.44"}));
}

// A name typed without its suffix in the save dialog takes the suffix of the chosen filter.
TEST(StatementExport, NameWithoutASuffixTakesTheChosenFilters) {
  struct Case {
    const char* Typed;
    const char* Filter;
    const char* Written;
  };
  const Case Cases[] = {
      {"/d/statement", "PDF (*.pdf)", "/d/statement.pdf"},
      {"/d/statement", "JPEG (*.jpg *.jpeg)", "/d/statement.jpg"},
      {"/d/statement.", "CSV (*.csv)", "/d/statement.csv"},
      {"/d/march.2026", "CSV (*.csv)", "/d/march.2026.csv"},  // not a format's suffix
      {"/d/statement.HTM", "PDF (*.pdf)", "/d/statement.HTM"},  // a typed format's suffix wins
      {"/d/statement", "", "/d/statement"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(TReportPages::ExportFileName(C.Typed, C.Filter).toStdString(), C.Written) << C.Typed << " " << C.Filter;

  // Each filter the dialog offers leads to a file that Export writes.
  QTemporaryDir Dir;
  TReportBlock Title;
  Title.Kind = TReportBlock::TKind::Title;
  Title.Text = "Statement";
  const TReportPages Pages(TReportOutput{{Title}, {Title}});
  const QStringList Filters = TReportPages::ExportFilters().split(";;");
  EXPECT_EQ(Filters.size(), 6);
  for (const QString& Filter : Filters) {
    const QString Name = TReportPages::ExportFileName(Dir.filePath("statement"), Filter);
    QString Error;
    EXPECT_TRUE(Pages.Export(Name, Error)) << Filter.toStdString() << ": " << Error.toStdString();
    EXPECT_TRUE(QFile::exists(Name)) << Name.toStdString();
  }
}

// A deposit and a withdrawal beside trades in gold and yen, as the trader reads them on the
// pages (written to screenshots/activity*.png for a person to look at) and in the CSV export.
TEST_F(Statement, ActivityStatementShowsWhatEachMovementHasInItsProductsDecimals) {
  ASSERT_EQ(Sim_->Admin("pause").rfind("ok", 0), 0u);
  ASSERT_EQ(Sim_->Admin("deposit 100001 2500.55 activity").rfind("ok", 0), 0u);
  ASSERT_EQ(Sim_->Admin("withdraw 100001 1050 activity").rfind("ok", 0), 0u);
  CloseByStop("XAUUSD", 2031.45, 2020.00, 2010.00);
  CloseByStop("USDJPY", 150.00, 149.50, 149.00);
  TReportData Data;
  PrepareActivityReport(*DM_->Trading, *DM_->Session, Today() + 1, Today() - 30, Data);
  TReportPages Pages(TReportLayout::Compile(TReportLayout::BuiltInText(Data.LayoutName)).Run(Data));
  const QString Base = OutDir() + "/activity";
  QString Error;
  for (const char* Suffix : {".pdf", ".csv"})
    ASSERT_TRUE(Pages.Export(Base + Suffix, Error)) << Suffix << " " << Error.toStdString();
  QProcess::execute("pdftoppm", {"-png", "-r", "110", Base + ".pdf", Base + "-pdf"});

  // Type, Ticket, Qty, side, Symbol, Opened, Price, Closed, Price, Amount.
  const TReportBlock& Funds = FirstTable(Pages.Output());
  ASSERT_EQ(Funds.Headers.size(), 10u);
  const std::string Gold = GbkToUtf8(DM_->Session->Products.SymbolName("XAUUSD"));
  const std::string Yen = GbkToUtf8(DM_->Session->Products.SymbolName("USDJPY"));
  static const QRegularExpression TwoDecimals("^\\d+\\.\\d{2}$");
  int Movements = 0, Trades = 0;
  for (const auto& Row : Funds.Rows) {
    if (Row[0] == "DP" || Row[0] == "WH") {
      ++Movements;
      for (size_t C = 1; C <= 8; ++C) EXPECT_EQ(Row[C], "") << Row[0] << " " << Funds.Headers[C];
    } else if (Row[4] == Gold || Row[4] == Yen) {
      ++Trades;
      EXPECT_EQ(Row[3], "买");
      for (size_t C : {6, 8}) EXPECT_TRUE(TwoDecimals.match(QString::fromStdString(Row[C])).hasMatch()) << Row[4] << " " << Row[C];
    }
  }
  EXPECT_GE(Movements, 3);  // the opening deposit and this test's two
  EXPECT_EQ(Trades, 2);

  // The pages print the withdrawal as money; the CSV writes plain numbers.
  EXPECT_NE(ReadPdfPage(Base + ".pdf", 1).find("(1,050.00)"), std::string::npos);
  QFile CsvFile(Base + ".csv");
  ASSERT_TRUE(CsvFile.open(QIODevice::ReadOnly));
  const TCsv Csv(QString::fromUtf8(CsvFile.readAll()));
  EXPECT_LE(Amount(Csv.Fields["取款 Withdrawals"]), -1050);
  const QStringList Total = Csv.Totals["资金明细 Fund movements"];
  ASSERT_EQ(Total.size(), 10);
  for (const QString& Figure : {Csv.Fields["取款 Withdrawals"], Csv.Fields["期末余额 Closing balance"], Total[9]})
    EXPECT_TRUE(kPlainNumber.match(Figure).hasMatch()) << Figure.toStdString();
}

// Each column header is its Chinese line over its English line, neither broken, and every column
// lies inside the page's margins: the type of a table too wide for the page gets smaller.
TEST_F(Statement, ColumnHeadersStayWholeAndInsideThePage) {
  Trade();
  struct Case {
    const char* Name;
    void (*Prepare)(TClientTrading&, TSessionData&, TDateTime, TDateTime, TReportData&);
    std::string Layout;
  };
  std::string Wide = "table DBFundList | Wide\n";
  for (int C = 0; C < 8; ++C) Wide += "column 记账时间 Logged at | [dtLog:datetime]\n";
  Wide += "end\n";
  const Case Cases[] = {
      {"customer", PrepareCustomerReport, TReportLayout::BuiltInText("qmx_RptCustSingle")},
      {"activity", PrepareActivityReport, TReportLayout::BuiltInText("qmx_RptCustTrade")},
      {"wide", PrepareActivityReport, Wide},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TReportData Data;
    C.Prepare(*DM_->Trading, *DM_->Session, Today() + 1, Today() - 30, Data);
    TReportPages Pages(TReportLayout::Compile(C.Layout).Run(Data));
    const QString Pdf = OutDir() + "/headers-" + C.Name + ".pdf";
    QString Error;
    ASSERT_TRUE(Pages.Export(Pdf, Error)) << Error.toStdString();
    const std::vector<QStringList> Lines = PdfLines(Pdf);
    for (const TReportBlock& B : Pages.Output().Blocks) {
      if (B.Kind != TReportBlock::TKind::Table) continue;
      QStringList Chinese, English;
      for (const std::string& Header : B.Headers) {
        QStringList Words = QString::fromStdString(Header).split(' ', Qt::SkipEmptyParts);
        Chinese << Words.takeFirst();
        English << Words;
      }
      const auto Found = std::find(Lines.begin(), Lines.end(), Chinese);
      ASSERT_TRUE(Found != Lines.end() && Found + 1 != Lines.end()) << Chinese.join(' ').toStdString();
      EXPECT_EQ(*(Found + 1), English) << B.Label;
    }
  }
}
