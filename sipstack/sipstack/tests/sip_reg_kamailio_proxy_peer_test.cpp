// Registration in proxy mode: each line names its own proxy (kamailio on 127.0.0.2, digest
// authentication with one password for every user) instead of the call-control servers; lines
// 1-4 register over UDP, `kamcmd ul.dump` lists each with the device's instance, and shutting
// down removes the bindings.
//
// The test answers the stack's synchronous questions as the host does: with no call-control
// server there is no option tag for a REGISTER, and its Supported header is the XML services
// version alone ("8.5.1" in this host); without it the REGISTER cannot be built.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/sipstack/ccsip_register.h"
#include "sipstack/testsupport/kamailio_proxy.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "sipstack/testsupport/sip_reg_fixture.h"
#include "sipstack/testsupport/sip_stack_harness.h"

namespace siptest {
namespace {

class KamailioProxyMode : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = KamailioProxy::missing(false);
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(kamailio_.start(KamailioSetup{}, log_dir() + "/kamailio-proxy-mode.log"))
        << "see kamailio-proxy-mode.log";
    harness_ = std::make_unique<Harness>(2, kamailio_.port());
    set_int(CFGID_registerWithProxy, 1);
    set_int(CFGID_timerRegisterExpires, 3600);
    set_int(CFGID_timerRegisterDelta, 5);
    for (int line = 1; line <= 8; ++line) {
      bool on = line <= 4;
      set_text(CFGID_LINE_Name + line - 1, on ? ("100" + std::to_string(line)).c_str() : "");
      set_text(CFGID_LINE_ProxyAddr + line - 1, on ? kamailio_.address().c_str() : "");
      set_int(CFGID_LINE_ProxyPort + line - 1, on ? kamailio_.port() : 0);
      set_int(CFGID_LINE_Feat + line - 1, on ? 9 : 0);
    }
    app_events().clear();
    regall_fail_attempt = false;
    registration_reject = false;
    sip_reg_all_failed = false;
    harness_->start();
  }

  void TearDown() override { harness_.reset(); }


  KamailioProxy kamailio_;
  std::unique_ptr<Harness> harness_;
};

TEST_F(KamailioProxyMode, LinesOneToFourRegisterWithTheirProxyAndShutdownRemovesThem) {
  ASSERT_EQ(sip_transport_mode(), CC_CONFIG_DAXO) << "every line has a proxy of its own";
  ASSERT_TRUE(harness_->run_until_within([this] { return harness_->registered_lines() == 4; }))
      << harness_->registered_lines() << " lines registered; see kamailio-proxy-mode.log";
  std::string dump = kamailio_.ul_dump();
  for (int line = 1; line <= 4; ++line) {
    EXPECT_NE(dump.find("AoR: 100" + std::to_string(line)), std::string::npos) << dump;
  }
  const std::string instance = "Instance: <urn:uuid:00000000-0000-0000-0000-001b2c3d4e5f>";
  size_t instances = 0;
  for (size_t at = dump.find(instance); at != std::string::npos; at = dump.find(instance, at + 1)) ++instances;
  EXPECT_EQ(instances, 4u) << dump;
  EXPECT_EQ(dump.find("Socket: udp:" + kamailio_.address()), dump.find("Socket: "))
      << "every binding came over UDP\n" << dump;

  ccsip_register_cancel(TRUE, TRUE);
  ASSERT_TRUE(harness_->run_until_within([] { return ccsip_register_all_unregistered(); }));
  bool emptied = false;
  for (int i = 0; i < 50 && !emptied; ++i) {
    harness_->cycles(1);
    emptied = kamailio_.ul_dump().find("AoR: 100") == std::string::npos;
  }
  EXPECT_TRUE(emptied) << kamailio_.ul_dump();
}

}  // namespace
}  // namespace siptest

// The host's answers to the stack's synchronous questions.
int ccappSyncSessionMgmt(session_mgmt_t* request) {
  if (!request) return 1;
  switch (request->func_id) {
    case SESSION_MGMT_GET_PHRASE_TEXT:
      request->data.phrase.result =
          platGetPhraseText(request->data.phrase.index, request->data.phrase.buffer, request->data.phrase.size);
      return request->data.phrase.result;
    case SESSION_MGMT_GET_YOXA_VERSION:
      if (request->data.version.buffer && request->data.version.size > 0) {
        snprintf(request->data.version.buffer, static_cast<size_t>(request->data.version.size), "%s", "8.5.1");
      }
      return 0;
    case SESSION_MGMT_LINE_HAS_MWI_ACTIVE:
      request->data.mwi.flag = 0;
      return 0;
    default:
      return 1;
  }
}
