// The HTTP client against real servers on loopback: our own small HTTP(S) server, openssl
// s_server with test certificates, and tftpd-hpa.

#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <map>
#include <thread>

#include "callcontrol/src/common/HttpHelperImpl.h"
#include "callcontrol/tests/fakes/LogCapture.h"
#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/TestHttpServer.h"
#include "platform/testsupport/TestPki.h"

using namespace nuv::ecc;
using peers::HttpReply;
using peers::HttpRequest;

namespace {

const HttpHelper::Headers kNoHeaders;

// Certificate verifier of the tests: the chain must lead to the test CA and the leaf must
// carry the host name it is asked about.
class TestCaVerifier : public CertificateVerifier {
 public:
  explicit TestCaVerifier(const std::string& caFile) : caFile_(caFile) {}
  // Always refuses, so a request that succeeds through this verifier must have been decided by the
  // overload below.
  bool verify(const X509*, const std::string&) override { return false; }
  // Repeats the chain check in a context of its own that trusts only the test CA, so the verdict
  // does not depend on what the client or the system trusts. Then it matches the leaf against the
  // host.
  bool verify(const X509_STORE_CTX* context, const std::string& host) override {
    ++calls;
    lastHost = host;
    hosts.push_back(host);
    // Only drops const for the OpenSSL calls; the caller's context is read, not changed.
    X509_STORE_CTX* ctx = const_cast<X509_STORE_CTX*>(context);
    // A borrowed pointer: the caller's context owns the certificate, so it is not freed here and
    // stays valid after the two frees below.
    X509* leaf = X509_STORE_CTX_get0_cert(ctx);
    X509_STORE* store = X509_STORE_new();
    X509_STORE_load_file(store, caFile_.c_str());
    X509_STORE_CTX* mine = X509_STORE_CTX_new();
    // The certificates the server sent go in as untrusted: they may help to build the chain but
    // cannot end it. Only the CA in the store can.
    X509_STORE_CTX_init(mine, store, leaf, X509_STORE_CTX_get0_untrusted(ctx));
    // Only 1 means verified; both 0 and negative results are failures.
    bool ok = X509_verify_cert(mine) == 1;
    // The context points to the store, so it is freed first.
    X509_STORE_CTX_free(mine);
    X509_STORE_free(store);
    if (ok) {
      ok = X509_check_host(leaf, host.c_str(), host.size(), 0, nullptr) == 1 ||
           X509_check_ip_asc(leaf, host.c_str(), 0) == 1;
    }
    return ok;
  }
  // The client may call the verifier on another thread. Only the counter is atomic; read the host
  // records after the request has returned.
  std::atomic<int> calls{0};
  std::string lastHost;
  std::vector<std::string> hosts;

 private:
  std::string caFile_;
};

// Makes the expected header value without using the client's own encoder. Three bytes become four
// characters of six bits each: "a:b" is 61 3a 62 in hex, which splits into 24, 19, 41 and 34,
// giving "YTpi".
std::string basic(const std::string& userColonPassword) {
  static const char t[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  const std::string& s = userColonPassword;
  // Written as i + 2 < size because size - 2 would wrap around for strings shorter than two bytes.
  for (; i + 2 < s.size(); i += 3) {
    // The casts keep bytes above 127 from turning negative and spilling ones into the higher bits.
    unsigned v = (unsigned char)s[i] << 16 | (unsigned char)s[i + 1] << 8 | (unsigned char)s[i + 2];
    out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], t[v & 63]};
  }
  // One byte left over gives two characters and two equals signs; two bytes, in the next branch,
  // give three and one. The 12 bytes of alice:s3cret divide evenly into 16 characters and need
  // neither.
  if (i + 1 == s.size()) {
    unsigned v = (unsigned char)s[i] << 16;
    out += {t[v >> 18], t[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == s.size()) {
    unsigned v = (unsigned char)s[i] << 16 | (unsigned char)s[i + 1] << 8;
    out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], '='};
  }
  return "Basic " + out;
}

HttpReply text(const std::string& body, int status = 200, const std::string& reason = "OK") {
  HttpReply r;
  r.status = status;
  r.reason = reason;
  r.body = body;
  return r;
}

