// The program's service factory hands out the real services and the real media provider (whose
// engine starts only when media is first used).

#include "host/services/ServiceFactory.h"

#include <gtest/gtest.h>

#include "callcontrol/src/callcontrol/CallControlManager.h"
#include "callcontrol/src/callcontrol/CallControlServiceFactory.h"
#include "callcontrol/src/callcontrol/ConnectionStatusObserver.h"
#include "callcontrol/tests/fakes/LogCapture.h"
#include "callcontrol/tests/fakes/ScriptedHttpHelper.h"
#include "callcontrol/tests/manager/ManagerTestSupport.h"
#include "media/src/media/contract/DefaultMediaProvider.h"
#include "softphonewrapper/CC_TOVAKService.h"

namespace {

using namespace nuv::ecc;
using fakes::HttpScript;

// Runs a manager on the factory under test, with HTTP answered from a script instead of a server.
// The factory and the HTTP maker are installed globally, so each test sets both and clears both
// again.
class ServiceFactoryTest : public testing::Test {
 protected:
  void SetUp() override {
    script = std::make_shared<HttpScript>();
    fakes::ScriptedHttpHelper::install(script);
    CallControlServiceFactory::install(std::make_shared<ServiceFactory>());
    // The factory must be installed by now, because the manager takes its media provider from it.
    manager = CallControlManager::create(nullptr);
    ASSERT_TRUE(manager);
    manager->setLocalIpAddressAndGateway("10.1.2.3", "10.1.2.1");
  }
  void TearDown() override {
    // The manager is disconnected and released while the factory and HTTP maker are still
    // installed; only then are they cleared for the next test.
    manager->disconnect();
    manager.reset();
    CallControlServiceFactory::install(nullptr);
    HttpHelperFactory::setMaker(nullptr);
  }

  // As a member it is constructed before SetUp runs, so lines logged while the manager is being
  // created are captured too.
  LogCapture log;
  std::shared_ptr<HttpScript> script;
  std::shared_ptr<CallControlManager> manager;
};

TEST_F(ServiceFactoryTest, TheManagerGetsTheRealMediaProvider) {
  EXPECT_NE(nullptr, manager->getAudioControl());
  EXPECT_NE(nullptr, manager->getRinger());
  // Vector equality also checks the order, so a reordered codec list fails here.
  EXPECT_EQ((std::vector<MediaCodec::MediaCodecType>{MediaCodec::G711, MediaCodec::G729A, MediaCodec::H264}),
            manager->getSupportedMediaCodecs());
  EXPECT_TRUE(log.contains("### Media Provider Version: "));
}

TEST_F(ServiceFactoryTest, SoftphoneConnectsGetTheSoftphoneService) {
  ServiceFactory factory;
  std::shared_ptr<CC_TOVAKService> service = factory.createTOVAKService(
      nullptr, nullptr, CC_SDP_DIRECTION_SENDRECV, VideoPolicyEnum::usePhoneConfigSetting, false, "", "", "");
  ASSERT_TRUE(std::dynamic_pointer_cast<softphone::CC_TOVAKService>(service));
  // self() has to give the very object just made, not merely one of the same class.
  EXPECT_EQ(softphone::CC_TOVAKService::self(), service.get());
  EXPECT_FALSE(service->isStarted());
  EXPECT_EQ(ConnectionStatusEnum::eIdle, service->getConnectionStatus());
}

TEST_F(ServiceFactoryTest, DeskphoneConnectWithoutAReachableServerCannotConnect) {
  // A loopback address keeps the attempt on this machine; the test relies on no CTI server
  // answering there.
  manager->setCTIServers("127.254.254.254");
  manager->setAuthenticationCredentials("alice", "pw-1");
  EXPECT_EQ(ConnectionFailureCodeEnum::eDeviceRegCouldNotConnect,
            manager->connect(CallControlModeEnum::eDeskPhone, "SEPX", "", false, nullptr));
  // A failed connect must not leave the desk-phone mode set.
  EXPECT_EQ(CallControlModeEnum::eNoMode, manager->getCallControlMode());
}

}  // namespace
