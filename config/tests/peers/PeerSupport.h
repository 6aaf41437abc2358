#pragma once
// What the configuration layer's peer tests share: the file servers on 127.0.0.2-5 (skipping
// with the fixture's reason when they cannot run), an HTTP helper that trusts their CA, and a
// log watch that sees every line at every level.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "callcontrol/src/common/HttpHelperImpl.h"
#include "callcontrol/tests/fakes/LogCapture.h"
#include "config/StringUtil.h"
#include "platform/base/Base64.h"
#include "platform/testsupport/FileServerFixture.h"
#include "platform/testsupport/TestHttpServer.h"

namespace configpeers {

/// Records every log line of every logger while alive.
class LogWatch {
 public:
  LogWatch() { nuvlog::setDefaultLevel(NUVLogLevel_Trace); }
  ~LogWatch() { nuvlog::setDefaultLevel(NUVLogLevel_Info); }

  /// The lines that show `secret` in any form a client sends it in: as it is, Base64,
  /// percent-encoded, XML-escaped, or inside a basic-authentication value.
  std::vector<std::string> linesShowing(const std::string& secret, const std::string& user = "") const {
    const auto b64 = [](const std::string& s) {
      return nuv::base64_encode(reinterpret_cast<const unsigned char*>(s.data()), s.size(), true);
    };
    std::vector<std::string> forms = {secret, b64(secret), nuv::ecc::urlEncode(secret),
                                      nuv::ecc::xmlEscape(secret)};
    if (!user.empty()) {
      forms.push_back(b64(user + ":" + secret));
      forms.push_back(b64(user + ":" + b64(secret)));
    }
    std::vector<std::string> lines;
    for (const auto& r : capture_.records())
      for (const auto& form : forms)
        if (r.message.find(form) != std::string::npos) {
          lines.push_back(r.logger + ": " + r.message);
          break;
        }
    return lines;
  }

  size_t lineCount() const { return capture_.records().size(); }
  const LogCapture& capture() const { return capture_; }

 private:
  LogCapture capture_;
};

/// Base of the tests against the file servers: `servers_` is ready to be set up and started.
class FileServerTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    servers_ = peers::FileServerFixture::create(error);
    if (!servers_) GTEST_SKIP() << error;
    http_.setCaBundle(servers_->caCert());
    // Dead servers cost a connect time-out over TFTP; keep it short.
    http_.setTimeouts(1000, 5000);
  }

  void start() {
    std::string error;
    ASSERT_TRUE(servers_->start(error)) << error;
  }

  std::unique_ptr<peers::FileServerFixture> servers_;
  nuv::ecc::HttpHelperImpl http_;
};

/// Base of the tests against the project's recording server on 127.0.0.2 (ports 8443 and
/// 8080, as the services use them), TLS with a test-CA certificate for that address.
class RecordingServerTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    lock_ = peers::FileServerLock::acquire(error);
    if (!lock_) GTEST_SKIP() << error;
    pki_ = peers::TestPki::create(error);
    if (!pki_) GTEST_SKIP() << "cannot make test certificates: " << error;
    ASSERT_TRUE(pki_->issueServerCert("recording", {"IP:127.0.0.2"}, error)) << error;
    http_.setCaBundle(pki_->caCert());
  }

  /// A started server: TLS on 8443, or plain HTTP on 8080.
  std::unique_ptr<peers::TestHttpServer> startServer(bool tls) {
    std::unique_ptr<peers::TestHttpServer> server =
        tls ? std::make_unique<peers::TestHttpServer>(pki_->cert("recording"), pki_->key("recording"))
            : std::make_unique<peers::TestHttpServer>();
    EXPECT_TRUE(server->start("127.0.0.2", tls ? 8443 : 8080)) << "port in use?";
    return server;
  }

  std::unique_ptr<peers::FileServerLock> lock_;
  std::unique_ptr<peers::TestPki> pki_;
  nuv::ecc::HttpHelperImpl http_;
};

inline std::string base64(const std::string& s) {
  return nuv::base64_encode(reinterpret_cast<const unsigned char*>(s.data()), s.size(), true);
}

}  // namespace configpeers
