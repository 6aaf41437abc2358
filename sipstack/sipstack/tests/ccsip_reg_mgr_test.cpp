// The registration manager with primary, secondary and tertiary registrars on their own
// loopback addresses: failover after the unanswered REGISTER, the standby keep-alive, fallback
// with the registration token, the all-failed wait, pass-through and the configuration check.

#include <gtest/gtest.h>

#include "sipstack/testsupport/sip_reg_fixture.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/sipstack/ccsip_platform_notify.h"
#include "sipstack/common/zpr_debug.h"

namespace siptest {
namespace {

class Manager : public RegFixture {
 protected:
  void configure() override {
    // Two lines, so that the prime line and the others are told apart.
    set_text(CFGID_LINE_Name + 1, "1002");
    set_int(CFGID_LINE_Feat + 1, 9);
  }

  /// Answers REGISTER with 200 and Expires 60 (refresh after 55 s) unless the registrar is down.
  Responder servers() {
    return [this](const Seen& s) {
      if (down_[s.registrar]) return;
      std::string m = Registrar::method(s.text);
      if (m == "REGISTER") {
        int e = Registrar::expires(s.text);
        reg(s.registrar).answer(s.text, "200 OK", "Expires: " + std::to_string(e == 0 ? 0 : 60) + "\r\n");
      } else if (m == "REFER") {
        refers_.push_back(s);
        reg(s.registrar).answer(s.text, token_status_, token_extra_);
      }
    };
  }

  /// The application task's answer: start, then (when asked) complete.
  void respond_app(bool fallback, int kind, bool waited = false) {
    cc_int_fail_fallback(CC_SRC_GSM, CC_SRC_SIP, kind, fallback ? 1 : 0, waited ? TRUE : FALSE);
  }

  sip_server_rec_t* active() { return BRIXA_Active_Standby_Table.active; }
  sip_server_rec_t* standby() { return BRIXA_Active_Standby_Table.standby; }

