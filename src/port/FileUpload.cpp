/*
 * Uploads one in-memory buffer by FTP or FTPS with libcurl on a worker thread, so the caller can
 * poll instead of waiting. Start fills the shared State and launches Run, which blocks inside curl
 * while ReadData feeds it bytes and Progress watches the cancel flag. Run then stores the outcome
 * under the mutex and clears m_bRunning as its last act. The worker holds a plain pointer to
 * State, so the destructor joins it before State can go.
 */
#include "port/FileUpload.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <thread>

#include <curl/curl.h>
#include <sys/stat.h>

namespace port {

namespace {

std::atomic<long> g_ConnectTimeout{30};
std::atomic<long> g_StallTimeout{60};

std::once_flag g_CurlInit;

}  // namespace

bool IsFileReadableByOthers(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return true;
  return (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

void SetUploadTimeoutsForTest(long connectSeconds, long stallSeconds) {
  g_ConnectTimeout = connectSeconds > 0 ? connectSeconds : 30;
  g_StallTimeout = stallSeconds > 0 ? stallSeconds : 60;
}

struct FileUpload::State {
  std::mutex m_Mutex;
  std::thread m_Thread;
  std::atomic<bool> m_bRunning{false};
  std::atomic<bool> m_bCancel{false};
  UploadOutcome m_Outcome;  // under the mutex
  UploadRequest m_Request;  // the worker's alone while it runs
  size_t m_ReadOffset = 0;
};

namespace {

// Each call hands curl the next piece and moves the offset on: with 10 bytes left and room for 4
// it copies 4, then 4, then 2. The 0 returned after that tells curl the data has ended.
size_t ReadData(char* buffer, size_t size, size_t count, void* user) {
  auto* state = static_cast<FileUpload::State*>(user);
  const std::vector<uint8_t>& data = state->m_Request.m_Data;
  size_t left = data.size() - state->m_ReadOffset;
  size_t n = std::min(left, size * count);
  if (n > 0) std::memcpy(buffer, data.data() + state->m_ReadOffset, n);
  state->m_ReadOffset += n;
  return n;
}

// A nonzero return makes curl abort the transfer, which Run reports as kFailed.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<FileUpload::State*>(user)->m_bCancel ? 1 : 0;
}

// Percent-encodes a path segment.
std::string Escape(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps bytes above 127 non-negative, as isalnum and the kHex index need. A
  // space becomes %20 and a '/' becomes %2F, so the name stays one segment.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void Run(FileUpload::State* state) {
  UploadOutcome outcome;
  outcome.m_Status = UploadStatus::kFailed;
  CURL* curl = curl_easy_init();
  char error[CURL_ERROR_SIZE] = {};
  if (curl) {
    const UploadRequest& r = state->m_Request;
    // A colon marks an IPv6 literal, which a URL needs in brackets: ::1 becomes [::1].
    std::string host = r.m_Host.find(':') != std::string::npos ? "[" + r.m_Host + "]" : r.m_Host;
    std::string url = r.m_Scheme + "://" + host;
    if (r.m_Port) url += ":" + std::to_string(r.m_Port);
    url += "/" + Escape(r.m_RemoteName);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    curl_easy_setopt(curl, CURLOPT_USERNAME, r.m_User.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, r.m_Password.c_str());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(r.m_Data.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadData);
    curl_easy_setopt(curl, CURLOPT_READDATA, state);
    // Unless this is 0, curl never calls Progress and a cancel goes unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, state);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // Keeps curl from using signals for its timeouts, which do not suit a multithreaded process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!r.m_CertificateFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, r.m_CertificateFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, g_ConnectTimeout.load());
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, g_StallTimeout.load());
    // Less than 1 byte a second for the whole stall time ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, g_StallTimeout.load());
    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.m_LastReplyCode);
    switch (code) {
      case CURLE_OK:
        outcome.m_Status = UploadStatus::kSucceeded;
        break;
      case CURLE_COULDNT_CONNECT:
      case CURLE_COULDNT_RESOLVE_HOST:
        outcome.m_Status = UploadStatus::kCouldNotConnect;
        break;
      case CURLE_UNSUPPORTED_PROTOCOL:
        outcome.m_Status = UploadStatus::kProtocolMissing;
        break;
      // Timeouts, refused logins and cancels keep the kFailed set at the top.
      default:
        break;
    }
    outcome.m_ErrorText = error[0] ? error : curl_easy_strerror(code);
    curl_easy_cleanup(curl);
  } else {
    outcome.m_ErrorText = "the transfer library could not start";
  }
  // The data and the account are not kept past the transfer.
  std::fill(state->m_Request.m_Password.begin(), state->m_Request.m_Password.end(), '\0');
  state->m_Request = UploadRequest();
  {
    std::lock_guard<std::mutex> lock(state->m_Mutex);
    state->m_Outcome = outcome;
  }
  // Comes last, so whoever sees false finds the outcome stored and the request cleared.
  state->m_bRunning = false;
}

}  // namespace

FileUpload::FileUpload() : m_pState(std::make_shared<State>()) {
  m_pState->m_Outcome.m_Status = UploadStatus::kNone;
}

FileUpload::~FileUpload() {
  Cancel();
  if (m_pState->m_Thread.joinable()) m_pState->m_Thread.join();
}

bool FileUpload::Start(UploadRequest request) {
  State& state = *m_pState;
  if (state.m_bRunning) return false;
  // A finished worker stays joinable, and assigning a new thread over it would terminate the
  // program.
  if (state.m_Thread.joinable()) state.m_Thread.join();
  std::call_once(g_CurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  state.m_Request = std::move(request);
  state.m_ReadOffset = 0;
  // An earlier Cancel leaves this set, and Progress would then abort the new transfer.
  state.m_bCancel = false;
  {
    std::lock_guard<std::mutex> lock(state.m_Mutex);
    state.m_Outcome = UploadOutcome();
    state.m_Outcome.m_Status = UploadStatus::kRunning;
  }
  // Set before the thread starts: done afterwards, it could overwrite the false of a worker that
  // had already finished.
  state.m_bRunning = true;
  state.m_Thread = std::thread(&Run, &state);
  return true;
}

bool FileUpload::IsRunning() const { return m_pState->m_bRunning; }

UploadOutcome FileUpload::Poll() {
  State& state = *m_pState;
  if (!state.m_bRunning && state.m_Thread.joinable()) state.m_Thread.join();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  return state.m_Outcome;
}

// Blocks until the worker ends, which is when curl next calls Progress or the transfer finishes by
// itself. A transfer that completed first still reports kSucceeded.
void FileUpload::Cancel() {
  m_pState->m_bCancel = true;
  if (m_pState->m_Thread.joinable()) m_pState->m_Thread.join();
}

}  // namespace port