// The target may be a bare path, which the client resolves against the current server, or a full
// URL to another one.
HttpReply redirect(const std::string& to) {
  HttpReply r;
  r.status = 302;
  r.reason = "Found";
  r.headers.push_back({"Location", to});
  return r;
}

// ---------------------------------------------------------------------------------------
// Plain HTTP

class HttpPlainTest : public testing::Test {
 protected:
  void SetUp() override {
    server_.route("/ok", [](const HttpRequest&) { return text("hello"); });
    // These chain together: /r3 leads to /r2, then /r1, then /ok, which makes three redirects.
    server_.route("/r1", [](const HttpRequest&) { return redirect("/ok"); });
    server_.route("/r2", [](const HttpRequest&) { return redirect("/r1"); });
    server_.route("/r3", [](const HttpRequest&) { return redirect("/r2"); });
    server_.route("/loop", [](const HttpRequest&) { return redirect("/loop"); });
    server_.route("/secure", [](const HttpRequest& r) {
      // The server's header map is looked up in lower case, whatever case the client sent.
      auto it = r.headers.find("authorization");
      if (it != r.headers.end() && it->second == basic("alice:s3cret")) return text("welcome");
      HttpReply reply = text("<html>HTTP Status 401</html>", 401, "Unauthorized");
      // A genuine Basic challenge, so a client holding credentials is openly invited to send them.
      reply.headers.push_back({"WWW-Authenticate", "Basic realm=\"test\""});
      return reply;
    });
    server_.route("/echo", [](const HttpRequest& r) { return text(r.method + ":" + r.body); });
    server_.route("/silent", [](const HttpRequest&) {
      HttpReply r;
      r.silent = true;
      return r;
    });
    server_.route("/slow", [](const HttpRequest&) {
      // 4 MiB in chunks of 1024 bytes is 4096 chunks; at 10 ms each the transfer lasts about 41
      // seconds, ample time to cancel it halfway.
      HttpReply r = text(std::string(4 << 20, 'x'));
      r.chunkSize = 1024;
      r.chunkDelayMs = 10;
      return r;
    });
    ASSERT_TRUE(server_.start());
  }
  peers::TestHttpServer server_;
  HttpHelperImpl http_;
  std::string body_;
  // Starting at -1 makes a 0 in a check prove that the client wrote the value.
  long code_ = -1, redirects_ = -1;
};

TEST_F(HttpPlainTest, OkGivesBodyAndStatus) {
  EXPECT_EQ(HttpResponseEnum::eSuccess,
            http_.doGet(server_.url("/ok"), kNoHeaders, "", "", body_, code_, redirects_));
  EXPECT_EQ("hello", body_);
  EXPECT_EQ(200, code_);
  EXPECT_EQ(0, redirects_);
}

// The result tells whether an exchange took place, not what the server thought of it. Callers have
// to look at the status as well, since an error page arrives as a body like any other.
TEST_F(HttpPlainTest, NotFoundIsSuccessWithStatus404) {
  EXPECT_EQ(HttpResponseEnum::eSuccess,
            http_.doGet(server_.url("/missing"), kNoHeaders, "", "", body_, code_, redirects_));
  EXPECT_EQ(404, code_);
  EXPECT_EQ("<html><body>no such page</body></html>", body_);
}

TEST_F(HttpPlainTest, RedirectChainIsFollowedAndCounted) {
  EXPECT_EQ(HttpResponseEnum::eSuccess,
            http_.doGet(server_.url("/r3"), kNoHeaders, "", "", body_, code_, redirects_));
  EXPECT_EQ("hello", body_);
  EXPECT_EQ(200, code_);
  EXPECT_EQ(3, redirects_);
}

TEST_F(HttpPlainTest, RedirectLoopStopsAtTheLimit) {
  EXPECT_EQ(HttpResponseEnum::eUnknownError,
            http_.doGet(server_.url("/loop"), kNoHeaders, "", "", body_, code_, redirects_));
  // The first request plus one for each redirect allowed; the redirect after those is not
  // followed.
  EXPECT_EQ(static_cast<size_t>(CurlPP::kMaxRedirects + 1), server_.requests().size());
  // Giving up leaves no trace of the last reply: the body is empty and the status 0, not 302.
  EXPECT_EQ("", body_);
  EXPECT_EQ(0, code_);
}

