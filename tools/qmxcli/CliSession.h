// One console session on the client's controller: log in, run one command, print its result as
// aligned text or JSON.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <string>

#include "client/session/UOrderResult.h"

class TAppDM;
class TCustBillItem;
struct TOrderInput;

struct TCliOptions {
  std::string Host;  // empty: the servers of the manifest
  int Port = 0;
  int TickPort = 0;
  std::string Manifest;
  std::string Account;
  std::string Password;
  int AccountType = 0;
  bool Json = false;
  QStringList Command;  // the command word and its arguments
  QString From, To;     // yyyy-MM-dd
  double Stop = 0, Limit = 0;
  bool HasStop = false, HasLimit = false;
  std::string NewPassword;
  std::string Name;
};

class TCliSession : public TOrderResultReceiver {
 public:
  explicit TCliSession(const TCliOptions& Options);
  ~TCliSession() override;

  // The process exit code: 0 on success.
  int Run();

  void DoOrderResult(const TOrderResult& Result) override;

 private:
  int Fail(const std::string& Text);
  // The failure of a request that got no answer in time, in the terminal's words.
  int FailNoAnswer();
  bool LogIn();
  bool ConnectOnly();
  int Dispatch();

  int ShowAccount();
  int ShowProducts();
  int StreamQuotes();
  int ShowBills(bool Pending);
  int ShowHistory();
  int ShowFunds();
  int MarketOrder(bool Buy);
  int PendingOrder();
  int ClosePosition();
  int ModifyBill();
  int CancelOrder();
  int CloseAllPositions();
  int RegisterNewAccount();
  int ChangeOwnPassword();

  TOrderInput OrderInput(int Side, const QString& Lots) const;
  bool FillOrder(TCustBillItem& Bill, const TOrderInput& Input, const QString& Symbol, std::string& ErrorText);
  TCustBillItem* FindBill(const std::string& BillId, bool& Pending);
  // Kind names the result; the price is shown to Symbol's decimals.
  int AwaitOrderResult(const std::string& Kind, const std::string& Symbol);
  void Print(const QJsonArray& Rows, const QStringList& Columns);
  void Print(const QJsonObject& Row, const QStringList& Columns);

  TCliOptions Options_;
  std::unique_ptr<TAppDM> DM_;
  bool ResultSeen_ = false;
  TOrderResult Result_;
  bool ServerExit_ = false;
};
