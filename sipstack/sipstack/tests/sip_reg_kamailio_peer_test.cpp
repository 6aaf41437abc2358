// Peer test: kamailio with digest authentication (one password for every user) takes the
// registrations of lines 1-4 from the real registration machine over UDP; `kamcmd ul.dump`
// lists each contact with its +sip.instance; a wrong password stops after three challenges;
// a 423 with Min-Expires is followed; shutting down removes the bindings.

#include <gtest/gtest.h>

#include <string>

#include "platform/testsupport/PeerProcess.h"
#include "sipstack/sipstack/tests/sip_peer_support.h"
#include "sipstack/sipstack/tests/sip_reg_fixture.h"

namespace siptest {
namespace {

std::string kamailio_config(unsigned short port, const std::string& dir, int min_expires) {
  std::string p = std::to_string(port);
  return "#!KAMAILIO\n"
         "debug=2\nlog_stderror=yes\nchildren=1\ntcp_children=1\nauto_aliases=no\n"
         "listen=udp:127.0.0.2:" + p + "\nlisten=tcp:127.0.0.2:" + p + "\n"
         "mpath=\"/usr/lib/x86_64-linux-gnu/kamailio/modules/\"\n"
         "loadmodule \"tm.so\"\nloadmodule \"sl.so\"\nloadmodule \"pv.so\"\nloadmodule \"maxfwd.so\"\n"
         "loadmodule \"textops.so\"\nloadmodule \"siputils.so\"\nloadmodule \"xlog.so\"\n"
         "loadmodule \"usrloc.so\"\nloadmodule \"registrar.so\"\nloadmodule \"auth.so\"\n"
         "loadmodule \"ctl.so\"\nloadmodule \"kex.so\"\n"
         "modparam(\"ctl\", \"binrpc\", \"unix:" + dir + "/kamailio_ctl\")\n"
         "modparam(\"usrloc\", \"db_mode\", 0)\n"
         "modparam(\"registrar\", \"min_expires\", " + std::to_string(min_expires) + ")\n"
         "modparam(\"registrar\", \"min_expires_mode\", 1)\n"
         "modparam(\"auth\", \"secret\", \"kamailio-test-nonce-secret\")\n"
         "request_route {\n"
         "  if (!mf_process_maxfwd_header(\"10\")) { sl_send_reply(\"483\", \"Too Many Hops\"); exit; }\n"
         "  if (is_method(\"REGISTER\")) {\n"
         "    if (!pv_www_authenticate(\"$td\", \"secret-1001\", \"0\")) {\n"
         "      www_challenge(\"$td\", \"0\");\n"
         "      exit;\n"
         "    }\n"
         "    if (!save(\"location\")) { sl_reply_error(); }\n"
         "    exit;\n"
         "  }\n"
         "  sl_send_reply(\"405\", \"Method Not Allowed\");\n"
         "}\n";
}

class KamailioLines : public RegFixture {
 protected:
  void configure() override {
    for (int line = 2; line <= 4; ++line) {
      set_text(CFGID_LINE_Name + line - 1, ("100" + std::to_string(line)).c_str());
      set_int(CFGID_LINE_Feat + line - 1, 9);
    }
    if (!password_.empty()) set_text(CFGID_LINE_Passwd, password_.c_str());
  }

  /// Starts kamailio on 127.0.0.2 at the first registrar's port (which the test frees).
  bool start_kamailio(int min_expires = 60) {
    kamailio_ = peers::findProgram("kamailio");
    kamcmd_ = peers::findProgram("kamcmd");
    if (kamailio_.empty() || kamcmd_.empty()) return false;
    port_ = peers::freeUdpPort();
    dir_.write("kamailio.cfg", kamailio_config(port_, dir_.path(), min_expires));
    return server_.start({kamailio_, "-DD", "-E", "-f", dir_.path() + "/kamailio.cfg", "-Y", dir_.path(), "-w",
                          dir_.path()},
                         log_dir() + "/kamailio-lines.log") &&
           peers::waitForTcpPort("127.0.0.2", port_, 10000);
  }

