/*
 * Turns the JSON object of an alerts file into a TAlertsFile and back. Parse fills a fresh object
 * and copies it over the caller's only when every flag and every alert has passed, so one bad
 * entry rejects the whole file. Absent flags keep their defaults, and an absent alert list reads
 * as none. ToJson writes the same keys with the same word tables, so what it writes parses again.
 */
#include "client/model/UAlertsFile.h"

#include <QJsonArray>
#include <cmath>

namespace {

// Far above any price a dealer quotes; a level beyond it is a broken file.
constexpr double kMaxPrice = 1e9;

// A word's position is the enum value in both directions, so reordering either table changes what
// existing files mean.
const char* const kSides[] = {"bid", "ask"};
const char* const kWhens[] = {"above", "below"};

// An absent key keeps Value and succeeds; a present one must be a JSON boolean, so "mute": 1
// fails.
bool ReadBool(const QJsonObject& Object, const char* Key, bool& Value, QString& Why) {
  const QJsonValue V = Object.value(QLatin1String(Key));
  if (V.isUndefined()) return true;
  if (!V.isBool()) {
    Why = QStringLiteral("\"%1\" is not true or false").arg(Key);
    return false;
  }
  Value = V.toBool();
  return true;
}

// The index of Value's text among Words, or -1.
template <size_t N>
int WordIndex(const QJsonValue& Value, const char* const (&Words)[N]) {
  for (size_t I = 0; I < N; ++I)
    if (Value.isString() && Value.toString() == QLatin1String(Words[I])) return int(I);
  return -1;
}

// Only printable ASCII without spaces is allowed, so a missing symbol, which reads as empty, is
// refused, and so is "A B".
bool ValidSymbol(const QString& Symbol) {
  if (Symbol.isEmpty() || Symbol.size() > TAlertsFile::kMaxSymbol) return false;
  for (const QChar C : Symbol)
    if (C.unicode() < 0x21 || C.unicode() > 0x7e) return false;
  return true;
}

bool ReadAlert(const QJsonValue& Value, TPriceAlert& Alert, QString& Why) {
  if (!Value.isObject()) {
    Why = QStringLiteral("not an object");
    return false;
  }
  const QJsonObject O = Value.toObject();
  const QString Symbol = O.value(QLatin1String("symbol")).toString();
  if (!ValidSymbol(Symbol)) {
    Why = QStringLiteral("no symbol of 1 to %1 printable characters").arg(TAlertsFile::kMaxSymbol);
    return false;
  }
  const int Side = WordIndex(O.value(QLatin1String("side")), kSides);
  const int When = WordIndex(O.value(QLatin1String("when")), kWhens);
  if (Side < 0 || When < 0) {
    Why = QStringLiteral("\"side\" is not bid or ask, or \"when\" not above or below");
    return false;
  }
  const QJsonValue Price = O.value(QLatin1String("price"));
  // Any JSON number passes isDouble; 0 and kMaxPrice itself are refused, and so is a quoted "1.5".
  if (!Price.isDouble() || !std::isfinite(Price.toDouble()) || Price.toDouble() <= 0 ||
      Price.toDouble() >= kMaxPrice) {
    Why = QStringLiteral("\"price\" is not a number above 0 and below %1").arg(kMaxPrice);
    return false;
  }
  Alert.Symbol = Symbol.toStdString();
  Alert.Side = TPriceAlert::TSide(Side);
  Alert.When = TPriceAlert::TWhen(When);
  Alert.Price = Price.toDouble();
  // repeat and armed are optional and keep TPriceAlert's starting values when absent; Alert may be
  // partly filled on failure, but Parse then discards it.
  return ReadBool(O, "repeat", Alert.Repeat, Why) && ReadBool(O, "armed", Alert.Armed, Why);
}

}  // namespace

bool TAlertsFile::Parse(const QJsonObject& Object, TAlertsFile& File, QString& Why) {
  TAlertsFile Read;
  if (!ReadBool(Object, "mute", Read.Muted, Why) || !ReadBool(Object, "marginSound", Read.MarginSound, Why))
    return false;
  const QJsonValue Alerts = Object.value(QLatin1String("alerts"));
  if (!Alerts.isUndefined() && !Alerts.isArray()) {
    Why = QStringLiteral("\"alerts\" is not a list");
    return false;
  }
  const QJsonArray List = Alerts.toArray();
  // The count is checked before any alert is read.
  if (size_t(List.size()) > TPriceAlerts::kMaxAlerts) {
    Why = QStringLiteral("more than %1 alerts").arg(TPriceAlerts::kMaxAlerts);
    return false;
  }
  for (qsizetype I = 0; I < List.size(); ++I) {
    TPriceAlert Alert;
    if (!ReadAlert(List[I], Alert, Why)) {
      // Prefixes the 1-based position: a bad price in the third entry reads "alert 3: "price" is
      // not ...".
      Why = QStringLiteral("alert %1: %2").arg(I + 1).arg(Why);
      return false;
    }
    Read.Alerts.push_back(Alert);
  }
  File = std::move(Read);
  return true;
}

QJsonObject TAlertsFile::ToJson() const {
  QJsonArray List;
  for (const TPriceAlert& A : Alerts)
    List.append(QJsonObject{{"symbol", QString::fromStdString(A.Symbol)},
                            {"side", kSides[A.Side]},
                            {"when", kWhens[A.When]},
                            {"price", A.Price},
                            {"repeat", A.Repeat},
                            {"armed", A.Armed}});
  return QJsonObject{{"mute", Muted}, {"marginSound", MarginSound}, {"alerts", List}};
}
