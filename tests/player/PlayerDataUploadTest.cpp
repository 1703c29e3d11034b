/*
 * Runs the player data upload from script statement to received file, against a Python FTP server
 * started as a child process on the loopback address. UploadFixture points the upload at a test
 * folder, a fixed clock, short timeouts and its own profile set, and withdraws them afterwards. A
 * test normally starts FtpServer first, because Settings needs its port for Upload.CFG, then
 * executes the statement and polls the two script expressions until the transfer has ended. What
 * arrived is read from the server's home folder, and the written files, captured output and
 * command line are searched for the password.
 */
#include "player/PlayerDataUpload.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "player/PlayerProfileSet.h"
#include "port/FileUpload.h"
#include "script/ExpressionValue.h"
#include "support/TestSupport.h"

namespace {

// A loopback FTP server: the account comes on standard input, the port goes to standard
// output. Modes: plain; "banner" answers with a banner holding "226 " and refuses the login;
// "silent" accepts and never answers; "tls" offers TLS with a certificate it makes for
// 127.0.0.1 and writes to cert.pem.
const char kServer[] = R"PY(
import os, socket, sys, time
mode, home = sys.argv[1], sys.argv[2]
user = sys.stdin.readline().rstrip("\n")
password = sys.stdin.readline().rstrip("\n")
if mode == "silent":
    s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(5)
    print(s.getsockname()[1], flush=True)
    held = []
    while True:
        c, _ = s.accept(); held.append(c)
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.servers import FTPServer
from pyftpdlib.handlers import FTPHandler
handler = FTPHandler
if mode == "tls":
    from OpenSSL import crypto
    from pyftpdlib.handlers import TLS_FTPHandler
    key = crypto.PKey(); key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509(); cert.get_subject().CN = "127.0.0.1"; cert.set_serial_number(1)
    cert.gmtime_adj_notBefore(-60); cert.gmtime_adj_notAfter(3600)
    cert.set_issuer(cert.get_subject()); cert.set_pubkey(key)
    cert.add_extensions([crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1"),
                         crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE")])
    cert.sign(key, "sha256")
    certfile = os.path.join(home, "..", "cert.pem")
    with open(certfile, "wb") as f:
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))
    handler = TLS_FTPHandler
    handler.certfile = certfile
    handler.tls_control_required = False
    handler.tls_data_required = False
auth = DummyAuthorizer()
if mode == "banner":
    handler.banner = "226 Transfer complete"
    auth.add_user(user, password + "-other", home, perm="elradfmw")
else:
    auth.add_user(user, password, home, perm="elradfmw")
handler.authorizer = auth
class Logged(handler):
    def on_login(self, username):
        with open(os.path.join(home, "..", "login.txt"), "w") as f:
            f.write("tls" if getattr(self, "_ssl_established", False) else "plain")
Logged.authorizer = auth
server = FTPServer(("127.0.0.1", 0), Logged)
print(server.address[1], flush=True)
server.serve_forever()
)PY";

// The searches for a leaked password look for exactly these bytes, so the text must be one that
// does not turn up anywhere by chance.
constexpr const char* kPassword = "s3cret-Pa55";

// The fixed moment makes the remote file name predictable: it appears there as 0612251430, two
// digits each for year, month, day, hour and minute.
std::time_t FakeClock() { return 1167057000; }  // 14:30 UTC on 25 December 2006

