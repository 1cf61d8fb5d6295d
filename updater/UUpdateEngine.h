// One update run without a window: the update list from the dealer's FTP server, the program
// folder brought up to date from it, and the target program started. Whoever shows the run
// listens to its state changes.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class TFtpClient;
class TSoftDistribution;
class TUpdateItem;
class TUpdateItems;

enum class TUpdateState { Checking, Downloading, Finished };

class TUpdateEngine {
 public:
  // ProgramDir is the folder to keep up to date: the manifest's, the update list's files'
  // and the started program's. Throws when its "Distribution.dst" cannot be loaded.
  explicit TUpdateEngine(const std::string& ProgramDir);
  ~TUpdateEngine();
  TUpdateEngine(const TUpdateEngine&) = delete;
  TUpdateEngine& operator=(const TUpdateEngine&) = delete;

  std::function<void(TUpdateState)> OnStateChanged;
  // Raised repeatedly while the run waits on the network, so a window can stay alive and
  // call Abort in the middle of a transfer.
  std::function<void()> OnWork;

  // How long one file (the update list among them) and the whole run may take before they
  // count as failed, so that a trickling line cannot keep the program from starting.
  std::chrono::milliseconds FileDeadline = std::chrono::minutes(10);
  std::chrono::milliseconds RunDeadline = std::chrono::minutes(30);

  // Removes what an interrupted run left behind, checks, downloads and reports Finished
  // however that went; answers whether the folder is up to date. Starting the target is
  // left to the caller.
  bool RunUpdate();
  bool CheckForUpdates();
  bool DownloadAll();
  bool UpdateFile(const TUpdateItem& Item);
  // Starts the installed target program with the launch switch; false when it cannot start.
  bool LaunchTarget();

  // Fails the running transfer; the run goes on to its end and reports Finished.
  void Abort();
  bool Running() const { return Running_; }

  const TSoftDistribution& Distribution() const { return *Distribution_; }

 private:
  void SetState(TUpdateState State);
  void StartFileClock();
  void RemoveLeftovers() const;
  std::string UpdateListName() const;
  bool ProgramExists(const char* Name) const;

  std::string ProgramDir_;
  std::unique_ptr<TFtpClient> FtpClient_;
  std::unique_ptr<TSoftDistribution> Distribution_;
  std::unique_ptr<TUpdateItems> UpdateItems_;
  bool Running_ = false;
  std::chrono::steady_clock::time_point RunEnd_;
};
