/*
 * Downloads files from an FTP server through libcurl's multi interface, so each request is a loop
 * of short polls that calls OnWork in between and can be cut by Abort, the deadline or a low rate.
 * Connect sets every option once on a single easy handle, and Size and Get reuse it through
 * Perform, which swaps only the URL and the no-body flag. During one Get, Sink_ points at a
 * counting wrapper that WriteData calls, and the count feeds the rate check.
 */
#include "updater/UFtpClient.h"

#include <curl/curl.h>

#include "Public/DebugLog.h"

namespace {

// A poll slice short enough that the window never looks frozen during a transfer.
constexpr int kWorkIntervalMs = 50;
// A dead server is given up on rather than waited for forever.
constexpr long kConnectTimeoutS = 30;
constexpr long kResponseTimeoutS = 60;
// With the one-byte limit set in Connect, a transfer that stays below a byte a second this long is
// dropped by libcurl.
constexpr long kStalledTimeS = 60;

size_t WriteData(char* Data, size_t Size, size_t Count, void* User) {
  // User is the address of Sink_, so the callback sees whatever sink Get has installed. Answering
  // 0 instead of Len makes libcurl stop with a write error, which Perform reports as Failed.
  auto* Sink = *static_cast<const std::function<bool(const char*, size_t)>**>(User);
  size_t Len = Size * Count;
  // A size query hands its header lines here too; they are not file data.
  if (!Sink) return Len;
  return (*Sink)(Data, Len) ? Len : 0;
}

}  // namespace

struct TFtpClient::TCurl {
  TCurl() : Multi(curl_multi_init()), Easy(curl_easy_init()) {}
  ~TCurl() {
    curl_easy_cleanup(Easy);
    curl_multi_cleanup(Multi);
  }
  CURLM* Multi;
  CURL* Easy;
};

TFtpClient::TFtpClient() : Curl_(std::make_unique<TCurl>()) {}

TFtpClient::~TFtpClient() = default;

