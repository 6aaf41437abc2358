// The configuration retriever's secure road: trust list, short configuration, the signed and
// encrypted full configuration, and certificate enrolment, on a scripted HTTP helper.

#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "config/ConfigRetriever.h"
#include "config/tests/fakes/FakeHttpHelper.h"
#include "config/tests/fakes/FakeStorageHelper.h"
#include "config/tests/fakes/TestData.h"
#include "security/sec_lsc_crypt.h"
#include "security/sec_ssl.h"
#include "security/sec_trust_list.h"
#include "security/tests/kit/EnrolmentServer.h"
#include "security/tests/kit/SecTestKit.h"
#include "security/trell_crypto.h"
#include "security/trell_session.h"
#include "sipstack/common/zpr_mutex.h"

namespace {

using namespace nuv::ecc;
using sectest::Credential;
using sectest::encodeRecord;
using sectest::recordFor;
typedef DeviceRetrievalFailureCodeType Code;

const char kDevice[] = "QNT00AB12CD34EF";

// Files are requested over plain HTTP on port 6970, even though the servers are configured through
// setTFTPServers. A scripted reply is keyed by this full URL, so it has to match what the
// retriever builds.
std::string http(const std::string& server, const std::string& file) { return "http://" + server + ":6970/" + file; }

// Builds the small first configuration that tells the retriever what to do next: trellAuthMode
// selects the kind of enrolment and encrConfig whether an encrypted file follows. For example,
// shortConfig(0, true) asks for no enrolment and an encrypted file. Without an address the
// trellList element is left out altogether, which the "mode 2 without Trell servers" case relies
// on.
std::string shortConfig(int mode, bool encrypted, const std::string& trellAddress = "", int trellPort = 0) {
  std::string trell;
  if (!trellAddress.empty())
    trell = "<trellList><trell><processNodeName>" + trellAddress + "</processNodeName><phonePort>" +
            std::to_string(trellPort) + "</phonePort></trell></trellList>";
  return "<device><fullConfig>false</fullConfig>" + trell + "<trellAuthMode>" + std::to_string(mode) +
         "</trellAuthMode><certHash>5A3F09C2D1E4B7A60F18C93E27D5B4A1</certHash><encrConfig>" +
         (encrypted ? "true" : "false") +
         "</encrConfig><deviceSecurityMode>3</deviceSecurityMode><transportLayerProtocol>3</transportLayerProtocol></device>";
}

// Gives each test a retriever with two servers, a fake host storage and a set of signing
// identities. A test scripts replies by URL, runs retrieveConfig, then checks the code, the
// configuration text, what reached the storage and the captured log.
class SecureRoadTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    kit_ = sectest::Kit::get(error);
    // Skipping leaves SetUp at once and the test body does not run, so the null kit is not used.
    // TearDown still runs, and it touches only the timing settings.
    if (kit_ == nullptr) GTEST_SKIP() << "openssl cannot make test material: " << error;
    setenv("SPROCALL_LSC_KEY_SECRET_FILE", (secretDir_.path() + "/lsc-key.secret").c_str(), 1);
    // These three settings are made through free functions, not on the retriever, so they outlast
    // the fixture. TearDown calls the same three with other values; a setting added here needs its
    // counterpart there.
    secSSLSetHandshakeWait(200, 20);
    trellSetKeyGenSurrogateDelay(1);
    trellSetTimeouts(5000, 100);
    // The kit keeps the credentials and the fixture holds only pointers to them.
    ctlSigner_ = &kit_->credential("road-ctl-signer");
    tftp_ = &kit_->credential("road-tftp-signer");
    lsc_ = &kit_->credential("road-device-lsc");
    trell_ = &kit_->credential("road-trell");
    // The order matters: tests script a failure on the first server to show whether the second one
    // is asked.
    retriever_.setTFTPServers({"10.0.0.1", "10.0.0.2"});
    retriever_.setStorageHelper(&storage_);
    // Waits are recorded instead of slept through, so retries cost no time and tests can compare
    // the exact delays.
    retriever_.setSleepFunction([this](int ms) { sleeps_.push_back(ms); });
  }
  void TearDown() override {
    secSSLSetHandshakeWait(20, 500);
    trellSetKeyGenSurrogateDelay(200);
    trellSetTimeouts(0, 0);
  }

  // Builds a trust list signed by its own first entry. It also lists the signer of the encrypted
  // configuration and the identity the enrolment servers present, so one list serves both the
  // decryption and the enrolment tests.
  std::string ctl(const std::vector<sectest::TrustRecord>& extra = {}) {
    sectest::SignedFileLayout layout;
    layout.fileName = "CTLFile.tlv";
    layout.payload = encodeRecord(recordFor(*ctlSigner_, SEC_ROLE_KESP)) + encodeRecord(recordFor(*tftp_, SEC_ROLE_TFTP)) +
                     encodeRecord(recordFor(*trell_, SEC_ROLE_TRELL));
    for (const auto& r : extra) layout.payload += encodeRecord(r);
    return sectest::buildSignedFile(*kit_, layout, *ctlSigner_);
  }
  // The device name already begins with QNT, so the doubled letters in "CTLQNTQNT00AB12CD34EF.tlv"
  // are intended.
  std::string ctlUrl(const std::string& server) { return http(server, std::string("CTLQNT") + kDevice + ".tlv"); }
  std::string configUrl(const std::string& server) { return http(server, std::string(kDevice) + ".cnf.xml"); }
  std::string encryptedUrl(const std::string& server) { return http(server, std::string(kDevice) + ".cnf.xml.enc.sgn"); }

  // The device's LSC as the host keeps it: certificate and encrypted key.
  void storeLsc(const Credential& c) {
    int length = 0;
    uint8_t* key = secLscEncryptKey(reinterpret_cast<const uint8_t*>(c.keyDer.data()), static_cast<int>(c.keyDer.size()), &length);
    // A failed ASSERT leaves only this helper, not the test that called it; the test would go on
    // without a stored certificate.
    ASSERT_NE(nullptr, key);
    // The key bytes are copied into the storage here, so the buffer can be freed on the next line.
    storage_.lsc = {c.certDer, std::string(reinterpret_cast<char*>(key), static_cast<size_t>(length))};
    std::free(key);
  }

  // The clear text is encrypted for the device's certificate first and the result is then signed
  // by the TFTP signer. Reading it back therefore takes both storeLsc(*lsc_) for the key and ctl()
  // for trust in the signer. The name inside the signed file is the same one encryptedUrl
  // requests.
  std::string encryptedConfig(const std::string& clear) {
    sectest::SignedFileLayout layout;
    layout.major = 2;
    layout.minor = 0;
    layout.fileName = std::string(kDevice) + ".cnf.xml.enc.sgn";
    layout.encrypted = true;
    layout.encryption = sectest::encryptPayload(*kit_, clear, *lsc_, 128, layout.payload);
    return sectest::buildSignedFile(*kit_, layout, *tftp_);
  }

  sectest::Kit* kit_ = nullptr;
  peers::TempDir secretDir_;
  const Credential *ctlSigner_ = nullptr, *tftp_ = nullptr, *lsc_ = nullptr, *trell_ = nullptr;
  ConfigRetriever retriever_;
  FakeHttpHelper http_;
  FakeStorageHelper storage_;
  // The delays in milliseconds that the retriever asked for, in order.
  std::vector<int> sleeps_;
  std::string config_;
  LogCapture log_{{"nuv.ecc", "nuv.ecc.tallow", "nuv.ecc.tallow.api"}};
};

