// The updater's FTP client: passive mode over IPv4, binary transfers, never resumed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
  // The size of a remote file, or -1 when the server does not report one (missing file).
  int64_t Size(const std::string& RemoteName);
  // Hands the file's bytes to Sink as they arrive; Sink answers false to stop the transfer.
  bool Get(const std::string& RemoteName, const std::function<bool(const char*, size_t)>& Sink);
  // The whole file into Dest; a file longer than MaxLen fails.
  bool Get(const std::string& RemoteName, std::string& Dest, int64_t MaxLen);

  // Stops the running transfer; every later operation fails until the next Connect.
  void Abort() { Aborted_ = true; }
  bool Aborted() const { return Aborted_; }

 private:
  struct TCurl;
  bool Perform(const std::string& RemoteName, bool NoBody);
  std::string Url(const std::string& RemoteName) const;

  std::unique_ptr<TCurl> Curl_;
  const std::function<bool(const char*, size_t)>* Sink_ = nullptr;
  bool Connected_ = false;
  bool Aborted_ = false;
};
