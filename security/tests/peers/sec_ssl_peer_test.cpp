// TLS connections of the security library against openssl s_server and s_client on loopback.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "security/sec_conn.h"
#include "security/sec_rsa.h"
#include "security/sec_ssl.h"
#include "security/sec_ssl_cache.h"
#include "security/sec_ssl_keys.h"
#include "security/tests/SecTestFixture.h"

namespace sectest {
namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// One openssl s_server on 127.0.0.1 with a certificate of the kit's CA.
class SServer {
 public:
  bool start(Kit& kit, const Credential& server, const std::vector<std::string>& options, std::string& error) {
    port_ = peers::freeTcpPort();
    log_ = kit.dir() + "/s_server-" + std::to_string(port_) + ".log";
    std::vector<std::string> argv = {kit.openssl(), "s_server", "-accept", "127.0.0.1:" + std::to_string(port_), "-cert",
                                     server.certPem, "-key", server.keyPem, "-rev"};
    argv.insert(argv.end(), options.begin(), options.end());
    if (!process_.start(argv, log_)) {
      error = "s_server did not start";
      return false;
    }
    if (!peers::waitForTcpPort(port_, 5000)) {
      error = "s_server does not listen: " + fileText(log_);
      return false;
    }
    return true;
  }
  int port() const { return port_; }
  std::string log() const { return fileText(log_); }

 private:
  peers::ChildProcess process_;
  unsigned short port_ = 0;
  std::string log_;
};

// Drives a client handshake step by step, waiting on the socket in between.
int finishHandshake(SecSSLConnectionHandle* handle) {
  int state = SEC_SSL_IN_PROGRESS;
  for (int i = 0; i < 200 && state == SEC_SSL_IN_PROGRESS; ++i) {
    struct pollfd p = {secSSLGetSocketDesc(handle), POLLIN, 0};
    poll(&p, 1, 50);
    state = secSSLIsConnected(handle);
  }
  return state;
}

std::string exchange(SecSSLConnectionHandle* handle, const std::string& text) {
  EXPECT_EQ(static_cast<int>(text.size()), secSSLSend(handle, text.data(), static_cast<int>(text.size())));
  std::string got;
  char buffer[256];
  for (int i = 0; i < 100 && got.find('\n') == std::string::npos; ++i) {
    const int n = secSSLReceive(handle, buffer, sizeof(buffer));
    if (n > 0) got.append(buffer, static_cast<size_t>(n));
    else if (n == 0) break;
    else {
      struct pollfd p = {secSSLGetSocketDesc(handle), POLLIN, 0};
      poll(&p, 1, 50);
    }
  }
  return got;
}

class TlsPeerTest : public SecLibraryTest {
 protected:
  void SetUp() override {
    SecLibraryTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(0, secInitSecurity(secure_.path().c_str()));
    ASSERT_EQ(0, secConnInit());
    secSSLSetSessionReuseTimeout(3600);
    secSSLSetLegacyTls10(false);
    orvex_ = &kit_->credential("tls-orvex");
    device_ = &kit_->credential("tls-device");
    installLsc(*device_);
    trust({recordFor(*orvex_, SEC_ROLE_ORVEX)});
  }
  void TearDown() override {
    secSSLSetupConnectionContext(secGetDefaultSSLConnectionHelperCtx());
    secSSLSetLegacyTls10(false);
    secSSLSetHandshakeWait(20, 500);
    secSSLSetSessionReuseTimeout(3600);
    SecLibraryTest::TearDown();
  }
  void trust(const std::vector<TrustRecord>& records) {
    body_.clear();
    for (const auto& r : records) body_ += encodeRecord(r);
    zprGetMutex(trustListMutex);
    ASSERT_EQ(0, CTL_ParseCTLToTable(secMasterTrustTable(), u8(body_), body_.size()));
    zprReleaseMutex(trustListMutex);
  }
  SecSSLConnectionHandle* connect(const SServer& server, int type) {
    return secSSLConnect("127.0.0.1", server.port(), type, 0);
  }