bool TFtpClient::Connect() {
  // Fresh handles mean no earlier connection carries over, and Connected_ stays false if the login
  // fails.
  Disconnect();
  Aborted_ = false;
  CURL* Easy = Curl_->Easy;
  curl_easy_setopt(Easy, CURLOPT_USERNAME, Username.c_str());
  curl_easy_setopt(Easy, CURLOPT_PASSWORD, Password.c_str());
  curl_easy_setopt(Easy, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(Easy, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
  curl_easy_setopt(Easy, CURLOPT_PROXY, "");
  // Plain PASV: the IPv4 passive command every server knows.
  curl_easy_setopt(Easy, CURLOPT_FTP_USE_EPSV, 0L);
  curl_easy_setopt(Easy, CURLOPT_TRANSFERTEXT, 0L);
  curl_easy_setopt(Easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(Easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
  curl_easy_setopt(Easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, kResponseTimeoutS);
  curl_easy_setopt(Easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(Easy, CURLOPT_LOW_SPEED_TIME, kStalledTimeS);
  curl_easy_setopt(Easy, CURLOPT_WRITEFUNCTION, &WriteData);
  curl_easy_setopt(Easy, CURLOPT_WRITEDATA, &Sink_);
  // An empty name gives the root URL, so this request only logs in.
  Connected_ = Perform("", true) == TOutcome::Done;
  return Connected_;
}

void TFtpClient::Disconnect() {
  Curl_ = std::make_unique<TCurl>();
  Connected_ = false;
}

std::optional<int64_t> TFtpClient::Size(const std::string& RemoteName) {
  if (!Connected_) return std::nullopt;
  switch (Perform(RemoteName, true)) {
    case TOutcome::Missing:
      return -1;
    case TOutcome::Failed:
      return std::nullopt;
    case TOutcome::Done:
      break;
  }
  curl_off_t Len = -1;
  if (curl_easy_getinfo(Curl_->Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Len) != CURLE_OK) return std::nullopt;
  return Len;
}

bool TFtpClient::Get(const std::string& RemoteName,
                     const std::function<bool(const char*, size_t)>& Sink) {
  if (!Connected_) return false;
  Received_ = 0;
  const std::function<bool(const char*, size_t)> Counted = [this, &Sink](const char* Data, size_t Len) {
    Received_ += int64_t(Len);
    return Sink(Data, Len);
  };
  // Sink_ is cleared before Counted goes out of scope, so later size queries see no sink.
  Sink_ = &Counted;
  bool Ok = Perform(RemoteName, false) == TOutcome::Done;
  Sink_ = nullptr;
  return Ok;
}

bool TFtpClient::Get(const std::string& RemoteName, std::string& Dest, int64_t MaxLen) {
  Dest.clear();
  return Get(RemoteName, [&Dest, MaxLen](const char* Data, size_t Len) {
    // Example: MaxLen 100 with 90 bytes held and a 20-byte chunk gives 110 > 100, so the transfer
    // fails.
    if (int64_t(Dest.size() + Len) > MaxLen) return false;
    Dest.append(Data, Len);
    return true;
  });
}

TFtpClient::TOutcome TFtpClient::Perform(const std::string& RemoteName, bool NoBody) {
  if (Aborted_ || TClock::now() >= Deadline_) return TOutcome::Failed;
  CURLM* Multi = Curl_->Multi;
  CURL* Easy = Curl_->Easy;
  curl_easy_setopt(Easy, CURLOPT_URL, Url(RemoteName).c_str());
  curl_easy_setopt(Easy, CURLOPT_NOBODY, NoBody ? 1L : 0L);
  curl_multi_add_handle(Multi, Easy);
  // Only a finished transfer replaces this value, so leaving the loop by abort, deadline, low rate
  // or a multi error ends as Failed.
  CURLcode Result = CURLE_ABORTED_BY_CALLBACK;
  int Running = 1;
  const TClock::time_point Start = TClock::now();
  // The rate check runs only while a sink is set, that is during Get.
  while (!Aborted_ && TClock::now() < Deadline_ && !(Sink_ && TooSlow(Start)) &&
         curl_multi_perform(Multi, &Running) == CURLM_OK) {
    if (Running == 0) {
      int Queued = 0;
      while (CURLMsg* Msg = curl_multi_info_read(Multi, &Queued))
        if (Msg->msg == CURLMSG_DONE) Result = Msg->data.result;
      break;
    }
    curl_multi_poll(Multi, nullptr, 0, kWorkIntervalMs, nullptr);
    if (OnWork) OnWork();
  }
  // The easy handle must leave the multi handle before the next Perform adds it again.
  curl_multi_remove_handle(Multi, Easy);
  switch (Result) {
    case CURLE_OK:
      return TOutcome::Done;
    // The server's own answer: no such file (550 to SIZE or RETR), no such folder (550 to CWD).
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
      return TOutcome::Missing;
    default:
      return TOutcome::Failed;
  }
}

bool TFtpClient::TooSlow(TClock::time_point Start) const {
  const auto Ran = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - Start);
  // Example: 1024 bytes a second, 20000 ms run, 15000 bytes received: 15000000 < 20480000, so it
  // is too slow.
  if (MinBytesPerSecond_ <= 0 || Ran < MinRateAfter_ || Received_ * 1000 >= MinBytesPerSecond_ * Ran.count())
    return false;
  DebugLogFmt("Transfer below %lld bytes a second: %lld bytes in %lld ms", static_cast<long long>(MinBytesPerSecond_),
              static_cast<long long>(Received_), static_cast<long long>(Ran.count()));
  return true;
}

std::string TFtpClient::Url(const std::string& RemoteName) const {
  std::string Url = "ftp://" + Host + ":" + std::to_string(Port) + "/";
  std::string Segment;
  bool First = true;
  auto Flush = [&] {
    if (Segment.empty()) return;
    char* Escaped = curl_easy_escape(Curl_->Easy, Segment.data(), int(Segment.size()));
    Url += (First ? "" : "/") + std::string(Escaped ? Escaped : "");
    curl_free(Escaped);
    Segment.clear();
    First = false;
  };
  for (char C : RemoteName) {
    if (C == '/' || C == '\\')
      Flush();
    else
      Segment += C;
  }
  Flush();
  return Url;
}
