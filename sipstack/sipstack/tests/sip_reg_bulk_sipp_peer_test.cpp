// Peer test: SIPp as the call-control server over TCP takes line 1's bulk REGISTER (the contact
// list and the device's options indication in one multipart body) and answers it with an
// options indication of its own, whose offers become the device's capability flags.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/testsupport/PeerProcess.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "sipstack/testsupport/sip_reg_fixture.h"

namespace siptest {
namespace {

class SippBulkRegister : public ::testing::Test {
 protected:
  void SetUp() override {
    sipp_ = peers::findProgram("sipp");
    if (sipp_.empty()) GTEST_SKIP() << "sipp is not installed (scripts/install-deps installs sip-tester)";
    port_ = peers::freeTcpPort();
  }
  void TearDown() override {
    harness_.reset();
    app_events().clear();
  }

  bool start_sipp() {
    std::string name = log_dir() + "/bulk_register_uas";
    std::string file = std::string(SPROCALL_SOURCE_DIR) + "/sipstack/sipstack/tests/peers/bulk_register_uas.xml";
    return sipp_process_.start({sipp_, "-sf", file, "-i", "127.0.0.2", "-p", std::to_string(port_), "-t", "t1", "-m",
                                "1", "-nostdin", "-timeout", "30s", "-trace_err", "-error_file", name + "-errors.log",
                                "-trace_msg", "-message_file", name + "-messages.log"},
                               name + ".log") &&
           peers::waitForTcpPort("127.0.0.2", port_, 10000);
  }

  void start_stack() {
    harness_ = std::make_unique<Harness>(1, port_);  // TCP: bulk registration needs a stream
    set_text(CFGID_brixa1_address, "127.0.0.2");
    set_int(CFGID_brixa1_sipPort, port_);
    set_int(CFGID_registerWithProxy, 1);
    set_int(CFGID_timerRegisterExpires, 3600);
    set_int(CFGID_timerRegisterDelta, 5);
    set_int(CFGID_LINE_Index, 1);
    set_text(CFGID_LINE_Name + 1, "1002");
    set_int(CFGID_LINE_Feat + 1, 9);
    set_int(CFGID_LINE_Index + 1, 2);
    for (int line = 3; line <= 8; ++line) set_text(CFGID_LINE_Name + line - 1, "");
    app_events().clear();
    regall_fail_attempt = false;
    registration_reject = false;
    sip_reg_all_failed = false;
    ccappSetDWXB2Bconf(TRUE);  // what an earlier server said; the stack's start clears it
    harness_->start();
  }

  std::string sipp_;
  unsigned short port_ = 0;
  peers::ChildProcess sipp_process_;
  std::unique_ptr<Harness> harness_;
};

TEST_F(SippBulkRegister, TheServersOptionsIndicationSetsTheCapabilityFlags) {
  ASSERT_TRUE(start_sipp());
  start_stack();
  auto line = [this](int n) { return harness_->ccb(REG_CCB_START + n - 1); };
  // One REGISTER for both lines: its 200 registers them all.
  ASSERT_TRUE(harness_->run_until(
      [&] { return line(1)->state == SIP_REG_STATE_REGISTERED && line(2)->state == SIP_REG_STATE_REGISTERED; }, 400))
      << "see bulk_register_uas-messages.log";
  EXPECT_EQ(sip_bulk_reg_info.bulk_reg_resp_code, 200u);
  EXPECT_EQ(sip_bulk_reg_info.unot_hook_status, 1);
  EXPECT_EQ(sip_bulk_reg_info.unot_shared_line, 0);
  EXPECT_EQ(sip_bulk_reg_info.unot_presence, 0);
  EXPECT_TRUE(ccsip_bulkreg_does_zpx_support_bfcp());
  EXPECT_TRUE(ccappIsDWXB2Bconf());
  int status = run_until_exit(sipp_process_.pid(), [this] { harness_->cycles(1); });
  EXPECT_EQ(status, 0) << "SIPp refused the bulk REGISTER; see bulk_register_uas-errors.log";
}

}  // namespace
}  // namespace siptest
