// The program's service factory: connecting ends with a failure that says which service is
// missing while the softphone service is a stand-in, and the manager gets the real media
// provider (whose engine starts only when media is first used).

#include "host/services/StandInServiceFactory.h"

#include <gtest/gtest.h>

#include "callcontrol/src/callcontrol/CallControlManager.h"
#include "callcontrol/src/callcontrol/CallControlServiceFactory.h"
#include "callcontrol/src/callcontrol/ConnectionStatusObserver.h"
#include "callcontrol/tests/fakes/LogCapture.h"
#include "callcontrol/tests/fakes/ScriptedHttpHelper.h"
#include "callcontrol/tests/manager/ManagerTestSupport.h"
#include "media/src/media/contract/DefaultMediaProvider.h"

namespace {

using namespace nuv::ecc;
using fakes::HttpScript;

// Gives each test a fresh manager whose softphone service comes from StandInServiceFactory, while
// HTTP replies come from a script. This lets a connect run through its configuration step without
// a network server.
class StandInsTest : public testing::Test {
 protected:
  void SetUp() override {
    script = std::make_shared<HttpScript>();
    fakes::ScriptedHttpHelper::install(script);
    // Installed ahead of create, since the manager's media provider also comes from this factory.
    CallControlServiceFactory::install(std::make_shared<StandInServiceFactory>());
    manager = CallControlManager::create(nullptr);
    ASSERT_TRUE(manager);
    manager->setLocalIpAddressAndGateway("10.1.2.3", "10.1.2.1");
  }
  void TearDown() override {
    // Order matters: the manager goes first, so that its shutdown still finds the installed
    // factory and HTTP maker.
    manager->disconnect();
    manager.reset();
    CallControlServiceFactory::install(nullptr);
    HttpHelperFactory::setMaker(nullptr);
  }

  // Capturing begins with the fixture's construction, so the provider's version line is caught
  // even though no test body triggers it.
  LogCapture log;
  std::shared_ptr<HttpScript> script;
  std::shared_ptr<CallControlManager> manager;
};

TEST_F(StandInsTest, TheManagerGetsTheRealMediaProvider) {
  EXPECT_NE(nullptr, manager->getAudioControl());
  EXPECT_NE(nullptr, manager->getRinger());
  EXPECT_EQ((std::vector<MediaCodec::MediaCodecType>{MediaCodec::G711, MediaCodec::G729A, MediaCodec::H264}),
            manager->getSupportedMediaCodecs());
  EXPECT_TRUE(log.contains("### Media Provider Version: "));
}

TEST_F(StandInsTest, SoftphoneConnectSaysTheServiceIsNotBuiltYet) {
  manager->setTFTPServers("tftp-a");
  // Supplies a valid configuration for device QNTX from the server set above. Without it the
  // connect could fail while fetching the configuration and never reach the service's start, which
  // is what this test is about.
  script->reply(managertest::configUrl("tftp-a", "QNTX"), HttpScript::ok(managertest::softphoneConfig()));
  EXPECT_EQ(ConnectionFailureCodeEnum::eUnknownFailure,
            manager->connect(CallControlModeEnum::eSoftPhone, "QNTX", "", false, nullptr));
  // eUnknownFailure alone does not tell the cause, so the error line is checked to show that
  // start() was the step that failed.
  EXPECT_TRUE(log.contains("start() failed - the softphone service is not built yet", NUVLogLevel_Error));
  // After the failure the manager must be back at no mode and idle, as if no connect had been
  // tried.
  EXPECT_EQ(CallControlModeEnum::eNoMode, manager->getCallControlMode());
  EXPECT_EQ(ConnectionStatusEnum::eIdle, manager->getConnectionStatus());
}

TEST_F(StandInsTest, DeskphoneConnectWithoutAReachableServerCannotConnect) {
  // The loopback range needs no outside network, and the expected code depends on nothing
  // listening at this address.
  manager->setCTIServers("127.254.254.254");
  manager->setAuthenticationCredentials("alice", "pw-1");
  EXPECT_EQ(ConnectionFailureCodeEnum::eDeviceRegCouldNotConnect,
            manager->connect(CallControlModeEnum::eDeskPhone, "SEPX", "", false, nullptr));
  EXPECT_EQ(CallControlModeEnum::eNoMode, manager->getCallControlMode());
}

}  // namespace
