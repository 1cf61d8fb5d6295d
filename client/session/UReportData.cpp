/*
 * Fills the report data behind the two statements. Each dataset is opened with the columns its
 * model declares and filled either from a server query for the period or from the records the
 * session holds now. Rows are then rewritten so that amounts show as lots and symbols as product
 * names, and the dataset is sorted. Both reports begin with the company, the account and the
 * period's fund summary, and datasets appear in the order they are added. Query results are not
 * checked: on a failed query a dataset is filled from whatever the list holds.
 */
#include "client/session/UReportData.h"

#include <functional>

#include "Public/ToolsUtils.h"
#include "client/model/UCustFunds.h"
#include "client/model/UStatementColumns.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"

TDataTable* TReportData::Dataset(const std::string& Name) const {
  // The first dataset whose name SameText matches is returned, so a later one with the same name
  // is never found; null when none matches.
  for (const auto& [DatasetName, Table] : Datasets)
    if (SameText(DatasetName, Name)) return Table.get();
  return nullptr;
}

TDataTable& TReportData::AddDataset(const std::string& Name) {
  // Only the unique_ptr moves when the vector grows, so the returned table reference stays valid
  // as more datasets are added.
  Datasets.emplace_back(Name, std::make_unique<TDataTable>());
  return *Datasets.back().second;
}

namespace {

TFieldType FieldTypeOf(TStatementColumnKind Kind) {
  switch (Kind) {
    case TStatementColumnKind::Integer: return TFieldType::Integer;
    case TStatementColumnKind::Float: return TFieldType::Float;
    case TStatementColumnKind::DateTime: return TFieldType::DateTime;
    // Any column kind other than integer, float and date-time becomes a string field.
    default: return TFieldType::String;
  }
}

TDataTable& OpenDataset(TReportData& Report, const std::string& Name,
                        const std::vector<TStatementColumn>& Columns) {
  // Fields are added before Open, in the order the column list gives them.
  TDataTable& Table = Report.AddDataset(Name);
  for (const TStatementColumn& Column : Columns) Table.AddField(Column.Name, FieldTypeOf(Column.Kind));
  Table.Open();
  return Table;
}

void AddRecord(TDataTable& Table, const TPersistentEx& Record) {
  // A record that CopyToDataSet cannot copy is cancelled, so the table gains no half-filled row.
  Table.Append();
  if (CopyToDataSet(&Record, &Table))
    Table.Post();
  else
    Table.Cancel();
}

// Statements show lots and product names where the server sends amounts and symbols.
void DescribeRows(TDataTable& Table, const TProducts& Products, const char* SymbolField,
                  const std::function<double(int Row)>& Amount) {
  for (int Row = 0; Row < Table.RecordCount(); ++Row) {
    // The symbol is read before the edit because the same column is then overwritten with the
    // product name; TradeNum is set only where the table has that field.
    const std::string Symbol = Table.AsString(Row, SymbolField);
    Table.Edit(Row);
    if (Table.FindField("TradeNum")) Table.SetFloat("TradeNum", Products.Lots(Symbol, Amount(Row)));
    Table.SetString(SymbolField, Products.SymbolName(Symbol));
    Table.Post();
  }
}

// A fund movement carries the price unit of its product, so that its prices show the product's
// decimals. One that belongs to no trade (a deposit, a withdrawal, an adjustment) has no side,
// quantity, prices or times: they are left empty rather than read as a sell of 0 at 0.
void DescribeFundRows(TDataTable& Table, const TProducts& Products) {
  static const char* const kTradeFields[] = {"itype", "Qty", "OpenPrice", "ClosePrice", "dtOpen", "dtClose"};
  for (int Row = 0; Row < Table.RecordCount(); ++Row) {
    const TProductItem* Product = Products.FindItem(Table.AsString(Row, "Symbol"));
    // A movement counts as a trade's when its BillId is not empty.
    const bool OfTrade = !Table.AsString(Row, "BillId").empty();
    Table.Edit(Row);
    // A row whose symbol is not among the products keeps its dUnit.
    if (Product) Table.SetFloat("dUnit", Product->dUnit);
    if (!OfTrade)
      for (const char* Field : kTradeFields) Table.SetNull(Field);
    Table.Post();
  }
}

TCustFund_Query FundQuery(const TCustomerItem& Customer, TDateTime EndDate, TDateTime StartDate) {
  TCustFund_Query Query;
  Query.CustId = Customer.CustId;
  Query.CompId = Customer.CompId;
  Query.CustiType = Customer.itype;
  Query.SubCust = 1;
  Query.dtStart = StartDate;
  Query.dtEnd = EndDate;
  return Query;
}

void PrepareCommonDatasets(TClientTrading& Trading, TSessionData& Session, TDateTime EndDate,
                           TDateTime StartDate, TReportData& Report) {
  Report.StartDt = StartDate;
  Report.EndDt = EndDate;
  AddRecord(OpenDataset(Report, "DBCompany", TCompanys::StatementColumns()), Session.RootCompany);
  // The account figures are added up from the positions the statement lists beside them.
  Session.Customer.RecalcTotals(false);
  AddRecord(OpenDataset(Report, "DBCustomer", TCustomers::StatementColumns()), Session.Customer);
  TCustFundSumms Summary;
  // The result is ignored: on failure the summary dataset gets whatever Summary holds.
  Trading.QueryFundSumms(FundQuery(Session.Customer, EndDate, StartDate), Summary);
  Summary.SaveToDataSet(OpenDataset(Report, "DBFundSummary", TCustFundSumms::StatementColumns()));
}

}  // namespace

