// Device configuration and dial rules: downloads into the phone records, configurations the
// host supplies, the desk-phone video question, the stale-configuration refetch on its own
// thread, the cache reset, and the dial rules with multi-cluster mode.

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "callcontrol/src/callcontrol/CC_DPServiceConfigHelper.h"
#include "callcontrol/src/callcontrol/PhoneInfoImpl.h"
#include "callcontrol/tests/fakes/FakeCallModel.h"
#include "callcontrol/tests/manager/ManagerTestSupport.h"

namespace {

using namespace managertest;
using testing::ElementsAre;
using testing::IsEmpty;
typedef DeviceRetrievalFailureCodeType Retrieval;
typedef ConnectionFailureCodeEnum Conn;

// A device whose snapshot names it as the stack's device "QNTFAKE".
class InServiceDevice : public fakes::FakeDevice {
 public:
  // A new snapshot is built for each call. Its name equals the one these tests connect with and
  // pass to setDeviceConfig(), so a configuration for QNTFAKE concerns the service's own device,
  // while one for QNTOTHER does not.
  std::shared_ptr<CC_DeviceInfo> getDeviceInfo() override {
    auto info = std::make_shared<fakes::FakeDeviceInfo>(CC_STATE_INS);
    info->deviceName = "QNTFAKE";
    return info;
  }
};

/// Waits for `done` (up to 10 s); for work that another thread finishes.
template <typename F>
bool eventually(F done) {
  // 1000 rounds with a 10 ms sleep make up the 10 s. The condition is tested before the sleep, so
  // work that is already finished costs no waiting at all.
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last look after the final sleep, so that work finished during that sleep still counts as
  // done.
  return done();
}

class DeviceConfigTest : public ManagerTest {
 protected:
  // Builds the kind of record a service passes to reportPhone(). It sets a name and a status but
  // no configuration text, so a stale report says that a new download is needed without bringing
  // one along.
  std::shared_ptr<PhoneInfoImpl> reported(const std::string& name, PhoneConfigStatusEnum::PhoneConfigStatus status) {
    auto info = std::make_shared<PhoneInfoImpl>();
    info->setName(name);
    info->setConfigStatus(status);
    return info;
  }
};

// The script has a configuration reply for tftp-b alone, so the fetch succeeds by going on past
// tftp-a, and tftp-b becomes the last server used.
TEST_F(DeviceConfigTest, FetchFillsTheRecordAndLogsNoLinePassword) {
  // The servers first: a change of servers clears the records authentication found.
  manager->setTFTPServers(std::vector<std::string>{"tftp-a", "tftp-b"});
  serveDeviceList({{"QNTX", "Soft", kSoftModel}});
  ASSERT_EQ(AuthenticationFailureCodeType::eNoError, manager->authenticate());
  script->reply(configUrl("tftp-b", "QNTX"), HttpScript::ok(softphoneConfig()));
  // Takes away the events that authentication caused, so that the next check sees those of the
  // fetch alone.
  newEvents();

  EXPECT_EQ(Retrieval::eNoError, manager->fetchDeviceConfig("QNTX"));
  // The device list has already made a record for QNTX, so the fetch reports an update. For a name
  // without a record the same call reports eFound, as the next test shows.
  EXPECT_THAT(newEvents(), ElementsAre("phone eUpdated QNTX"));
  std::shared_ptr<PhoneInfo> record = manager->getPhoneInfo("QNTX");
  EXPECT_EQ(PhoneConfigStatusEnum::eFetchedConfig, record->getConfigStatus());
  EXPECT_EQ(softphoneConfig(), record->getConfig());
  EXPECT_THAT(record->getLineDNs(), ElementsAre("4001", "4002", "4003"));
  EXPECT_TRUE(record->isVideoConfigured());
  EXPECT_EQ("tftp-b", manager->getLastTFTPServerUsed());
  // The log gets the size of the download in place of its text, because the text holds line
  // passwords.
  EXPECT_TRUE(log.contains("Softphone Config: " + std::to_string(softphoneConfig().size()) + " bytes"));
  EXPECT_FALSE(log.contains("line-secret-4001"));
}

TEST_F(DeviceConfigTest, FetchOfAnUnknownDeviceMakesARecord) {
  // This scripts the download but makes no phone record, so the fetch itself has to add one for
  // QNTNEW.
  serveSoftphone("QNTNEW");
  EXPECT_EQ(Retrieval::eNoError, manager->fetchDeviceConfig("QNTNEW"));
  EXPECT_THAT(newEvents(), ElementsAre("phone eFound QNTNEW"));
  EXPECT_TRUE(log.contains("doFetchSoftphoneConfig() added PhoneInfo QNTNEW"));
}

// Three failures in the order in which a fetch can meet them: no server to ask, then a server but
// an empty device name, then a valid request that the server answers with 404. Each has its own
// result code.
TEST_F(DeviceConfigTest, FailedFetchLeavesTheRecordAsItWas) {
  EXPECT_EQ(Retrieval::eNoServersConfigured, manager->fetchDeviceConfig("QNTX"));
  EXPECT_TRUE(log.contains("doFetchSoftphoneConfig() failed - no servers configured!", NUVLogLevel_Error));
  manager->setTFTPServers("tftp-a");
  EXPECT_EQ(Retrieval::eNoDeviceNameConfigured, manager->fetchDeviceConfig(""));
  // Gives the record a status that can be told apart from both a successful download and no
  // configuration. If the failed fetch below touched the record, eCachedConfig would be lost.
  ASSERT_TRUE(manager->setDeviceConfig("QNTX", softphoneConfig()));
  script->reply(configUrl("tftp-a", "QNTX"), HttpScript::status(404));
  EXPECT_EQ(Retrieval::eCouldNotConnect, manager->fetchDeviceConfig("QNTX"));
  EXPECT_TRUE(log.contains("doFetchSoftphoneConfig() could not obtain config for QNTX", NUVLogLevel_Error));
  EXPECT_EQ(PhoneConfigStatusEnum::eCachedConfig, manager->getPhoneInfo("QNTX")->getConfigStatus());
}

TEST_F(DeviceConfigTest, HostSuppliedConfigurationsAreCachedOrNone) {
  // An empty text is accepted and still makes a record, but with eNoConfig. In the log it shows as
  // (null), while a real configuration shows as (...), which tells the two cases apart without
  // printing secrets.
  EXPECT_TRUE(manager->setDeviceConfig("QNTX", ""));
  EXPECT_EQ(PhoneConfigStatusEnum::eNoConfig, manager->getPhoneInfo("QNTX")->getConfigStatus());
  EXPECT_TRUE(log.contains("setDeviceConfig(QNTX, (null))"));
  EXPECT_TRUE(manager->setDeviceConfig("QNTX", softphoneConfig()));
  EXPECT_EQ(PhoneConfigStatusEnum::eCachedConfig, manager->getPhoneInfo("QNTX")->getConfigStatus());
  EXPECT_TRUE(log.contains("setDeviceConfig(QNTX, (...))"));
  EXPECT_FALSE(log.contains("line-secret-4001"));
  // Known or not, the host hears of it as found.
  EXPECT_THAT(newEvents(), ElementsAre("phone eFound QNTX", "phone eFound QNTX"));
}

// setDeviceConfig() returns true in all three cases below, so its result does not tell whether the
// service was given anything. The service's own counter does: it stays at 1 for another device and
// for an empty text, and goes to 2 for a real text.
TEST_F(DeviceConfigTest, HostSuppliedConfigurationReachesTheConnectedSoftphoneOfThatDevice) {
  serveSoftphone("QNTFAKE");
  ASSERT_EQ(Conn::eNoError, manager->connect(CallControlModeEnum::eSoftPhone, "QNTFAKE", "", false, nullptr));
  std::shared_ptr<fakes::RecordingTOVAKService> service = factory->tovak();
  service->setActiveDevice(std::make_shared<InServiceDevice>());
  // This first configuration is the one connect() downloaded and handed over. The later counts
  // build on it.
  ASSERT_EQ(1, service->getConfigCount());

  EXPECT_TRUE(manager->setDeviceConfig("QNTOTHER", softphoneConfig()));
  EXPECT_EQ(1, service->getConfigCount());
  EXPECT_TRUE(manager->setDeviceConfig("QNTFAKE", ""));
  EXPECT_EQ(1, service->getConfigCount());
  EXPECT_TRUE(manager->setDeviceConfig("QNTFAKE", softphoneConfig()));
  EXPECT_EQ(2, service->getConfigCount());
  // The service is told the origin as well: eCachedConfig for a text from the host, where a
  // download would give eFetchedConfig.
  EXPECT_EQ(PhoneConfigStatusEnum::eCachedConfig, service->configStatus);
}

TEST_F(DeviceConfigTest, DeskphoneVideoIsAskedOfItsConfigurationEachTime) {
  readyForDeskphone();
  ASSERT_EQ(Conn::eNoError, manager->connect(CallControlModeEnum::eDeskPhone, "SEPX", "", false, nullptr));
  // The manager answers the video question through this helper, which the desk-phone service
  // holds, so the test asks in the service's place.
  CC_DPServiceConfigHelper* helper = factory->dp()->helper;
  ASSERT_NE(nullptr, helper);

  // Without a configuration server it cannot tell: video is allowed.
  EXPECT_TRUE(helper->isDPDeviceConfigVideoEnabled("SEPX"));
  manager->setTFTPServers("tftp-a");
  script->reply(configUrl("tftp-a", "SEPX"), HttpScript::ok(deskphoneConfig()));
  EXPECT_FALSE(helper->isDPDeviceConfigVideoEnabled("SEPX"));
  EXPECT_FALSE(helper->isDPDeviceConfigVideoEnabled("SEPX"));
  // Two questions led to two downloads, so the answer is not remembered between calls and a
  // changed configuration shows at the next question.
  EXPECT_EQ(2u, script->count(configUrl("tftp-a", "SEPX")));
  // A text that cannot be read as a configuration gives the same answer as having no server: video
  // is allowed. A refusal needs a configuration that could be read.
  script->reply(configUrl("tftp-a", "SEPBAD"), HttpScript::ok("not a configuration"));
  EXPECT_TRUE(helper->isDPDeviceConfigVideoEnabled("SEPBAD"));
  EXPECT_TRUE(log.contains("Deskphone Config: " + std::to_string(deskphoneConfig().size()) + " bytes"));
  // This download is separate from fetchDeviceConfig(): it leaves no phone record behind and the
  // host hears of no new phone.
  EXPECT_EQ(nullptr, manager->getPhoneInfo("SEPBAD"));
}

// The report goes from the service to the manager, which queues a work item for its
// stale-configuration thread. That thread downloads the file again and hands the result to the
// service, so the test has to wait for the outcome.
TEST_F(DeviceConfigTest, StaleConfigurationIsRefetchedOnTheStaleThread) {
  serveSoftphone("QNTFAKE");
  ASSERT_EQ(Conn::eNoError, manager->connect(CallControlModeEnum::eSoftPhone, "QNTFAKE", "", false, nullptr));
  std::shared_ptr<fakes::RecordingTOVAKService> service = factory->tovak();
  service->setActiveDevice(std::make_shared<InServiceDevice>());
  // Drops the requests made by connect(), so that the single request counted below can be the
  // refetch alone.
  script->clearRequests();

  service->reportPhone(PhoneEventType::eUpdated, reported("QNTFAKE", PhoneConfigStatusEnum::eStaleConfig));
  // The count was 1 after connect(), and the refetched configuration makes it 2.
  ASSERT_TRUE(eventually([&] { return service->getConfigCount() == 2; }));
  EXPECT_EQ(PhoneConfigStatusEnum::eFetchedConfig, service->configStatus);
  const std::vector<HttpScript::Request> requests = script->requests();
  ASSERT_EQ(1u, requests.size());
  // The download ran on a thread other than the reporting one, so a slow server does not hold up
  // the service that made the report.
  EXPECT_NE(std::this_thread::get_id(), requests[0].thread);
  EXPECT_TRUE(log.contains("Enqueuing StaleConfigWorkItem to staleConfigThread."));

  // A refetch that fails is reported and leaves the service as it was.
  script->clear(configUrl("tftp-a", "QNTFAKE"));
  // The good reply from serveSoftphone() has been cleared, which leaves the 404 as the answer for
  // this URL.
  script->reply(configUrl("tftp-a", "QNTFAKE"), HttpScript::status(404));
  service->reportPhone(PhoneEventType::eUpdated, reported("QNTFAKE", PhoneConfigStatusEnum::eStaleConfig));
  // A failed refetch gives the service nothing that could be counted, so the log line is what the
  // test waits for.
  ASSERT_TRUE(eventually([&] { return log.contains("onStaleConfig() fetchResult : 3"); }));
}

TEST_F(DeviceConfigTest, StaleReportOfAHostSuppliedConfigurationIsNotRefetched) {
  serveSoftphone("QNTFAKE");
  // Supplied before connect(), so the record already stands at eCachedConfig when the stale report
  // arrives. Replacing such a configuration is up to the host, and a download would overwrite its
  // choice.
  ASSERT_TRUE(manager->setDeviceConfig("QNTFAKE", softphoneConfig()));
  ASSERT_EQ(Conn::eNoError, manager->connect(CallControlModeEnum::eSoftPhone, "QNTFAKE", "", false, nullptr));
  script->clearRequests();
  factory->tovak()->reportPhone(PhoneEventType::eUpdated, reported("QNTFAKE", PhoneConfigStatusEnum::eStaleConfig));
  // Lets the queued events finish first, since checking that something did not happen means little
  // while the report may still be waiting.
  EXPECT_TRUE(manager->syncEvent());
  EXPECT_FALSE(log.contains("Need Config for: QNTFAKE"));
  EXPECT_TRUE(script->requests().empty());
}

TEST_F(DeviceConfigTest, StaleReportWithoutASoftphoneConnectionOnlyLogs) {
  serveSoftphone("QNTX");
  readyForDeskphone();
  ASSERT_EQ(Conn::eNoError, manager->connect(CallControlModeEnum::eDeskPhone, "SEPX", "", false, nullptr));
  script->clearRequests();
  factory->dp()->reportPhone(PhoneEventType::eFound, reported("QNTX", PhoneConfigStatusEnum::eStaleConfig));
  // The stale thread belongs to a softphone connection, so in desk-phone mode there is nothing to
  // take the work. The log is read without waiting, which means the report must be turned away
  // within reportPhone() itself.
  EXPECT_TRUE(log.contains("staleConfigThread stopped. Ignoring for onStaleConfig() notification."));
  EXPECT_TRUE(script->requests().empty());
}

TEST_F(DeviceConfigTest, ChangedServersClearTheCache) {
  serveSoftphone("QNTX");
  script->reply(dirRulesUrl("tftp-a"), HttpScript::ok(dialRules("9", "")));
  ASSERT_EQ(Conn::eNoError, manager->connect(CallControlModeEnum::eSoftPhone, "QNTX", "", false, nullptr));
  manager->disconnect();
  // A second record, made by the host and without a configuration. Clearing has to remove it just
  // as it removes the record of the device that was connected.
  ASSERT_TRUE(manager->setDeviceConfig("QNTY", ""));
  // The rule takes the leading 9 off and puts nothing in its place: 95550100 becomes 5550100. This
  // proves that rules are cached before the servers change.
  EXPECT_EQ("5550100", manager->applyDirectoryLookupRules("95550100"));
  newEvents();

  manager->setTFTPServers("tftp-b");
  EXPECT_THAT(newEvents(), ElementsAre("phone eLost QNTX", "phone eLost QNTY"));
  EXPECT_TRUE(manager->getAllPhoneInfos()->empty());
  // With the rules gone the number comes back as it was given, 9 included.
  EXPECT_EQ("95550100", manager->applyDirectoryLookupRules("95550100"));
  EXPECT_TRUE(log.contains("Clearing cached details: DialRules, PhoneInfos"));
}

TEST_F(DeviceConfigTest, DialRulesAreFetchedAtConnectAndKeptWhenAFetchFails) {
  serveSoftphone("QNTX");
  script->reply(appRulesUrl("tftp-a"), HttpScript::ok("<NotDialRules/>"));
  // This rule replaces the leading 9 with 0, so 95550100 becomes 05550100 further down. The two
  // rule sets are handled separately: the bad application rules do not stop the directory rules,
  // and neither stops connect().
  script->reply(dirRulesUrl("tftp-a"), HttpScript::ok(dialRules("9", "0")));
  ASSERT_EQ(Conn::eNoError, manager->connect(CallControlModeEnum::eSoftPhone, "QNTX", "", false, nullptr));
  // Invalid rules are kept but not given to the service.
  EXPECT_EQ(nullptr, factory->tovak()->appRules);
  ASSERT_NE(nullptr, factory->tovak()->dirRules);
  EXPECT_TRUE(log.contains("Error in setting Application Dial Rules: <NotDialRules/>", NUVLogLevel_Error));
  EXPECT_EQ("05550100", manager->applyDirectoryLookupRules("95550100"));
  manager->disconnect();

  // From here on the server has no directory rules to give, so the second connection can get them
  // from the cache alone.
  script->clear(dirRulesUrl("tftp-a"));
  ASSERT_EQ(Conn::eNoError, manager->connect(CallControlModeEnum::eSoftPhone, "QNTX", "", false, nullptr));
  EXPECT_TRUE(log.contains("Failed to Retrieve Directory Lookup Dial Rules, using cached rules", NUVLogLevel_Warning));
  EXPECT_NE(nullptr, factory->tovak()->dirRules);
}

TEST_F(DeviceConfigTest, MultiClusterDialRulesComeOnlyFromTheServerOfTheLastConfiguration) {
  manager->setMultiClusterMode(true);
  readyForDeskphone();
  manager->setTFTPServers(std::vector<std::string>{"tftp-a", "tftp-b"});
  // Both servers could answer, so a count of zero further down means that no request was sent, not
  // that one failed.
  script->reply(appRulesUrl("tftp-a"), HttpScript::ok(dialRules("9", "")));
  script->reply(appRulesUrl("tftp-b"), HttpScript::ok(dialRules("9", "")));
  ASSERT_EQ(Conn::eNoError, manager->connect(CallControlModeEnum::eDeskPhone, "SEPX", "", false, nullptr));
  EXPECT_TRUE(log.contains("Cannot fetch dial rules in multicluster mode without a known last successful TFTP Server",
                           NUVLogLevel_Warning));
  // Connecting the desk phone downloads no configuration, so no server has proved itself yet. In
  // multi-cluster mode the manager then goes without rules rather than ask a server that may
  // belong to another cluster.
  EXPECT_EQ(0u, script->count(appRulesUrl("tftp-a")) + script->count(appRulesUrl("tftp-b")));
  manager->disconnect();

  // tftp-b alone has this configuration. The softphone connection thereby makes it the last good
  // server before the rules are fetched, and tftp-a is left out although it has rules to offer.
  script->reply(configUrl("tftp-b", "QNTX"), HttpScript::ok(softphoneConfig()));
  ASSERT_EQ(Conn::eNoError, manager->connect(CallControlModeEnum::eSoftPhone, "QNTX", "", false, nullptr));
  EXPECT_EQ(0u, script->count(appRulesUrl("tftp-a")));
  EXPECT_EQ(1u, script->count(appRulesUrl("tftp-b")));
  EXPECT_NE(nullptr, factory->tovak()->appRules);
}

// The same preference without multi-cluster mode: tftp-a is first in the list, but the
// configuration came from tftp-b, so the rules are asked of tftp-b and tftp-a sees no request for
// application rules.
TEST_F(DeviceConfigTest, DialRulesAskTheLastGoodServerFirst) {
  manager->setLocalIpAddressAndGateway("10.1.2.3", "10.1.2.1");
  manager->setTFTPServers(std::vector<std::string>{"tftp-a", "tftp-b"});
  script->reply(configUrl("tftp-b", "QNTX"), HttpScript::ok(softphoneConfig()));
  script->reply(appRulesUrl("tftp-b"), HttpScript::ok(dialRules("9", "")));
  script->reply(dirRulesUrl("tftp-b"), HttpScript::ok(dialRules("9", "")));
  ASSERT_EQ(Conn::eNoError, manager->connect(CallControlModeEnum::eSoftPhone, "QNTX", "", false, nullptr));
  EXPECT_EQ(0u, script->count(appRulesUrl("tftp-a")));
  EXPECT_EQ("tftp-b", manager->getLastTFTPServerUsed());
  // The text is the common start of the warnings about failed rule downloads, so its absence
  // covers application and directory rules together.
  EXPECT_FALSE(log.contains("Failed to Retrieve"));
}

}  // namespace
