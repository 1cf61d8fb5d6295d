// What the one-click trading and trailing-stop tests share: an account's main window over the
// dealer simulator, the account's trading switches ("trading.json") cleared before each test, the
// admin control's prices and positions, and the window's journal, notice and language.
#pragma once

#include <QJsonObject>
#include <QStringList>
#include <memory>
#include <string>

#include "DeskSim.h"

class QAction;
class TCustBillItem;

class TTradingDesk : public TDealerSimSuite {
 protected:
  static void SetUpTestSuite() { StartDealer(); }
  void SetUp() override;
  void TearDown() override;
  // Removes the account's "trading.json": its next window starts with everything off.
  static void ForgetTradingFile(const std::string& Account);

  // Logs Account in, in Language when one is given ("English", "Simplified"), and opens the window.
  void Open(const char* Account = kDemoAccount, const char* Language = nullptr);
  // The main window closed and opened again over the same session, as after a restart of the desk.
  void Reopen();
  // Sets the dealer's bid and waits until the window's product shows it.
  bool Quote(const char* Symbol, double Bid);
  // Opens a position through the admin control; its ticket once the window's list holds it.
  std::string AdminOpen(const char* Symbol, const char* Side, int Lots);
  TCustBillItem* Position(const std::string& Ticket) const;
  int PositionCount() const;
  QAction* Action(const char* Name) const;
  // The journal's lines, newest first.
  QStringList Journal() const;
  // The notice on show, or empty.
  QString Notice() const;
  // The account's "trading.json" as the desk wrote it.
  QJsonObject TradingFile() const;
  // Takes the session down with the dealer refusing the login again, until the returned guard goes.
  std::shared_ptr<void> LoseSession();

  std::string Account_;
  std::unique_ptr<TAppDM> DM_;
  std::unique_ptr<TfrmExplorer> Window_;
};
