// The account's trading switches file: whatever a damaged disk or a hand leaves in
// "trading.json". What reads keeps its bounds (at most the stops the file may hold, each a valid
// ticket once with a distance in range, no one-click without its confirmation), and what the desk
// writes back reads the same again without a fault.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cstdlib>
#include <set>
#include <string>

#include "client/model/UTradingSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // The desk reads no more of the file than this.
  if (Size > size_t(TTradingSettings::MaxFileBytes)) return 0;
  const QJsonDocument Document =
      QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));
  if (!Document.isObject()) return 0;
  QStringList Faults;
  const TTradingSettings Read = TTradingSettings::FromJson(Document.object(), Faults);
  if (Read.OneClick && !Read.OneClickConfirmed) std::abort();
  if (Read.TrailingStops.size() > size_t(TTradingSettings::MaxTrailingStops)) std::abort();
  std::set<std::string> Tickets;
  for (const TTrailingStop& Stop : Read.TrailingStops) {
    if (!TTradingSettings::ValidTicket(Stop.BillId) || !TTradingSettings::ValidPoints(Stop.Points)) std::abort();
    if (!Tickets.insert(Stop.BillId).second) std::abort();
  }
  QStringList Again;
  const QByteArray Written = QJsonDocument(Read.ToJson()).toJson();
  if (!(TTradingSettings::FromJson(QJsonDocument::fromJson(Written).object(), Again) == Read) || !Again.isEmpty())
    std::abort();
  return 0;
}
