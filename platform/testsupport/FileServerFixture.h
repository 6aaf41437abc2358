#pragma once
// Call-control servers' file services for peer tests: nginx (nginx-light) serving HTTP on
// port 6970 and, when asked, HTTPS on port 8443, and one in.tftpd (tftpd-hpa) per address
// serving TFTP on port 69, on the loopback addresses 127.0.0.2 to 127.0.0.5.
//
// The system fixes those ports (a TFTP URL is first asked over HTTP on port 6970, the
// device-list and Roamdesk services listen on 8443), so each simulated server gets an address
// of its own. Binding port 69 and in.tftpd's chroot need root, as in CI.
//
// Use:
//   std::string error;
//   auto servers = peers::FileServerFixture::create(error);
//   if (!servers) GTEST_SKIP() << error;
//   servers->site("127.0.0.2").httpFile("/QNT1.cnf.xml", "<device/>");
//   servers->site("127.0.0.2").tftpFile("/QNT1.cnf.xml", "<device/>");
//   servers->site("127.0.0.3").httpStatus("/QNT1.cnf.xml", 503).noTftp();
//   servers->site("127.0.0.4").httpsAuth("/orvex-wexa/", "alice", "s3cret")
//       .httpsFile("/orvex-wexa/user/alice/devices", "<devices/>");
//   ASSERT_TRUE(servers->start(error)) << error;
//   ... servers->accessLog() lists what nginx served, with millisecond times ...
//
// Every site serves HTTP and TFTP unless noHttp()/noTftp() is called; a site serves HTTPS
// once it has an HTTPS file, status or protected prefix. Files may be added before or after
// start(); statuses and protected prefixes only before. HTTPS uses a certificate of the test
// CA (caCert()) for all four addresses and "localhost"; a static HTTPS file also answers POST
// (the personalisation service is asked by POST).
//
// Tests that use the fixture must carry the ctest RESOURCE_LOCK kFileServerResourceLock;
// across processes (several test runs on one machine) create() also waits for FileServerLock.

#include <memory>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/TestPki.h"

namespace peers {

/// ctest RESOURCE_LOCK of every test that uses FileServerFixture or binds its ports.
#define SPROCALL_FILE_SERVER_RESOURCE_LOCK "sprocall_loopback_file_servers"
constexpr char kFileServerResourceLock[] = SPROCALL_FILE_SERVER_RESOURCE_LOCK;

/// The machine-wide hold on the fixed ports of 127.0.0.2 to 127.0.0.5 (a lock file), for test
/// runs of other checkouts on the same machine. FileServerFixture holds one; a test that binds
/// those ports itself (a recording server on 8443) takes one too.
class FileServerLock {
 public:
  /// Waits (up to ten minutes) for the lock; null with `error` when it cannot be had.
  static std::unique_ptr<FileServerLock> acquire(std::string& error);
  ~FileServerLock();
  FileServerLock(const FileServerLock&) = delete;
  FileServerLock& operator=(const FileServerLock&) = delete;

 private:
  explicit FileServerLock(int fd) : fd_(fd) {}
  int fd_;
};

/// One line of nginx's access log.
struct AccessLogEntry {
  double time = 0;            // $msec: seconds since the epoch, millisecond precision
  std::string address;        // $server_addr
  unsigned short port = 0;    // $server_port
  std::string requestLine;    // $request: "GET /x HTTP/1.1"
  int status = 0;
  std::string user;           // $remote_user; "-" when none

  std::string method() const;
  std::string uri() const;
};

class FileServerFixture {
 public:
  static constexpr unsigned short kHttpPort = 6970;
  static constexpr unsigned short kHttpsPort = 8443;
  static constexpr unsigned short kTftpPort = 69;

  /// One simulated server on one loopback address.
  class Site {
   public:
    const std::string& address() const { return address_; }

    /// A file served over HTTP at `path` ("/QNT1.cnf.xml", "/Lintra/AppDialRules.xml").
    Site& httpFile(const std::string& path, const std::string& content);
    /// `path` answers over HTTP with the bare status (404, 503, ...).
    Site& httpStatus(const std::string& path, int status);
    /// A file served over TFTP under the same path.
    Site& tftpFile(const std::string& path, const std::string& content);
    /// A file served over HTTPS (GET and POST).
    Site& httpsFile(const std::string& path, const std::string& content);
    /// `path` answers over HTTPS with the bare status.
    Site& httpsStatus(const std::string& path, int status);
    /// Everything under `prefix` ("/plorix/") needs HTTP basic authentication with exactly
    /// this user and password.
    Site& httpsAuth(const std::string& prefix, const std::string& user, const std::string& password);
    /// Nothing listens on HTTP port 6970 (connections are refused).
    Site& noHttp();
    /// Nothing answers on TFTP port 69.
    Site& noTftp();

   private:
    friend class FileServerFixture;
    Site(FileServerFixture* owner, std::string address);
    bool https() const;

    struct Status {
      std::string path;
      int status;
    };
    struct Auth {
      std::string prefix;
      std::string htpasswdFile;
    };
    FileServerFixture* owner_;
    std::string address_;
    bool http_ = true;
    bool tftp_ = true;
    bool httpsFiles_ = false;
    std::vector<Status> httpStatuses_;
    std::vector<Status> httpsStatuses_;
    std::vector<Auth> auths_;
  };

  /// Null with `error` saying why when the tools are missing or the process is not root;
  /// tests skip with that text.
  static std::unique_ptr<FileServerFixture> create(std::string& error);
  ~FileServerFixture();
  FileServerFixture(const FileServerFixture&) = delete;
  FileServerFixture& operator=(const FileServerFixture&) = delete;

  /// The site on `address` (127.0.0.2 to 127.0.0.5), made on first use.
  Site& site(const std::string& address);

  /// Writes nginx's configuration and starts nginx and the TFTP servers; returns once every
  /// port answers. False with `error` (and the servers' own logs) otherwise.
  bool start(std::string& error);
  /// Stops every server; also done on destruction.
  void stop();

  /// nginx's access log so far, in order.
  std::vector<AccessLogEntry> accessLog() const;
  /// Waits until the access log holds at least `n` lines (nginx writes a line once the
  /// reply has gone out, so a client can be a moment ahead of the log).
  bool waitForAccessLog(size_t n, int ms) const;

  /// The CA that issued the HTTPS certificate; clients trust it.
  std::string caCert() const { return pki_->caCert(); }
  const TestPki& pki() const { return *pki_; }

 private:
  FileServerFixture() = default;
  std::string root(const Site& site, const char* kind) const;
  void writeFile(const Site& site, const char* kind, const std::string& path,
                 const std::string& content);
  std::string nginxConfig() const;
  bool waitForTftp(const std::string& address, int ms) const;

  std::unique_ptr<FileServerLock> lock_;
  std::unique_ptr<TestPki> pki_;
  TempDir dir_;
  std::string nginx_;
  std::string tftpd_;
  std::vector<std::unique_ptr<Site>> sites_;
  ChildProcess nginxProcess_;
  std::vector<std::unique_ptr<ChildProcess>> tftpProcesses_;
  int htpasswdCount_ = 0;
};

}  // namespace peers