TEST_F(HttpPlainTest, CredentialsAreNeverSentOverPlainHttp) {
  LogCapture log;
  EXPECT_EQ(HttpResponseEnum::eSuccess,
            http_.doGet(server_.url("/secure"), kNoHeaders, "alice", "s3cret", body_, code_,
                        redirects_));
  EXPECT_EQ(401, code_);
  // One request only: the 401 challenge must not provoke a second attempt that carries the
  // password.
  ASSERT_EQ(1u, server_.requests().size());
  EXPECT_EQ(0u, server_.requests()[0].headers.count("authorization"));
  EXPECT_TRUE(log.contains("Not sending credentials over an unencrypted connection to " +
                               server_.url("/secure"),
                           NUVLogLevel_Warning));
}

TEST_F(HttpPlainTest, HeadersApplyToOneRequestOnly) {
  // The entry with an empty name goes in on purpose; the request must still succeed with it.
  HttpHelper::Headers headers = {{"X-Device", "QNT001"}, {"", "dropped"}};
  ASSERT_EQ(HttpResponseEnum::eSuccess,
            http_.doGet(server_.url("/ok"), headers, "", "", body_, code_, redirects_));
  ASSERT_EQ(HttpResponseEnum::eSuccess,
            http_.doGet(server_.url("/ok"), kNoHeaders, "", "", body_, code_, redirects_));
  auto requests = server_.requests();
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ("QNT001", requests[0].headers["x-device"]);
  // Both requests use the same client, so a header left set on it from the first would show up
  // here.
  EXPECT_EQ(0u, requests[1].headers.count("x-device"));
}

TEST_F(HttpPlainTest, PostSendsBody) {
  EXPECT_EQ(HttpResponseEnum::eSuccess,
            http_.doPost(server_.url("/echo"), kNoHeaders, "", "", "<getDevices/>", body_, code_));
  // The route answers with method and body joined by a colon, so one comparison checks both.
  EXPECT_EQ("POST:<getDevices/>", body_);
  EXPECT_EQ(200, code_);
}

TEST_F(HttpPlainTest, ClosedPortFailsToConnect) {
  // The port was free a moment ago and nothing listens on it, so the connection is refused at
  // once.
  unsigned short port = peers::freeTcpPort();
  EXPECT_EQ(HttpResponseEnum::eFailedToConnect,
            http_.doGet("http://127.0.0.1:" + std::to_string(port) + "/x", kNoHeaders, "", "",
                        body_, code_, redirects_));
  EXPECT_EQ(0, code_);
  EXPECT_EQ("", body_);
}

TEST_F(HttpPlainTest, SilentServerTimesOut) {
  // The server accepts the connection and then says nothing, so the limit that ends this call is
  // the one for the whole request, 1.5 seconds.
  http_.setTimeouts(1000, 1500);
  EXPECT_EQ(HttpResponseEnum::eTimeout,
            http_.doGet(server_.url("/silent"), kNoHeaders, "", "", body_, code_, redirects_));
  EXPECT_EQ(0, code_);
}

TEST_F(HttpPlainTest, CancelDuringSlowTransfer) {
  // The lambda works on the fixture's members by reference, so they may be read only after
  // result.get() has returned.
  auto result = std::async(std::launch::async, [&] {
    return http_.doGet(server_.url("/slow"), kNoHeaders, "", "", body_, code_, redirects_);
  });
  // Cancelling before the request is pending would cancel nothing, and the call would run its full
  // length. Its arrival at the server shows that it is under way.
  ASSERT_TRUE(server_.waitForRequests(1, 5000));
  LogCapture log;
  http_.cancelOutstandingRequests();
  EXPECT_EQ(HttpResponseEnum::eCancelled, result.get());
  // Whatever part of the body had already arrived is thrown away.
  EXPECT_EQ("", body_);
  EXPECT_TRUE(log.contains("curlProgressCallback returning -1", NUVLogLevel_Info));
}

