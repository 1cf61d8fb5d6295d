// The dealer simulator as a child process on loopback ports of its own choosing, with its
// admin control.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

class DealerSim {
 public:
  // Extra arguments go after the defaults (a fresh in-memory book, quotes every 100 ms).
  explicit DealerSim(const QStringList& Extra = {});
  ~DealerSim();

  bool Started() const { return TradePort > 0; }
  // One admin line and its one-line answer.
  std::string Admin(const std::string& Line);

  int TradePort = 0;
  int QuotePort = 0;
  int AdminPort = 0;

 private:
  QTemporaryDir Data_;
  QProcess Process_;
};
