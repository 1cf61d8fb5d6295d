#include "updater/UUpdateEngine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <QProcess>
#include <QString>

#include "Public/DebugLog.h"
#include "Public/SoftDistribution.h"
#include "Public/ToolsUtils.h"
#include "updater/UFtpClient.h"
#include "updater/UUpdateItem.h"

namespace {

const char* const kFtpUser = "ftpacct";
const char* const kFtpPassword = "Jb4nqTe8wYx";
const char* const kLaunchSwitch = "-QMXUM";
const char* const kAdminProgram = "qmxadmin";
const char* const kManagerProgram = "qmxmanager";
const char* const kClientProgram = "qmxpro";

// Marks a download's temporary file, so that a run can tell what an interrupted one left.
const char* const kPartSuffix = ".qmxtum-part";
// Marks a file downloaded whole after the target had started, to be installed by the next run.
const char* const kStagedSuffix = ".qmxtum-new";

// An update list is a few records per file; anything near this size is not one.
constexpr int64_t kMaxUpdateListSize = 16 << 20;

std::string ProgramFile(const char* Name) {
#ifdef _WIN32
  return std::string(Name) + ".exe";
#else
  return Name;
#endif
}

bool WriteAll(int Fd, const char* Data, size_t Len) {
  while (Len > 0) {
    ssize_t Written = write(Fd, Data, Len);
    if (Written < 0 && errno == EINTR) continue;
    if (Written <= 0) return false;
    Data += Written;
    Len -= size_t(Written);
  }
  return true;
}

bool RemoveFile(const std::string& Name) {
  std::error_code Error;
  if (std::filesystem::remove(Name, Error)) return true;
  DebugLogFmt("Cannot delete %s", Name.c_str());
  return false;
}

mode_t DefaultFileMode() {
  mode_t Mask = umask(0);
  umask(Mask);
  return 0666 & ~Mask;
}

// A download's temporary file beside its target: closed and removed on every way out but the
// one that moves it into place.
class TPartFile {
 public:
  explicit TPartFile(const std::string& Target)
      : Name_(Target + ".XXXXXX" + kPartSuffix), Fd_(mkstemps(Name_.data(), int(strlen(kPartSuffix)))) {
    if (Fd_ < 0) Name_.clear();
  }
  ~TPartFile() {
    if (Fd_ >= 0) close(Fd_);
    if (!Name_.empty()) unlink(Name_.c_str());
  }
  TPartFile(const TPartFile&) = delete;
  TPartFile& operator=(const TPartFile&) = delete;

  bool Opened() const { return Fd_ >= 0; }
  int Fd() const { return Fd_; }
  const std::string& Name() const { return Name_; }
  bool Close() {
    const bool Ok = close(Fd_) == 0;
    Fd_ = -1;
    return Ok;
  }
  bool MoveTo(const std::string& Target) {
    if (rename(Name_.c_str(), Target.c_str()) != 0) return false;
    Name_.clear();
    return true;
  }

 private:
  std::string Name_;
  int Fd_;
};

// Fills Part from the server; true when it is complete and holds what the list says. A cut
// transfer, one longer than listed or a wrong file answer false, and the file in place stays.
// A list that gives no size (0) bounds the transfer by its rate and deadlines alone.
bool DownloadToPart(TFtpClient& Ftp, const std::string& Remote, const TUpdateItem& Item, mode_t Mode, TPartFile& Part) {
  if (!Part.Opened()) return false;
  const int Fd = Part.Fd();
  int64_t Written = 0;
  bool TooLong = false;
  bool Ok = Ftp.Get(Remote, [&](const char* Data, size_t Len) {
    Written += int64_t(Len);
    TooLong = Item.FileSize > 0 && Written > Item.FileSize;
    return !TooLong && WriteAll(Fd, Data, Len);
  });
  if (TooLong) DebugLogFmt("%s grows beyond the %d bytes the update list declares", Remote.c_str(), Item.FileSize);
  Ok = fchmod(Fd, Mode) == 0 && Ok;
  Ok = Part.Close() && Ok;
  if (Ok && !SameText(FileMD5(Part.Name()), Item.CheckSum)) {
    DebugLogFmt("%s does not match its checksum %s", Remote.c_str(), Item.CheckSum.c_str());
    return false;
  }
  return Ok;
}

bool HasSuffix(const std::filesystem::directory_entry& Entry, const char* Suffix) {
  const std::string Name = Entry.path().filename().string();
  const size_t Len = strlen(Suffix);
  std::error_code Error;
  return Entry.is_regular_file(Error) && Name.size() > Len && Name.compare(Name.size() - Len, Len, Suffix) == 0;
}

void InstallStaged(const std::filesystem::path& Staged) {
  std::filesystem::path Target = Staged;
  Target.replace_extension();  // the staged suffix is the name's last extension
  std::error_code Error;
  std::filesystem::rename(Staged, Target, Error);
  if (!Error) return;
  DebugLogFmt("Cannot install %s: %s", Staged.c_str(), Error.message().c_str());
  RemoveFile(Staged);
}

}  // namespace

