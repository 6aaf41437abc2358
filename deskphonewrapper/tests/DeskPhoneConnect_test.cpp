// Connecting the call-control manager in desk-phone mode through the program's service
// factory, against the CTI server simulator.

#include <gtest/gtest.h>

#include "callcontrol/src/callcontrol/CC_Device.h"
#include "callcontrol/src/callcontrol/CallControlManager.h"
#include "callcontrol/src/callcontrol/CallControlServiceFactory.h"
#include "host/services/ServiceFactory.h"
#include "cti/tests/sim/ProviderTestKit.h"

using namespace ctisim;
using namespace nuv::ecc;

namespace {

// Sets up the whole call-control manager against a simulator with one phone. The service factory
// is installed through a static call, so it is shared state and not part of the manager. It is put
// in place before the manager is created, and taken out again only after the manager has been
// disconnected and released.
struct ManagerRig {
  ManagerRig() : script(sim) {
    DeviceSpec d;
    d.name = "SEP0001";
    d.model = 503;
    d.lines = {LineSpec{"1001", 4, "8000"}};
    script.scenario().devices = {d};
    CallControlServiceFactory::install(std::make_shared<ServiceFactory>());
    manager = CallControlManager::create(nullptr);
    manager->setLocalIpAddressAndGateway("10.1.2.3", "10.1.2.1");
    manager->setCTIServers(sim.address());
    manager->setAuthenticationCredentials("user1", "secret1");
  }
  ~ManagerRig() {
    manager->disconnect();
    manager.reset();
    CallControlServiceFactory::install(nullptr);
    sim.shutdown();
  }
  CtiServerSimulator sim;
  PhoneServerScript script;
  std::shared_ptr<CallControlManager> manager;
};

// connect() returns only when the login is decided, so the mode, the status and the active device
// can be checked without waiting.
TEST(DeskPhoneConnect, ConnectInDeskPhoneModeSucceedsAndIsReady) {
  ManagerRig rig;
  ASSERT_EQ(rig.manager->connect(CallControlModeEnum::eDeskPhone, "", "", false, nullptr),
            ConnectionFailureCodeEnum::eNoError);
  EXPECT_EQ(rig.manager->getCallControlMode(), CallControlModeEnum::eDeskPhone);
  EXPECT_EQ(rig.manager->getConnectionStatus(), ConnectionStatusEnum::eReady);
  ASSERT_NE(rig.manager->getActiveDevice(), nullptr);
}

TEST(DeskPhoneConnect, LoginFailuresGiveTheDeviceRegistrationCodes) {
  // device and line go straight into connect() as the preferred ones; empty strings leave the
  // choice open. The missing-line case therefore needs no setUp: asking for "1999" on a phone that
  // has just "1001" is enough.
  struct Case {
    const char* name;
    std::function<void(ManagerRig&)> setUp;
    std::string device;
    std::string line;
    ConnectionFailureCodeEnum::ConnectionFailureCode code;
  };
  const std::vector<Case> cases = {
      {"refused credentials", [](ManagerRig& r) { r.script.scenario().openResult = CDPProvider::kInvalidCredentials; },
       "", "", ConnectionFailureCodeEnum::eDeviceRegAuthenticationFailure},
      {"unreachable server", [](ManagerRig& r) { r.sim.setRefuseConnections(true); }, "", "",
       ConnectionFailureCodeEnum::eDeviceRegCouldNotConnect},
      {"preferred line missing", [](ManagerRig&) {}, "SEP0001", "1999",
       ConnectionFailureCodeEnum::eDeviceRegSelectedLineNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManagerRig rig;
    c.setUp(rig);
    EXPECT_EQ(rig.manager->connect(CallControlModeEnum::eDeskPhone, c.device, c.line, false, nullptr), c.code);
    // After a failed login the manager must not stay in desk-phone mode, unlike after a successful
    // one.
    EXPECT_EQ(rig.manager->getCallControlMode(), CallControlModeEnum::eNoMode);
  }
}

}  // namespace
