// The data behind the two printed account statements: named tables and report variables, handed
// to whatever renders the layout.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Public/DataTable.h"
#include "Public/PropTable.h"

struct TReportData {
  std::string LayoutName;
  // In the order the layout expects them.
  std::vector<std::pair<std::string, std::unique_ptr<TDataTable>>> Datasets;
  TDateTime StartDt = 0;  // report variable "startdt"
  TDateTime EndDt = 0;    // report variable "enddt"

  TDataTable* Dataset(const std::string& Name) const;
  TDataTable& AddDataset(const std::string& Name);
};
