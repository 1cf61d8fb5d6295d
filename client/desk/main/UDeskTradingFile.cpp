#include "client/desk/main/UDeskTradingFile.h"

#include <QString>

#include "Public/AnsiCodec.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/main/UDeskJournal.h"
#include "client/model/USYSResources.h"

namespace {

enum { tfFault, tfNotSaved };
const char* const kTexts[][2] = {
    {"TradingFileFault", "交易设置文件: %1"},
    {"TradingFileNotSaved", "交易设置未能保存: %1"},
};

}  // namespace

TDeskTradingFile::TDeskTradingFile(const std::string& CustId, TSYSResources& Resources, TDeskJournal& Journal)
    : Files_(TAccountFiles::DefaultRoot(), QString::fromStdString(CustId).toInt()), Journal_(Journal) {
  for (const auto& [Key, Default] : kTexts) Texts_ << GbkToQString(Resources.GetText("TradingFile", Key, Utf8ToGbk(Default)));
  QString Complaint;
  const QJsonObject Object = Files_.ReadObject(TTradingSettings::FileName, TTradingSettings::MaxFileBytes, Complaint);
  if (!Complaint.isEmpty()) Journal_.Add(Texts_[tfFault].arg(Complaint));
  QStringList Faults;
  Settings_ = TTradingSettings::FromJson(Object, Faults);
  if (Faults.isEmpty()) return;
  // The file is kept aside as the trader left it, and what passed its checks is written in its place,
  // so that the next start finds it.
  Journal_.Add(Texts_[tfFault].arg(Files_.SetAside(TTradingSettings::FileName, Faults.join(QStringLiteral("; ")))));
  Save();
}

void TDeskTradingFile::Save() {
  QString Error;
  if (!Files_.WriteObject(TTradingSettings::FileName, Settings_.ToJson(), Error)) Journal_.Add(Texts_[tfNotSaved].arg(Error));
}
