// What "alerts.json" holds for an account: the price alerts and the sound switches. Read with
// every field checked, so that a file written by hand or by anyone else is taken whole or not
// at all.
#pragma once

#include <QJsonObject>
#include <QString>
#include <vector>

#include "client/model/UPriceAlerts.h"

struct TAlertsFile {
  static constexpr const char* kName = "alerts.json";
  static constexpr qint64 kMaxBytes = 256 * 1024;
  // The longest symbol a quote can carry.
  static constexpr int kMaxSymbol = 8;

  std::vector<TPriceAlert> Alerts;
  bool Muted = false;
  bool MarginSound = true;

  // False with Why when any field is missing where it is needed, of the wrong type or out of
  // range; File is left as it was then.
  static bool Parse(const QJsonObject& Object, TAlertsFile& File, QString& Why);
  QJsonObject ToJson() const;
};
