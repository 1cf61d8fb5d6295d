// "alerts.json" as found on disk: any bytes are read without a crash, the file is taken whole or
// refused with a reason, and what is taken writes back to a file that reads the same.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>

#include "client/model/UAlertsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (qint64(Size) > TAlertsFile::kMaxBytes) return 0;  // the desk reads no more than this
  const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
  const QJsonDocument Document = QJsonDocument::fromJson(Bytes);
  if (!Document.isObject()) return 0;
  TAlertsFile File;
  QString Why;
  if (!TAlertsFile::Parse(Document.object(), File, Why)) {
    if (Why.isEmpty() || !File.Alerts.empty()) std::abort();
    return 0;
  }
  if (File.Alerts.size() > TPriceAlerts::kMaxAlerts) std::abort();
  for (const TPriceAlert& Alert : File.Alerts)
    if (Alert.Symbol.empty() || Alert.Symbol.size() > size_t(TAlertsFile::kMaxSymbol) || !(Alert.Price > 0))
      std::abort();
  TAlertsFile Again;
  const QJsonObject Written = QJsonDocument::fromJson(QJsonDocument(File.ToJson()).toJson()).object();
  if (!TAlertsFile::Parse(Written, Again, Why) || !(Again.Alerts == File.Alerts) || Again.Muted != File.Muted ||
      Again.MarginSound != File.MarginSound)
    std::abort();
  return 0;
}
