/*
 * Reads and writes the account's trading switches and trailing stops as a JSON object. FromJson
 * starts from default settings and fills them field by field. It adds one line to Faults for each
 * refusal instead of giving up, so a file with one bad entry still yields the rest. ValidTicket
 * and ValidPoints hold the bounds that both FromJson and SetTrailing apply, so stops read from
 * disk and stops added in the program obey the same rules. FindTrailing, SetTrailing and
 * RemoveTrailing match tickets by exact, case-sensitive equality.
 */
#include "client/model/UTradingSettings.h"

#include <QJsonArray>
#include <QJsonValue>
#include <algorithm>
#include <cmath>

namespace {

// Keys of the file; FromJson and ToJson share them, so what one writes the other reads.
const QString kOneClick = QStringLiteral("oneClick");
const QString kConfirmed = QStringLiteral("oneClickConfirmed");
const QString kTrailing = QStringLiteral("trailingStops");
const QString kTicket = QStringLiteral("ticket");
const QString kPoints = QStringLiteral("points");

// A missing switch is off; any other type is refused.
bool ReadSwitch(const QJsonObject& Object, const QString& Key, QStringList& Faults) {
  const QJsonValue Value = Object.value(Key);
  // An absent key gives false without a fault; a key of the wrong type gives false with one.
  if (Value.isUndefined()) return false;
  if (Value.isBool()) return Value.toBool();
  Faults << QStringLiteral("\"%1\" is not true or false").arg(Key);
  return false;
}

// JSON numbers are doubles: a distance must be a whole number within the bounds.
bool ReadPoints(const QJsonValue& Value, int& Points) {
  if (!Value.isDouble()) return false;
  const double Number = Value.toDouble();
  // Whole numbers only: 12.0 passes as 12, while 12.5 and infinity are refused. The bound check
  // below keeps the int conversion in range.
  if (!std::isfinite(Number) || Number != std::floor(Number)) return false;
  if (Number < 1 || Number > TTradingSettings::MaxPoints) return false;
  Points = int(Number);
  return true;
}

}  // namespace

bool TTradingSettings::ValidTicket(const std::string& BillId) {
  // Checks each char on its own, so any byte outside ASCII letters, digits, '-' and '_' refuses
  // the ticket; an empty ticket or one of 33 chars is refused too.
  if (BillId.empty() || BillId.size() > size_t(MaxTicketChars)) return false;
  return std::all_of(BillId.begin(), BillId.end(), [](char C) {
    return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '-' || C == '_';
  });
}

TTradingSettings TTradingSettings::FromJson(const QJsonObject& Object, QStringList& Faults) {
  TTradingSettings Settings;
  Settings.OneClick = ReadSwitch(Object, kOneClick, Faults);
  // Read even when one-click is off, so a confirmation given earlier survives the switch being
  // turned off.
  Settings.OneClickConfirmed = ReadSwitch(Object, kConfirmed, Faults);
  // A switch that is on was confirmed when it was turned on: an unconfirmed one stays off.
  if (Settings.OneClick && !Settings.OneClickConfirmed) {
    Faults << QStringLiteral("\"%1\" is on without \"%2\": left off").arg(kOneClick, kConfirmed);
    Settings.OneClick = false;
  }
  // A missing list is no fault: the settings keep an empty one.
  const QJsonValue Trailing = Object.value(kTrailing);
  if (Trailing.isUndefined()) return Settings;
  if (!Trailing.isArray()) {
    Faults << QStringLiteral("\"%1\" is not a list").arg(kTrailing);
    return Settings;
  }
  const QJsonArray Entries = Trailing.toArray();
  for (qsizetype I = 0; I < Entries.size(); ++I) {
    // Counts the stops kept, not the entries seen, so refused entries use up none of the places.
    // The fault is written only when an entry remains after 500 were kept.
    if (int(Settings.TrailingStops.size()) == MaxTrailingStops) {
      Faults << QStringLiteral("\"%1\" holds more than %2 entries: the rest are left out").arg(kTrailing).arg(MaxTrailingStops);
      break;
    }
    // A non-object entry becomes an empty object, so it reaches the ticket check below with an
    // empty ticket and is refused there.
    const QJsonObject Entry = Entries.at(I).toObject();
    const QJsonValue Ticket = Entry.value(kTicket);
    TTrailingStop Stop;
    Stop.BillId = Ticket.isString() ? Ticket.toString().toStdString() : std::string();
    const bool Read = ValidTicket(Stop.BillId) && ReadPoints(Entry.value(kPoints), Stop.Points);
    if (!Read) {
      Faults << QStringLiteral("trailing stop %1 is not a ticket with a distance of 1 to %2 points").arg(I + 1).arg(MaxPoints);
      continue;
    }
    // The first entry with a ticket wins; later entries with the same ticket are reported and
    // skipped.
    if (Settings.FindTrailing(Stop.BillId)) {
      Faults << QStringLiteral("trailing stop %1 repeats ticket %2").arg(I + 1).arg(QString::fromStdString(Stop.BillId));
      continue;
    }
    Settings.TrailingStops.push_back(Stop);
  }
  return Settings;
}

QJsonObject TTradingSettings::ToJson() const {
  QJsonArray Trailing;
  for (const TTrailingStop& Stop : TrailingStops)
    Trailing.append(QJsonObject{{kTicket, QString::fromStdString(Stop.BillId)}, {kPoints, Stop.Points}});
  // All three keys are always written, the list even when it is empty.
  return QJsonObject{{kOneClick, OneClick}, {kConfirmed, OneClickConfirmed}, {kTrailing, Trailing}};
}

const TTrailingStop* TTradingSettings::FindTrailing(const std::string& BillId) const {
  const auto Found = std::find_if(TrailingStops.begin(), TrailingStops.end(),
                                  [&](const TTrailingStop& Stop) { return Stop.BillId == BillId; });
  return Found == TrailingStops.end() ? nullptr : &*Found;
}

bool TTradingSettings::SetTrailing(const std::string& BillId, int Points) {
  // The checks come before the search, so an invalid ticket is refused even if it is already
  // listed.
  if (!ValidTicket(BillId) || !ValidPoints(Points)) return false;
  for (TTrailingStop& Stop : TrailingStops)
    if (Stop.BillId == BillId) {
      Stop.Points = Points;
      return true;
    }
  // An existing ticket was updated above even when the list is full; only a new ticket needs a
  // free place.
  if (int(TrailingStops.size()) >= MaxTrailingStops) return false;
  TrailingStops.push_back({BillId, Points});
  return true;
}

bool TTradingSettings::RemoveTrailing(const std::string& BillId) {
  // erase_if returns how many entries it removed, so the result is true when any entry matched.
  return std::erase_if(TrailingStops, [&](const TTrailingStop& Stop) { return Stop.BillId == BillId; }) > 0;
}
