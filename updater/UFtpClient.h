// The updater's FTP client: passive mode over IPv4, binary transfers, never resumed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TFtpClient {
 public:
  TFtpClient();
  ~TFtpClient();
  TFtpClient(const TFtpClient&) = delete;
  TFtpClient& operator=(const TFtpClient&) = delete;

  std::string Host;
  int Port = 21;
  std::string Username;
  std::string Password;
  // Raised repeatedly while an operation waits on the network, so the caller can keep its
  // window alive (and call Abort) in the middle of a transfer.
  std::function<void()> OnWork;

  // Connects and logs in.
  bool Connect();
  bool Connected() const { return Connected_; }
  void Disconnect();

  // Remote names are relative to the login folder; "\" and "/" both separate folders.
  // The size of a remote file, -1 when the server answers that it has no such file or folder,
  // nothing when no answer came (no connection, aborted, deadline passed).
  std::optional<int64_t> Size(const std::string& RemoteName);
  // Hands the file's bytes to Sink as they arrive; Sink answers false to stop the transfer.
  bool Get(const std::string& RemoteName, const std::function<bool(const char*, size_t)>& Sink);
  // The whole file into Dest; a file longer than MaxLen fails.
  bool Get(const std::string& RemoteName, std::string& Dest, int64_t MaxLen);

  // Stops the running transfer; every later operation fails until the next Connect.
  void Abort() { Aborted_ = true; }
  bool Aborted() const { return Aborted_; }

  using TClock = std::chrono::steady_clock;
  // Every operation, connecting included, fails once this moment has passed.
  void SetDeadline(TClock::time_point Deadline) { Deadline_ = Deadline; }
  // A download that has run for After and brought less than BytesPerSecond on average since it
  // began fails: a line that trickles would otherwise hold the transfer until the deadline.
  // 0 bytes a second checks nothing.
  void SetMinRate(int64_t BytesPerSecond, std::chrono::milliseconds After) {
    MinBytesPerSecond_ = BytesPerSecond;
    MinRateAfter_ = After;
  }

 private:
  struct TCurl;
  enum class TOutcome { Done, Missing, Failed };
  TOutcome Perform(const std::string& RemoteName, bool NoBody);
  bool TooSlow(TClock::time_point Start) const;
  std::string Url(const std::string& RemoteName) const;

  std::unique_ptr<TCurl> Curl_;
  const std::function<bool(const char*, size_t)>* Sink_ = nullptr;
  bool Connected_ = false;
  bool Aborted_ = false;
  TClock::time_point Deadline_ = TClock::time_point::max();
  int64_t MinBytesPerSecond_ = 0;
  std::chrono::milliseconds MinRateAfter_{0};
  int64_t Received_ = 0;  // by the running download
};