void PrepareCustomerReport(TClientTrading& Trading, TSessionData& Session, TDateTime EndDate,
                           TDateTime StartDate, TReportData& Report) {
  Report.LayoutName = "qmx_RptCustSingle";
  PrepareCommonDatasets(Trading, Session, EndDate, StartDate, Report);

  TCustBill_Query Query;
  Query.CustId = Session.Customer.CustId;
  Query.CompId = Session.Customer.CompId;
  // Unlike FundQuery, the account type goes out as -1 here rather than the account's own itype.
  Query.CustiType = -1;
  Query.subCust = 1;
  Query.BillState = -1;
  Query.dtStart = StartDate;
  Query.dtEnd = EndDate;
  TCustHistorys Closed;
  Trading.QueryHistory(Query, Closed);
  TDataTable& History = OpenDataset(Report, "DBHistoryList", TCustHistorys::StatementColumns());
  Closed.SaveToDataSet(History);
  DescribeRows(History, Session.Products, "Symbol",
               [&History](int Row) { return double(History.AsInteger(Row, "Amount")); });
  History.SortBy({"CLOSEDT"});

  TDataTable& Open = OpenDataset(Report, "DBCustBills", TCustBills::StatementColumns());
  Session.Bills.SaveToDataSet(Open);
  DescribeRows(Open, Session.Products, "Symbol", [&Open](int Row) {
    // An open position counts only what is still open, for example an Amount of 100000 with 40000
    // closed shows the lots of 60000.
    return double(Open.AsInteger(Row, "Amount") - Open.AsInteger(Row, "CloseAmount"));
  });
  Open.SortBy({"dtOpen"});

  TDataTable& Pending = OpenDataset(Report, "DBCustPendBills", TCustBills::StatementColumns());
  Session.PendBills.SaveToDataSet(Pending);
  DescribeRows(Pending, Session.Products, "Symbol",
               [&Pending](int Row) { return double(Pending.AsInteger(Row, "Amount")); });
  Pending.SortBy({"dtOpen"});
}

void PrepareActivityReport(TClientTrading& Trading, TSessionData& Session, TDateTime EndDate,
                           TDateTime StartDate, TReportData& Report) {
  Report.LayoutName = "qmx_RptCustTrade";
  PrepareCommonDatasets(Trading, Session, EndDate, StartDate, Report);
  TCustFunds Funds;
  Trading.QueryFunds(FundQuery(Session.Customer, EndDate, StartDate), Funds);
  TDataTable& List = OpenDataset(Report, "DBFundList", TCustFunds::StatementColumns());
  Funds.SaveToDataSet(List);
  // This must run before DescribeRows, which replaces Symbol with the product name that FindItem
  // would then no longer match.
  DescribeFundRows(List, Session.Products);
  // The amount is always 0, so a TradeNum field, where the table has one, gets the lots of 0.
  DescribeRows(List, Session.Products, "Symbol", [](int) { return 0.0; });
  List.SortBy({"DTLOG"});
}
