// One update run without a window: the update list from the dealer's FTP server, the program
// folder brought up to date from it, and the target program started. Whoever shows the run
// listens to its state changes.
//
// A run holds the target's start for StartDeadline at most. Past it the installed target is
// started (TargetStarted) and the run goes on behind it; what it downloads from then on waits
// beside its file under a staged name and is installed when the next run begins, before the
// target starts again. A download in progress is a temporary file until it is complete and
// matches the list: a run cut anywhere never installs half a file.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class TFtpClient;
class TSoftDistribution;
class TUpdateItem;
class TUpdateItems;

enum class TUpdateState { Checking, Downloading, TargetStarted, Finished };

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

  // The limits of a run, all in one place; tests set short ones.
  // How long the run may hold the target's start.
  std::chrono::milliseconds StartDeadline = std::chrono::seconds(60);
  // How long one file (the update list among them) and the whole run may take before they
  // count as failed.
  std::chrono::milliseconds FileDeadline = std::chrono::minutes(10);
  std::chrono::milliseconds RunDeadline = std::chrono::minutes(30);
  // A transfer that has run MinRateAfter with less than MinBytesPerSecond on average fails: a
  // trickling line would otherwise hold it until its deadline.
  int64_t MinBytesPerSecond = 1024;
  std::chrono::milliseconds MinRateAfter = std::chrono::seconds(20);

  // Finishes what earlier runs left (removes their temporary files, installs what they staged),
  // checks, downloads and reports Finished however that went; answers whether the folder is up
  // to date. Starting the target is left to the caller, unless the start deadline passed.
  bool RunUpdate();
  bool CheckForUpdates();
  bool DownloadAll();
  // A download stops as soon as it grows beyond the item's FileSize: the list's word, not the
  // server's answer to the size query, bounds what is written.
  bool UpdateFile(const TUpdateItem& Item);
  // Starts the installed target program with the launch switch, unless this run has started it
  // already; false when it cannot start.
  bool LaunchTarget();

  // Fails the running transfer; the run goes on to its end and reports Finished.
  void Abort();
  bool Running() const { return Running_; }

  const TSoftDistribution& Distribution() const { return *Distribution_; }

 private:
  void SetState(TUpdateState State);
  void StartFileClock();
  void StartTargetWhenDue();
  void FinishEarlierRuns() const;
  std::string UpdateListName() const;
  bool ProgramExists(const char* Name) const;

  std::string ProgramDir_;
  std::unique_ptr<TFtpClient> FtpClient_;
  std::unique_ptr<TSoftDistribution> Distribution_;
  std::unique_ptr<TUpdateItems> UpdateItems_;
  bool Running_ = false;
  bool TargetStarted_ = false;
  std::chrono::steady_clock::time_point RunEnd_;
  std::chrono::steady_clock::time_point StartDue_ = std::chrono::steady_clock::time_point::max();
};