  /// The stack's task, registering with kamailio at 127.0.0.2.
  void start_stack() {
    harness_ = std::make_unique<Harness>(2, port_);
    set_text(CFGID_brixa1_address, "127.0.0.2");
    set_int(CFGID_brixa1_sipPort, port_);
    set_int(CFGID_brixa1_isValid, 1);
    set_int(CFGID_registerWithProxy, 1);
    set_int(CFGID_timerRegisterExpires, 3600);
    set_int(CFGID_timerRegisterDelta, 5);
    for (int line = 5; line <= 8; ++line) set_text(CFGID_LINE_Name + line - 1, "");
    configure();
    app_events().clear();
    regall_fail_attempt = false;
    registration_reject = false;
    sip_reg_all_failed = false;
    harness_->start();
  }

  /// Runs the loop (kamailio answers on its own) until the predicate holds.
  template <typename Predicate>
  bool run_until(Predicate done, int ms = 8000) {
    for (int waited = 0; waited < ms; waited += 20) {
      if (done()) return true;
      harness_->cycles(1);
    }
    return done();
  }

  std::string ul_dump() {
    std::string out;
    peers::runTool({kamcmd_, "-s", "unix:" + dir_.path() + "/kamailio_ctl", "ul.dump"}, "", out);
    return out;
  }

  int registered_lines() {
    int n = 0;
    for (int line = 1; line <= 4; ++line) n += line_ccb(line)->state == SIP_REG_STATE_REGISTERED;
    return n;
  }

  std::string kamailio_, kamcmd_;
  peers::TempDir dir_;
  peers::ChildProcess server_;
  unsigned short port_ = 0;
  std::string password_;
};

TEST_F(KamailioLines, LinesOneToFourRegisterWithDigestAndShutdownRemovesThem) {
  if (!start_kamailio()) GTEST_SKIP() << "kamailio/kamcmd are not installed or did not start";
  start_stack();
  ASSERT_TRUE(run_until([this] { return registered_lines() == 4; })) << registered_lines() << " lines registered";
  std::string dump = ul_dump();
  for (int line = 1; line <= 4; ++line) EXPECT_NE(dump.find("AoR: 100" + std::to_string(line)), std::string::npos) << dump;
  size_t instances = 0;
  for (size_t at = dump.find("urn:uuid:"); at != std::string::npos; at = dump.find("urn:uuid:", at + 1)) ++instances;
  EXPECT_GE(instances, 4u) << dump;
  EXPECT_EQ(ccsip_register_get_register_state(), SIP_REG_REGISTERED);

  ccsip_register_cancel(TRUE, TRUE);
  ASSERT_TRUE(run_until([] { return ccsip_register_all_unregistered() && ccsip_register_get_register_state() == SIP_REG_IDLE; }));
  run_until([this] { return ul_dump().find("AoR: 100") == std::string::npos; }, 3000);
  EXPECT_EQ(ul_dump().find("AoR: 100"), std::string::npos);
}

TEST_F(KamailioLines, AWrongPasswordStopsAfterThreeChallenges) {
  password_ = "not-the-password";
  if (!start_kamailio()) GTEST_SKIP() << "kamailio/kamcmd are not installed or did not start";
  start_stack();
  // The fourth challenge is a rejection: every registration has failed, nothing more is sent.
  ASSERT_TRUE(run_until([] { return sip_reg_all_failed; }));
  EXPECT_EQ(line_ccb(1)->auth_retries, 3u);
  EXPECT_EQ(ccsip_last_reg_fail_reason(), SIP_REG_FAILURE_POSSIBLE_ZPX_CONFIG_ISSUE);
  EXPECT_EQ(ul_dump().find("AoR: 1001"), std::string::npos);
  password_.clear();
}

TEST_F(KamailioLines, IntervalTooBriefIsFollowed) {
  if (!start_kamailio(7200)) GTEST_SKIP() << "kamailio/kamcmd are not installed or did not start";
  start_stack();
  // kamailio refuses 3600 s with 423 and Min-Expires 7200; the lines register again with it.
  ASSERT_TRUE(run_until([this] { return registered_lines() == 4; }));
  std::string dump = ul_dump();
  EXPECT_TRUE(dump.find("Expires: 71") != std::string::npos || dump.find("Expires: 72") != std::string::npos) << dump;
}

}  // namespace
}  // namespace siptest