TEST_F(HttpPlainTest, SecondRequestWhilePendingIsRefused) {
  auto first = std::async(std::launch::async, [&] {
    return http_.doGet(server_.url("/slow"), kNoHeaders, "", "", body_, code_, redirects_);
  });
  ASSERT_TRUE(server_.waitForRequests(1, 5000));
  LogCapture log;
  // Separate results, because the first call may still be writing to the fixture's members.
  std::string body2;
  long code2 = 0, redirects2 = 0;
  // A client carries one request at a time. The second is turned away at once, not queued, with
  // the same result code as a cancelled one; only the log tells the two apart.
  EXPECT_EQ(HttpResponseEnum::eCancelled,
            http_.doGet(server_.url("/ok"), kNoHeaders, "", "", body2, code2, redirects2));
  EXPECT_TRUE(log.contains("cannot doGet while pending request to " + server_.url("/ok"),
                           NUVLogLevel_Warning));
  // The refused request never reached the server.
  EXPECT_EQ(1u, server_.requests().size());
  // Ends the slow transfer; otherwise first.get() would wait for it to run out.
  http_.cancelOutstandingRequests();
  EXPECT_EQ(HttpResponseEnum::eCancelled, first.get());
}

TEST_F(HttpPlainTest, DestroyingHelperCancelsPendingRequest) {
  auto http = std::make_unique<HttpHelperImpl>();
  auto result = std::async(std::launch::async, [&] {
    return http->doGet(server_.url("/slow"), kNoHeaders, "", "", body_, code_, redirects_);
  });
  ASSERT_TRUE(server_.waitForRequests(1, 5000));
  // The waiting caller returns once the pool has ended the transfer.
  std::thread destroyer([&] { http.reset(); });
  // The destructor runs on its own thread, so this one can watch the pending call return. The join
  // after it makes sure the destruction has finished before the test's locals go.
  EXPECT_EQ(HttpResponseEnum::eCancelled, result.get());
  destroyer.join();
}

// ---------------------------------------------------------------------------------------
// HTTPS and certificate policies

class HttpsTest : public testing::Test {
 protected:
  // Certificates are made once for all tests of the suite. A failure is only noted here; SetUp
  // then skips each test with the reason.
  static void SetUpTestSuite() {
    std::string error;
    // Released into a plain static pointer, which TearDownTestSuite deletes.
    pki_ = peers::TestPki::create(error).release();
    if (pki_ == nullptr) skipReason_ = error;
  }
  static void TearDownTestSuite() {
    delete pki_;
    pki_ = nullptr;
  }
  void SetUp() override {
    if (pki_ == nullptr) GTEST_SKIP() << "cannot make test certificates: " << skipReason_;
  }
  static peers::TestPki* pki_;
  static std::string skipReason_;
  std::string body_;
  long code_ = -1, redirects_ = -1;
};

peers::TestPki* HttpsTest::pki_ = nullptr;
std::string HttpsTest::skipReason_;

TEST_F(HttpsTest, BasicCredentialsOverHttps) {
  peers::TestHttpServer server(pki_->goodCert(), pki_->goodKey());
  server.route("/secure", [](const HttpRequest& r) {
    auto it = r.headers.find("authorization");
    if (it != r.headers.end() && it->second == basic("alice:s3cret")) return text("welcome");
    HttpReply reply = text("<html>HTTP Status 401</html>", 401, "Unauthorized");
    reply.headers.push_back({"WWW-Authenticate", "Basic realm=\"test\""});
    return reply;
  });
  ASSERT_TRUE(server.start());
  HttpHelperImpl http;
  // The server's certificate comes from the test CA, which the system store does not know; without
  // this the handshake would fail.
  http.setCaBundle(pki_->caCert());
  LogCapture log;

  struct Case {
    const char* user;
    const char* password;
    long status;
    const char* body;
  } cases[] = {
      {"alice", "s3cret", 200, "welcome"},
      {"alice", "wrong", 401, "<html>HTTP Status 401</html>"},
      {"alice", "", 401, "<html>HTTP Status 401</html>"},  // either empty: no credentials
      {"", "s3cret", 401, "<html>HTTP Status 401</html>"},
  };
  // All cases share one client, so credentials left over from an earlier case would wrongly
  // authorise the last two.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.user << ":" << c.password);
    EXPECT_EQ(HttpResponseEnum::eSuccess,
              http.doGet(server.url("/secure", "localhost"), kNoHeaders, c.user, c.password,
                         body_, code_, redirects_));
    EXPECT_EQ(c.status, code_);
    EXPECT_EQ(c.body, body_);
  }
  auto requests = server.requests();
  // One request per case, in the order of the table, so the indexes below match the cases. It also
  // shows that credentials go out at once and not only after a 401.
  ASSERT_EQ(4u, requests.size());
  EXPECT_EQ(basic("alice:s3cret"), requests[0].headers["authorization"]);
  EXPECT_EQ(0u, requests[2].headers.count("authorization"));
  EXPECT_EQ(0u, requests[3].headers.count("authorization"));

  // A verbose POST with credentials logs neither the password nor the Authorization header.
  EXPECT_EQ(HttpResponseEnum::eSuccess,
            http.doPost(server.url("/secure", "localhost"), kNoHeaders, "alice", "s3cret", "x",
                        body_, code_));
  EXPECT_EQ(200, code_);
  EXPECT_EQ(0u, log.count("s3cret"));
  // Cutting six characters takes off "Basic " and leaves the encoded credentials, which reveal the
  // password as surely as its plain text.
  EXPECT_EQ(0u, log.count(basic("alice:s3cret").substr(6)));
  EXPECT_EQ(0u, log.count("Authorization: "));
}

