#pragma once
// Shared pieces of the secure-socket peer tests: the security library started with an empty
// trust table and the test CA's call-control server certificate listed for the call-control
// role, and openssl s_server on loopback with a certificate of that CA.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "security/sec_conn.h"
#include "security/sec_ssl.h"
#include "security/tests/SecTestFixture.h"
#include "softphonewrapper/ccapi_plat_secure.h"

namespace tlspeer {

inline std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline std::string logDir() {
  const char* dir = getenv("SPROCALL_LOG_DIR");
  return dir && *dir ? dir : "/tmp";
}

/// openssl s_server on 127.0.0.1 with a credential of the kit; what it receives goes to its log
/// (with -rev it answers each line reversed instead).
class SServer {
 public:
  bool start(sectest::Kit& kit, const sectest::Credential& server, const std::vector<std::string>& options,
             const std::string& name, std::string& error) {
    port_ = peers::freeTcpPort();
    log_ = logDir() + "/" + name + ".log";
    std::vector<std::string> argv = {kit.openssl(), "s_server", "-accept", "127.0.0.1:" + std::to_string(port_),
                                     "-cert", server.certPem, "-key", server.keyPem, "-tls1_2"};
    argv.insert(argv.end(), options.begin(), options.end());
    // s_server ends at the end of its standard input, and the child's is /dev/null: give it
    // a FIFO opened for reading and writing, which never delivers and never ends.
    fifo_ = fifoDir_.path() + "/stdin";
    const std::string& fifo = fifo_;
    if (mkfifo(fifo.c_str(), 0600) != 0) {
      error = "no FIFO for s_server's input";
      return false;
    }
    std::vector<std::string> shell = {peers::findProgram("bash"), "-c", "exec \"$@\" 0<>\"$0\"", fifo};
    shell.insert(shell.end(), argv.begin(), argv.end());
    if (!process_.start(shell, log_)) {
      error = "s_server did not start";
      return false;
    }
    if (!peers::waitForTcpPort(port_, 5000)) {
      error = "s_server does not listen: " + fileText(log_);
      return false;
    }
    return true;
  }
  unsigned short port() const { return port_; }
  pid_t pid() const { return process_.pid(); }
  /// Hands `bytes` to s_server's input in one write: it sends them to the connected client
  /// (with -quiet; otherwise some first letters are commands).
  bool feed(const std::string& bytes) const {
    int fd = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) return false;
    ssize_t written = write(fd, bytes.data(), bytes.size());
    close(fd);
    return written == static_cast<ssize_t>(bytes.size());
  }
  std::string log() const { return fileText(log_); }

 private:
  peers::TempDir fifoDir_;
  std::string fifo_;
  peers::ChildProcess process_;
  unsigned short port_ = 0;
  std::string log_;
};

/// The security library ready for TLS: the device's LSC installed, the kit's "tls-orvex"
/// certificate listed for the call-control role. Other credentials of the same CA are
/// outside the trust table.
class SecureSocketsPeerTest : public sectest::SecLibraryTest {
 protected:
  void SetUp() override {
    SecLibraryTest::SetUp();
    if (IsSkipped()) return;
    nuvlog::setLevel("nuv.ecc.tovak", NUVLogLevel_Trace);
    ASSERT_EQ(0, secInitSecurity(secure_.path().c_str()));
    ASSERT_EQ(0, secConnInit());
    secSSLSetLegacyTls10(false);
    orvex_ = &kit_->credential("tls-orvex");
    installLsc(kit_->credential("tls-device"));
    std::string body = sectest::encodeRecord(sectest::recordFor(*orvex_, SEC_ROLE_ORVEX));
    trustBody_ = body;
    zprGetMutex(trustListMutex);
    ASSERT_EQ(0, CTL_ParseCTLToTable(secMasterTrustTable(), sectest::u8(trustBody_), trustBody_.size()));
    zprReleaseMutex(trustListMutex);
  }

  const sectest::Credential* orvex_ = nullptr;
  std::string trustBody_;
};

#define START_S_SERVER(server, credential, options, name)                                 \
  do {                                                                                    \
    std::string serverError;                                                              \
    if (!(server).start(*kit_, (credential), options, name, serverError)) {               \
      GTEST_SKIP() << "openssl s_server cannot run: " << serverError;                     \
    }                                                                                     \
  } while (0)

}  // namespace tlspeer
