// The wrapper's platform pieces against real peers: the registration lock across processes
// (ipcs, kill -9), the certificate verifier against openssl s_server, the password text against
// base64 and openssl enc, and the rtnetlink monitor in a network namespace of its own.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "callcontrol/src/utilities/encryption/Encryption.h"
#include "host/callcontrol/Base64.h"
#include "host/callcontrol/Encryption.h"
#include "host/callcontrol/NamedMutexHelper.h"
#include "host/callcontrol/WebCertVerifier.h"
#include "host/callcontrol/tests/WrapperTestSupport.h"
#include "platform/sysmon/NetlinkSystemMonitor.h"
#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/TestPki.h"

namespace rivez {
namespace {

// A file that cannot be opened gives an empty string, so callers may poll for a log before its
// writer has created it.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads the whole file again every 20 ms. The limit counts the sleeps and not the reading: 5000
// means up to 250 looks. With ms at zero or below it returns false without looking.
bool waitForText(const std::string& path, const std::string& text, int ms) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (readFile(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string hex(const unsigned char* bytes, size_t n) {
  std::string out;
  // Two digits and the terminating null. The zero padding keeps every byte two characters wide, so
  // 0x0a becomes "0a" and the text stays aligned for openssl.
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

// --- Registration lock -------------------------------------------------------------------------

constexpr int kTestProject = 97;  // not the program's key

// ipcs -s lists the semaphore sets with their keys in hexadecimal. The key is padded to eight
// digits to match that column: 0x61 is searched as "0x00000061". The cast keeps a negative key_t
// within eight digits.
bool ipcsShowsKey(key_t key) {
  std::string out;
  peers::runTool({peers::findProgram("ipcs"), "-s"}, "", out);
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(key));
  return out.find(text) != std::string::npos;
}

TEST(RegistrationLockPeerTest, OneProcessHoldsItAndAKilledHolderFreesIt) {
  if (peers::findProgram("ipcs").empty()) GTEST_SKIP() << "ipcs is not installed";
  peers::TempDir dir;
  const std::string log = dir.path() + "/holder.log";
  peers::ChildProcess holder;
  ASSERT_TRUE(holder.start({REGISTRATION_LOCK_HOLDER, std::to_string(kTestProject)}, log));
  // The test has to wait for the holder's own word. Without it, the acquire below could come first
  // and succeed.
  ASSERT_TRUE(waitForText(log, "held", 5000)) << readFile(log);

  const key_t key = NamedMutexHelper::keyFor(kTestProject);
  EXPECT_TRUE(ipcsShowsKey(key)) << "the set exists while it is held";
  // Uses the same project number as the holder, so both compete for the same key.
  NamedMutexHelper mine("test", kTestProject);
  EXPECT_FALSE(mine.acquire()) << "another process holds it";

  ::kill(holder.pid(), SIGKILL);
  // SIGKILL cannot be caught, so the holder ran no release code. If the acquire below succeeds,
  // the lock came back through the system.
  holder.stop();
  EXPECT_TRUE(mine.acquire()) << "the system gave the dead holder's lock back";
  mine.release();
  EXPECT_FALSE(mine.isAcquired());
  // Checked after the release because a leftover set would stay in the system after the test
  // process ends.
  EXPECT_FALSE(ipcsShowsKey(key)) << "the last holder removes the set";
}

// Whether a second process can take the lock at this moment (it gives it back at once).
bool secondProcessGetsTheLock() {
  std::string out;
  // Exit status 0 means the probe got the lock and 1 means it did not. Other values say nothing
  // about the lock, so they are reported as a failure here; otherwise a missing probe would look
  // like a held lock to callers that expect false.
  const int status =
      peers::runTool({REGISTRATION_LOCK_HOLDER, std::to_string(kTestProject), "probe"}, "", out);
  EXPECT_TRUE(status == 0 || status == 1) << "the probe did not run: " << status << " " << out;
  return status == 0;
}

// The wrapper over the real semaphore and fake neighbours: it holds the lock exactly while this
// process is registered or registering, as a second process sees it.
class WrapperLockPeerTest : public ::testing::Test {
 protected:
  // A skip or a fatal failure in here keeps the test body from running. The rig then has no
  // wrapper, which its destructor allows for.
  void SetUp() override {
    if (peers::findProgram("ipcs").empty()) GTEST_SKIP() << "ipcs is not installed";
    ASSERT_TRUE(secondProcessGetsTheLock()) << "the lock is free before the test";
    // Has to be set before build(), which picks the lock for the environment and would otherwise
    // use the one in memory.
    rig.registrationLock = std::make_shared<NamedMutexHelper>("wrapper", kTestProject);
    rig.build();
    rig.configureServers();
  }

  wrapperfakes::WrapperRig rig;
};

TEST_F(WrapperLockPeerTest, ReconnectThatGivesUpBeforeAnAttemptLetsAnotherProcessRegister) {
  // Status and mode are set before the suspend event because that is when the wrapper looks at the
  // connection it is to restore.
  rig.manager->status = nuv::ecc::ConnectionStatusEnum::eReady;
  rig.manager->mode = nuv::ecc::CallControlModeEnum::eNoMode;
  rig.monitor->firePowerEvent(1);  // suspend: remembers the connection, gives the lock back
  EXPECT_TRUE(secondProcessGetsTheLock());

  // On resume the saved connection has no phone mode, so reconnecting gives up at once.
  rig.monitor->firePowerEvent(2);
  // runNext() is false when nothing is pending, so this checks that giving up left no retry behind
  // that could take the lock later.
  EXPECT_FALSE(rig.scheduler->runNext()) << "no attempt was scheduled";
  EXPECT_TRUE(secondProcessGetsTheLock()) << "nothing registers, so the lock is free";
}

TEST_F(WrapperLockPeerTest, ConnectRefusedWhileAServiceIsActiveKeepsTheLockFromAnotherProcess) {
  ASSERT_EQ(rig.wrapper->connect(nuv::ecc::CallControlModeEnum::eSoftPhone, "D", "", false),
            ApiReturnCodeEnum::eNoError);
  // connect() returns before the attempt is finished. Draining the worker makes sure the outcome
  // is there before the second process looks.
  rig.wrapper->drainConnectWorker();
  EXPECT_FALSE(secondProcessGetsTheLock()) << "registered";

  // The service stopped registering for now (its last status is idle) but is still active, so
  // the manager refuses a second connect.
  rig.manager->status = nuv::ecc::ConnectionStatusEnum::eIdle;
  // One queued result: this connect is refused, and a later one would succeed again. The wrapper's
  // connect() still returns eNoError, since the refusal arrives through the observer.
  rig.manager->connectResults = {nuv::ecc::ConnectionFailureCodeEnum::eInvalidState};
  ASSERT_EQ(rig.wrapper->connect(nuv::ecc::CallControlModeEnum::eSoftPhone, "D", "", false),
            ApiReturnCodeEnum::eNoError);
  rig.wrapper->drainConnectWorker();
  // Compares the whole journal, so it also shows that the first, successful connect reported
  // nothing to these observers.
  EXPECT_EQ(rig.observers.journal.entries(), (std::vector<std::string>{"failure eInvalidState"}));
  EXPECT_FALSE(secondProcessGetsTheLock()) << "the active service keeps its lock";

  rig.wrapper->logout();
  // The release is checked after the worker has finished, for the same reason as after connect().
  rig.wrapper->drainConnectWorker();
  EXPECT_TRUE(secondProcessGetsTheLock()) << "logged out";
}

// --- Certificate verifier against s_server ----------------------------------------------------

// A certificate of the test CA for localhost whose validity period is [now+from, now+to] days.
bool issueDated(const peers::TestPki& pki, const std::string& folder, const std::string& name,
                long fromDays, long toDays) {
  FILE* caFile = std::fopen(pki.caCert().c_str(), "r");
  FILE* caKeyFile = std::fopen(pki.caKey().c_str(), "r");
  if (!caFile || !caKeyFile) return false;
  X509* ca = PEM_read_X509(caFile, nullptr, nullptr, nullptr);
  EVP_PKEY* caKey = PEM_read_PrivateKey(caKeyFile, nullptr, nullptr, nullptr);
  std::fclose(caFile);
  std::fclose(caKeyFile);
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  bool ok = ca && caKey && key && cert;
  if (ok) {
    // The version field counts from zero, so 2 stands for X.509 version 3, which the extension
    // below needs.
    X509_set_version(cert, 2);
    // Gives the two certificates different serial numbers under one issuer: -30 makes 4212 and 2
    // makes 4244.
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 4242 + fromDays);
    // Offsets from the current time in seconds: -30 days is -2592000. A negative end, such as -1
    // day, gives a certificate that has already expired.
    X509_gmtime_adj(X509_getm_notBefore(cert), fromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(cert), toDays * 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* subject = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    // The issuer must equal the CA's subject name, or a verifier cannot find the CA and would
    // report a chain fault instead of the date.
    X509_set_issuer_name(cert, X509_get_subject_name(ca));
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, ca, cert, nullptr, nullptr, 0);
    // The name matches the host that is checked later, which leaves the validity period as the
    // fault under test.
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "DNS:localhost");
    // Signing comes last because the signature covers all the fields set above, the extension
    // included. X509_sign returns the signature's size, so success is a value above zero.
    ok = san && X509_add_ext(cert, san, -1) == 1 && X509_sign(cert, caKey, EVP_sha256()) > 0;
    // X509_add_ext stores a copy, so the extension is still ours to free; null is accepted.
    X509_EXTENSION_free(san);
  }
  if (ok) {
    FILE* out = std::fopen((folder + "/" + name + ".pem").c_str(), "w");
    FILE* outKey = std::fopen((folder + "/" + name + ".key").c_str(), "w");
    // The key is written without a cipher, so s_server can load it without asking for a
    // passphrase.
    ok = out && outKey && PEM_write_X509(out, cert) == 1 &&
         PEM_write_PrivateKey(outKey, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (out) std::fclose(out);
    if (outKey) std::fclose(outKey);
  }
  // These functions accept null, so this also cleans up when one of the objects could not be
  // created.
  X509_free(cert);
  EVP_PKEY_free(key);
  EVP_PKEY_free(caKey);
  X509_free(ca);
  return ok;
}

class RecordingCertObserver : public CertVerifierObserver {
 public:
  void onCertVerificationFailure(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

// Adapts the verifier to OpenSSL's callback, where 1 accepts the certificate and 0 refuses it. The
// second argument is the pointer registered in handshake() and must be a WebCertVerifier.
int judgeWithWrapperVerifier(X509_STORE_CTX* ctx, void* verifier) {
  return static_cast<WebCertVerifier*>(verifier)->verify(ctx, "localhost") ? 1 : 0;
}

// One TLS handshake to 127.0.0.1:port whose certificate check is the wrapper's verifier.
bool handshake(unsigned short port, WebCertVerifier& verifier) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  // In a client, SSL_VERIFY_PEER makes a refused certificate end the handshake. With
  // SSL_VERIFY_NONE the handshake would go on and the verdict would not show in the result.
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  // This callback replaces OpenSSL's own chain check, so chain, dates and name are all up to the
  // verifier.
  SSL_CTX_set_cert_verify_callback(ctx, judgeWithWrapperVerifier, &verifier);
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool accepted = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    // Sends the name to the server in the handshake; it does not make OpenSSL compare it with the
    // certificate.
    SSL_set_tlsext_host_name(ssl, "localhost");
    // False also when the handshake breaks off for another reason, so the test looks at the
    // observer's text as well.
    accepted = SSL_connect(ssl) == 1;
    SSL_free(ssl);
  }
  // SSL_set_fd does not hand over ownership of the socket, so SSL_free leaves it open and it is
  // closed here.
  close(fd);
  SSL_CTX_free(ctx);
  return accepted;
}

TEST(CertVerifierPeerTest, TestCaChainIsAcceptedAndEveryFaultRefusedAndReported) {
  std::string error;
  std::unique_ptr<peers::TestPki> pki = peers::TestPki::create(error);
  if (!pki) GTEST_SKIP() << "no test CA: " << error;
  peers::TempDir dir;
  // Valid from 30 days ago until yesterday; the other one starts in two days. A day or more of
  // distance keeps the verdict clear of small clock differences.
  ASSERT_TRUE(issueDated(*pki, dir.path(), "expired", -30, -1));
  ASSERT_TRUE(issueDated(*pki, dir.path(), "future", 2, 30));
  // Set before the loop, so it is in place for every verifier created there, and removed again
  // after the last case so that later tests do not inherit it.
  setenv("SPROCALL_CERT_CA_FILE", pki->caCert().c_str(), 1);

  // The status is a part of the text expected in the observer's report; it is not used for the
  // accepted case.
  const struct {
    const char* name;
    std::string cert;
    std::string key;
    bool accepted;
    const char* status;
  } cases[] = {
      {"test CA chain", pki->goodCert(), pki->goodKey(), true, ""},
      {"self-signed", pki->selfSignedCert(), pki->selfSignedKey(), false, "untrusted"},
      {"wrong name", pki->wrongHostCert(), pki->wrongHostKey(), false, "name mismatch"},
      {"expired", dir.path() + "/expired.pem", dir.path() + "/expired.key", false, "expired"},
      {"not yet valid", dir.path() + "/future.pem", dir.path() + "/future.key", false, "not yet valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new port for each case, so a handshake cannot reach the server of the case before.
    const unsigned short port = peers::freeTcpPort();
    peers::ChildProcess server;
    ASSERT_TRUE(server.start({pki->openssl(), "s_server", "-accept", std::to_string(port), "-cert",
                              c.cert, "-key", c.key, "-quiet"},
                             dir.path() + "/server.log"));
    // The server needs time to load its files and listen; connecting earlier would fail and look
    // like a refused certificate.
    ASSERT_TRUE(peers::waitForTcpPort(port, 5000)) << readFile(dir.path() + "/server.log");
    WebCertVerifier verifier;
    RecordingCertObserver observer;
    verifier.addCertVerifierObserver(&observer);
    EXPECT_EQ(handshake(port, verifier), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(observer.texts.empty());
    } else {
      // Exactly one report per refused handshake. It is fatal because the next line reads the
      // first element.
      ASSERT_EQ(observer.texts.size(), 1u);
      EXPECT_NE(observer.texts[0].find(c.status), std::string::npos) << observer.texts[0];
    }
    // The observer was declared after the verifier and is therefore destroyed first, so it has to
    // be removed while both exist.
    verifier.removeCertVerifierObserver(&observer);
  }
  unsetenv("SPROCALL_CERT_CA_FILE");
}

// --- Password text against base64 and openssl enc --------------------------------------------

TEST(OrvexPasswordPeerTest, TextDecryptsWithOpensslAndOpensslOutputDecryptsHere) {
  const std::string openssl = peers::findProgram("openssl");
  const std::string base64 = peers::findProgram("base64");
  if (openssl.empty() || base64.empty()) GTEST_SKIP() << "openssl or base64 missing";
  // openssl enc takes the raw key as hexadecimal text through -K, which bypasses its derivation
  // from a passphrase.
  const std::string keyHex = Encryption::getHexadecimalKey(nuv::Encryption::orvexKeyText());
  const std::string password = "correct horse battery staple";

  std::string bytes;
  ASSERT_EQ(Encryption::encryptOrvexPassword(password, bytes), ApiReturnCodeEnum::eNoError);
  const std::string text =
      base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
  std::string decoded;
  ASSERT_EQ(peers::runTool({base64, "-d"}, text, decoded), 0);
  ASSERT_EQ(decoded, bytes);
  // The encrypted form starts with the 16-byte initialization vector and the ciphertext follows.
  // openssl wants the two apart: the vector as hex on the command line, the rest on standard
  // input. The 28-character password is padded to 32 bytes, so 48 bytes come in total.
  const std::string ivHex = hex(reinterpret_cast<const unsigned char*>(decoded.data()), 16);
  std::string plain;
  ASSERT_EQ(peers::runTool({openssl, "enc", "-d", "-aes-128-cbc", "-K", keyHex, "-iv", ivHex},
                           decoded.substr(16), plain),
            0);
  EXPECT_EQ(plain, password);

  // The opposite direction: openssl encrypts with a fixed vector, and the result is put together
  // here in the layout that our decryption expects.
  const std::string ourIv = "00112233445566778899aabbccddeeff";
  std::string cipher;
  ASSERT_EQ(peers::runTool({openssl, "enc", "-e", "-aes-128-cbc", "-K", keyHex, "-iv", ourIv},
                           password, cipher),
            0);
  std::string iv;
  // Takes two hex digits at a time: "00", "11" and so on up to "ff", so 32 characters become 16
  // bytes.
  for (size_t i = 0; i < ourIv.size(); i += 2)
    iv.push_back(static_cast<char>(std::stoi(ourIv.substr(i, 2), nullptr, 16)));
  std::string back;
  EXPECT_EQ(Encryption::decryptOrvexPassword(iv + cipher, back), ApiReturnCodeEnum::eNoError);
  EXPECT_EQ(back, password);
}

// --- rtnetlink monitor in a network namespace -------------------------------------------------

TEST(NetlinkMonitorPeerTest, LinkAddressAndRouteChangesAreEventsOneToThree) {
  const std::string unshare = peers::findProgram("unshare");
  if (unshare.empty() || peers::findProgram("ip").empty()) GTEST_SKIP() << "unshare or ip missing";
  std::string out, errors;
  // unshare -n starts the probe in a new network namespace, so the links, addresses and routes it
  // changes are not those of the host.
  const int status = peers::runTool({unshare, "-n", NETLINK_PROBE}, "", out, &errors);
  // Skips when the namespace or the dummy link cannot be had. Another failing exit falls through
  // to the assertion below, so a broken probe is not passed off as a missing feature.
  if (status != 0 && (out.find("no dummy link") != std::string::npos ||
                      errors.find("unshare") != std::string::npos))
    GTEST_SKIP() << "no network namespace with a dummy link here: " << out << errors;
  ASSERT_EQ(status, 0) << out << errors;
  EXPECT_NE(out.find("events 1 2 3"), std::string::npos) << out;
  EXPECT_NE(out.find("local 10.77.0.2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("route 10.77.0.2\n"), std::string::npos) << out;
}

// --- Sleep and wake from logind's signal, on a private bus ---------------------------------------

class PowerEvents : public NUVSystemMonitor::PowerEventObserver {
 public:
  void onPowerEvent(NUVSystemMonitor::PowerEventTypeEnum::PowerEventType type) override {
    std::lock_guard<std::mutex> lock(mutex_);
    types_.push_back(static_cast<int>(type));
    changed_.notify_all();
  }
  // The predicate is checked before waiting, so events that came earlier count and no wake-up is
  // missed. Returns false if fewer than n have arrived after ten seconds.
  bool waitForCount(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return types_.size() >= n; });
  }
  std::vector<int> types() {
    std::lock_guard<std::mutex> lock(mutex_);
    return types_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> types_;
};

TEST(PowerWatchPeerTest, PrepareForSleepTrueThenFalseAreSuspendThenResume) {
  const std::string daemon = peers::findProgram("dbus-daemon");
  const std::string send = peers::findProgram("dbus-send");
  if (daemon.empty() || send.empty()) GTEST_SKIP() << "dbus-daemon or dbus-send missing";
  peers::TempDir dir;
  const std::string address = "unix:path=" + dir.path() + "/bus";
  peers::ChildProcess bus;
  // --nofork keeps the daemon as our direct child, so ChildProcess refers to the bus itself and
  // not to a parent that has already exited.
  ASSERT_TRUE(bus.start({daemon, "--session", "--nofork", "--nopidfile", "--address=" + address},
                        dir.path() + "/bus.log"));
  // The socket file appears once the daemon has bound its address. If it does not within about
  // five seconds, the loop ends quietly and the assertions below fail.
  for (int waited = 0; waited < 5000 && access((dir.path() + "/bus").c_str(), F_OK) != 0; waited += 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

  // Points the monitor at the private bus; it stays set through construction and start(), and is
  // removed right after.
  setenv("SPROCALL_POWER_BUS_ADDRESS", address.c_str(), 1);
  auto monitor = std::make_shared<NUVSystemMonitor::NetlinkSystemMonitor>();
  auto events = std::make_shared<PowerEvents>();
  monitor->addPowerEventObserver(events);
  ASSERT_TRUE(monitor->start());
  unsetenv("SPROCALL_POWER_BUS_ADDRESS");
  // The order matters: true announces sleep and should give event 1, false announces waking and
  // should give event 2. One dbus-send has finished before the next starts.
  for (const char* sleeping : {"boolean:true", "boolean:false"}) {
    std::string out, errors;
    ASSERT_EQ(peers::runTool({send, "--bus=" + address, "--type=signal", "/org/freedesktop/login1",
                              "org.freedesktop.login1.Manager.PrepareForSleep", sleeping},
                             "", out, &errors),
              0)
        << errors;
  }
  // The signals come back through the bus some time after dbus-send has exited, so the test waits
  // before comparing.
  EXPECT_TRUE(events->waitForCount(2));
  EXPECT_EQ(events->types(), (std::vector<int>{1, 2}));
  monitor->stop(true);
}

}  // namespace
}  // namespace rivez