// After a redirect to another host, the certificate is judged against the new host.
TEST_F(HttpsTest, VerifierJudgesEachRedirectTargetByItsOwnHost) {
  peers::TestHttpServer target(pki_->goodCert(), pki_->goodKey());
  target.route("/final", [](const HttpRequest&) { return text("arrived"); });
  ASSERT_TRUE(target.start());
  peers::TestHttpServer first(pki_->goodCert(), pki_->goodKey());
  // The first server is addressed by name and this one by IP address, so the two hosts differ
  // although both are on loopback and share a certificate.
  std::string finalUrl = target.url("/final", "127.0.0.1");
  first.route("/start", [finalUrl](const HttpRequest&) { return redirect(finalUrl); });
  ASSERT_TRUE(first.start());

  HttpHelperImpl http;
  TestCaVerifier verifier(pki_->caCert());
  http.setAuthenticationPolicy(AuthenticationCertificateLevelType::eVerificationCallbackCerts);
  http.setCertificateVerifier(&verifier);
  EXPECT_EQ(HttpResponseEnum::eSuccess, http.doGet(first.url("/start", "localhost"), kNoHeaders,
                                                   "", "", body_, code_, redirects_));
  EXPECT_EQ("arrived", body_);
  EXPECT_EQ(1, redirects_);
  // One question per connection, in order. Asking about "localhost" twice would mean that the
  // target was judged by the name of the server that redirected to it.
  EXPECT_EQ((std::vector<std::string>{"localhost", "127.0.0.1"}), verifier.hosts);
}

// Also the key under which the policy test shares its servers.
enum class CertKind { Good, SelfSigned, WrongHost };

// One row of the policy test: which certificate the server shows, how the client is set up, and
// what must come of it.
struct PolicyCase {
  const char* name;
  CertKind cert;
  int policy;          // AuthenticationCertificateLevel
  bool caBundle;       // trust the test CA as a signed-certificate anchor
  bool verifier;       // a verifier that trusts the test CA
  HttpResponseEnum::HttpResponse expected;
  bool transfer;       // whether a handshake reaches the server at all
};

