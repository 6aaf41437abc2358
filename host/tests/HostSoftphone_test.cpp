// The built KestravaSprocall as the browser runs it, connecting as a softphone for real: the
// page logs in against the loopback personalisation service, connects with phone mode
// "SoftPhone", and the program downloads the device's configuration, starts the softphone
// service over the SIP stack and registers its line with kamailio (digest authentication); the
// page hears "eReady" once the line is registered.
//
// The program takes its own address from the route towards the configuration server, and a
// loopback route gives 127.0.0.1, which means "no address". So the configuration server and
// kamailio listen on one of this machine's own non-loopback addresses.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/tests/fakes/CallRig.h"
#include "host/tests/fakes/HostProcess.h"
#include "platform/prefs/Preferences.h"
#include "platform/testsupport/FileServerFixture.h"
#include "sipstack/testsupport/kamailio_proxy.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "softphonewrapper/tests/peers/ServicePeerRig.h"

namespace rivez {
namespace {

using namespace testing;

const char kUser[] = "user-2";
const char kPassword[] = "pw-Soft 9";

std::string req(const std::string& name, const std::string& id, const std::string& content = "") {
  return frame(request(name, id, content.empty() ? "" : ",\"content\":" + content));
}

TEST(HostSoftphoneTest, ConnectingAsASoftphoneRegistersTheLineAndThePageHearsReady) {
  const std::string why = siptest::KamailioProxy::missing(false);
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string own = ownAddress();
  if (own.empty()) GTEST_SKIP() << "this machine has no non-loopback IPv4 address for the device to use";

  siptest::KamailioProxy kamailio;
  siptest::KamailioSetup setup;
  setup.address = own;
  setup.password = sppeer::kLinePassword;
  ASSERT_TRUE(kamailio.start(setup, siptest::log_dir() + "/kamailio-host-softphone.log"))
      << "see kamailio-host-softphone.log";

  std::string error;
  std::unique_ptr<peers::FileServerFixture> servers = peers::FileServerFixture::create(error);
  if (!servers) GTEST_SKIP() << error;
  serveLoginAndConfig(*servers, kUser, kPassword, own, sppeer::peerConfig(own, kamailio.port(), 2, peers::freeUdpPort()));
  ASSERT_TRUE(servers->start(error)) << error;

  char config[] = "/tmp/sprocall-softphone-XXXXXX";
  ASSERT_TRUE(mkdtemp(config));
  ASSERT_TRUE(nuv::Preferences(std::string(config) + "/sprocall/preferences").setBool("AlwaysAllow_example.test", true));

  std::vector<HostStage> stages;
  stages.push_back({req("init", "init") + req("disableCertVerification", "cert-off") +
                        req("setProperty", "plorix", R"({"PlorixAddressList":["127.0.0.2"]})") +
                        req("setProperty", "tftp", std::string(R"({"TftpAddressList":[")") + own + "\"]}") +
                        req("authenticate", "login",
                            std::string(R"({"username":")") + kUser + R"(","password":")" + kPassword + "\"}"),
                    "\"name\": \"authenticationresult\""});
  stages.push_back({req("connect", "connect",
                        std::string(R"({"deviceName":")") + sppeer::kDevice + R"(","phoneMode":"SoftPhone"})"),
                    "\"content\": \"eReady\""});
  stages.push_back({req("getProperty", "status", R"("connectionStatus")") + req("logout", "logout"),
                    "\"replyToMessageId\": \"logout\""});

  const HostRun run = runHostStages(kProgram, {kExtension}, stages, {"XDG_CONFIG_HOME=" + std::string(config)});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\"content\": \"eAuthenticated\""), std::string::npos) << run.out;
  const size_t ready = run.out.find("\"content\": \"eReady\"");
  ASSERT_NE(ready, std::string::npos) << run.out << "\nsee kamailio-host-softphone.log and " << run.logDir;
  // Registering came first, then ready.
  const size_t registering = run.out.find("\"content\": \"eRegistering\"");
  EXPECT_LT(registering, ready);
  EXPECT_EQ(run.out.find("\"name\": \"connectionfailure\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"connectionStatus\": \"eReady\""), std::string::npos)
      << "the status the page asks for afterwards is ready too\n" << run.out;
  EXPECT_EQ(run.logText.find(kPassword), std::string::npos) << "password reached the log";
  EXPECT_EQ(run.logText.find(sppeer::kLinePassword), std::string::npos) << "line password reached the log";
}

}  // namespace
}  // namespace rivez
