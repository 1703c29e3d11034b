// One file sent to an FTP server on a worker thread, with TLS whenever the server offers it
// and its certificate verified. The account goes to the transfer library alone: never into an
// address, a log, a file or a command line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace port {

struct UploadRequest {
  std::string m_Scheme = "ftp";  // "ftp" (TLS when offered) or "ftps" (implicit TLS)
  std::string m_Host;
  uint32_t m_Port = 0;  // 0: the scheme's own
  std::string m_User;
  std::string m_Password;
  std::string m_CertificateFile;  // trusted certificates in PEM; empty: the system's
  std::string m_RemoteName;
  std::vector<uint8_t> m_Data;
};

enum class UploadStatus {
  kNone,
  kRunning,
  kSucceeded,
  kCouldNotConnect,
  kProtocolMissing,
  kFailed,
};

struct UploadOutcome {
  UploadStatus m_Status = UploadStatus::kNone;
  std::string m_ErrorText;  // the library's message on failure
  long m_LastReplyCode = 0;
};

class FileUpload {
 public:
  FileUpload();
  ~FileUpload();  // cancels a running transfer and waits for its thread
  FileUpload(const FileUpload&) = delete;
  FileUpload& operator=(const FileUpload&) = delete;

  // False while one runs.
  bool Start(UploadRequest request);
  bool IsRunning() const;
  // The outcome once finished (kRunning while it runs); the thread is joined.
  UploadOutcome Poll();
  void Cancel();

  // What the worker thread shares with the game.
  struct State;

 private:
  std::shared_ptr<State> m_pState;
};

// Whether anyone but the file's owner may read it (true too when it cannot be checked).
bool IsFileReadableByOthers(const std::string& path);

// Tests shorten the connect and stall timeouts (seconds; 0 restores the defaults).
void SetUploadTimeoutsForTest(long connectSeconds, long stallSeconds);

}  // namespace port
