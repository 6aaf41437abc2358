// The softphone service over the real SIP stack against kamailio with digest authentication:
// the configuration comes from the file-server fixture, start returns once the line has
// registered (eRegistering, then eReady), kamcmd shows the binding; a registrar that never
// challenges brings it into service too; a wrong password or a refusal does not come into
// service; with kamailio stopped the line stays registering.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/ccapp/ccapi_types.h"
#include "sipstack/common/plat_api.h"
#include "softphonewrapper/tests/peers/ServicePeerRig.h"

namespace sppeer {
namespace {

using Status = ConnectionStatusEnum::ConnectionStatus;

struct Transport {
  const char* name;
  int value;  // 1 TCP, 2 UDP
};

class ServiceRegistration : public ::testing::TestWithParam<Transport> {
 protected:
  void SetUp() override {
    std::string why = siptest::KamailioProxy::missing(false);
    if (!why.empty()) GTEST_SKIP() << why;
    std::string error;
    servers_ = peers::FileServerFixture::create(error);
    if (!servers_) GTEST_SKIP() << error;
    servers_->site(kFileServer).noTftp();
    ASSERT_TRUE(servers_->start(error)) << error;
  }

  void startKamailio(const std::string& password = kLinePassword, bool authenticate = true,
                     const std::string& firstRoute = "") {
    siptest::KamailioSetup setup;
    setup.address = "127.0.0.4";
    setup.password = password;
    setup.authenticate = authenticate;
    setup.first_route = firstRoute;
    const std::string log = std::string("kamailio-service-") + GetParam().name;
    ASSERT_TRUE(kamailio_.start(setup, siptest::log_dir() + "/" + log + ".log")) << "see " << log << ".log";
  }

  std::string config(const std::string& password = kLinePassword) {
    std::string text;
    std::string error;
    EXPECT_TRUE(fetchConfig(*servers_, peerConfig(kamailio_.address(), kamailio_.port(), GetParam().value,
                                                  peers::freeUdpPort(), password),
                            text, error))
        << error;
    return text;
  }

  /// Starts a device that cannot register: start gives up after 3 s and it is not in service.
  void expectNeverInService() {
    ServiceUnderTest device(config());
    EXPECT_TRUE(device.startsAndStaysOutOfService());
  }

  std::unique_ptr<peers::FileServerFixture> servers_;
  siptest::KamailioProxy kamailio_;
};

TEST_P(ServiceRegistration, StartReturnsOnceTheLineIsRegistered) {
  startKamailio();
  ServiceUnderTest device(config());
  ASSERT_EQ(device.service->start(), Service::eStarted) << "see " << kamailio_.address() << "'s log";
  // The line's registration follows the device's coming into service.
  EXPECT_TRUE(device.recorder.waitForStatus(ConnectionStatusEnum::eReady, 10000));
  const std::vector<Status> statuses = device.recorder.statuses();
  EXPECT_EQ(statuses.front(), ConnectionStatusEnum::eRegistering);
  EXPECT_TRUE(device.service->isInService());
  std::string dump = kamailio_.ul_dump();
  EXPECT_NE(dump.find("AoR: 4001"), std::string::npos) << dump;
  // The phone record says so too.
  std::shared_ptr<PhoneInfo> phone = device.service->getPhoneInfo(kDevice);
  ASSERT_TRUE(phone);
  EXPECT_EQ(phone->getServiceState(), ServiceStateType::eInService);
  EXPECT_EQ(phone->getLineDNs(), std::vector<std::string>{"4001"});
}

// A registrar that trusts its network answers the first REGISTER with 200.
TEST_P(ServiceRegistration, ARegistrarThatNeverChallengesBringsTheServiceIntoService) {
  startKamailio(kLinePassword, false);
  ServiceUnderTest device(config());
  ASSERT_EQ(device.service->start(), Service::eStarted) << "see " << kamailio_.address() << "'s log";
  EXPECT_TRUE(device.recorder.waitForStatus(ConnectionStatusEnum::eReady, 10000));
  EXPECT_TRUE(device.service->isInService());
  EXPECT_NE(kamailio_.ul_dump().find("AoR: 4001"), std::string::npos) << kamailio_.ul_dump();
}

// A registrar that refuses the line (403 over UDP, 404 over TCP): the service never comes into
// service, and the reason the host keeps for the outage is the refusal.
TEST_P(ServiceRegistration, ARefusedRegistrationIsTheReasonTheHostKeeps) {
  const std::string code = GetParam().value == 2 ? "403" : "404";
  platSetUnregReason(CC_UNREG_REASON_UNSPECIFIED);
  startKamailio(kLinePassword, true,
                "  if (is_method(\"REGISTER\")) { sl_send_reply(\"" + code + "\", \"Refused\"); exit; }\n");
  expectNeverInService();
  EXPECT_EQ(platGetUnregReason(), CC_UNREG_REASON_PHONE_REG_REJ);
}

TEST_P(ServiceRegistration, AWrongPasswordNeverComesIntoService) {
  startKamailio("another-password");
  expectNeverInService();
  EXPECT_EQ(kamailio_.ul_dump().find("AoR: 4001"), std::string::npos);
}

TEST_P(ServiceRegistration, AStoppedServerLeavesTheLineRegistering) {
  startKamailio();
  const std::string text = config();
  kamailio_.stop();
  ServiceUnderTest device(text);
  Service::Waits waits;
  waits.start = 3000;
  device.service->setWaits(waits);
  // The stack keeps trying; the service reports registering and never ready, and start gives up.
  EXPECT_EQ(device.service->start(), Service::eStartTimedOut);
  const std::vector<Status> statuses = device.recorder.statuses();
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.front(), ConnectionStatusEnum::eRegistering);
  for (Status status : statuses) EXPECT_NE(status, ConnectionStatusEnum::eReady);
}

const Transport kTransports[] = {{"udp", 2}, {"tcp", 1}};
INSTANTIATE_TEST_SUITE_P(Transports, ServiceRegistration, ::testing::ValuesIn(kTransports),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sppeer
