// The account's trading switches the desk keeps beside the dealer's books ("trading.json"): the
// one-click switch with the trader's confirmation of it, and the trailing stops the terminal runs.
// Read field by field, each field checked, so that a file edited by hand or damaged on disk
// gives back what it still holds and says what it refused.
#pragma once

#include <QJsonObject>
#include <QStringList>
#include <string>
#include <vector>

// A trailing stop: the position it follows, by ticket, and its distance in points (units of the
// product's last decimal).
struct TTrailingStop {
  std::string BillId;
  int Points = 0;

  bool operator==(const TTrailingStop&) const = default;
};

class TTradingSettings {
 public:
  static constexpr const char* FileName = "trading.json";
  // Bounds of what a file may hold; beyond them an entry is refused.
  static constexpr qint64 MaxFileBytes = 64 * 1024;
  static constexpr int MaxTrailingStops = 500;
  static constexpr int MaxTicketChars = 32;
  static constexpr int MaxPoints = 1000000;

  bool OneClick = false;
  // The trader confirmed once that one-click trading sends orders without a dialog.
  bool OneClickConfirmed = false;
  std::vector<TTrailingStop> TrailingStops;

  bool operator==(const TTradingSettings&) const = default;

  // What Object holds that passes its checks; each refusal adds a line to Faults.
  static TTradingSettings FromJson(const QJsonObject& Object, QStringList& Faults);
  QJsonObject ToJson() const;

  // A ticket as the dealer writes them: 1 to MaxTicketChars letters, digits, '-' or '_'.
  static bool ValidTicket(const std::string& BillId);
  static bool ValidPoints(int Points) { return Points >= 1 && Points <= MaxPoints; }

  const TTrailingStop* FindTrailing(const std::string& BillId) const;
  // Sets or changes the trailing stop of BillId; false when the ticket or distance is invalid or
  // the list is full.
  bool SetTrailing(const std::string& BillId, int Points);
  // False when BillId had none.
  bool RemoveTrailing(const std::string& BillId);
};