// Two 404 replies are not enough for the plain road; the host must have no stored list either.
// ctlLoads of 1 shows that the storage was asked, and ctlStores of 0 that nothing was written
// back. The library lock is taken and released on this road too.
TEST_F(SecureRoadTest, WithoutATrustListAnywhereThePlainRoadIsTaken) {
  const std::string full = testData("softphone_full.cnf.xml");
  http_.reply(ctlUrl("10.0.0.1"), FakeHttpHelper::status(404));
  http_.reply(ctlUrl("10.0.0.2"), FakeHttpHelper::status(404));
  http_.reply(configUrl("10.0.0.1"), FakeHttpHelper::ok(full));
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_EQ(full, config_);
  EXPECT_TRUE(log_.contains("Could not download .tlv file, assuming we don't have one and doing unsecure retrieval.",
                            NUVLogLevel_Warning));
  EXPECT_TRUE(log_.contains("Unable to download CTL file: CTLQNT" + std::string(kDevice) + ".tlv", NUVLogLevel_Error));
  EXPECT_EQ(0, storage_.ctlStores);
  EXPECT_EQ(1, storage_.ctlLoads);
  EXPECT_EQ(kDevice, storage_.lastDevice);
  EXPECT_TRUE(log_.contains("secInitSecurityLibraryLock()", NUVLogLevel_Info));
  EXPECT_TRUE(log_.contains("secClearSecurityLibraryLock()", NUVLogLevel_Info));
}

