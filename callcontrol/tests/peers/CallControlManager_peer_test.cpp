// The call-control manager through the libcurl HTTP client against nginx and in.tftpd: the
// user's phones from the personalisation service over HTTPS (test CA, basic authentication),
// and a softphone's configuration and dial rules over HTTP, or over TFTP when HTTP is refused.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "callcontrol/src/callcontrol/CallControlManager.h"
#include "callcontrol/src/callcontrol/CallControlServiceFactory.h"
#include "callcontrol/src/callcontrol/PhoneInfo.h"
#include "callcontrol/src/common/HttpHelperFactory.h"
#include "callcontrol/src/common/HttpHelperImpl.h"
#include "callcontrol/tests/fakes/LogCapture.h"
#include "callcontrol/tests/fakes/RecordingServices.h"
#include "callcontrol/tests/manager/ManagerTestSupport.h"
#include "config/DialRules.h"
#include "platform/base/Base64.h"
#include "platform/testsupport/FileServerFixture.h"

namespace {

using namespace nuv::ecc;
using testing::ElementsAre;

// The space and the ampersand would expose a missing or doubled escape on the way to the server.
const char kPassword[] = "Pw-7fQ2 s&cret";
const char kDevice[] = "QNTALICE";

std::string base64(const std::string& s) {
  return nuv::base64_encode(reinterpret_cast<const unsigned char*>(s.data()), s.size(), true);
}

class ManagerPeerTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    servers_ = peers::FileServerFixture::create(error);
    // A skip returns from SetUp and the test body does not run, but TearDown still does, and then
    // finds no manager.
    if (!servers_) GTEST_SKIP() << error;
    const std::string ca = servers_->caCert();
    // The path is captured by value, since the maker is called later, after this function's locals
    // are gone. Each call builds a fresh client with the same trust and time-outs.
    HttpHelperFactory::setMaker([ca]() {
      auto http = std::unique_ptr<HttpHelperImpl>(new HttpHelperImpl());
      http->setCaBundle(ca);
      // Dead servers cost a connect time-out over TFTP; keep it short.
      http->setTimeouts(1000, 5000);
      // Naming the base type fixes the lambda's return type to the one the maker has to give.
      return std::unique_ptr<ManagedHttpHelper>(std::move(http));
    });
    factory_ = std::make_shared<fakes::RecordingServiceFactory>(&serviceLog_);
    CallControlServiceFactory::install(factory_);
    OrvexVersion::clearForTesting();
    // The personalisation service on 127.0.0.2 takes the Base64 text of the password.
    servers_->site("127.0.0.2")
        .httpsAuth("/plorix/", "alice", base64(kPassword))
        .httpsFile("/plorix/Personalization",
                   managertest::deviceList({{kDevice, "Alice soft", managertest::kSoftModel},
                                            {"SEP00AB12CD34EF", "Desk", managertest::kDeskModel}}));
    // Created only after the HTTP maker and the service factory are in place, so that it works
    // with both. The servers are not running yet; nothing is requested until a test calls start().
    manager_ = CallControlManager::create(nullptr);
    ASSERT_TRUE(manager_);
    manager_->setAuthenticationCredentials("alice", kPassword);
    manager_->setPlorixServers("127.0.0.2");
    manager_->setLocalIpAddressAndGateway("10.1.2.3", "10.1.2.1");
  }

  void TearDown() override {
    // The manager is null after a skip. Otherwise it disconnects while the factory is still
    // installed.
    if (manager_) manager_->disconnect();
    manager_.reset();
    CallControlServiceFactory::install(nullptr);
    HttpHelperFactory::setMaker(nullptr);
  }

  // Kept out of SetUp because each test first describes its own sites. A failed ASSERT here ends
  // only this function.
  void start() {
    std::string error;
    ASSERT_TRUE(servers_->start(error)) << error;
  }

  /// Authenticates, fetches the softphone's configuration from `server` and connects, checking
  /// what each step leaves behind.
  void fetchAndConnect(const std::string& server) {
    // The servers first: a change of servers clears the records authentication finds.
    manager_->setTFTPServers(server);
    // Authentication creates the phone record that the configuration fetch then fills.
    ASSERT_EQ(AuthenticationFailureCodeType::eNoError, manager_->authenticate());
    ASSERT_EQ(DeviceRetrievalFailureCodeType::eNoError, manager_->fetchDeviceConfig(kDevice));
    std::shared_ptr<PhoneInfo> record = manager_->getPhoneInfo(kDevice);
    ASSERT_TRUE(record);
    EXPECT_EQ(PhoneConfigStatusEnum::eFetchedConfig, record->getConfigStatus());
    // Comparing the whole text shows that the transfer neither cut nor changed it, whichever
    // protocol carried it.
    EXPECT_EQ(managertest::softphoneConfig(), record->getConfig());
    EXPECT_THAT(record->getLineDNs(), ElementsAre("4001", "4002", "4003"));
    EXPECT_EQ(server, manager_->getLastTFTPServerUsed());

    ASSERT_EQ(ConnectionFailureCodeEnum::eNoError,
              manager_->connect(CallControlModeEnum::eSoftPhone, kDevice, "", false, nullptr));
    std::shared_ptr<fakes::RecordingTOVAKService> service = factory_->tovak();
    // Connecting has handed both rule documents to the service; null here would mean that one was
    // not fetched.
    ASSERT_TRUE(service->appRules);
    ASSERT_TRUE(service->dirRules);
    EXPECT_TRUE(service->appRules->areRulesValid());
    // The number starts with 9, so one digit goes, leaving 5550100, and the prefix 0 makes it
    // 05550100. The application rules have an empty prefix, so the leading 0 proves that the
    // directory rules were used.
    EXPECT_EQ("05550100", manager_->applyDirectoryLookupRules("95550100"));
    // Neither a line's secret nor the user's password may end up in the log, even after a full
    // fetch and connect.
    EXPECT_FALSE(log_.contains("line-secret-4001"));
    EXPECT_FALSE(log_.contains(kPassword));
  }

  LogCapture log_;
  // Held by pointer because creation can fail; null means that the tests are skipped.
  std::unique_ptr<peers::FileServerFixture> servers_;
  fakes::CallLog serviceLog_;
  std::shared_ptr<fakes::RecordingServiceFactory> factory_;
  std::shared_ptr<CallControlManager> manager_;
};