// As the row names say, policy 0 wants signed certificates, 1 self-signed, 2 accepts all and 3
// asks the verifier. Without a verifier, 1 and 3 are refused before a connection is made. A
// verifier that is set decides under policy 1 as well as 3.
const PolicyCase kPolicyCases[] = {
    {"CA cert, signed policy, system store", CertKind::Good, 0, false, false,
     HttpResponseEnum::eFailedToValidateServerCert, true},
    {"CA cert, signed policy, test CA trusted", CertKind::Good, 0, true, false,
     HttpResponseEnum::eSuccess, true},
    {"CA cert, self-signed policy", CertKind::Good, 1, true, false,
     HttpResponseEnum::eFailedToValidateServerCert, false},
    {"CA cert, all certs", CertKind::Good, 2, false, false, HttpResponseEnum::eSuccess, true},
    {"CA cert, callback policy without verifier", CertKind::Good, 3, true, false,
     HttpResponseEnum::eFailedToValidateServerCert, false},
    {"CA cert, verifier", CertKind::Good, 3, false, true, HttpResponseEnum::eSuccess, true},
    {"CA cert, verifier decides whatever the policy", CertKind::Good, 1, false, true,
     HttpResponseEnum::eSuccess, true},
    {"self-signed, signed policy", CertKind::SelfSigned, 0, true, false,
     HttpResponseEnum::eFailedToValidateServerCert, true},
    {"self-signed, all certs", CertKind::SelfSigned, 2, false, false, HttpResponseEnum::eSuccess,
     true},
    {"self-signed, verifier", CertKind::SelfSigned, 3, false, true,
     HttpResponseEnum::eFailedToValidateServerCert, true},
    {"wrong host, signed policy", CertKind::WrongHost, 0, true, false,
     HttpResponseEnum::eFailedToValidateServerCert, true},
    // "All certificates" accepts any issuer, but libcurl still checks the host name.
    {"wrong host, all certs", CertKind::WrongHost, 2, false, false,
     HttpResponseEnum::eFailedToValidateServerCert, true},
    {"wrong host, verifier", CertKind::WrongHost, 3, false, true,
     HttpResponseEnum::eFailedToValidateServerCert, true},
};

TEST_F(HttpsTest, CertificatePoliciesAgainstOpensslServer) {
  // One openssl s_server per kind of certificate, shared by the cases that use it.
  struct Server {
    peers::ChildProcess process;
    unsigned short port = 0;
  };
  std::map<CertKind, std::unique_ptr<Server>> servers;
  peers::TempDir logs;
  for (const auto& c : kPolicyCases) {
    SCOPED_TRACE(c.name);
    // A reference into the map: the first case of a kind finds an empty pointer and fills it, and
    // later cases find the running server.
    std::unique_ptr<Server>& server = servers[c.cert];
    if (!server) {
      std::string cert = c.cert == CertKind::Good ? pki_->goodCert()
                         : c.cert == CertKind::SelfSigned ? pki_->selfSignedCert()
                                                          : pki_->wrongHostCert();
      // The key has to belong to the certificate chosen above, or s_server will not start.
      std::string key = c.cert == CertKind::Good ? pki_->goodKey()
                        : c.cert == CertKind::SelfSigned ? pki_->selfSignedKey()
                                                         : pki_->wrongHostKey();
      server = std::make_unique<Server>();
      // Each kind gets its own port, as the servers stay up side by side until the test ends.
      server->port = peers::freeTcpPort();
      ASSERT_TRUE(server->process.start(
          {pki_->openssl(), "s_server", "-accept", "127.0.0.1:" + std::to_string(server->port),
           "-cert", cert, "-key", key, "-www", "-naccept", "100"},
          logs.path() + "/s_server" + std::to_string(static_cast<int>(c.cert)) + ".log"));
      // The process has started but may not be listening yet; a request sent now could fail to
      // connect and look like a policy failure.
      ASSERT_TRUE(peers::waitForTcpPort(server->port, 5000)) << "openssl s_server did not start";
    }
    unsigned short port = server->port;

    // A new client for each case, so that no policy, CA or verifier carries over from the row
    // before.
    HttpHelperImpl http;
    TestCaVerifier verifier(pki_->caCert());
    http.setAuthenticationPolicy(
        static_cast<AuthenticationCertificateLevelType::AuthenticationCertificateLevel>(c.policy));
    if (c.caBundle) http.setCaBundle(pki_->caCert());
    if (c.verifier) http.setCertificateVerifier(&verifier);
    LogCapture log;
    // The good certificate is valid for this name, so only the wrong-host rows can fail on the
    // host check.
    std::string url = "https://localhost:" + std::to_string(port) + "/";
    HttpResponseEnum::HttpResponse got =
        http.doGet(url, kNoHeaders, "", "", body_, code_, redirects_);
    EXPECT_EQ(c.expected, got) << HttpResponseEnum::toString(got);
    if (c.expected == HttpResponseEnum::eSuccess) {
      EXPECT_EQ(200, code_);
      // With -www the server answers with a status page that mentions s_server, which shows that
      // the body really came from it.
      EXPECT_NE(std::string::npos, body_.find("s_server")) << body_;
    } else {
      // A refused certificate must leave neither a status nor any content for the caller to use by
      // mistake.
      EXPECT_EQ(0, code_);
      EXPECT_EQ("", body_);
    }
    if (c.verifier) {
      // At least one call, since a handshake may ask more than once; what counts is that the
      // verifier was asked, and about the host in the URL.
      EXPECT_GE(verifier.calls.load(), 1);
      EXPECT_EQ("localhost", verifier.lastHost);
      EXPECT_TRUE(log.contains("fqdn : localhost", NUVLogLevel_Debug));
    }
    // Such a case fails on the client's own settings, before any certificate is seen. Either
    // message will do, depending on the policy.
    if (!c.transfer) {
      EXPECT_TRUE(log.contains("Unsupported Policy", NUVLogLevel_Error) ||
                  log.contains("Cannot use verification callback policy without a verifier",
                               NUVLogLevel_Error));
    }
  }
}

