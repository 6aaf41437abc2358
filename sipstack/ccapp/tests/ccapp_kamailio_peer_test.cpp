// The whole stack as an embedding program drives it, against kamailio as the call-control
// server: create and start bring the device in service with its line bound at the registrar
// (the configuration fetch answered with a fixture document), and destroy joins the four task
// threads; twice in one process.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "sipstack/ccapp/ccapi_config.h"
#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_service.h"
#include "sipstack/ccapp/ccapi_types.h"
#include "sipstack/ccapp/tests/fakes/host_recorder.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/testsupport/kamailio_proxy.h"

namespace ccapptest {
namespace {

using siptest::KamailioProxy;

std::string fixture(const std::string& server, unsigned short port, unsigned short local_port) {
  std::ifstream in(std::string(SPROCALL_SOURCE_DIR) + "/sipstack/ccapp/tests/data/kamailio.cnf.xml");
  std::stringstream text;
  text << in.rdbuf();
  std::string doc = text.str();
  for (auto [key, value] : {std::pair<std::string, std::string>{"@SERVER@", server},
                            {"@PORT@", std::to_string(port)},
                            {"@LOCAL_PORT@", std::to_string(local_port)}}) {
    for (size_t at = doc.find(key); at != std::string::npos; at = doc.find(key)) doc.replace(at, key.size(), value);
  }
  return doc;
}

// Waits (bounded for a loaded machine, not a speed check) until `done` holds.
template <typename Done>
bool eventually(Done done, int seconds = 30) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < give_up) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

bool recorded(HostEvent::Kind kind, const std::function<bool(const HostEvent&)>& match) {
  for (const auto& event : HostRecorder::instance().events(kind)) {
    if (match(event)) return true;
  }
  return false;
}

TEST(CcappKamailio, CreateAndStartBringTheDeviceInServiceAndDestroyJoinsTheTasksTwice) {
  const std::string why = KamailioProxy::missing(false);
  if (!why.empty()) GTEST_SKIP() << why;
  KamailioProxy kamailio;
  const std::string log = ::testing::TempDir() + "ccapp-kamailio.log";
  ASSERT_TRUE(kamailio.start({}, log)) << "kamailio did not start; see " << log;

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    HostRecorder& host = HostRecorder::instance();
    host.reset();
    ASSERT_EQ(CCAPI_Service_create("SEP001B0C0A002F"), 0);
    ASSERT_NE(sip_thread, nullptr);
    ASSERT_NE(gsm_thread, nullptr);
    ASSERT_NE(misc_app_thread, nullptr);
    ASSERT_NE(ccapp_thread, nullptr);
    CCAPI_Device_IP_Update(CC_DEVICE_ID, "127.0.0.1", "lo", 1, "127.0.0.1", "lo", 1, 0);
    ASSERT_EQ(CCAPI_Service_start(), 0);

    // The host fetches the configuration (as the program does, off the stack's task).
    ASSERT_TRUE(eventually([&] {
      std::lock_guard<std::mutex> lock(host.mutex);
      return host.config_fetches > 0;
    }));
    const std::string doc = fixture(kamailio.address(), kamailio.port(), static_cast<unsigned short>(5160 + round));
    CCAPI_Config_response(CC_DEVICE_ID, doc.c_str(), 1);

    EXPECT_TRUE(eventually([] {
      return recorded(HostEvent::kDevice, [](const HostEvent& event) { return event.state == CC_STATE_INS; });
    })) << "the device comes in service";
    EXPECT_TRUE(eventually([] {
      return recorded(HostEvent::kLine, [](const HostEvent& event) { return event.text == "1001" && event.state == 1; });
    })) << "line 1001 reports its registration";
    EXPECT_TRUE(eventually([&] { return kamailio.ul_dump().find("AoR: 1001") != std::string::npos; }))
        << kamailio.ul_dump();

    ASSERT_EQ(CCAPI_Service_destroy(), 0);
    EXPECT_TRUE(eventually([&] { return kamailio.ul_dump().find("AoR: 1001") == std::string::npos; }, 10))
        << "destroy unregisters the line: " << kamailio.ul_dump();
    EXPECT_EQ(sip_thread, nullptr);
    EXPECT_EQ(gsm_thread, nullptr);
    EXPECT_EQ(misc_app_thread, nullptr);
    EXPECT_EQ(ccapp_thread, nullptr);
  }
}

}  // namespace
}  // namespace ccapptest
