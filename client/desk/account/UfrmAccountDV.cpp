/*
 * Shows the account's dividend movements between a chosen start and end moment, with their sum and
 * the daily rate. The constructor builds a bar of date and time editors, two summary labels and a
 * four-column grid. The editors default to yesterday 00:00:00 through today 23:59:59 by the server
 * clock. showEvent schedules the first search once. btnSearchClick queries the trading session's
 * funds, fills the grid row by row, and then writes the sum and the configured rate into the
 * labels.
 */
#include "client/desk/account/UfrmAccountDV.h"

#include <QDateEdit>
#include <cmath>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "Public/ToolsUtils.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/base/UWaitGuard.h"
#include "client/desk/grids/UQVColGrid.h"
#include "client/model/UCustFunds.h"
#include "client/model/UCustomer.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"

namespace {

// The grid always shows at least this many rows, blank ones included, so an empty result still
// looks like a table.
constexpr int kMinRows = 2;

// Turns a Qt date and time into a TDateTime: whole days since 1899-12-30 plus the time as a
// fraction of a day. For example, 1900-01-01 12:00:00 gives 2 + 43200000 / 86400000 = 2.5.
TDateTime ToDateTime(const QDate& Date, const QTime& Time) {
  return double(QDate(1899, 12, 30).daysTo(Date)) + Time.msecsSinceStartOfDay() / 86400000.0;
}

}  // namespace

TfrmAccountDV::TfrmAccountDV(TAppDM& DM, QWidget* Parent) : TfrmBaseDlgEx(DM, Parent) {
  setObjectName("frmAccountDV");
  setWindowTitle(QStringLiteral("账户红利"));
  resize(560, 380);
  auto* Layout = new QVBoxLayout(this);
  auto* Bar = new QHBoxLayout;
  auto* From = new QLabel(QStringLiteral("开始时间 从:"), this);
  From->setObjectName("lblFrom");
  auto* To = new QLabel(QStringLiteral("到"), this);
  To->setObjectName("lblTo");
  // Movements carry the dealer's time, so the period is counted from the dealer's today.
  const QDate Today = QDate(1899, 12, 30).addDays(qint64(std::floor(DM.Session->Params.ServerNow())));
  // The floor drops the time of day, so adding that day count to 1899-12-30 reverses ToDateTime's
  // date part.
  dtStartDate = new QDateEdit(Today.addDays(-1), this);
  dtStartDate->setObjectName("dtStartDate");
  dtStartTime = new QTimeEdit(QTime(0, 0, 0), this);
  dtStartTime->setObjectName("dtStartTime");
  dtEndDate = new QDateEdit(Today, this);
  dtEndDate->setObjectName("dtEndDate");
  dtEndTime = new QTimeEdit(QTime(23, 59, 59), this);
  dtEndTime->setObjectName("dtEndTime");
  for (QDateEdit* Date : {dtStartDate, dtEndDate}) {
    Date->setCalendarPopup(true);
    Date->setDisplayFormat("yyyy-MM-dd");
  }
  for (QTimeEdit* Time : {dtStartTime, dtEndTime}) Time->setDisplayFormat("HH:mm:ss");
  btnSearch = new QPushButton(QStringLiteral("检索"), this);
  btnSearch->setObjectName("btnSearch");
  connect(btnSearch, &QPushButton::clicked, this, &TfrmAccountDV::btnSearchClick);
  for (QWidget* W : std::initializer_list<QWidget*>{From, dtStartDate, dtStartTime, To, dtEndDate, dtEndTime, btnSearch})
    Bar->addWidget(W);
  Bar->addStretch();
  Layout->addLayout(Bar);
  lblIncome = new QLabel(this);
  lblIncome->setObjectName("lblIncome");
  lblRate = new QLabel(this);
  lblRate->setObjectName("lblRate");
  Layout->addWidget(lblIncome);
  Layout->addWidget(lblRate);

  Grid = new TQVColGrid("frmAccountDV", this);
  Grid->setObjectName("grdDividends");
  Grid->SYSResources = Resources();
  Grid->SetDataColCount(4);
  // Column 0 has no title and holds the row's ordinal; column 2, the amount, is right-aligned so
  // the figures line up.
  const char* Titles[] = {"", "日期", "金额", "说明"};
  for (int Col = 0; Col < 4; ++Col) Grid->SetColumnTitle(Col, QString::fromUtf8(Titles[Col]));
  Grid->SetColumnWidths({40, 150, 100, 220});
  Grid->SetColumnAlignment(2, Qt::AlignRight);
  Grid->SetDataRowCount(kMinRows);
  Layout->addWidget(Grid, 1);
  FormCreate();
}

void TfrmAccountDV::showEvent(QShowEvent* Event) {
  TfrmBaseDlgEx::showEvent(Event);
  // The first search runs once the dialog is on screen, so its wait shows over the dialog.
  if (!Searched_) QTimer::singleShot(0, this, &TfrmAccountDV::btnSearchClick);
  // Set on every show, so a dialog that is hidden and shown again does not search again by itself.
  Searched_ = true;
}

void TfrmAccountDV::btnSearchClick() {
  // Shrinking to zero first leaves no row of the previous search behind, whatever the new result.
  Grid->SetDataRowCount(0);
  Grid->SetDataRowCount(kMinRows);
  const TCustomerItem& C = *Customer();
  TCustFund_Query Query;
  Query.CustId = C.CustId;
  Query.CompId = "ROOT";
  Query.SubCust = 1;
  Query.CustiType = C.itype;
  Query.stype = "DV";
  Query.dtStart = ToDateTime(dtStartDate->date(), dtStartTime->time());
  Query.dtEnd = ToDateTime(dtEndDate->date(), dtEndTime->time());
  TCustFunds Funds;
  double Sum = 0;
  bool Found = false;
  // Without a trading session nothing is queried, Found stays false, and the income label shows a
  // sum of zero.
  if (Trading()) {
    // The wait lasts only as long as this block, that is, only for the query.
    TWaitGuard Wait;
    Found = Trading()->QueryFunds(Query, Funds);
  }
  if (Found) {
    // For example, five movements give five rows, while one movement gives two rows with the
    // second left blank.
    Grid->SetDataRowCount(std::max(Funds.Count(), kMinRows));
    for (int Row = 0; Row < Funds.Count(); ++Row) {
      const TCustFundItem& F = *Funds.Items(Row);
      // Ordinals count from 1.
      Grid->SetDataCell(0, Row, QString::number(Row + 1));
      Grid->SetDataCell(1, Row, QString::fromStdString(FormatDateTime("yyyy-mm-dd hh:nn:ss", F.DTLOG)));
      Grid->SetDataCell(2, Row, MoneyText(F.AMOUNT, true));
      Grid->SetDataCell(3, Row, GbkToQString(F.DES));
      // The sum covers only the movements the grid shows; a failed query leaves it at 0.
      Sum += F.AMOUNT;
    }
  }
  lblIncome->setText(QStringLiteral("红利收益： %1").arg(MoneyText(Sum, true)));
  // The rate is the session parameter SYSBalancePF shown as it stands; an absent parameter leaves
  // nothing after the caption.
  lblRate->setText(QStringLiteral("收益率(日)：万分之%1")
                       .arg(GbkToQString(AppDM().Session->Params.GetStr("SYSBalancePF", ""))));
}
