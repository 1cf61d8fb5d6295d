// The data behind the two printed account statements: named tables and report variables, handed
// to whatever renders the layout.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Public/DataTable.h"
#include "Public/PropTable.h"

class TClientTrading;
class TSessionData;

struct TReportData {
  std::string LayoutName;
  // In the order the layout expects them.
  std::vector<std::pair<std::string, std::unique_ptr<TDataTable>>> Datasets;
  TDateTime StartDt = 0;  // report variable "startdt"
  TDateTime EndDt = 0;    // report variable "enddt"

  TDataTable* Dataset(const std::string& Name) const;
  TDataTable& AddDataset(const std::string& Name);
};

// The customer statement ("qmx_RptCustSingle") and the activity statement ("qmx_RptCustTrade")
// of the session's account for a period: the period's trades and funds are queried, the open
// positions and orders are those the session holds now.
void PrepareCustomerReport(TClientTrading& Trading, TSessionData& Session, TDateTime EndDate,
                           TDateTime StartDate, TReportData& Report);
void PrepareActivityReport(TClientTrading& Trading, TSessionData& Session, TDateTime EndDate,
                           TDateTime StartDate, TReportData& Report);
