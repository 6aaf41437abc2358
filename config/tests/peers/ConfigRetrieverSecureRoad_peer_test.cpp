// The secure road end to end against the file servers (nginx on 127.0.0.2-5 port 6970) and the
// test enrolment server, with a host storage helper kept in memory.

#include "config/ConfigRetriever.h"
#include "config/tests/fakes/FakeStorageHelper.h"
#include "config/tests/fakes/TestData.h"
#include "config/tests/peers/PeerSupport.h"
#include "security/sec_lsc_crypt.h"
#include "security/sec_ssl.h"
#include "security/sec_trust_list.h"
#include "security/tests/kit/EnrolmentServer.h"
#include "security/tests/kit/SecTestKit.h"
#include "security/trell_crypto.h"
#include "security/trell_session.h"

namespace {

using namespace nuv::ecc;
using configpeers::FileServerTest;
using sectest::Credential;
typedef DeviceRetrievalFailureCodeType Code;

const char kDevice[] = "QNT00AB12CD34EF";
const std::string kCtl = std::string("/CTLQNT") + kDevice + ".tlv";
const std::string kConfig = std::string("/") + kDevice + ".cnf.xml";
const std::string kEncrypted = std::string("/") + kDevice + ".cnf.xml.enc.sgn";

class SecureRoadPeerTest : public FileServerTest {
 protected:
  void SetUp() override {
    FileServerTest::SetUp();
    if (IsSkipped()) return;
    std::string error;
    kit_ = sectest::Kit::get(error);
    if (kit_ == nullptr) GTEST_SKIP() << "openssl cannot make test material: " << error;
    setenv("SPROCALL_LSC_KEY_SECRET_FILE", (secretDir_.path() + "/lsc-key.secret").c_str(), 1);
    secSSLSetHandshakeWait(200, 20);
    trellSetKeyGenSurrogateDelay(1);
    trellSetTimeouts(5000, 100);
    ctlSigner_ = &kit_->credential("road-ctl-signer");
    tftp_ = &kit_->credential("road-tftp-signer");
    lsc_ = &kit_->credential("road-device-lsc");
    trell_ = &kit_->credential("road-trell");
    retriever_.setTFTPServers({"127.0.0.3", "127.0.0.5"});
    retriever_.setStorageHelper(&storage_);
  }
  void TearDown() override {
    secSSLSetHandshakeWait(20, 500);
    trellSetKeyGenSurrogateDelay(200);
    trellSetTimeouts(0, 0);
  }

  std::string ctl() {
    sectest::SignedFileLayout layout;
    layout.fileName = "CTLFile.tlv";
    layout.payload = sectest::encodeRecord(sectest::recordFor(*ctlSigner_, SEC_ROLE_KESP)) +
                     sectest::encodeRecord(sectest::recordFor(*tftp_, SEC_ROLE_TFTP)) +
                     sectest::encodeRecord(sectest::recordFor(*trell_, SEC_ROLE_TRELL));
    return sectest::buildSignedFile(*kit_, layout, *ctlSigner_);
  }

