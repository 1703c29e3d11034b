/*
 * Sends the player data file over FTP or FTPS and reports the progress as text to scripts.
 * StartPlayerDataUpload saves the profile set, checks the settings, reads the file into a request
 * and hands it to FileUpload; PollPlayerDataUpload later turns the outcome into a result text. All
 * functions share the one SUploadState, which has no lock, so they belong on one thread. A
 * finished transfer counts as running until a poll takes its outcome, which is why both
 * expressions poll before they answer.
 */
#include "player/PlayerDataUpload.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/ProgramPaths.h"
#include "object/ClassInfo.h"
#include "player/PlayerProfileSet.h"
#include "port/FileUpload.h"
#include "port/ProfileFile.h"
#include "script/ExpressionValue.h"

namespace {

constexpr const char* kSection = "Player Data Upload";

struct SUploadState {
  // Set only once FileUpload has accepted a request; cleared by a poll that sees the end, or by
  // shutdown. While it is set, further starts are ignored.
  bool m_bInProgress = false;
  std::string m_Result;
  port::FileUpload m_Upload;
  std::string m_FolderForTest;
  std::time_t (*m_pClock)() = nullptr;

  ~SUploadState() { m_Upload.Cancel(); }
};

// A local static is built on first use, so the state is ready even for a call made during static
// initialisation.
SUploadState& State() {
  static SUploadState s_State;
  return s_State;
}

std::string Folder() {
  SUploadState& state = State();
  return state.m_FolderForTest.empty() ? GetModuleFolderText() : state.m_FolderForTest;
}

// "/games" and "/games/" both give "/games/Upload.CFG". An empty folder gives the bare name, which
// is relative to the current directory.
std::string InFolder(const char* name) {
  std::string folder = Folder();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + name;
}

// The loop variable is unsigned on purpose: as signed chars, bytes from 0x80 up would be negative
// and count as below 0x20, and accented names would be refused. Line breaks matter most here,
// since FTP commands end at one and a setting that held one could start a second command.
bool HasControlCharacters(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// A slash, an "@" or a bracket fails here, which is how ParseAddress turns down paths, accounts
// inside the address and bracketed IPv6 addresses.
bool IsHostName(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (unsigned char c : host)
    if (!std::isalnum(c) && c != '.' && c != '-') return false;
  return host.front() != '-' && host.front() != '.';
}

// host, host:port, ftp://host[:port][/] or ftps://host[:port][/]; nothing else.
bool ParseAddress(std::string address, port::UploadRequest& request, std::string& reason) {
  request.m_Scheme = "ftp";
  for (const char* scheme : {"ftp", "ftps"}) {
    std::string prefix = std::string(scheme) + "://";
    if (address.size() > prefix.size() && address.compare(0, prefix.size(), prefix) == 0) {
      request.m_Scheme = scheme;
      address.erase(0, prefix.size());
      if (!address.empty() && address.back() == '/') address.pop_back();
      break;
    }
  }
  // Without a colon find gives npos, and substr then takes the whole address as the host.
  size_t colon = address.find(':');
  std::string host = address.substr(0, colon);
  if (!IsHostName(host)) {
    reason = "the server address is not a host name, a host and port, or an ftp or ftps address without path";
    return false;
  }
  request.m_Host = host;
  // 0 stands for an address without a port. A written port of 0 is refused below, so the two
  // cannot be confused.
  request.m_Port = 0;
  if (colon != std::string::npos) {
    std::string digits = address.substr(colon + 1);
    uint32_t port = 0;
    for (char c : digits) {
      // Testing the value before each further digit keeps it from overflowing: it can reach 655359
      // at most. "70000" ends the loop as 70000 and is caught by the range check below; a longer
      // number is set to 0 here and caught there too.
      if (c < '0' || c > '9' || port > 65535) {
        port = 0;
        break;
      }
      port = port * 10 + static_cast<uint32_t>(c - '0');
    }
    if (digits.empty() || port == 0 || port > 65535) {
      reason = "the server address has no valid port";
      return false;
    }
    request.m_Port = port;
  }
  return true;
}

// The script sees one fixed text for every refusal, and the actual reason goes to stderr. The
// in-progress flag is left alone, so a new start can follow at once.
void Refuse(const std::string& reason) {
  State().m_Result = "Failed to run transfer script";
  std::fprintf(stderr, "Player data upload: %s\n", reason.c_str());
}

// Builds the name from the guid, the UTC time and the file part of the path. Guid 7, tm_year 124,
// tm_mon 2, day 5, 14:09 and "data/Player.dat" give "ID7-2403051409-Player.dat"; tm_mon counts
// from 0, hence the + 1.
std::string RemoteName(uint32_t guid, const std::string& path) {
  SUploadState& state = State();
  std::time_t now = state.m_pClock ? state.m_pClock() : std::time(nullptr);
  std::tm utc{};
  // gmtime may return null for a time it cannot express; the fields then stay zero. Its result is
  // copied because it points to storage that later calls reuse.
  if (std::tm* t = std::gmtime(&now)) utc = *t;
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char text[64];
  std::snprintf(text, sizeof(text), "ID%u-%02d%02d%02d%02d%02d-", guid, utc.tm_year % 100, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min);
  return text + name;
}

}  // namespace

void SetPlayerDataUploadFolderForTest(const std::string& folder) { State().m_FolderForTest = folder; }
void SetPlayerDataUploadClockForTest(std::time_t (*clock)()) { State().m_pClock = clock; }
bool IsPlayerDataUploadInProgress() { return State().m_bInProgress; }
const std::string& GetPlayerDataUploadResult() { return State().m_Result; }

void ShutDownPlayerDataUpload() {
  State().m_Upload.Cancel();
  State().m_bInProgress = false;
  State().m_Result.clear();
}

void StartPlayerDataUpload() {
  SUploadState& state = State();
  if (state.m_bInProgress) return;
  // What is sent is the profile set as it is now.
  CPlayerProfileSet* players = CPlayerProfileSet::GetInstance();
  if (players) players->Save();

  std::string settings = InFolder("Upload.CFG");
  bool found = false;
  port::UploadRequest request;
  std::string address = port::ReadProfileValue(kSection, "Server Address", settings.c_str(), &found);
  if (!found || address.empty()) return Refuse("no \"Server Address\" in Upload.CFG");
  request.m_User = port::ReadProfileValue(kSection, "User Name", settings.c_str(), &found);
  request.m_Password = port::ReadProfileValue(kSection, "Password", settings.c_str(), &found);
  request.m_CertificateFile = port::ReadProfileValue(kSection, "Certificate File", settings.c_str(), &found);
  // Only a file that holds a password has to be private; without one, wider read access is
  // accepted.
  if (!request.m_Password.empty() && port::IsFileReadableByOthers(settings))
    return Refuse("Upload.CFG holds a password but others may read it (make it readable by its owner only)");
  if (HasControlCharacters(address) || HasControlCharacters(request.m_User) ||
      HasControlCharacters(request.m_Password) || HasControlCharacters(request.m_CertificateFile))
    return Refuse("a setting in Upload.CFG holds control characters");
  std::string reason;
  if (!ParseAddress(address, request, reason)) return Refuse(reason);

  DString name;
  // The path stays empty without a profile set or a file name, and the check below then refuses
  // the upload.
  std::string path = players && players->GetFileName(name) ? std::string(name.GetText()) : std::string();
  std::ifstream file(path, std::ios::binary);
  if (path.empty() || !file) return Refuse("the player data file could not be read");
  // The whole file is taken into memory, so a save made during the transfer does not change what
  // is sent.
  request.m_Data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  request.m_RemoteName = RemoteName(players ? players->GetPlayerDataGuid() : 0, path);

  // Removed before the start, so that a log found afterwards belongs to this attempt.
  std::remove(InFolder("FTPScript.log").c_str());
  if (!state.m_Upload.Start(std::move(request))) return Refuse("a transfer is still running");
  state.m_Result = "File Transfer Pending...";
  state.m_bInProgress = true;
}

void PollPlayerDataUpload() {
  SUploadState& state = State();
  if (!state.m_bInProgress) return;
  port::UploadOutcome outcome = state.m_Upload.Poll();
  if (outcome.m_Status == port::UploadStatus::kRunning) return;
  state.m_bInProgress = false;
  std::string log = InFolder("FTPScript.log");
  switch (outcome.m_Status) {
    case port::UploadStatus::kSucceeded:
      state.m_Result = "Send Successful! Thank You!";
      break;
    case port::UploadStatus::kCouldNotConnect:
      state.m_Result = "FAILED: Could not Connect to Server - (Are you connected to the internet?)";
      break;
    case port::UploadStatus::kProtocolMissing:
      state.m_Result = "Could not find the FTP program - can not send automatically on this machine";
      break;
    // The one outcome that leaves a log: it returns early, past the removal at the end that the
    // other outcomes reach.
    default: {
      std::ofstream out(log, std::ios::trunc);
      out << outcome.m_ErrorText << "\nLast reply code: " << outcome.m_LastReplyCode << "\n";
      char text[1024];
      std::snprintf(text, sizeof(text), "Transfer Attempt Finished, Unknown Problem Occurred (error log: %s)",
                    log.c_str());
      state.m_Result = text;
      return;
    }
  }
  std::remove(log.c_str());
}

// Script vocabulary

CStatementFTPPlayerData::CStatementFTPPlayerData() { ConstructOwnProperties(); }
CStatementFTPPlayerData::~CStatementFTPPlayerData() { DestructOwnProperties(); }

void CStatementFTPPlayerData::Execute(ScriptExecutionContext& context) {
  // The statement does not wait for the transfer. It is finished before the upload starts, and the
  // script follows the progress through the two expressions.
  Finish(context);
  StartPlayerDataUpload();
}

void CStatementFTPPlayerData::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Player Data/FTP");
  info->SetOutsideReach(kReachUploads | kReachPlayerData | kReachRunsPrograms);
}