  bool down_[4] = {false, false, false, false};
  std::vector<Seen> refers_;
  std::string token_status_ = "200 OK";
  std::string token_extra_;
};

TEST_F(Manager, PrimaryIsActiveSecondaryStandsByWithKeepAlives) {
  start(3);
  auto seen = exchange(servers());
  ASSERT_NE(active(), nullptr);
  EXPECT_EQ(active()->server_index, PRIMARY_BRIXA);
  ASSERT_NE(standby(), nullptr);
  EXPECT_EQ(standby()->server_index, SECONDARY_BRIXA);
  EXPECT_EQ(only(seen, 0).size(), 2u);  // lines 1 and 2
  auto keepalive = only(seen, 1);
  ASSERT_EQ(keepalive.size(), 1u);
  EXPECT_EQ(Registrar::expires(keepalive[0].text), 0);
  EXPECT_TRUE(only(seen, 2).empty());
  EXPECT_EQ(ccsip_register_get_register_state(), SIP_REG_REGISTERED);
  // The next keep-alive follows after the keep-alive interval.
  auto later = advance(121 * 1000, servers());
  EXPECT_GE(only(later, 1).size(), 1u);
}

TEST_F(Manager, FailoverAfterTheUnansweredRegisterThenFallbackWithTheToken) {
  start(3);
  exchange(servers());
  down_[0] = true;
  // The refresh at 55 s goes unanswered; the attempt ends after 32 s.
  auto silent = advance(55 * 1000 + 31 * 1000, servers());
  EXPECT_FALSE(only(silent, 0).empty());
  EXPECT_EQ(app_count(CCAPP_FAILOVER_IND), 0u);
  advance(2 * 1000, servers());
  ASSERT_EQ(app_count(CCAPP_FAILOVER_IND), 1u);
  EXPECT_EQ(app_events().back().value, 1);  // to a server, not the branch one
  EXPECT_TRUE(sip_regmgr_isFailedOverStarted());

  // RSP_START: the prime line alone registers with the secondary; RSP_COMPLETE: the others.
  respond_app(false, REGMGR_RSP_START);
  auto prime = exchange(servers());
  auto at_secondary = only(prime, 1);
  ASSERT_GE(at_secondary.size(), 1u);
  EXPECT_NE(Registrar::header(at_secondary[0].text, "From").find("1001"), std::string::npos);
  EXPECT_NE(Registrar::header(at_secondary[0].text, "Reason"), "");
  EXPECT_EQ(active()->server_index, SECONDARY_BRIXA);
  ASSERT_NE(standby(), nullptr);
  EXPECT_EQ(standby()->server_index, TERTIARY_BRIXA);
  respond_app(false, REGMGR_RSP_COMPLETE);
  auto rest = exchange(servers());
  bool line2 = false;
  for (auto& s : only(rest, 1)) line2 |= Registrar::header(s.text, "From").find("1002") != std::string::npos;
  EXPECT_TRUE(line2);
  EXPECT_FALSE(sip_regmgr_isFailedOverStarted());
  EXPECT_EQ(line_ccb(1)->state, SIP_REG_STATE_REGISTERED);
  EXPECT_EQ(line_ccb(2)->state, SIP_REG_STATE_REGISTERED);
  EXPECT_EQ(sip_regmgr_fallback_count(), 1);

  // The primary comes back: its monitoring REGISTER is answered, the token is asked for.
  down_[0] = false;
  auto watch = advance(125 * 1000, servers());
  ASSERT_FALSE(only(watch, 0).empty());
  EXPECT_EQ(Registrar::expires(only(watch, 0)[0].text), 0);
  ASSERT_EQ(refers_.size(), 1u);
  EXPECT_NE(Registrar::header(refers_[0].text, "Refer-To").find("token-registration"), std::string::npos);
  EXPECT_NE(Registrar::header(refers_[0].text, "Require").find("norefersub"), std::string::npos);
  ASSERT_EQ(app_count(CCAPP_FALLBACK_IND), 1u);
  EXPECT_EQ(BRIXA_Fallback_Table, BRIXA_Config_Table[0][PRIMARY_BRIXA]);

  // RSP_START moves the prime line back; the old active becomes the standby.
  respond_app(true, REGMGR_RSP_START);
  auto back = exchange(servers());
  EXPECT_FALSE(only(back, 0).empty());
  EXPECT_EQ(active()->server_index, PRIMARY_BRIXA);
  ASSERT_NE(standby(), nullptr);
  EXPECT_EQ(standby()->server_index, SECONDARY_BRIXA);
  respond_app(true, REGMGR_RSP_COMPLETE);
  exchange(servers());
  EXPECT_EQ(BRIXA_Fallback_Table, nullptr);
  EXPECT_EQ(line_ccb(1)->state, SIP_REG_STATE_REGISTERED);
  EXPECT_EQ(line_ccb(2)->state, SIP_REG_STATE_REGISTERED);
  EXPECT_EQ(sip_regmgr_fallback_count(), 0);
}

TEST_F(Manager, TheApplicationStandInAnswersStartThenComplete) {
  start(2);
  exchange(servers());
  down_[0] = true;
  advance(55 * 1000 + 33 * 1000, servers());
  ASSERT_EQ(app_count(CCAPP_FAILOVER_IND), 1u);
  EXPECT_TRUE(ccapp_answer_registration_move(CCAPP_FAILOVER_IND));
  EXPECT_FALSE(ccapp_answer_registration_move(CCAPP_REG_ALL_FAIL));
  auto moved = exchange(servers());
  EXPECT_GE(only(moved, 1).size(), 2u);
  EXPECT_FALSE(sip_regmgr_isFailedOverStarted());
  EXPECT_EQ(active()->server_index, SECONDARY_BRIXA);
  EXPECT_EQ(line_ccb(1)->state, SIP_REG_STATE_REGISTERED);
  EXPECT_EQ(line_ccb(2)->state, SIP_REG_STATE_REGISTERED);
}

TEST_F(Manager, ATokenRefusedWith503IsAskedForAgainAfterRetryAfter) {
  start(2);
  exchange(servers());
  down_[0] = true;
  advance(55 * 1000 + 33 * 1000, servers());
  ASSERT_EQ(app_count(CCAPP_FAILOVER_IND), 1u);
  respond_app(false, REGMGR_RSP_START);
  exchange(servers());
  respond_app(false, REGMGR_RSP_COMPLETE);
  exchange(servers());
  token_status_ = "503 Service Unavailable";
  token_extra_ = "Retry-After: 30\r\n";
  down_[0] = false;
  advance(125 * 1000, servers());
  ASSERT_EQ(refers_.size(), 1u);
  EXPECT_EQ(app_count(CCAPP_FALLBACK_IND), 0u);
  token_status_ = "200 OK";
  token_extra_.clear();
  // Asked again 30 s after the refusal, not before.
  advance(refers_[0].at + 29 * 1000 - clock_ms_, servers());
  EXPECT_EQ(refers_.size(), 1u);
  advance(2 * 1000, servers());
  ASSERT_EQ(refers_.size(), 2u);
  EXPECT_GE(refers_[1].at - refers_[0].at, 30 * 1000);
  EXPECT_EQ(app_count(CCAPP_FALLBACK_IND), 1u);
}

TEST_F(Manager, LossOfTheStandbyKeepAliveMovesTheStandbyOn) {
  start(3);
  exchange(servers());
  ASSERT_EQ(standby()->server_index, SECONDARY_BRIXA);
  down_[1] = true;
  advance(121 * 1000 + 33 * 1000, servers());
  ASSERT_NE(standby(), nullptr);
  EXPECT_EQ(standby()->server_index, TERTIARY_BRIXA);
  EXPECT_EQ(active()->server_index, PRIMARY_BRIXA);
  EXPECT_EQ(app_count(CCAPP_FAILOVER_IND), 0u);
  ASSERT_TRUE(sip_regmgr_find_fallback_ccb_by_brixaid(SECONDARY_BRIXA, nullptr));
}

TEST_F(Manager, AKeepAliveAnsweredAsItsRetransmissionIsDueKeepsTheStandby) {
  start(3);
  exchange(servers());
  ASSERT_EQ(standby()->server_index, SECONDARY_BRIXA);
  // The next keep-alive goes out after the keep-alive interval; the standby is slow to answer.
  auto all_but_standby = [this](const Seen& s) {
    if (s.registrar != 1) servers()(s);
  };
  std::vector<Seen> keepalive;
  for (int waited = 0; keepalive.empty() && waited < 125 * 1000; waited += 10) {
    keepalive = only(advance(10, all_but_standby), 1);
  }
  ASSERT_EQ(keepalive.size(), 1u);
  // Its retransmission timer fires (T1, 500 ms) just before the answer is read.
  harness_->ticks(50);
  reg(1).answer(keepalive[0].text, "200 OK", "Expires: 0\r\n");
  auto after = exchange(servers());
  after = advance(40 * 1000, servers());
  EXPECT_TRUE(only(after, 1).empty());  // nothing more until the next keep-alive is due
  ASSERT_NE(standby(), nullptr);
  EXPECT_EQ(standby()->server_index, SECONDARY_BRIXA);
  EXPECT_FALSE(sip_regmgr_find_fallback_ccb_by_brixaid(SECONDARY_BRIXA, nullptr));
}

TEST_F(Manager, NoServerLeftWaitsAHundredMillisecondsThenTwoToThreeMinutes) {
  sip_regmgr_all_failed_wait_draw = [] { return 150000u; };
  start(1);
  exchange(servers());
  down_[0] = true;
  advance(55 * 1000 + 33 * 1000, servers());
  EXPECT_EQ(app_count(CCAPP_FAILOVER_IND), 0u);
  EXPECT_EQ(app_count(CCAPP_REG_ALL_FAIL), 1u);  // after 100 ms
  EXPECT_TRUE(regall_fail_attempt);
  sip_regmgr_handle_reg_all_fail();
  advance(149 * 1000);
  EXPECT_EQ(app_count(CCAPP_REG_ALL_FAIL), 1u);
  advance(2 * 1000);
  EXPECT_EQ(app_count(CCAPP_REG_ALL_FAIL), 2u);
}

TEST_F(Manager, PassThroughWalksTheHomeListAtGrowingIntervals) {
  start(1);
  set_int(CFGID_farlMode, 1);
  set_int(CFGID_timerKeepaliveExpires, 600);
  exchange(servers());
  down_[0] = true;
  advance(55 * 1000 + 33 * 1000, servers());
  // With no visiting server configured, the pass-through starts: a failover without a server.
  ASSERT_EQ(app_count(CCAPP_FAILOVER_IND), 1u);
  EXPECT_EQ(app_events().back().value, 3);
  ASSERT_EQ(retry_times, 1);
  // Walks of the home list come a sixth, two sixths and three sixths of the keep-alive
  // interval apart (100 s, 200 s, 300 s); after the third fruitless one everything failed.
  auto next_round = [this](int from, int limit_s) {
    int started = clock_ms_;
    while (retry_times == from && clock_ms_ - started < limit_s * 1000) advance(1000);
    return clock_ms_ - started;
  };
  int first = next_round(1, 400);
  EXPECT_GE(first, 90 * 1000);
  EXPECT_LE(first, 101 * 1000);
  ASSERT_EQ(retry_times, 2);
  int second = next_round(2, 400);
  EXPECT_GE(second, 199 * 1000);
  EXPECT_LE(second, 201 * 1000);
  ASSERT_EQ(retry_times, 3);
  int third = next_round(3, 400);
  EXPECT_GE(third, 299 * 1000);
  EXPECT_LE(third, 301 * 1000);
  EXPECT_EQ(retry_times, 0);
  EXPECT_TRUE(sip_reg_all_failed);
  set_int(CFGID_farlMode, 0);
}

TEST_F(Manager, PassThroughFindsAHomeServerAgainAndFallsBackToIt) {
  start(1);
  reg(0).listen_tcp();
  set_int(CFGID_farlMode, 1);
  set_int(CFGID_timerKeepaliveExpires, 600);
  exchange(servers());
  down_[0] = true;
  advance(55 * 1000 + 33 * 1000, servers());
  ASSERT_EQ(app_count(CCAPP_FAILOVER_IND), 1u);
  ASSERT_EQ(retry_times, 1);
  EXPECT_EQ(active(), nullptr);  // no server takes the lines during the walk

  // The primary answers again before the next walk: the walk's Expires 0 REGISTER reaches
  // it, so it becomes the server to fall back to.
  down_[0] = false;
  std::vector<Seen> seen;
  for (int started = clock_ms_; retry_times == 1 && clock_ms_ - started < 120 * 1000;) {
    auto more = advance(1000, servers());
    seen.insert(seen.end(), more.begin(), more.end());
  }
  auto walk = only(seen, 0);
  ASSERT_FALSE(walk.empty());
  EXPECT_EQ(Registrar::expires(walk.back().text), 0);
  EXPECT_EQ(retry_times, 0);
  ASSERT_EQ(app_count(CCAPP_FALLBACK_IND), 1u);
  EXPECT_EQ(app_events().back().value, 1);  // to a home server, not the branch one
  EXPECT_EQ(token_ccb->state, SIP_REG_STATE_TOKEN_WAIT);
  EXPECT_EQ(BRIXA_Fallback_Table, BRIXA_Config_Table[0][PRIMARY_BRIXA]);

  // The application's answer moves the lines back to the primary.
  respond_app(true, REGMGR_RSP_START);
  auto prime = exchange(servers());
  EXPECT_FALSE(only(prime, 0).empty());
  ASSERT_NE(active(), nullptr);
  EXPECT_EQ(active()->server_index, PRIMARY_BRIXA);
  respond_app(true, REGMGR_RSP_COMPLETE);
  exchange(servers());
  EXPECT_EQ(line_ccb(1)->state, SIP_REG_STATE_REGISTERED);
  EXPECT_EQ(line_ccb(2)->state, SIP_REG_STATE_REGISTERED);
  EXPECT_FALSE(sip_reg_all_failed);
  set_int(CFGID_farlMode, 0);
}

struct ConfigCase {
  const char* recorded;
  const char* configured;
  bool changed;
};

class ConfigChange : public Manager, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigChange, ComparesWholeAddresses) {
  start(1);
  exchange(servers());
  sip_server_rec_t* primary = BRIXA_Config_Table[0][PRIMARY_BRIXA];
  std::string saved = primary->address;
  sstrncpy(primary->address, GetParam().recorded, sizeof(primary->address));
  set_text(CFGID_brixa1_address, GetParam().configured);
  EXPECT_EQ(sip_regmgr_check_config_change() != FALSE, GetParam().changed);
  sstrncpy(primary->address, saved.c_str(), sizeof(primary->address));
  set_text(CFGID_brixa1_address, saved.c_str());
  EXPECT_FALSE(sip_regmgr_check_config_change());
  set_int(CFGID_transportLayerProtocol, 1);
  EXPECT_TRUE(sip_regmgr_check_config_change());
  set_int(CFGID_transportLayerProtocol, 2);
}

INSTANTIATE_TEST_SUITE_P(Addresses, ConfigChange,
                         ::testing::Values(ConfigCase{"10.0.0.1", "10.0.0.1", false},
                                           ConfigCase{"10.0.0.1", "10.0.0.10", true},
                                           ConfigCase{"10.0.0.10", "10.0.0.1", true},
                                           ConfigCase{"10.0.0.1", "10.0.0.2", true}));

TEST_F(Manager, AFourthServerToWatchIsNotWatched) {
  start(1);
  sip_regmgr_free_fallback_ccb_list();
  EXPECT_EQ(sip_regmgr_create_fallback_ccb(0, 1), 1);
  EXPECT_EQ(sip_regmgr_create_fallback_ccb(0, 1), 1);  // exists already
  EXPECT_EQ(sip_regmgr_fallback_count(), 1);
  EXPECT_EQ(sip_regmgr_create_fallback_ccb(1, 1), 1);
  EXPECT_EQ(sip_regmgr_create_fallback_ccb(2, 1), 1);
  EXPECT_EQ(sip_regmgr_create_fallback_ccb(3, 1), 0);
  EXPECT_EQ(sip_regmgr_create_fallback_ccb(4, 1), 0);
  EXPECT_EQ(sip_regmgr_create_fallback_ccb(1, 9), 0);
  EXPECT_EQ(sip_regmgr_fallback_count(), 3);
  sip_ccb_rec_t* ccb = sip_regmgr_get_fallback_ccb_by_index(61);
  ASSERT_NE(ccb, nullptr);
  EXPECT_EQ(sip_sm_get_ccb_by_index(61), ccb);
  sip_regmgr_free_fallback_ccb(ccb);
  EXPECT_EQ(sip_regmgr_fallback_count(), 2);
  EXPECT_EQ(sip_regmgr_get_fallback_line_num(), 61);
  sip_regmgr_return_fallback_line_num(61);
  EXPECT_EQ(sip_regmgr_get_brixa_id(nullptr), UNUSED_PARAM);
}

TEST_F(Manager, ARejectionsRestartAtTheNextFallbackEndsWithTheStack) {
  start(1);
  exchange(servers());
  sip_regmgr_ev_failure_response(line_ccb(1));
  EXPECT_TRUE(config_update_required) << "the next fallback would restart the device";
  // The stack is taken down (a new service may start in the same process): the next one does
  // not restart the device at its first fallback for the old rejection.
  sip_regmgr_shutdown();
  EXPECT_FALSE(config_update_required);
}

}  // namespace
}  // namespace siptest