TEST_F(ManagerPeerTest, AuthenticationOverHttpsFindsTheUsersPhones) {
  start();
  EXPECT_EQ(AuthenticationFailureCodeType::eNoError, manager_->authenticate());
  std::shared_ptr<CallControlManager::PhoneInfoList> phones = manager_->getAllPhoneInfos();
  ASSERT_EQ(2u, phones->size());
  // Phones come back in the order in which the served list names them.
  EXPECT_EQ(kDevice, (*phones)[0]->getName());
  EXPECT_TRUE((*phones)[0]->isSoftPhone());
  EXPECT_TRUE((*phones)[1]->isDeskPhone());
  EXPECT_EQ("127.0.0.2", manager_->getLastPlorixServerUsed());

  // The same manager with new credentials must ask the server again and not rely on its earlier
  // success.
  manager_->setAuthenticationCredentials("alice", "wrong");
  EXPECT_EQ(AuthenticationFailureCodeType::eCredentialsRejected, manager_->authenticate());
  // The server may write its log line after the client already has the reply, so wait for both
  // lines before indexing them.
  ASSERT_TRUE(servers_->waitForAccessLog(2, 5000));
  const auto access = servers_->accessLog();
  EXPECT_EQ("POST /plorix/Personalization HTTP/1.1", access[0].requestLine);
  EXPECT_EQ(8443, access[0].port);
  // The first line is already a 200: the credentials went out with the first request, with no
  // unauthenticated attempt before it.
  EXPECT_EQ(200, access[0].status);
  EXPECT_EQ(401, access[1].status);
  EXPECT_FALSE(log_.contains(kPassword));
}

TEST_F(ManagerPeerTest, SoftphoneConfigurationAndDialRulesComeOverHttp) {
  // The site has to be complete before start(). With TFTP off, HTTP is the only way the files can
  // arrive.
  servers_->site("127.0.0.3")
      .httpFile(std::string("/") + kDevice + ".cnf.xml", managertest::softphoneConfig())
      .httpFile("/Lintra/AppDialRules.xml", managertest::dialRules("9", ""))
      .httpFile("/Lintra/DirLookupDialRules.xml", managertest::dialRules("9", "0"))
      .noTftp();
  start();
  fetchAndConnect("127.0.0.3");
  const auto access = servers_->accessLog();
  bool configOverHttp = false;
  // Looks for the configuration among all entries, since the authentication request to the other
  // address is logged too.
  for (const auto& entry : access)
    configOverHttp = configOverHttp || (entry.port == 6970 && entry.uri() == "/QNTALICE.cnf.xml");
  EXPECT_TRUE(configOverHttp);
}

TEST_F(ManagerPeerTest, WithHttpRefusedConfigurationAndDialRulesComeOverTftp) {
  // With HTTP refused on this address, the same three files are offered over TFTP alone, so
  // success depends on the fallback.
  servers_->site("127.0.0.3")
      .noHttp()
      .tftpFile(std::string("/") + kDevice + ".cnf.xml", managertest::softphoneConfig())
      .tftpFile("/Lintra/AppDialRules.xml", managertest::dialRules("9", ""))
      .tftpFile("/Lintra/DirLookupDialRules.xml", managertest::dialRules("9", "0"));
  start();
  fetchAndConnect("127.0.0.3");
  for (const auto& entry : servers_->accessLog()) EXPECT_NE("127.0.0.3", entry.address);
}

}  // namespace
