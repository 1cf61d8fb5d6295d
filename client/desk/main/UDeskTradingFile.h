// The account's trading switches on disk ("trading.json"): read when the main window opens,
// written at every change. A file that cannot be read, or whose fields are refused, is set aside
// and told in the journal, as one that cannot be written; none of it stops the desk.
#pragma once

#include <QStringList>
#include <string>

#include "client/model/UAccountFiles.h"
#include "client/model/UTradingSettings.h"

class TDeskJournal;
class TSYSResources;

class TDeskTradingFile {
 public:
  TDeskTradingFile(const std::string& CustId, TSYSResources& Resources, TDeskJournal& Journal);

  TTradingSettings& Settings() { return Settings_; }
  void Save();

 private:
  TAccountFiles Files_;
  TDeskJournal& Journal_;
  QStringList Texts_;
  TTradingSettings Settings_;
};