  const Credential* orvex_ = nullptr;
  const Credential* device_ = nullptr;
  std::string body_;
};

#define START_SERVER(server, credential, ...)                                   \
  do {                                                                          \
    std::string serverError;                                                    \
    if (!(server).start(*kit_, (credential), __VA_ARGS__, serverError)) {       \
      GTEST_SKIP() << "openssl s_server cannot run: " << serverError;           \
    }                                                                           \
  } while (0)

TEST_F(TlsPeerTest, CallAgentEncryptedUsesTls12WithAnAesSuite) {
  SServer server;
  START_SERVER(server, *orvex_, {"-tls1_2"});
  SecSSLConnectionHandle* h = connect(server, SEC_CONN_CALL_AGENT_ENCR);
  ASSERT_NE(nullptr, h);
  ASSERT_EQ(SEC_SSL_CONNECTED, finishHandshake(h));
  EXPECT_STREQ("TLSv1.2", SSL_get_version(secSSLGetSession(h)));
  EXPECT_STREQ("AES256-SHA", SSL_get_cipher_name(secSSLGetSession(h)));
  EXPECT_EQ("olleh\n", exchange(h, "hello\n"));
  char probe[1];
  EXPECT_EQ(0, secSSLReceive(h, probe, 0)) << "readiness probe";
  EXPECT_EQ(SEC_SSL_CONNECTED, secSSLIsConnected(h));
  EXPECT_TRUE(log_.contains("Sec SSL Connection - CALL AGENT ENCR.", NUVLogLevel_Info));
  EXPECT_TRUE(log_.contains("SSL session setup Cert Verification - Certificate is valid."));
  EXPECT_EQ(0, secSSLCloseConnection(h));
}

TEST_F(TlsPeerTest, APeerOutsideTheTrustTableIsRefused) {
  SServer server;
  const Credential& stranger = kit_->credential("tls-stranger");
  START_SERVER(server, stranger, {"-tls1_2"});
  SecSSLConnectionHandle* h = connect(server, SEC_CONN_CALL_AGENT_ENCR);
  if (h != nullptr) { EXPECT_EQ(SEC_SSL_FAILED, finishHandshake(h)); }
  EXPECT_TRUE(log_.contains("SSL session setup Cert Verification - Certificate is invalid.", NUVLogLevel_Error));
  EXPECT_TRUE(log_.contains("No match found in trust list against the item"));

  // A listed certificate for another role is refused as well.
  SServer trell;
  START_SERVER(trell, *orvex_, {"-tls1_2"});
  h = secSSLConnect("127.0.0.1", trell.port(), SEC_CONN_TRELL, 0);
  if (h != nullptr) { EXPECT_EQ(SEC_SSL_FAILED, finishHandshake(h)); }
}

TEST_F(TlsPeerTest, CallAgentAuthenticatedOnlyNegotiatesNullShaInItsOwnContext) {
  SServer server;
  START_SERVER(server, *orvex_, {"-tls1_2", "-cipher", "NULL-SHA:@SECLEVEL=0"});
  SecSSLConnectionHandle* h = connect(server, SEC_CONN_CALL_AGENT_AUTH);
  ASSERT_NE(nullptr, h);
  ASSERT_EQ(SEC_SSL_CONNECTED, finishHandshake(h));
  EXPECT_STREQ("NULL-SHA", SSL_get_cipher_name(secSSLGetSession(h)));
  EXPECT_EQ("olleh\n", exchange(h, "hello\n"));
  EXPECT_TRUE(log_.contains("NULL-SHA, no encryption", NUVLogLevel_Warning));
  secSSLCloseConnection(h);

  SecSSLConnectionHandle* encrypted = connect(server, SEC_CONN_CALL_AGENT_ENCR);
  if (encrypted != nullptr) { EXPECT_EQ(SEC_SSL_FAILED, finishHandshake(encrypted)) << "no null suite elsewhere"; }
}

struct Counting {
  static std::atomic<int> calls;
  static std::atomic<int> lastKind;
  static int encrypt(const uint8_t* bytes, int length, int kind, uint8_t* out, int capacity) {
    ++calls;
    lastKind = kind;
    return secEncryptData(bytes, length, kind, out, capacity);
  }
};
std::atomic<int> Counting::calls{0};
std::atomic<int> Counting::lastKind{-1};

TEST_F(TlsPeerTest, ClientAuthenticationSignsWithTheKeyHeldInTheLibrary) {
  SServer server;
  START_SERVER(server, *orvex_, {"-tls1_2", "-Verify", "1", "-verify_return_error", "-CAfile", kit_->pki().caCert()});
  SecSSLConnectionHelperCtx held = *secGetDefaultSSLConnectionHelperCtx();
  held.getPrivateKeyData = nullptr;
  held.encryptData = Counting::encrypt;
  Counting::calls = 0;
  secSSLSetupConnectionContext(&held);
  SecSSLConnectionHandle* h = connect(server, SEC_CONN_CALL_AGENT_ENCR);
  ASSERT_NE(nullptr, h);
  ASSERT_EQ(SEC_SSL_CONNECTED, finishHandshake(h)) << server.log();
  EXPECT_EQ("olleh\n", exchange(h, "hello\n"));
  EXPECT_EQ(1, Counting::calls.load());
  EXPECT_EQ(SEC_KEY_LSC_PRIVATE, Counting::lastKind.load());
  EXPECT_TRUE(log_.contains("Returning RSA sec SSL private encrypt/decrypt method"));
  EXPECT_TRUE(log_.contains("RSA sec SSL - invoking private encrypt helper plugin"));
  secSSLCloseConnection(h);
  EXPECT_NE(std::string::npos, server.log().find("CN = tls-device")) << server.log();
}

TEST_F(TlsPeerTest, ClientAuthenticationWithTheDefaultContextHandsOpensslTheKey) {
  SServer server;
  START_SERVER(server, *orvex_, {"-tls1_2", "-Verify", "1", "-verify_return_error", "-CAfile", kit_->pki().caCert()});
  SecSSLConnectionHandle* h = connect(server, SEC_CONN_CALL_AGENT_ENCR);
  ASSERT_NE(nullptr, h);
  ASSERT_EQ(SEC_SSL_CONNECTED, finishHandshake(h)) << server.log();
  EXPECT_EQ("olleh\n", exchange(h, "hello\n"));
  secSSLCloseConnection(h);
}

TEST_F(TlsPeerTest, ASecondConnectionResumesTheCachedSession) {
  SServer server;
  START_SERVER(server, *orvex_, {"-tls1_2"});
  const std::string key = "127.0.0.1:" + std::to_string(server.port());
  SecSSLConnectionHandle* first = connect(server, SEC_CONN_CALL_AGENT_ENCR);
  ASSERT_NE(nullptr, first);
  ASSERT_EQ(SEC_SSL_CONNECTED, finishHandshake(first));
  EXPECT_EQ("olleh\n", exchange(first, "one\n") == "eno\n" ? "olleh\n" : "");
  secSSLCloseConnection(first);
  EXPECT_EQ(0, secGetReuseStatus(key.c_str()));
  SecSessionCacheEntry entry;
  ASSERT_TRUE(getSessStructFromList(key.c_str(), &entry));
  EXPECT_FALSE(entry.session.empty());

  SecSSLConnectionHandle* second = connect(server, SEC_CONN_CALL_AGENT_ENCR);
  ASSERT_NE(nullptr, second);
  ASSERT_EQ(SEC_SSL_CONNECTED, finishHandshake(second));
  EXPECT_EQ(1, SSL_session_reused(secSSLGetSession(second)));
  EXPECT_EQ(SEC_SSL_CONNECTED, secSSLIsConnected(second));
  EXPECT_EQ(1, secGetReuseStatus(key.c_str())) << "asking again is no second reuse";
  EXPECT_TRUE(log_.contains("Sec SSL session cache is used.", NUVLogLevel_Info));
  secSSLCloseConnection(second);
}

TEST_F(TlsPeerTest, AnExpiredSessionIsDroppedAndTheHandshakeRunsInFull) {
  SServer server;
  START_SERVER(server, *orvex_, {"-tls1_2"});
  EXPECT_EQ(1, secSSLSetSessionReuseTimeout(1));
  SecSSLConnectionHandle* first = connect(server, SEC_CONN_CALL_AGENT_ENCR);
  ASSERT_EQ(SEC_SSL_CONNECTED, finishHandshake(first));
  secSSLCloseConnection(first);
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  SecSSLConnectionHandle* second = connect(server, SEC_CONN_CALL_AGENT_ENCR);
  ASSERT_EQ(SEC_SSL_CONNECTED, finishHandshake(second));
  EXPECT_EQ(0, SSL_session_reused(secSSLGetSession(second)));
  EXPECT_TRUE(log_.contains("Sec SSL Connection - cached session expired"));
  secSSLCloseConnection(second);
}

TEST_F(TlsPeerTest, TheCacheKeepsEightServersAndCanBeSwitchedOff) {
  SServer server;
  START_SERVER(server, *orvex_, {"-tls1_2"});
  for (int i = 1; i <= 9; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(server.port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    const std::string key = "server-" + std::to_string(i);
    SecSSLConnectionHandle* h = secBIOSSLConnect(BIO_new_socket(fd, BIO_NOCLOSE), fd, SEC_CONN_CALL_AGENT_ENCR, key.c_str());
    ASSERT_NE(nullptr, h);
    ASSERT_EQ(SEC_SSL_CONNECTED, finishHandshake(h));
    secSSLCloseConnection(h);
  }
  EXPECT_EQ(8, secSessionCacheSize());
  SecSessionCacheEntry entry;
  EXPECT_FALSE(getSessStructFromList("server-1", &entry)) << "the oldest went";
  EXPECT_TRUE(getSessStructFromList("server-9", &entry));
  EXPECT_EQ(3600, secSSLSetSessionReuseTimeout(7200));
  EXPECT_EQ(0, secSessionCacheSize());
  EXPECT_EQ(0, secSSLSetSessionReuseTimeout(0));
  SecSSLConnectionHandle* h = connect(server, SEC_CONN_CALL_AGENT_ENCR);
  ASSERT_EQ(SEC_SSL_CONNECTED, finishHandshake(h));
  secSSLCloseConnection(h);
  EXPECT_EQ(0, secSessionCacheSize());
}

TEST_F(TlsPeerTest, TheServerSideServesOpensslClients) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
  socklen_t length = sizeof(a);
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
  ASSERT_EQ(0, listen(listener, 4));
  const int port = ntohs(a.sin_port);
  std::string clientOut, clientErr;
  std::thread client([&] {
    peers::runTool({kit_->openssl(), "s_client", "-connect", "127.0.0.1:" + std::to_string(port), "-tls1_2",
                    "-CAfile", kit_->pki().caCert(), "-verify_return_error", "-quiet"},
                   "ping\n", clientOut, &clientErr);
  });
  const int fd = accept(listener, nullptr, nullptr);
  ASSERT_GE(fd, 0);
  const int context = secCreateServerConnectionContext();
  int ready = secSetupServerConnection(context, fd);
  for (int i = 0; i < 200 && ready == -1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ready = secIsConnectionReady(fd);
  }
  ASSERT_EQ(0, ready) << clientErr;
  std::string got;
  uint8_t buffer[64];
  for (int i = 0; i < 200 && got.find('\n') == std::string::npos; ++i) {
    const int n = secReceive(fd, buffer, sizeof(buffer));
    if (n > 0) got.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
    else std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ("ping\n", got);
  const std::string reply = "pong\n";
  EXPECT_EQ(5, secSend(fd, u8(reply), 5));
  EXPECT_EQ(0, secCloseConnection(fd));
  client.join();
  close(listener);
  EXPECT_NE(std::string::npos, clientOut.find("pong")) << clientErr;
  EXPECT_EQ(0, secDeleteServerConnectionContext(context));
  EXPECT_EQ(-1, secDeleteServerConnectionContext(context));
}

TEST_F(TlsPeerTest, LegacyModesAreRefusedUnlessConfigured) {
  SServer tls10;
  START_SERVER(tls10, *orvex_, {"-tls1", "-cipher", "DEFAULT:@SECLEVEL=0"});
  SecSSLConnectionHandle* h = connect(tls10, SEC_CONN_CALL_AGENT_ENCR);
  if (h != nullptr) { EXPECT_EQ(SEC_SSL_FAILED, finishHandshake(h)) << "TLS 1.0 only with the legacy setting"; }
  secSSLSetLegacyTls10(true);
  h = connect(tls10, SEC_CONN_CALL_AGENT_ENCR);
  ASSERT_NE(nullptr, h);
  ASSERT_EQ(SEC_SSL_CONNECTED, finishHandshake(h)) << tls10.log();
  EXPECT_STREQ("TLSv1", SSL_get_version(secSSLGetSession(h)));
  EXPECT_TRUE(log_.contains("legacy setting: TLS 1.0 and 1.1 offered", NUVLogLevel_Warning));
  secSSLCloseConnection(h);
  secSSLSetLegacyTls10(false);

  EXPECT_EQ(nullptr, connect(tls10, SEC_CONN_HTTPS_SSL));
  EXPECT_TRUE(log_.contains("SSLv3 (HTTPS_SSL) is not available; connection refused.", NUVLogLevel_Error));

  h = secSSLConnect("127.0.0.1", tls10.port(), SEC_CONN_TRELL, 0);
  if (h != nullptr) { EXPECT_EQ(SEC_SSL_FAILED, finishHandshake(h)); }
  SServer des;
  std::string error;
  if (des.start(*kit_, *orvex_, {"-tls1_2", "-cipher", "DES-CBC3-SHA:@SECLEVEL=0"}, error)) {
    h = secSSLConnect("127.0.0.1", des.port(), SEC_CONN_TRELL, 0);
    if (h != nullptr) { EXPECT_EQ(SEC_SSL_FAILED, finishHandshake(h)) << "3DES is not offered"; }
  }
  EXPECT_TRUE(log_.contains("suite DES-CBC3-SHA is not offered"));
}

TEST_F(TlsPeerTest, ConnectFailuresComeBackWithoutAHandle) {
  EXPECT_EQ(nullptr, secSSLConnect("127.0.0.1", 0, SEC_CONN_CALL_AGENT_ENCR, 0));
  EXPECT_EQ(nullptr, secSSLConnect("127.0.0.1", 65536, SEC_CONN_CALL_AGENT_ENCR, 0));
  EXPECT_TRUE(log_.contains("Sec SSL Connection - invalid server port specified."));
  const unsigned short closedPort = peers::freeTcpPort();
  EXPECT_EQ(nullptr, secSSLConnect("127.0.0.1", closedPort, SEC_CONN_CALL_AGENT_ENCR, 0));
  EXPECT_TRUE(log_.contains("Sec SSL Connection - failed to connect."));
}

TEST_F(TlsPeerTest, APeerThatNeverAnswersTheHandshakeIsGivenUp) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
  socklen_t length = sizeof(a);
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
  ASSERT_EQ(0, listen(listener, 4));
  secSSLSetHandshakeWait(3, 50);
  EXPECT_EQ(nullptr, secEstablishSSLConnection("127.0.0.1", ntohs(a.sin_port), SEC_CONN_CALL_AGENT_ENCR));
  EXPECT_TRUE(log_.contains("Blocked Secure SSL Connection - Wait expired - closing connection."));
  EXPECT_EQ(-1, secEstablishSecureConnection("127.0.0.1", ntohs(a.sin_port), SEC_CONN_CALL_AGENT_ENCR));
  EXPECT_EQ(0, secConnectionCount()) << "no record is left";
  close(listener);
}

TEST_F(TlsPeerTest, ConnectionsByDescriptor) {
  SServer server;
  START_SERVER(server, *orvex_, {"-tls1_2"});
  EXPECT_EQ(-1, secConnect("127.0.0.1", 0, SEC_CONN_CALL_AGENT_ENCR, 0));
  EXPECT_TRUE(log_.contains("Secure Connection - invalid server port specified."));
  uint8_t buffer[16];
  EXPECT_EQ(-1, secSend(12345, buffer, 1));
  EXPECT_TRUE(log_.contains("Proxy connection not established"));
  const int fd = secEstablishSecureConnection("127.0.0.1", server.port(), SEC_CONN_CALL_AGENT_ENCR);
  ASSERT_GT(fd, 0);
  EXPECT_EQ(0, secIsConnectionReady(fd));
  const std::string text = "abc\n";
  EXPECT_EQ(4, secSend(fd, u8(text), 4));
  std::string got;
  for (int i = 0; i < 100 && got.find('\n') == std::string::npos; ++i) {
    const int n = secReceive(fd, buffer, sizeof(buffer));
    if (n > 0) got.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
    else std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ("cba\n", got);
  SecBuffer small = {buffer, sizeof(buffer)};
  EXPECT_EQ(-1, secGetServerCertificate(fd, &small));
  EXPECT_TRUE(log_.contains("Buffer insufficient for copying data"));
  SecBuffer whole = {nullptr, 0};
  ASSERT_EQ(0, secGetServerCertificate(fd, &whole));
  EXPECT_EQ(orvex_->certDer, bytesOf(whole.data, whole.length));
  std::free(whole.data);
  EXPECT_EQ(0, secCloseConnection(fd));
  EXPECT_EQ(-1, secCloseConnection(fd));
  EXPECT_EQ(-2, secIsConnectionReady(fd));
}

TEST_F(TlsPeerTest, CallAgentModeZeroTurnsEncryptedConnectionsIntoNullSha) {
  SServer server;
  START_SERVER(server, *orvex_, {"-tls1_2", "-cipher", "NULL-SHA:AES256-SHA:@SECLEVEL=0"});
  secSetCallAgentMode(0);
  int fd = secEstablishSecureConnection("127.0.0.1", server.port(), SEC_CONN_CALL_AGENT_ENCR);
  ASSERT_GT(fd, 0);
  X509* peer = secGetPeerCertGivenConn(fd);
  EXPECT_NE(nullptr, peer);
  secCloseConnection(fd);
  EXPECT_TRUE(log_.contains("Sec SSL Connection - CALL AGENT AUTH."));
  log_.clear();
  secSetCallAgentMode(1);
  fd = secEstablishSecureConnection("127.0.0.1", server.port(), SEC_CONN_CALL_AGENT_ENCR);
  ASSERT_GT(fd, 0);
  EXPECT_TRUE(log_.contains("Sec SSL Connection - CALL AGENT ENCR."));
  secCloseConnection(fd);
}

TEST_F(TlsPeerTest, ABioConnectionWithoutDescriptorIsNamedByTheLibrarysSocket) {
  SServer server;
  START_SERVER(server, *orvex_, {"-tls1_2"});
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(server.port()));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
  const int named = secBIOConnect(BIO_new_socket(fd, BIO_CLOSE), 0, SEC_CONN_CALL_AGENT_ENCR);
  ASSERT_GT(named, 0);
  EXPECT_NE(fd, named);
  int ready = -1;
  for (int i = 0; i < 200 && ready == -1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ready = secIsConnectionReady(named);
  }
  EXPECT_EQ(0, ready);
  EXPECT_EQ(0, secCloseConnection(named));
}

TEST_F(TlsPeerTest, ServerContextIdsGrowAndAreNotReused) {
  const int a = secCreateServerConnectionContext();
  const int b = secCreateServerConnectionContext();
  EXPECT_GE(a, 10000);
  EXPECT_EQ(a + 1, b);
  EXPECT_EQ(0, secDeleteServerConnectionContext(a));
  EXPECT_EQ(b + 1, secCreateServerConnectionContext());
  EXPECT_EQ(-2, secSetupServerConnection(b, 0));
  EXPECT_EQ(-2, secSetupServerConnection(99, 5));
}

}  // namespace
}  // namespace sectest