// ---------------------------------------------------------------------------------------
// TFTP

TEST(HttpTftpTest, FilePresentAndMissing) {
  std::string tftpd = peers::findProgram("in.tftpd");
  if (tftpd.empty()) GTEST_SKIP() << "in.tftpd not installed (tftpd-hpa)";
  if (geteuid() != 0) GTEST_SKIP() << "in.tftpd serves a folder by chroot, which needs root";
  peers::TempDir dir, logs;
  // The daemon runs as nobody, while a temporary folder is often open to its owner only. The files
  // below need the same care.
  ASSERT_EQ(0, chmod(dir.path().c_str(), 0755));
  dir.write("QNT001122334455.cnf.xml", "<device><name>QNT001122334455</name></device>");
  chmod((dir.path() + "/QNT001122334455.cnf.xml").c_str(), 0644);
  unsigned short port = peers::freeUdpPort();
  peers::ChildProcess server;
  // -L keeps the daemon in the foreground, so it stays the process started here. -s makes the
  // folder its root, so URLs name files directly under the slash.
  ASSERT_TRUE(server.start({tftpd, "-L", "-a", "127.0.0.1:" + std::to_string(port), "-u",
                            "nobody", "-s", dir.path()},
                           logs.path() + "/tftpd.log"));
  HttpHelperImpl http;
  std::string body;
  long code = -1, redirects = -1;
  std::string base = "tftp://127.0.0.1:" + std::to_string(port) + "/";
  // The daemon needs a moment to bind; retry the first fetch briefly.
  HttpResponseEnum::HttpResponse r = HttpResponseEnum::eUnknownError;
  // Set before the loop because UDP gives no sign of a daemon that is not up yet. Ten tries of at
  // most 2 seconds bound the wait to about 20 seconds.
  http.setTimeouts(1000, 2000);
  for (int i = 0; i < 10 && r != HttpResponseEnum::eSuccess; ++i)
    r = http.doGet(base + "QNT001122334455.cnf.xml", kNoHeaders, "", "", body, code, redirects);
  EXPECT_EQ(HttpResponseEnum::eSuccess, r);
  EXPECT_EQ("<device><name>QNT001122334455</name></device>", body);

  // Unlike HTTP, where a missing page is a success with status 404, TFTP reports it as a result of
  // its own. The body still held the previous file and must come back empty.
  EXPECT_EQ(HttpResponseEnum::eNotFound,
            http.doGet(base + "missing.cnf.xml", kNoHeaders, "", "", body, code, redirects));
  EXPECT_EQ("", body);

  // An empty file is a completed transfer with an empty body.
  dir.write("empty.xml", "");
  chmod((dir.path() + "/empty.xml").c_str(), 0644);
  // Filled beforehand, so that an empty body afterwards proves the client cleared it.
  body = "x";
  EXPECT_EQ(HttpResponseEnum::eSuccess,
            http.doGet(base + "empty.xml", kNoHeaders, "", "", body, code, redirects));
  EXPECT_EQ("", body);
}

}  // namespace