// Counts the calls, so a test can see that each load is paired with an unload.
struct CountingLoadHelper : nuv::idm::CapiLoadHelper {
  void load() override { ++loads; }
  void unload() override { ++unloads; }
  int loads = 0, unloads = 0;
};

TEST_F(SecureRoadTest, TheHostsSecurityModuleIsLoadedAroundTheRoad) {
  CountingLoadHelper loader;
  retriever_.setCapiLoadHelper(&loader);
  http_.reply(ctlUrl("10.0.0.1"), FakeHttpHelper::status(404));
  http_.reply(ctlUrl("10.0.0.2"), FakeHttpHelper::status(404));
  http_.reply(configUrl("10.0.0.1"), FakeHttpHelper::ok(testData("softphone_full.cnf.xml")));
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_EQ(1, loader.loads);
  EXPECT_EQ(1, loader.unloads);
  // The missing helper is noticed before the module is loaded, so the count stays at 1 from the
  // run above.
  EXPECT_EQ(Code::eNoHttpHelperConfigured, retriever_.secureRetrieveSoftphoneConfig(nullptr, kDevice, config_));
  EXPECT_EQ(1, loader.loads) << "no scope without an HTTP helper";
}

// The replies are the same as on the plain road, but a list in the storage changes the result. A
// device that once had a trust list must not drop to an unsecured configuration just because the
// download is missing.
TEST_F(SecureRoadTest, AStoredTrustListMakesAMissingDownloadAnError) {
  storage_.ctl = ctl();
  http_.reply(ctlUrl("10.0.0.1"), FakeHttpHelper::status(404));
  http_.reply(ctlUrl("10.0.0.2"), FakeHttpHelper::status(404));
  http_.reply(configUrl("10.0.0.1"), FakeHttpHelper::ok(testData("softphone_full.cnf.xml")));
  EXPECT_EQ(Code::eFileNotFound, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_TRUE(config_.empty());
  // The returned code alone would not show a request whose reply was thrown away, so every
  // requested URL is checked.
  for (const auto& url : http_.urls()) EXPECT_EQ(std::string::npos, url.find(".cnf.xml")) << "no unsecured configuration";
}

// A list that arrives but is rejected is treated differently from one that is missing. After a 404
// the next server is asked; after these 300 meaningless bytes the road ends, although the second
// server has a good list.
TEST_F(SecureRoadTest, ARejectedTrustListEndsTheRoadAtTheFirstServer) {
  http_.reply(ctlUrl("10.0.0.1"), FakeHttpHelper::ok(std::string(300, 'x')));
  http_.reply(ctlUrl("10.0.0.2"), FakeHttpHelper::ok(ctl()));
  EXPECT_EQ(Code::eSecurityLibraryError, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_TRUE(log_.contains("secProcessTrustFile() returned error: Could not add CTL file to trust store!", NUVLogLevel_Error));
  for (const auto& url : http_.urls()) EXPECT_EQ(std::string::npos, url.find("10.0.0.2"));
}

// The first server has no list, so the second supplies both the list and the configuration and is
// remembered as the last one used. Since the host had no list before, this one is accepted on
// first sight with a warning, and is then handed to the storage byte for byte.
TEST_F(SecureRoadTest, AnUnsecuredShortConfigurationIsUsedAsItComes) {
  const std::string full = testData("softphone_full.cnf.xml");
  const std::string list = ctl();
  http_.reply(ctlUrl("10.0.0.1"), FakeHttpHelper::status(404));
  http_.reply(ctlUrl("10.0.0.2"), FakeHttpHelper::ok(list));
  http_.reply(configUrl("10.0.0.2"), FakeHttpHelper::ok(full));
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_EQ(full, config_);
  EXPECT_EQ("10.0.0.2", retriever_.getLastTFTPServerUsed());
  EXPECT_EQ(list, storage_.ctl) << "the processed list goes to the host";
  EXPECT_TRUE(log_.contains("Telling client to store CTL data.", NUVLogLevel_Info));
  EXPECT_TRUE(log_.contains("No security required for config - just use it!"));
  EXPECT_TRUE(log_.contains("Using leap of faith to accept TL file", NUVLogLevel_Warning));
  EXPECT_EQ(0u, log_.count("line-secret-4001")) << "configuration texts are never logged";
}

// Three files are fetched in turn: the trust list, the short configuration and, because encrConfig
// is true, the encrypted one. Mode 0 keeps enrolment out of the way, so the device certificate has
// to be in the storage beforehand.
TEST_F(SecureRoadTest, AnEncryptedConfigurationIsVerifiedAndDecrypted) {
  storeLsc(*lsc_);
  const std::string clear = testData("softphone_full.cnf.xml");
  http_.reply(ctlUrl("10.0.0.1"), FakeHttpHelper::ok(ctl()));
  http_.reply(configUrl("10.0.0.1"), FakeHttpHelper::ok(shortConfig(0, true)));
  http_.reply(encryptedUrl("10.0.0.1"), FakeHttpHelper::ok(encryptedConfig(clear)));
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_EQ(clear, config_);
  EXPECT_TRUE(log_.contains("authVerifyConfigurationBuffer()", NUVLogLevel_Info));
  EXPECT_TRUE(log_.contains("TRELL not required!"));
  EXPECT_EQ(0u, log_.count("line-secret-4001"));
}

// Two different causes lead to the same code. The first run has no device certificate; the second
// has one but receives an altered file. Only the log tells them apart.
TEST_F(SecureRoadTest, AnEncryptedConfigurationNeedsAnLscAndAnIntactFile) {
  const std::string clear = testData("softphone_full.cnf.xml");
  http_.reply(ctlUrl("10.0.0.1"), FakeHttpHelper::ok(ctl()));
  http_.reply(configUrl("10.0.0.1"), FakeHttpHelper::ok(shortConfig(0, true)));
  std::string file = encryptedConfig(clear);
  http_.reply(encryptedUrl("10.0.0.1"), FakeHttpHelper::ok(file));
  EXPECT_EQ(Code::eTrellEnrolmentRequired, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_TRUE(log_.contains("Need a local certificate, but we don't have one and are not in enrolment mode!"));
  storeLsc(*lsc_);
  // Flips the lowest bit of the third byte from the end. The length stays the same, so the change
  // can be noticed only from the content.
  file[file.size() - 3] ^= 1;
  // A separate helper is used because http_ already has the intact file scripted for the same URL.
  FakeHttpHelper tampered;
  tampered.reply(ctlUrl("10.0.0.1"), FakeHttpHelper::ok(ctl()));
  tampered.reply(configUrl("10.0.0.1"), FakeHttpHelper::ok(shortConfig(0, true)));
  tampered.reply(encryptedUrl("10.0.0.1"), FakeHttpHelper::ok(file));
  EXPECT_EQ(Code::eTrellEnrolmentRequired, retriever_.retrieveConfig(&tampered, true, kDevice, config_));
  EXPECT_TRUE(log_.contains("authVerifyConfigurationBuffer() returned error. Decryption failed, SecAuthResult=24"));
}

// In each of these cases the short configuration alone settles the outcome, so no enrolment server
// is started.
TEST_F(SecureRoadTest, EnrolmentChoicesThatNeedNoServer) {
  struct Case {
    const char* name;
    int mode;
    Code::DeviceRetrievalFailureCode expected;
    const char* logged;
  } cases[] = {
      {"mode 1 without an authentication string", 1, Code::eRequireAuthenticationString,
       "Authentication string required but not supplied!"},
      {"mode 4", 4, Code::eUnsupportedTrellAuthMode,
       "UNSUPPORTED TRELL AUTH MODE - By Existing Certificate (precedence to MIC)."},
      {"mode 2 without Trell servers", 2, Code::eFileInvalid, "Need to perform TRELL, but config has no TRELL server details."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This local name hides the free function http inside the loop. ctlUrl and configUrl are
    // members defined outside it and still call the function.
    FakeHttpHelper http;
    http.reply(ctlUrl("10.0.0.1"), FakeHttpHelper::ok(ctl()));
    http.reply(configUrl("10.0.0.1"), FakeHttpHelper::ok(shortConfig(c.mode, false)));
    EXPECT_EQ(c.expected, retriever_.retrieveConfig(&http, true, kDevice, config_));
    EXPECT_TRUE(log_.contains(c.logged)) << c.logged;
  }
}

// The .invalid domain is reserved and does not resolve. A name that cannot be resolved ends the
// enrolment, whereas a server that drops the connection makes way for the next entry, as
// ALostEnrolmentServerMakesWayForTheNextOne shows.
TEST_F(SecureRoadTest, AnUnresolvableTrellServerEndsTheEnrolment) {
  http_.reply(ctlUrl("10.0.0.1"), FakeHttpHelper::ok(ctl()));
  const std::string config = "<device><fullConfig>false</fullConfig><trellList>"
                             "<trell><processNodeName>no-such-host.invalid</processNodeName><phonePort>3804</phonePort></trell>"
                             "<trell><processNodeName>127.0.0.1</processNodeName><phonePort>9</phonePort></trell></trellList>"
                             "<trellAuthMode>2</trellAuthMode><certHash></certHash><encrConfig>false</encrConfig></device>";
  http_.reply(configUrl("10.0.0.1"), FakeHttpHelper::ok(config));
  EXPECT_EQ(Code::eCouldNotResolveHost, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_TRUE(log_.contains("could not resolve 'no-such-host.invalid' for trellStartSession", NUVLogLevel_Error));
  EXPECT_FALSE(log_.contains("About to trellStartSession")) << "the second server is not tried";
}

// The configuration URL has two replies, served in the order they were added: the first asks for
// enrolment in mode 2, the second is the full configuration. In between, the new certificate is
// stored once and the retriever waits 500 ms before it fetches again.
TEST_F(SecureRoadTest, EnrolmentThenTheConfigurationIsFetchedAgain) {
  sectest::EnrolmentServer server;
  std::string stored, error;
  ASSERT_TRUE(server.start(*trell_, sectest::EnrolmentServer::issuingScript(*kit_, std::string("/O=Sprocall Test/CN=") + kDevice,
                                                                           1024, &stored),
                           error))
      << error;
  const std::string full = testData("softphone_full.cnf.xml");
  http_.reply(ctlUrl("10.0.0.1"), FakeHttpHelper::ok(ctl()));
  http_.reply(configUrl("10.0.0.1"), FakeHttpHelper::ok(shortConfig(2, false, "127.0.0.1", server.port())));
  http_.reply(configUrl("10.0.0.1"), FakeHttpHelper::ok(full));
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_EQ(full, config_);
  EXPECT_EQ(std::string(1, '\x01'), stored);
  EXPECT_EQ(1, storage_.lscStores);
  EXPECT_FALSE(storage_.lsc.first.empty());
  EXPECT_EQ(std::vector<int>{500}, sleeps_);
  EXPECT_TRUE(log_.contains("trell returned TRELL_LSC_UPDATED", NUVLogLevel_Info));
  EXPECT_TRUE(log_.contains("TRELL LSC updated - going back to fetch new config.", NUVLogLevel_Info));
  EXPECT_TRUE(log_.contains("trellStatusChanged, currentState=TRELL_S_STORE_CERT_REQ newState=TRELL_S_END_SESSION_CMD"));
  EXPECT_TRUE(log_.contains("authString is known (not logged for security reasons)."));
}

// Only one configuration is scripted, so every fetch asks for enrolment again. The three waits of
// 500 ms mark three rounds, yet the server sees a single connection: once enrolled, later rounds
// only wait and fetch again before the retriever gives up with eUnknownFailure.
TEST_F(SecureRoadTest, AConfigurationThatKeepsAskingForEnrolmentGivesUpAfterThreeRounds) {
  sectest::EnrolmentServer server;
  std::string error;
  ASSERT_TRUE(server.start(*trell_, sectest::EnrolmentServer::issuingScript(*kit_, "/O=Sprocall Test/CN=again", 1024), error))
      << error;
  http_.reply(ctlUrl("10.0.0.1"), FakeHttpHelper::ok(ctl()));
  http_.reply(configUrl("10.0.0.1"), FakeHttpHelper::ok(shortConfig(2, false, "127.0.0.1", server.port())));
  EXPECT_EQ(Code::eUnknownFailure, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_EQ((std::vector<int>{500, 500, 500}), sleeps_);
  EXPECT_TRUE(log_.contains("Maximum retries exceeded", NUVLogLevel_Error));
  EXPECT_EQ(1, server.connections()) << "never a second enrolment";
}

// The server listed first cuts its connections and is tried 4 times before the second entry gets
// its single, successful one. Both servers present the same identity because the trust list holds
// one enrolment record.
TEST_F(SecureRoadTest, ALostEnrolmentServerMakesWayForTheNextOne) {
  sectest::EnrolmentServer cutting, issuing;
  std::string error;
  ASSERT_TRUE(cutting.start(*trell_, sectest::EnrolmentServer::cuttingScript(), error)) << error;
  ASSERT_TRUE(issuing.start(*trell_, sectest::EnrolmentServer::issuingScript(*kit_, "/O=Sprocall Test/CN=second", 1024), error))
      << error;
  const std::string config = "<device><fullConfig>false</fullConfig><trellList>"
                             "<trell><processNodeName>127.0.0.1</processNodeName><phonePort>" + std::to_string(cutting.port()) +
                             "</phonePort></trell><trell><processNodeName>127.0.0.1</processNodeName><phonePort>" +
                             std::to_string(issuing.port()) + "</phonePort></trell></trellList>"
                             "<trellAuthMode>2</trellAuthMode><certHash></certHash><encrConfig>false</encrConfig></device>";
  http_.reply(ctlUrl("10.0.0.1"), FakeHttpHelper::ok(ctl()));
  http_.reply(configUrl("10.0.0.1"), FakeHttpHelper::ok(config));
  http_.reply(configUrl("10.0.0.1"), FakeHttpHelper::ok(testData("softphone_full.cnf.xml")));
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_EQ(4, cutting.connections());
  EXPECT_EQ(1, issuing.connections());
  EXPECT_EQ(1, storage_.lscStores);
}

// No configuration is scripted and the returned code is ignored, as only the loading of the
// certificate matters. getLocalCertificateHash is static and takes no certificate, so it depends
// on that earlier run.
TEST_F(SecureRoadTest, TheLocalCertificateHashIsItsMd5InLowerCaseHex) {
  storeLsc(*lsc_);
  http_.reply(ctlUrl("10.0.0.1"), FakeHttpHelper::status(404));
  http_.reply(ctlUrl("10.0.0.2"), FakeHttpHelper::status(404));
  retriever_.retrieveConfig(&http_, true, kDevice, config_);  // loads the host's LSC into the library
  EXPECT_EQ(sectest::hex(lsc_->md5), ConfigRetriever::getLocalCertificateHash());
}

// Values outside the named ones yield "unknown(n)" instead of failing: state 18 still has a name,
// while 19 and -1 do not. The number 3 names different things as an authentication type and as a
// reason, so the two functions are not interchangeable.
TEST(SecureRoadNames, EnrolmentVocabulary) {
  EXPECT_EQ("TRELL_S_STORE_CERT_REQ", ConfigRetriever::trellStateName(11));
  EXPECT_EQ("TRELL_S_CRYPTO_DONE", ConfigRetriever::trellStateName(18));
  EXPECT_EQ("unknown(19)", ConfigRetriever::trellStateName(19));
  EXPECT_EQ("TRELL_CLNT_LSC_PRECED_AUTH", ConfigRetriever::trellAuthTypeName(3));
  EXPECT_EQ("unknown(-1)", ConfigRetriever::trellAuthTypeName(-1));
  EXPECT_EQ("TRELL_CLNT_DECRYPT_FILE_FAILED", ConfigRetriever::trellReasonName(3));
}

}  // namespace
