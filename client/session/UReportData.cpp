#include "client/session/UReportData.h"

#include "Public/ToolsUtils.h"

TDataTable* TReportData::Dataset(const std::string& Name) const {
  for (const auto& [DatasetName, Table] : Datasets)
    if (SameText(DatasetName, Name)) return Table.get();
  return nullptr;
}

TDataTable& TReportData::AddDataset(const std::string& Name) {
  Datasets.emplace_back(Name, std::make_unique<TDataTable>());
  return *Datasets.back().second;
}