TUpdateEngine::TUpdateEngine(const std::string& ProgramDir)
    : ProgramDir_(ProgramDir),
      FtpClient_(std::make_unique<TFtpClient>()),
      Distribution_(std::make_unique<TSoftDistribution>()),
      UpdateItems_(std::make_unique<TUpdateItems>()) {
  const std::string ManifestFile = JoinPath({ProgramDir_, "Distribution.dst"});
  if (!Distribution_->LoadFromFile(ManifestFile)) DebugLogFmt("%s does not decode", ManifestFile.c_str());
  FtpClient_->OnWork = [this] {
    StartTargetWhenDue();
    if (OnWork) OnWork();
  };
}

TUpdateEngine::~TUpdateEngine() = default;

bool TUpdateEngine::RunUpdate() {
  Running_ = true;
  TargetStarted_ = false;
  const auto Now = std::chrono::steady_clock::now();
  RunEnd_ = Now + RunDeadline;
  StartDue_ = Now + StartDeadline;
  FtpClient_->SetMinRate(MinBytesPerSecond, MinRateAfter);
  FinishEarlierRuns();
  bool Ok = false;
  try {
    Ok = CheckForUpdates() && DownloadAll();
  } catch (const std::exception& E) {
    DebugLogFmt("RunUpdate: %s", E.what());
  }
  Running_ = false;
  SetState(TUpdateState::Finished);
  return Ok;
}

bool TUpdateEngine::CheckForUpdates() {
  UpdateItems_->Clear();
  FtpClient_->Username = kFtpUser;
  FtpClient_->Password = kFtpPassword;
  FtpClient_->Host = Distribution_->UpdateHost;
  FtpClient_->Port = Distribution_->UpdatePort;
  SetState(TUpdateState::Checking);
  StartFileClock();
  if (!FtpClient_->Connect()) {
    DebugLogFmt("Update server %s:%d not reachable", FtpClient_->Host.c_str(), FtpClient_->Port);
    return false;
  }
  const std::string ListName = UpdateListName();
  const std::optional<int64_t> Size = FtpClient_->Size(ListName);
  if (Size && *Size <= 0) return true;
  std::string Block;
  if (!Size || *Size > kMaxUpdateListSize || !FtpClient_->Get(ListName, Block, kMaxUpdateListSize)) {
    DebugLogFmt("Update list %s not downloaded", ListName.c_str());
    return false;
  }
  // A list cut short or damaged is no list: none of it is applied.
  if (!UpdateItems_->LoadFromStream(Block)) {
    DebugLogFmt("Update list %s does not decode", ListName.c_str());
    UpdateItems_->Clear();
    return false;
  }
  return true;
}

bool TUpdateEngine::DownloadAll() {
  SetState(TUpdateState::Downloading);
  for (int I = 0; I < UpdateItems_->Count(); ++I)
    if (!UpdateFile(*UpdateItems_->Items(I))) return false;
  return true;
}