CExpressionIsFTPInProgress::CExpressionIsFTPInProgress() { ConstructOwnProperties(); }
CExpressionIsFTPInProgress::~CExpressionIsFTPInProgress() { DestructOwnProperties(); }

void CExpressionIsFTPInProgress::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  PollPlayerDataUpload();
  out.SetBool(IsPlayerDataUploadInProgress());
}

void CExpressionIsFTPInProgress::RegisterProperties(ClassInfo* info) { info->SetCategory("Player Data/FTP"); }

CExpressionFTPResultString::CExpressionFTPResultString() { ConstructOwnProperties(); }
CExpressionFTPResultString::~CExpressionFTPResultString() { DestructOwnProperties(); }

// Polls as well, so a script that reads only the text still sees the transfer end.
void CExpressionFTPResultString::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  PollPlayerDataUpload();
  out.SetString(GetPlayerDataUploadResult().c_str());
}

void CExpressionFTPResultString::RegisterProperties(ClassInfo* info) { info->SetCategory("Player Data/FTP"); }

IMPLEMENT_CLASS(CStatementFTPPlayerData, 1.0f, &CStatementFTPPlayerData::RegisterProperties);
IMPLEMENT_CLASS(CExpressionIsFTPInProgress, 1.0f, &CExpressionIsFTPInProgress::RegisterProperties);
IMPLEMENT_CLASS(CExpressionFTPResultString, 1.0f, &CExpressionFTPResultString::RegisterProperties);
