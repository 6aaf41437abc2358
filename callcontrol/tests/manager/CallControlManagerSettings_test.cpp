// The manager's settings: the MAC address rule, the server lists with their cache and
// last-server rules, the local address with the desk phone's network availability, the helpers
// passed on at once, and the session getters.

#include <gmock/gmock.h>

#include "callcontrol/src/callcontrol/CC_BandwidthHelper.h"
#include "callcontrol/src/callcontrol/CC_TOVAKService.h"
#include "callcontrol/src/callcontrol/CapiLoadHelper.h"
#include "callcontrol/src/common/CertificateVerifier.h"
#include "callcontrol/tests/manager/ManagerTestSupport.h"

namespace {

using namespace managertest;
using testing::ElementsAre;
using testing::IsEmpty;
typedef ConnectionFailureCodeEnum Conn;
typedef CallControlModeEnum Mode;

class SettingsTest : public ManagerTest {
 protected:
  /// Whether the cache was cleared since the last call (a record made for the purpose is lost).
  bool cacheCleared() {
    const bool cleared = manager->getPhoneInfo("QNTCACHE") == nullptr;
    EXPECT_TRUE(manager->setDeviceConfig("QNTCACHE", ""));
    return cleared;
  }
};

TEST_F(SettingsTest, MacAddressIsTwelveHexadecimalDigitsInAnyCase) {
  const struct {
    const char* value;
    bool accepted;
  } cases[] = {{"0a1b2c3d4e5f", true}, {"0A1B2C3D4E5F", true}, {"0a1B2c3D4e5F", true},
               {"0a1b2c3d4e5", false}, {"0a1b2c3d4e5f0", false}, {"0a:1b:2c:3d:4e:5f", false},
               {"0a1b2c3d4e5g", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.accepted, manager->setMacAddress(c.value));
  }
  EXPECT_TRUE(log.contains("Failed to set MAC Address to \"0a1b2c3d4e5\", invalid format", NUVLogLevel_Error));
  // The last accepted value is kept, as given.
  serveSoftphone("QNTX");
  ASSERT_EQ(Conn::eNoError, manager->connect(Mode::eSoftPhone, "QNTX", "", false, nullptr));
  EXPECT_EQ("factory.createTOVAKService(CC_SDP_DIRECTION_NO_PREFERENCE, usePhoneConfigSetting, 1, , , 0a1B2c3D4e5F)",
            serviceCalls("factory.").back());
}

TEST_F(SettingsTest, ServerListsClearTheCacheOnlyWhenTheyChange) {
  cacheCleared();
  manager->setCTIServers("cti-a");
  EXPECT_TRUE(cacheCleared());
  manager->setCTIServers("cti-a");
  EXPECT_FALSE(cacheCleared());
  manager->setCTIServers(std::vector<std::string>{"cti-a", "cti-b"});
  EXPECT_TRUE(cacheCleared());
  manager->setCTIServers(std::vector<std::string>{"cti-a", "cti-b"});
  EXPECT_FALSE(cacheCleared());
  manager->setCTIServers("cti-a");
  EXPECT_TRUE(cacheCleared());
  manager->setTFTPServers(std::vector<std::string>{"tftp-a"});
  EXPECT_TRUE(cacheCleared());
  manager->setTFTPServers("tftp-a");
  EXPECT_FALSE(cacheCleared());
  manager->setPlorixServers("plx-a");
  EXPECT_TRUE(cacheCleared());
  manager->setRoamdeskServers(std::vector<std::string>{"rd-a", "rd-b"});
  EXPECT_FALSE(cacheCleared());
  manager->setMultiClusterMode(false);
  EXPECT_FALSE(cacheCleared());
  manager->setMultiClusterMode(true);
  EXPECT_TRUE(cacheCleared());
  EXPECT_TRUE(log.contains("setCTIServers(cti-a, cti-b)"));
  EXPECT_TRUE(log.contains("setMultiClusterMode(allowMultipleClusters=true)"));
}

TEST_F(SettingsTest, LastServersAreForgottenWhenNoLongerListedExceptThePersonalisationServer) {
  readyForDeskphone();
  ASSERT_EQ(Conn::eNoError, manager->connect(Mode::eDeskPhone, "SEPX", "", false, nullptr));
  manager->disconnect();
  EXPECT_EQ("cti-a.example.net", manager->getLastCTIServerUsed());
  manager->setCTIServers(std::vector<std::string>{"cti-b", "cti-a.example.net"});
  EXPECT_EQ("cti-a.example.net", manager->getLastCTIServerUsed());
  manager->setCTIServers("cti-b");
  EXPECT_EQ("", manager->getLastCTIServerUsed());

  serveSoftphone("QNTX", "tftp-a");
  ASSERT_EQ(DeviceRetrievalFailureCodeType::eNoError, manager->fetchDeviceConfig("QNTX"));
  EXPECT_EQ("tftp-a", manager->getLastTFTPServerUsed());
  manager->setTFTPServers(std::vector<std::string>{"tftp-b"});
  EXPECT_EQ("", manager->getLastTFTPServerUsed());

  serveDeviceList({{"QNTX", "Soft", kSoftModel}});
  ASSERT_EQ(AuthenticationFailureCodeType::eNoError, manager->authenticate());
  manager->setPlorixServers("plx-b");
  EXPECT_EQ("plx-a", manager->getLastPlorixServerUsed());
}

TEST_F(SettingsTest, LocalAddressReachesTheServicesAndTellsTheDeskphoneWhetherItHasANetwork) {
  serveSoftphone("QNTX");
  ASSERT_EQ(Conn::eNoError, manager->connect(Mode::eSoftPhone, "QNTX", "", false, nullptr));
  manager->setLocalIpAddressAndGateway("10.1.2.3", "10.9.9.9");
  EXPECT_TRUE(log.contains("No change to local address - ignoring."));
  manager->setLocalIpAddressAndGateway("10.1.2.4", "10.1.2.1");
  EXPECT_THAT(serviceCalls("tovak.setLocalAddressAndGateway"),
              ElementsAre("tovak.setLocalAddressAndGateway(10.1.2.3, 10.1.2.1)",
                          "tovak.setLocalAddressAndGateway(10.1.2.4, 10.1.2.1)"));
  manager->disconnect();

  readyForDeskphone();
  ASSERT_EQ(Conn::eNoError, manager->connect(Mode::eDeskPhone, "SEPX", "", false, nullptr));
  manager->setLocalIpAddressAndGateway("127.0.0.1", "");
  manager->setLocalIpAddressAndGateway("10.1.2.5", "10.1.2.1");
  manager->setLocalIpAddressAndGateway("10.1.2.6", "10.1.2.1");
  EXPECT_THAT(serviceCalls("dp.setNetworkAvailable"),
              ElementsAre("dp.setNetworkAvailable(1)", "dp.setNetworkAvailable(0)", "dp.setNetworkAvailable(1)",
                          "dp.setNetworkAvailable(0)", "dp.setNetworkAvailable(1)"));
  EXPECT_TRUE(log.contains("setLocalIpAddressAndGateway(\"10.1.2.6\", \"10.1.2.1\")"));
}

class NoBandwidth : public CC_BandwidthHelper {
 public:
  bool getClientTxFastAdaptationPolicy(std::shared_ptr<CC_Call>) override { return false; }
  int getClientTxBandwidth(std::shared_ptr<CC_Call>) override { return -1; }
  int getClientRxBandwidth(std::shared_ptr<CC_Call>) override { return -1; }
};

class NoLoad : public nuv::idm::CapiLoadHelper {
 public:
  void load() override {}
  void unload() override {}
};

class AcceptAll : public CertificateVerifier {
 public:
  bool verify(const X509*, const std::string&) override { return true; }
  bool verify(const X509_STORE_CTX*, const std::string&) override { return true; }
};

TEST_F(SettingsTest, HelpersArePassedOnAtOnce) {
  static NoBandwidth bandwidth;
  static NoLoad load;
  static AcceptAll verifier;
  manager->setCertificateVerifier(&verifier);
  EXPECT_EQ(&verifier, script->verifier());
  EXPECT_TRUE(log.contains("setCertificateVerifier(0x"));

  serveSoftphone("QNTX");
  ASSERT_EQ(Conn::eNoError, manager->connect(Mode::eSoftPhone, "QNTX", "", false, nullptr));
  manager->setBandwidthHelper(&bandwidth);
  manager->setCapiLoadHelper(&load);
  EXPECT_EQ(&bandwidth, factory->tovak()->bandwidthHelper);
  EXPECT_EQ(&load, factory->tovak()->capiLoadHelper);
  manager->disconnect();

  readyForDeskphone();
  ASSERT_EQ(Conn::eNoError, manager->connect(Mode::eDeskPhone, "SEPX", "", false, nullptr));
  const size_t before = serviceCalls("dp.setBandwidthHelper").size();
  manager->setBandwidthHelper(&bandwidth);
  EXPECT_EQ(before + 1, serviceCalls("dp.setBandwidthHelper").size());
  manager->setTavriConnectedDevice("SEPVDI");
  EXPECT_EQ("dp.setTavriConnectedDevice(SEPVDI)", serviceCalls("dp.setTavriConnectedDevice").back());
  EXPECT_TRUE(log.contains("setDeviceTavriState(SEPVDI)"));
  manager->setCertificateVerifier(nullptr);
}

TEST_F(SettingsTest, DeviceTypeIsTheProcessWideModel) {
  manager->setDeviceType(DeviceTypeEnum::eSlate);
  EXPECT_EQ(DeviceTypeEnum::eSlate, CC_TOVAKService::getModel());
  manager->setDeviceType(DeviceTypeEnum::eNUV);
  EXPECT_EQ(DeviceTypeEnum::eNUV, CC_TOVAKService::getModel());
  EXPECT_TRUE(log.contains("setDeviceType(eSlate)"));
}

TEST_F(SettingsTest, SecretsAndSessionOptionsAreLoggedWithoutValues) {
  manager->setAuthenticationString("enrol-1234");
  EXPECT_TRUE(log.contains("setAuthenticationString()"));
  EXPECT_FALSE(log.contains("enrol-1234"));
  manager->setCTILoadBalancingMode(true);
  EXPECT_TRUE(log.contains("setCTILoadBalancingMode(enable=true)", NUVLogLevel_Warning));
  EXPECT_EQ("", manager->getCurrentServer());
  EXPECT_EQ("5550100", manager->applyDirectoryLookupRules("5550100"));
}

}  // namespace
