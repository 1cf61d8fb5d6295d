// Statement layout files as found in the program folder: any bytes either compile or are
// refused with a TReportLayoutError; what compiles runs over a small statement, where a name
// the data lacks is refused the same way, and every table row has one cell per column.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Public/DataTable.h"
#include "client/desk/reports/UReportLayout.h"
#include "client/session/UReportData.h"

namespace {

const TReportData& Statement() {
  static TReportData* Data = [] {
    auto* D = new TReportData;
    D->StartDt = 46000;
    D->EndDt = 46030.5;
    TDataTable& Customer = D->AddDataset("DBCustomer");
    Customer.AddField("CustId", TFieldType::String);
    Customer.AddField("Balance", TFieldType::Float);
    Customer.Open();
    Customer.Append();
    Customer.SetString("CustId", "100001");
    Customer.SetFloat("Balance", -1234.565);
    Customer.Post();
    TDataTable& Bills = D->AddDataset("DBCustBills");
    Bills.AddField("Symbol", TFieldType::String);
    Bills.AddField("itype", TFieldType::Integer);
    Bills.AddField("Qty", TFieldType::Integer);
    Bills.AddField("dUnit", TFieldType::Float);
    Bills.AddField("OpenPrice", TFieldType::Float);
    Bills.AddField("dtOpen", TFieldType::DateTime);
    Bills.Open();
    for (int I = 0; I < 3; ++I) {
      Bills.Append();
      Bills.SetString("Symbol", "EURUSD");
      Bills.SetInteger("itype", I % 2);
      Bills.SetInteger("Qty", I - 1);
      Bills.SetFloat("dUnit", I == 0 ? 0.01 : 0.0001);
      Bills.SetFloat("OpenPrice", 1.23456 * I);
      Bills.SetFloat("dtOpen", 46001.25 + I);
      Bills.Post();
    }
    TDataTable& Empty = D->AddDataset("DBFundList");
    Empty.AddField("Amount", TFieldType::Float);
    Empty.Open();
    return D;
  }();
  return *Data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  const std::string Text(reinterpret_cast<const char*>(Bytes), Size);
  try {
    const TReportOutput Output = TReportLayout::Compile(Text).Run(Statement());
    for (const TReportBlock& Block : Output.Blocks) {
      for (const auto& Row : Block.Rows)
        if (Row.size() != Block.Headers.size()) std::abort();
      if (!Block.Totals.empty() && Block.Totals.size() != Block.Headers.size()) std::abort();
    }
  } catch (const TReportLayoutError&) {
  }
  return 0;
}
