// The launcher over https: a server whose certificate comes from a CA named
// in the extra bundle is trusted, one from another CA is not. The CAs and
// the server (openssl s_server) are made at run time, on 127.0.0.1.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "framework/headless/headless_backend.h"
#include "launch/launcher.h"
#include "launch/launcher_download.h"
#include "launch_test_support.h"
#include "loopback_http_server.h"
#include "framework/core/runtime.h"

// posix_spawnp is given the current environment through environ.
extern char** environ;

namespace {

// Discards the command's output. Returns true only when the shell reports exit status 0.
bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool Accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// A CA, a server certificate for 127.0.0.1 signed by it, a CA that signed
// nothing, and openssl s_server serving dir's files with them: as bodies,
// or, with filesHoldHeaders, as whole responses (status line and headers
// included).
class TlsServer {
 public:
  // The openssl steps are chained with &&, so the first failure stops the rest and leaves m_ready
  // false. The constructor then returns without starting a server, and the test skips.
  explicit TlsServer(const std::string& dir, bool filesHoldHeaders = false) : m_dir(dir) {
    // Key options shared by every certificate: a P-256 EC key, unencrypted (-nodes), valid for two
    // days.
    const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2";
    WriteFileBytes(dir + "/san.ext", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    // ca.pem and other-ca.pem are both self-signed. Only ca.pem signs server.csr into server.pem,
    // so only ca.pem vouches for the server.
    m_ready = Run("cd '" + dir + "' && openssl req -x509 " + key + " -keyout ca.key -out ca.pem -subj /CN=quorin-test-ca") &&
              Run("cd '" + dir + "' && openssl req -x509 " + key + " -keyout other.key -out other-ca.pem -subj /CN=other-ca") &&
              Run("cd '" + dir + "' && openssl req " + key + " -keyout server.key -out server.csr -subj /CN=127.0.0.1") &&
              Run("cd '" + dir + "' && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
                  "-extfile san.ext -out server.pem");
    if (!m_ready) return;
    m_port = UnusedLoopbackPort();
    std::string accept = "127.0.0.1:" + std::to_string(m_port);
    // -WWW serves each file as a body. -HTTP sends the file as the whole response, which lets a
    // test script a 302.
    std::vector<std::string> args{"openssl", "s_server", "-quiet", filesHoldHeaders ? "-HTTP" : "-WWW", "-accept", accept,
                                  "-cert", dir + "/server.pem", "-key", dir + "/server.key"};
    std::vector<char*> argv;
    // argv needs writable char pointers into args, which must outlive the spawn.
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // addchdir_np is a glibc extension. The child serves paths relative to dir.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    // stdin and stdout go to /dev/null; stderr is inherited.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    m_ready = posix_spawnp(&m_pid, "openssl", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // Waits up to 200 × 25 ms = 5 s for the port to accept.
    for (int i = 0; m_ready && i < 200 && !Accepts(m_port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    m_ready = m_ready && Accepts(m_port);
  }
  // Stops s_server and reaps it, so no child outlives the test.
  ~TlsServer() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  bool Ready() const { return m_ready; }
  std::string Url(const std::string& file) const { return "https://127.0.0.1:" + std::to_string(m_port) + "/" + file; }
  std::string Ca() const { return m_dir + "/ca.pem"; }
  std::string OtherCa() const { return m_dir + "/other-ca.pem"; }

 private:
  std::string m_dir;
  bool m_ready = false;
  int m_port = 0;
  pid_t m_pid = -1;
};

// 300 * 1024 = 307,200 bytes of pattern. Every row downloads the same file from the same server.
TEST(LauncherHttps, TrustedOnlyThroughTheNamedCa) {
  HeadlessBackend::Install();
  TempDir serverDir;
  TempDir appDir;
  std::string body(300 * 1024, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 13 + i / 977);
  WriteFileBytes(serverDir / "tavrek_launch.exe", body);
  TlsServer server(serverDir.Path());
  if (!server.Ready()) GTEST_SKIP() << "openssl could not make the certificates or start s_server";

  // Default limits apart from 5 s connect and stall timeouts.
  HttpLimits limits;
  limits.connectTimeoutMs = 5000;
  limits.stallTimeoutMs = 5000;
  DownloadOptions options;
  options.firstRetryPauseMs = kQuickRetryPauseMs;
  const std::string launcher = appDir / "tavrek_launch.exe";
  const struct {
    const char* name;
    std::string caFile;
    bool fetched;
  } cases[] = {
      {"the system's store only", "", false},
      {"another CA", server.OtherCa(), false},
      {"the server's CA", server.Ca(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // options is reused across rows, so the CA file is set anew each time. An empty name means
    // only the system store, which cannot know a CA made at run time.
    options.extraCaFile = c.caFile;
    EXPECT_EQ(DownloadLauncher(launcher, server.Url("tavrek_launch.exe"), limits, options), c.fetched);
    // The successful row comes last, so the earlier rows' emptiness checks are not upset by a
    // launcher already there.
    if (c.fetched)
      EXPECT_TRUE(ReadFileBytes(launcher) == body);
    else
      EXPECT_TRUE(DirectoryEntries(appDir.Path()).empty());
  }
}

// A redirect may take the download from http up to https, where the CA
// named in QUORIN_CA_FILE vouches for the server; never from https down to
// http: that is refused at once, without a retry, and leaves nothing.
TEST(LauncherHttps, RedirectsOnlyUpToHttps) {
  // The plain http server holds the body. The https one reads whole responses from files, so it
  // can answer with a 302 as well as a 200.
  HeadlessBackend::Install();
  TempDir serverDir;
  std::string body(200 * 1024, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + i / 331);
  LoopbackHttpServer http({{"/plain.exe", Reply(200, body)}});
  TlsServer https(serverDir.Path(), true);
  if (!https.Ready()) GTEST_SKIP() << "openssl could not make the certificates or start s_server";
  WriteFileBytes(serverDir / "tavrek_launch.exe",
                 "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  // From https back down to the plain server's copy of the body.
  WriteFileBytes(serverDir / "down", "HTTP/1.0 302 Found\r\nLocation: " + http.Url("/plain.exe") + "\r\n\r\n");
  // entry is a plain http server whose only answer points up to the https file.
  ScriptedReply redirectUp = Reply(302, "");
  redirectUp.location = https.Url("tavrek_launch.exe");
  LoopbackHttpServer entry({{"/up", redirectUp}});
  // DefaultLaunchSettings picks up this CA file as extraCaFile, and QUORIN_DOWNLOAD_URL as
  // downloadUrl.
  ScopedEnvironment ca("QUORIN_CA_FILE", https.Ca().c_str());

  HttpLimits limits;
  limits.connectTimeoutMs = 5000;
  limits.stallTimeoutMs = 5000;
  const struct {
    const char* name;
    std::string url;
    bool fetched;
  } cases[] = {
      {"http redirected to https", entry.Url("/up"), true},
      {"https redirected to http", https.Url("down"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory per row, so each row's listing shows only its own result.
    TempDir appDir;
    ScopedEnvironment address("QUORIN_DOWNLOAD_URL", c.url.c_str());
    LaunchSettings settings = DefaultLaunchSettings();
    DownloadProgress progress;
    DownloadOptions options;
    options.extraCaFile = settings.extraCaFile;
    options.firstRetryPauseMs = kQuickRetryPauseMs;
    options.progress = &progress;
    const std::string launcher = appDir / "tavrek_launch.exe";
    EXPECT_EQ(DownloadLauncher(launcher, settings.downloadUrl, limits, options), c.fetched);
    if (c.fetched) {
      EXPECT_TRUE(ReadFileBytes(launcher) == body);
      EXPECT_EQ(DirectoryEntries(appDir.Path()), std::vector<std::string>{"tavrek_launch.exe"});
    } else {
      EXPECT_TRUE(DirectoryEntries(appDir.Path()).empty());
      // The refused redirect ends in the failed phase with no retry counted.
      EXPECT_EQ(progress.Get().phase, DownloadPhase::failed);
      EXPECT_EQ(progress.Get().retry, 0) << "a refused redirect is not retried";
    }
  }
  // The downgrade is refused before any connection, so the plain server never sees a request.
  EXPECT_TRUE(http.Requests().empty()) << "the http address behind the https one is never asked";
}

}  // namespace