  sectest::Kit* kit_ = nullptr;
  peers::TempDir secretDir_;
  const Credential *ctlSigner_ = nullptr, *tftp_ = nullptr, *lsc_ = nullptr, *trell_ = nullptr;
  ConfigRetriever retriever_;
  FakeStorageHelper storage_;
  std::string config_;
};

TEST_F(SecureRoadPeerTest, WithoutATrustListThePlainRoadServesTheConfiguration) {
  const std::string full = testData("softphone_full.cnf.xml");
  servers_->site("127.0.0.3").httpStatus(kCtl, 404).noTftp();
  servers_->site("127.0.0.5").httpStatus(kCtl, 404).httpFile(kConfig, full).noTftp();
  start();
  configpeers::LogWatch log;
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_EQ(full, config_);
  EXPECT_EQ("127.0.0.5", retriever_.getLastTFTPServerUsed());
  EXPECT_EQ(std::vector<std::string>{}, log.linesShowing("line-secret-4001"));
}

TEST_F(SecureRoadPeerTest, AnEncryptedConfigurationIsDecrypted) {
  int length = 0;
  uint8_t* key = secLscEncryptKey(reinterpret_cast<const uint8_t*>(lsc_->keyDer.data()),
                                  static_cast<int>(lsc_->keyDer.size()), &length);
  ASSERT_NE(nullptr, key);
  storage_.lsc = {lsc_->certDer, std::string(reinterpret_cast<char*>(key), static_cast<size_t>(length))};
  std::free(key);
  const std::string clear = testData("softphone_full.cnf.xml");
  sectest::SignedFileLayout layout;
  layout.major = 2;
  layout.minor = 0;
  layout.fileName = std::string(kDevice) + ".cnf.xml.enc.sgn";
  layout.encrypted = true;
  layout.encryption = sectest::encryptPayload(*kit_, clear, *lsc_, 128, layout.payload);
  const std::string encrypted = sectest::buildSignedFile(*kit_, layout, *tftp_);
  std::string shortConfig = testData("softphone_short.cnf.xml");
  shortConfig.replace(shortConfig.find("<trellAuthMode>1"), 16, "<trellAuthMode>0");
  servers_->site("127.0.0.3").httpFile(kCtl, ctl()).httpFile(kConfig, shortConfig).httpFile(kEncrypted, encrypted);
  start();
  configpeers::LogWatch log;
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_EQ(clear, config_);
  EXPECT_EQ(1, storage_.ctlStores);
  EXPECT_EQ(std::vector<std::string>{}, log.linesShowing("line-secret-4001"));
}

TEST_F(SecureRoadPeerTest, EnrolmentThenTheConfigurationIsFetchedAgain) {
  sectest::EnrolmentServer enrolment;
  std::string stored, error;
  ASSERT_TRUE(enrolment.start(*trell_,
                              sectest::EnrolmentServer::issuingScript(*kit_, std::string("/O=Sprocall Test/CN=") + kDevice,
                                                                      2048, &stored),
                              error))
      << error;
  const std::string full = testData("softphone_full.cnf.xml");
  const std::string enrolNow = "<device><fullConfig>false</fullConfig><trellList><trell><processNodeName>127.0.0.1"
                               "</processNodeName><phonePort>" + std::to_string(enrolment.port()) +
                               "</phonePort></trell></trellList><trellAuthMode>2</trellAuthMode><certHash></certHash>"
                               "<encrConfig>false</encrConfig></device>";
  servers_->site("127.0.0.3").httpFile(kCtl, ctl()).httpFile(kConfig, enrolNow);
  // Once the certificate is stored, the server has the full configuration for the device.
  storage_.onStoreLSC = [&] { servers_->site("127.0.0.3").httpFile(kConfig, full); };
  start();
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_EQ(full, config_);
  EXPECT_EQ(std::string(1, '\x01'), stored);
  ASSERT_EQ(1, storage_.lscStores);
  // The stored pair: the issued certificate and its key, encrypted under the per-user secret.
  std::string clear, check, certModulus, keyModulus;
  ASSERT_TRUE(kit_->run({"pkcs8", "-inform", "DER", "-in", kit_->file("road.key", storage_.lsc.second), "-passin",
                         "file:" + secLscKeySecretPath(), "-traditional"},
                        clear));
  const std::string keyPem = kit_->file("road.pem", clear);
  ASSERT_TRUE(kit_->run({"rsa", "-in", keyPem, "-check", "-noout"}, check));
  EXPECT_NE(std::string::npos, check.find("RSA key ok"));
  ASSERT_TRUE(kit_->run({"rsa", "-in", keyPem, "-noout", "-modulus"}, keyModulus));
  ASSERT_TRUE(kit_->run({"x509", "-inform", "DER", "-in", kit_->file("road.crt", storage_.lsc.first), "-noout", "-modulus"},
                        certModulus));
  EXPECT_EQ(certModulus, keyModulus);
}

}  // namespace
