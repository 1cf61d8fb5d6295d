// The client's data module: owns every long-lived object of a run, logs in over the dealer's
// server pairs and network lines, downloads the account and tears everything down in order.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class TSoftDistribution;
class TClientConfig;
class TSYSResources;
class TSessionData;
class TTickContainer;
class TClientTrading;
class TTickUpdateObserver;

class TAppDM : public QObject {
  Q_OBJECT

 public:
  using TStartEvent = std::function<void(int Max)>;
  using TProgressEvent = std::function<void(int Step)>;
  using TDoneEvent = std::function<void()>;

  // ProgramDir is the folder of the running program: manifest, configuration, language files
  // and the updater live there.
  TAppDM(const std::string& ProgramDir, bool DebugMode, QObject* Parent = nullptr);
  ~TAppDM() override;

  const std::string ProgramDir;
  std::string ManifestFile;  // "Distribution.dst" in ProgramDir unless a caller chooses another
  const bool DebugMode;
  bool DebugFlag = false;
  int CachedLine = 0;

  std::unique_ptr<TSoftDistribution> Distribution;
  std::unique_ptr<TClientConfig> Config;
  std::unique_ptr<TSYSResources> Resources;
  std::unique_ptr<TTickContainer> TickContainer;
  // The account's records and lists; created with the trading operations and outliving them.
  std::unique_ptr<TSessionData> Session;
  std::unique_ptr<TClientTrading> Trading;

  void DataModuleCreate();
  void DataModuleDestroy();
  void LoadSettings();
  void ReplaceUpdater();

  bool Login(const std::string& CustId, const std::string& Password, std::string& ErrorText,
             int& ServerIndex, int& NetLine, int AccountType);
  bool DownloadAccount(std::string& ErrorText, const TProgressEvent& OnProgress = {},
                       const TDoneEvent& OnDone = {}, const TStartEvent& OnStart = {});
  bool ProbeLine(const std::string& HostA, const std::string& HostB, int& Line, int Port);
  bool PingHost(const std::string& Host, int Port);
  void SetServer(const std::string& Host, int TradePort, int TickPort, const std::string& DataHost,
                 int DataPort);
  bool ConnectDefault(std::string& ErrorText);
  void RegisterObservers();
  void StartQuotes(bool Start);
  // What follows the login and the account download, for every client alike: the lists follow
  // the quotes (Viewer too, when there is one), the quote stream starts, the dealer starts its
  // pushes, and the account is read once more. False, with the reason, when that reading fails.
  bool StartSession(TTickUpdateObserver* Viewer, std::string& ErrorText);
  bool RefreshAccount();

 signals:
  // The server told the client to end; the owner of the main loop ends it.
  void OnServerExit();

 private:
  struct TServerPair;
  TServerPair Pair(int Number) const;
  bool PairConfigured(int Number) const;
  std::string DataHostOf(int Line) const;
  bool Probe(const std::string& Host, int Port, int& Millis);
  bool ChooseLine(int AccountType, int& Line, std::string& ErrorText);
  bool ProbePass(int& Line);
  bool LoginOnPair(int Number, int Line, int& ErrorCode);
  bool LoginLive(int Line, std::string& ErrorText, int& ServerIndex);
  std::string LoginFailureText(int Code) const;
  void FilterProducts();
};