bool TUpdateEngine::UpdateFile(const TUpdateItem& Item) {
  if (!IsSafeLocalName(Item)) {
    DebugLogFmt("Refused update item outside the program folder: %s %s", Item.DesPath.c_str(),
                Item.FileName.c_str());
    return false;
  }
  StartFileClock();
  const std::string Remote = NormalizePath(Item.SourcePath + "/" + Item.FileName);
  const std::string Local = JoinPath({ProgramDir_, Item.DesPath, Item.FileName});
  mode_t Mode = DefaultFileMode();
  struct stat Info;
  const bool Installed = stat(Local.c_str(), &Info) == 0;
  if (Installed) {
    if (SameText(FileMD5(Local), Item.CheckSum)) return true;
    Mode = Info.st_mode & 07777;
  }
  const std::optional<int64_t> Size = FtpClient_->Size(Remote);
  // Only the server's own word that a file is gone removes it here; a lost line says nothing.
  if (!Size) {
    DebugLogFmt("No answer about %s", Remote.c_str());
    return false;
  }
  // Once the target runs, a file gone from the server goes at the next start: it may be in use.
  if (*Size <= 0) return !Installed || TargetStarted_ || RemoveFile(Local);
  // Whether the target has started is known only once the download is done.
  TPartFile Part(Local);
  if (DownloadToPart(*FtpClient_, Remote, Item, Mode, Part) && Part.MoveTo(TargetStarted_ ? Local + kStagedSuffix : Local))
    return true;
  DebugLogFmt("Download of %s failed", Remote.c_str());
  return false;
}

bool TUpdateEngine::LaunchTarget() {
  if (TargetStarted_) return true;
  const char* Target = ProgramExists(kAdminProgram)     ? kAdminProgram
                       : ProgramExists(kManagerProgram) ? kManagerProgram
                                                        : kClientProgram;
  const QString Program = QString::fromStdString(JoinPath({ProgramDir_, ProgramFile(Target)}));
  TargetStarted_ = QProcess::startDetached(Program, {kLaunchSwitch}, QString::fromStdString(ProgramDir_));
  if (!TargetStarted_) DebugLogFmt("Cannot start %s", Program.toLocal8Bit().constData());
  return TargetStarted_;
}

void TUpdateEngine::Abort() { FtpClient_->Abort(); }

void TUpdateEngine::StartFileClock() {
  FtpClient_->SetDeadline(std::min(RunEnd_, std::chrono::steady_clock::now() + FileDeadline));
}

// Past the deadline the installed target starts, once; the run goes on behind it.
void TUpdateEngine::StartTargetWhenDue() {
  if (!Running_ || std::chrono::steady_clock::now() < StartDue_) return;
  StartDue_ = std::chrono::steady_clock::time_point::max();
  if (LaunchTarget()) SetState(TUpdateState::TargetStarted);
}

// What earlier runs left beside their targets, anywhere in the program folder: the temporary
// files of downloads they did not finish go (a killed run cannot clean up after itself), and the
// files they staged, each complete and checked, take their places before the target starts.
void TUpdateEngine::FinishEarlierRuns() const {
  namespace fs = std::filesystem;
  std::vector<fs::path> Parts;
  std::vector<fs::path> Staged;
  std::error_code Error;
  fs::recursive_directory_iterator It(ProgramDir_, fs::directory_options::skip_permission_denied, Error);
  for (; !Error && It != fs::recursive_directory_iterator(); It.increment(Error)) {
    if (HasSuffix(*It, kPartSuffix)) Parts.push_back(It->path());
    if (HasSuffix(*It, kStagedSuffix)) Staged.push_back(It->path());
  }
  for (const fs::path& Part : Parts) RemoveFile(Part);
  for (const fs::path& File : Staged) InstallStaged(File);
}

void TUpdateEngine::SetState(TUpdateState State) {
  if (OnStateChanged) OnStateChanged(State);
}

std::string TUpdateEngine::UpdateListName() const {
  if (ProgramExists(kAdminProgram)) return Distribution_->AdminUpdateFile;
  if (ProgramExists(kClientProgram)) return Distribution_->ClientUpdateFile;
  return Distribution_->ManageUpdateFile;
}

bool TUpdateEngine::ProgramExists(const char* Name) const {
  std::error_code Error;
  return std::filesystem::exists(JoinPath({ProgramDir_, ProgramFile(Name)}), Error);
}
