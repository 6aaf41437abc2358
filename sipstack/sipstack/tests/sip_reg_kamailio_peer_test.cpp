// Peer test: kamailio with digest authentication (one password for every user) takes the
// registrations of lines 1-4 from the real registration machine over UDP; `kamcmd ul.dump`
// lists each contact with its +sip.instance; a wrong password stops after three challenges;
// a 423 with Min-Expires is followed; shutting down removes the bindings.

#include <gtest/gtest.h>

#include <string>

#include "sipstack/testsupport/kamailio_proxy.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "sipstack/testsupport/sip_reg_fixture.h"

namespace siptest {
namespace {

class KamailioLines : public RegFixture {
 protected:
  void configure() override {
    for (int line = 2; line <= 4; ++line) {
      set_text(CFGID_LINE_Name + line - 1, ("100" + std::to_string(line)).c_str());
      set_int(CFGID_LINE_Feat + line - 1, 9);
    }
    if (!password_.empty()) set_text(CFGID_LINE_Passwd, password_.c_str());
  }

  void SetUp() override {
    const std::string why = KamailioProxy::missing(false);
    if (!why.empty()) GTEST_SKIP() << why;
  }

  /// Starts kamailio on 127.0.0.2, asking at least `min_expires` seconds of a registration.
  bool start_kamailio(int min_expires = 60) {
    KamailioSetup setup;
    setup.min_expires = min_expires;
    return kamailio_.start(setup, log_dir() + "/kamailio-lines.log");
  }

  /// The stack's task, registering with kamailio.
  void start_stack() {
    harness_ = std::make_unique<Harness>(2, kamailio_.port());
    set_text(CFGID_brixa1_address, kamailio_.address().c_str());
    set_int(CFGID_brixa1_sipPort, kamailio_.port());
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

  std::string ul_dump() { return kamailio_.ul_dump(); }

  int registered_lines() {
    int n = 0;
    for (int line = 1; line <= 4; ++line) n += line_ccb(line)->state == SIP_REG_STATE_REGISTERED;
    return n;
  }

  KamailioProxy kamailio_;
  std::string password_;
};

TEST_F(KamailioLines, LinesOneToFourRegisterWithDigestAndShutdownRemovesThem) {
  ASSERT_TRUE(start_kamailio()) << "see kamailio-lines.log";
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
  ASSERT_TRUE(start_kamailio()) << "see kamailio-lines.log";
  start_stack();
  // The fourth challenge is a rejection: every registration has failed, nothing more is sent.
  ASSERT_TRUE(run_until([] { return sip_reg_all_failed; }));
  EXPECT_EQ(line_ccb(1)->auth_retries, 3u);
  EXPECT_EQ(ccsip_last_reg_fail_reason(), SIP_REG_FAILURE_POSSIBLE_ZPX_CONFIG_ISSUE);
  EXPECT_EQ(ul_dump().find("AoR: 1001"), std::string::npos);
  password_.clear();
}

TEST_F(KamailioLines, IntervalTooBriefIsFollowed) {
  ASSERT_TRUE(start_kamailio(7200)) << "see kamailio-lines.log";
  start_stack();
  // kamailio refuses 3600 s with 423 and Min-Expires 7200; the lines register again with it.
  ASSERT_TRUE(run_until([this] { return registered_lines() == 4; }));
  std::string dump = ul_dump();
  EXPECT_TRUE(dump.find("Expires: 71") != std::string::npos || dump.find("Expires: 72") != std::string::npos) << dump;
}

}  // namespace
}  // namespace siptest