// Owns one server process for the length of a scope. The constructor returns only after the server
// has printed its port or has ended, so a test can connect at once.
class FtpServer {
 public:
  FtpServer(const std::string& folder, const char* mode) {
    // The unnamed stream is closed at the end of the statement, so the script is complete on disk
    // before the child starts to read it.
    std::ofstream(folder + "/server.py") << kServer;
    std::filesystem::create_directories(folder + "/home");
    // The first pipe carries the account to the child's standard input, the second brings the port
    // back from its standard output.
    int in[2], out[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    m_Pid = fork();
    if (m_Pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      std::string script = folder + "/server.py", home = folder + "/home";
      execl("/usr/bin/python3", "python3", script.c_str(), mode, home.c_str(), static_cast<char*>(nullptr));
      // Reached only when Python could not be started. _exit leaves without running the exit
      // handlers and buffer flushes the child inherited from the test program.
      _exit(127);
    }
    close(in[0]);
    // The parent has to give up its copy of the write end. Otherwise the read loop below would
    // wait forever when the child ends without printing a port.
    close(out[1]);
    // Two lines for the script's two readline calls. Going through the pipe keeps the password out
    // of the child's command line and out of server.py.
    std::string account = std::string("player\n") + kPassword + "\n";
    EXPECT_EQ(write(in[1], account.data(), account.size()), static_cast<ssize_t>(account.size()));
    close(in[1]);
    // The port is read byte by byte up to the line end. If the child ended early, the line stays
    // empty, atoi gives 0 and the check below reports it.
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    m_Port = std::atoi(line.c_str());
    EXPECT_GT(m_Port, 0) << "the FTP server did not start (python3-pyftpdlib and python3-openssl needed)";
  }
  ~FtpServer() {
    // The test matters when fork failed: m_Pid is then -1, and kill with -1 would signal every
    // process this user may signal. After the signal, waitpid collects the child so that it does
    // not remain as a zombie.
    if (m_Pid > 0) {
      kill(m_Pid, SIGTERM);
      waitpid(m_Pid, nullptr, 0);
    }
  }
  int m_Port = 0;
  pid_t m_Pid = -1;
};

// Binding to port 0 lets the system choose a free port, and getsockname reads which one it was.
// After the close nobody listens there, so a connection to it is refused.
int ClosedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return ntohs(address.sin_port);
}

class UploadFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Root = m_Folder.Path();
    SetPlayerDataUploadFolderForTest(m_Root);
    SetPlayerDataUploadClockForTest(&FakeClock);
    // The upload saves and sends the run's profile set: here the test's, in the test's folder.
    m_Players.m_PlayerDataGuid = 123;
    m_Players.AddPlayer(DString("Ann"));
    // The fixture only lends its member to the global access point, so TearDown has to take it
    // back before m_Players is destroyed.
    CPlayerProfileSet::SetInstanceForTest(&m_Players);
    // The short limits let a transfer to the server that never answers end well within the ten
    // seconds that Finish waits.
    port::SetUploadTimeoutsForTest(2, 2);
    const char* tmp = std::getenv("TMPDIR");
    // Recorded separately because an unset variable and an empty one are different states, and
    // TearDown has to restore the right one.
    m_bHadTmpDir = tmp != nullptr;
    if (tmp) m_OldTmpDir = tmp;
    std::filesystem::create_directories(m_Root + "/tmp");
    setenv("TMPDIR", (m_Root + "/tmp").c_str(), 1);
  }
  void TearDown() override {
    // Comes first, so that a transfer still pending is ended before the profile set, folder and
    // clock it was given are withdrawn.
    ShutDownPlayerDataUpload();
    if (m_bHadTmpDir) {
      setenv("TMPDIR", m_OldTmpDir.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    CPlayerProfileSet::SetInstanceForTest(nullptr);
    SetPlayerDataUploadFolderForTest("");
    SetPlayerDataUploadClockForTest(nullptr);
    port::SetUploadTimeoutsForTest(0, 0);
  }
  // Writes a complete Upload.CFG, replacing an earlier one. The certificate line appears only when
  // a path is given, and the default mode 0600 is one the upload accepts.
  void Settings(const std::string& address, const std::string& certificate = "", int mode = 0600) {
    std::string path = m_Root + "/Upload.CFG";
    std::ofstream(path) << "[Player Data Upload]\r\nServer Address=" << address << "\r\nUser Name=player\r\n"
                        << "Password=" << kPassword << "\r\n"
                        << (certificate.empty() ? "" : "Certificate File=" + certificate + "\r\n");
    // Set explicitly because the mode of a newly created file depends on the umask, and a file
    // that already exists would keep its old mode.
    chmod(path.c_str(), static_cast<mode_t>(mode));
  }
  // Evaluates the two expressions until the upload is no longer pending.
  std::string Finish() {
    ScriptExecutionContext context;
    CExpressionIsFTPInProgress running;
    CExpressionFTPResultString result;
    CExpressionValue value;
    // At most 1000 polls of 10 ms, about ten seconds. A transfer that hangs longer makes the test
    // fail on the pending text instead of blocking the run.
    for (int i = 0; i < 1000; ++i) {
      running.Evaluate(context, value);
      if (!value.IsTrue()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.Evaluate(context, value);
    return value.GetText().GetText();
  }
  std::string Run() {
    CStatementFTPPlayerData statement;
    ScriptExecutionContext context;
    statement.Execute(context);
    return Finish();
  }
  // The name joins the GUID 123 from SetUp with the fake clock's time, so it changes when either
  // of them does.
  std::string Received() {
    std::ifstream file(m_Root + "/home/ID123-0612251430-Player.dat", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    // The stream is false only when the file could not be opened. An upload that arrived empty
    // therefore gives an empty text and stays distinguishable from one that did not arrive.
    return file ? bytes.str() : "(nothing)";
  }
  bool Saved() const { return std::filesystem::exists(PlayerFile()); }
  std::string PlayerFile() const { return m_Root + "/" + CPlayerProfileSet::kFileName; }
  std::string PlayerBytes() {
    std::ifstream file(PlayerFile(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  // Fails when the password shows in a file of the folders the game writes: its own folder and,
  // through TMPDIR, the temporary folder of this test alone (other programs' temporary files,
  // a compiler's among them, may hold anything).
  void ExpectPasswordNowhere() {
    std::error_code error;
    for (auto& entry : std::filesystem::recursive_directory_iterator(m_Root, error)) {
      std::error_code ignored;
      if (!entry.is_regular_file(ignored) || entry.path().filename() == "Upload.CFG" ||
          entry.path().filename() == "server.py")
        continue;
      std::ifstream file(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << file.rdbuf();
      EXPECT_EQ(bytes.str().find(kPassword), std::string::npos) << entry.path();
    }
    // On Linux this holds the arguments of the running process, so a password placed in them would
    // show up here.
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::stringstream bytes;
    bytes << cmdline.rdbuf();
    EXPECT_EQ(bytes.str().find(kPassword), std::string::npos);
  }

  testsupport::TempDataFolder m_Folder;
  std::string m_Root;
  std::string m_OldTmpDir;
  CPlayerProfileSet m_Players;
  bool m_bHadTmpDir = false;
};

TEST_F(UploadFixture, SendsTheJustSavedPlayerDataUnderItsRemoteName) {
  ScriptExecutionContext context;
  CExpressionValue value;
  CExpressionFTPResultString result;
  CExpressionIsFTPInProgress running;
  result.Evaluate(context, value);
  EXPECT_STREQ(value.GetText().GetText(), "");
  running.Evaluate(context, value);
  EXPECT_FALSE(value.IsTrue());

  FtpServer server(m_Root, "plain");
  Settings("127.0.0.1:" + std::to_string(server.m_Port));
  // Adding Ann in SetUp may already have written the file. With it removed, finding it later
  // proves that the statement itself saved before sending.
  std::filesystem::remove(PlayerFile());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  CStatementFTPPlayerData statement;
  statement.Execute(context);
  // Execute returns while the transfer is still running, so the pending text must be visible
  // immediately.
  EXPECT_EQ(GetPlayerDataUploadResult(), "File Transfer Pending...");
  std::string finished = Finish();
  std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_EQ(finished, "Send Successful! Thank You!");
  ASSERT_TRUE(Saved());
  EXPECT_NE(PlayerBytes().find("Ann"), std::string::npos);
  EXPECT_EQ(Received(), PlayerBytes());
  EXPECT_EQ(out.find(kPassword), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(m_Root + "/FTPScript.log"));
  ExpectPasswordNowhere();
}

TEST_F(UploadFixture, FailuresAreReportedFromTheTransfersOwnResult) {
  {
    // The banner begins with the reply code that FTP uses for a completed transfer. Looking for
    // that number anywhere in the server's answers would turn this refused login into a success.
    FtpServer server(m_Root, "banner");  // "226 " in the banner, the login refused
    Settings("ftp://127.0.0.1:" + std::to_string(server.m_Port) + "/");
    std::string result = Run();
    std::string log = m_Root + "/FTPScript.log";
    EXPECT_EQ(result, "Transfer Attempt Finished, Unknown Problem Occurred (error log: " + log + ")");
    EXPECT_TRUE(std::filesystem::exists(log));
    EXPECT_EQ(Received(), "(nothing)");
  }
  Settings("127.0.0.1:" + std::to_string(ClosedPort()));
  EXPECT_EQ(Run(), "FAILED: Could not Connect to Server - (Are you connected to the internet?)");
  // The log from the refused login existed a moment ago in the same folder. Its absence shows that
  // a new run clears the old log and that a failed connection writes none.
  EXPECT_FALSE(std::filesystem::exists(m_Root + "/FTPScript.log"));
  ExpectPasswordNowhere();
}

TEST_F(UploadFixture, SecondExecuteWhilePendingNeitherSavesNorSends) {
  FtpServer server(m_Root, "silent");
  Settings("127.0.0.1:" + std::to_string(server.m_Port));
  CStatementFTPPlayerData statement;
  ScriptExecutionContext context;
  statement.Execute(context);
  EXPECT_TRUE(IsPlayerDataUploadInProgress());
  // With the file gone, its absence after the second Execute shows that this call did not save.
  // The pending text below shows that the first transfer was left to go on.
  ASSERT_TRUE(std::filesystem::remove(PlayerFile()));
  statement.Execute(context);
  EXPECT_FALSE(Saved());
  EXPECT_EQ(GetPlayerDataUploadResult(), "File Transfer Pending...");
  // The stall ends it.
  EXPECT_NE(Finish(), "Send Successful! Thank You!");
}

TEST_F(UploadFixture, LogsInOverTlsWhenOfferedAndSendsNothingToAnUntrustedServer) {
  FtpServer server(m_Root, "tls");
  std::string address = "127.0.0.1:" + std::to_string(server.m_Port);
  Settings(address);  // the system's certificates do not trust it
  EXPECT_NE(Run(), "Send Successful! Thank You!");
  EXPECT_EQ(Received(), "(nothing)");
  // The server writes login.txt only on a successful login, so its absence means the client broke
  // off before getting that far.
  EXPECT_FALSE(std::filesystem::exists(m_Root + "/login.txt"));
  // Trusted through "Certificate File": the login goes over TLS. (The server's TLS data
  // channel refuses this client's handshake, so the transfer itself is not asked for here.)
  Settings(address, m_Root + "/cert.pem");
  // The result is ignored on purpose, but Run is still needed because it waits for the attempt to
  // end before login.txt is read. Without that file "how" stays empty and the comparison fails.
  Run();
  std::ifstream login(m_Root + "/login.txt");
  std::string how;
  login >> how;
  EXPECT_EQ(how, "tls");
  ExpectPasswordNowhere();
}

TEST_F(UploadFixture, UnsafeSettingsAreRefused) {
  struct Case {
    std::string address;
    int mode;
  };
  const Case cases[] = {
      {"", 0600},
      {"127.0.0.1:21", 0644},           // others may read the password
      {"ftp://127.0.0.1/path", 0600},   // a path
      {"http://127.0.0.1", 0600},       // another protocol
      {"127.0.0.1 -s:evil.txt", 0600},  // more than a host
      {"host\x01name", 0600},           // control characters
  };
  for (const Case& c : cases) {
    // Removed for each case, so that the final check sees a save made by this very Execute and not
    // by the one before.
    std::filesystem::remove(PlayerFile());
    testing::internal::CaptureStderr();
    Settings(c.address, "", c.mode);
    CStatementFTPPlayerData statement;
    ScriptExecutionContext context;
    statement.Execute(context);
    std::string err = testing::internal::GetCapturedStderr();
    // Read without polling: a refusal is final when Execute returns, and no transfer has been
    // started. The reason goes to standard error, which must say something but not the password.
    EXPECT_EQ(GetPlayerDataUploadResult(), "Failed to run transfer script") << c.address;
    EXPECT_FALSE(IsPlayerDataUploadInProgress());
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(err.find(kPassword), std::string::npos);
    EXPECT_TRUE(Saved()) << c.address;  // the player data is saved all the same
  }
}

}  // namespace
