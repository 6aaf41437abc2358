// The registration machine against a registrar played by the test, on the manual clock:
// refresh before expiry, a period too short to keep, challenges, 423, Retry-After, redirection.

#include <gtest/gtest.h>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/sipstack/httpish_reader.h"
#include "sipstack/testsupport/sip_reg_fixture.h"

namespace siptest {
namespace {

class Registration : public RegFixture {};

TEST_F(Registration, LineRegistersAndRefreshesAtExpiryMinusDelta) {
  start();
  auto first = exchange(ok_all());
  ASSERT_EQ(only(first, 0).size(), 1u);
  EXPECT_EQ(Registrar::expires(first[0].text), 3600);
  EXPECT_NE(Registrar::header(first[0].text, "Contact").find("+sip.instance"), std::string::npos);
  EXPECT_EQ(line_ccb(1)->state, SIP_REG_STATE_REGISTERED);
  EXPECT_EQ(ccsip_register_get_register_state(), SIP_REG_REGISTERED);
  EXPECT_EQ(line_ccb(1)->reg_expires, 3595u);

  auto early = advance(3594 * 1000);
  EXPECT_TRUE(only(early, 0).empty());
  auto refresh = advance(2000, ok_all());
  ASSERT_EQ(only(refresh, 0).size(), 1u);
  EXPECT_GE(refresh[0].at, 3595 * 1000);
  EXPECT_EQ(line_ccb(1)->state, SIP_REG_STATE_REGISTERED);
}

TEST_F(Registration, AShorterContactExpiryOfOurOwnContactWins) {
  start();
  exchange([this](const Seen& s) {
    std::string contact = Registrar::header(s.text, "Contact");
    reg().answer(s.text, "200 OK", "Contact: " + contact + ";expires=600\r\nExpires: 3600\r\n");
  });
  EXPECT_EQ(line_ccb(1)->reg_expires, 595u);
}

TEST_F(Registration, APeriodTooShortToRefreshDeregistersTheLine) {
  start();
  auto seen = exchange([this](const Seen& s) {
    int e = Registrar::expires(s.text);
    reg().answer(s.text, "200 OK", e == 0 ? "Expires: 0\r\n" : "Expires: 20\r\n");
  });
  auto registers = only(seen, 0);
  ASSERT_EQ(registers.size(), 2u);
  EXPECT_EQ(Registrar::expires(registers[1].text), 0);
  EXPECT_EQ(line_ccb(1)->registered, 0u);
}

TEST_F(Registration, ChallengesAreAnsweredAtMostThreeTimes) {
  start();
  auto seen = exchange([this](const Seen& s) {
    reg().answer(s.text, "401 Unauthorized",
                 "WWW-Authenticate: Digest realm=\"test.invalid\", nonce=\"n" + std::to_string(s.at) + "\"\r\n");
  });
  auto registers = only(seen, 0);
  ASSERT_EQ(registers.size(), 4u);
  EXPECT_TRUE(Registrar::header(registers[0].text, "Authorization").empty());
  for (int i = 1; i < 4; ++i) {
    std::string auth = Registrar::header(registers[i].text, "Authorization");
    EXPECT_NE(auth.find("Digest"), std::string::npos);
    EXPECT_NE(auth.find("username=\"1001\""), std::string::npos);
    EXPECT_EQ(auth.find("secret-1001"), std::string::npos);
  }
  // The fourth refusal is a rejection: nothing more is sent and the registrations all failed.
  auto later = advance(1000);
  EXPECT_TRUE(only(later, 0).empty());
  EXPECT_EQ(app_count(CCAPP_REG_ALL_FAIL), 1u);
  EXPECT_EQ(ccsip_last_reg_fail_reason(), SIP_REG_FAILURE_POSSIBLE_ZPX_CONFIG_ISSUE);
}

TEST_F(Registration, ProxyChallengeIsAnsweredWithProxyAuthorization) {
  start();
  int challenges = 0;
  auto seen = exchange([&](const Seen& s) {
    if (challenges++ == 0) {
      reg().answer(s.text, "407 Proxy Authentication Required",
                   "Proxy-Authenticate: Digest realm=\"test.invalid\", nonce=\"abc\", qop=\"auth\"\r\n");
    } else {
      reg().answer(s.text, "200 OK", "Expires: 3600\r\n");
    }
  });
  auto registers = only(seen, 0);
  ASSERT_EQ(registers.size(), 2u);
  EXPECT_NE(Registrar::header(registers[1].text, "Proxy-Authorization").find("qop=auth"), std::string::npos);
  EXPECT_EQ(line_ccb(1)->state, SIP_REG_STATE_REGISTERED);
}

struct IntervalCase {
  const char* extra;
  int expected;
};

class IntervalTooBrief : public Registration, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(IntervalTooBrief, RegistersAgainWithTheExpiryAsked) {
  start();
  bool refused = false;
  auto seen = exchange([&](const Seen& s) {
    if (!refused) {
      refused = true;
      reg().answer(s.text, "423 Interval Too Brief", GetParam().extra);
    } else {
      reg().answer(s.text, "200 OK", "Expires: " + std::to_string(Registrar::expires(s.text)) + "\r\n");
    }
  });
  auto registers = only(seen, 0);
  ASSERT_EQ(registers.size(), 2u);
  EXPECT_EQ(Registrar::expires(registers[1].text), GetParam().expected);
  // A registration keeps its Call-ID across attempts.
  EXPECT_EQ(Registrar::header(registers[0].text, "Call-ID"), Registrar::header(registers[1].text, "Call-ID"));
}

INSTANTIATE_TEST_SUITE_P(MinExpires, IntervalTooBrief,
                         ::testing::Values(IntervalCase{"Min-Expires: 7200\r\n", 7200}, IntervalCase{"", 3600},
                                           IntervalCase{"Min-Expires: 1800\r\n", 3600}));

TEST_F(Registration, OutcomesAreLoggedWithTheirOwnPhrases) {
  LogCapture log;
  start();
  bool answered = false;
  exchange([&](const Seen& s) {
    if (!answered) {
      answered = true;
      reg().answer(s.text, "500 Server Internal Error");
    }
  });
  EXPECT_TRUE(log.contains("%Registrar server failure 500"));
  EXPECT_FALSE(log.contains("?????"));
}

TEST(RegistrationPhrases, EveryLoggedOutcomeHasAText) {
  for (int id : {1058, 1059, 1060, 1062, 1063, 1065, 1066, 1067, 1068, 1069, 1070, 1071, 1072, 1073, 1076}) {
    SCOPED_TRACE(id);
    char text[128];
    ASSERT_EQ(platGetPhraseText(id, text, sizeof(text)), 0);
    EXPECT_STRNE(text, "?????");
    EXPECT_STRNE(text, "");
  }
}

struct RetryCase {
  const char* status;
  const char* retry_after;
  bool waits;  // registers again after the Retry-After time rather than failing over
};

class RetryAfter : public Registration, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RetryAfter, IsHonouredByStatus) {
  start();
  bool answered = false;
  auto first = exchange([&](const Seen& s) {
    if (!answered) {
      answered = true;
      reg().answer(s.text, GetParam().status, GetParam().retry_after);
    }
  });
  ASSERT_EQ(only(first, 0).size(), 1u);
  auto wait = advance(29 * 1000);
  auto again = advance(2000, ok_all());
  if (GetParam().waits) {
    EXPECT_TRUE(only(wait, 0).empty());
    ASSERT_EQ(only(again, 0).size(), 1u);
    EXPECT_EQ(line_ccb(1)->state, SIP_REG_STATE_REGISTERED);
    EXPECT_EQ(app_count(CCAPP_REG_ALL_FAIL), 0u);
  } else {
    EXPECT_TRUE(only(again, 0).empty());
    EXPECT_EQ(app_count(CCAPP_REG_ALL_FAIL), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ServerMode, RetryAfter,
    ::testing::Values(RetryCase{"503 Service Unavailable", "Retry-After: 30\r\n", true},
                      RetryCase{"486 Busy Here", "Retry-After: 30\r\n", true},
                      RetryCase{"404 Not Found", "Retry-After: 30\r\n", true},
                      RetryCase{"500 Server Internal Error", "Retry-After: 30\r\n", false},
                      RetryCase{"503 Service Unavailable", "Retry-After: 0\r\n", false},
                      RetryCase{"503 Service Unavailable", "", false}));

TEST_F(Registration, RedirectionIsFollowedToTheContact) {
  start(1);
  Registrar other("127.0.0.6");
  auto seen = exchange([&](const Seen& s) {
    reg().answer(s.text, "302 Moved Temporarily",
                 "Contact: <sip:1001@127.0.0.6:" + std::to_string(other.port()) + ">\r\n");
  });
  ASSERT_EQ(only(seen, 0).size(), 1u);
  std::vector<std::string> there;
  for (int i = 0; i < 20 && there.empty(); ++i) {
    pump(1);
    there = other.take();
  }
  ASSERT_EQ(there.size(), 1u);
  EXPECT_EQ(Registrar::method(there[0]), "REGISTER");
  EXPECT_NE(there[0].find("REGISTER sip:127.0.0.6"), std::string::npos);
}

TEST_F(Registration, ARedirectionToATelUrlAbortsAndWaits) {
  start(1);
  auto seen = exchange([&](const Seen& s) { reg().answer(s.text, "302 Moved Temporarily", "Contact: <tel:+15551234>\r\n"); });
  ASSERT_EQ(only(seen, 0).size(), 1u);
  EXPECT_EQ(line_ccb(1)->state, SIP_REG_STATE_IDLE);
  EXPECT_EQ(line_ccb(1)->reg_expires, 60u);
}

TEST_F(Registration, RegistrationDisabledSendsNothing) {
  start();
  exchange(ok_all());
  set_int(CFGID_registerWithProxy, 0);
  ccsip_register_commit();
  auto seen = exchange(ok_all());
  ASSERT_EQ(only(seen, 0).size(), 1u);
  EXPECT_EQ(Registrar::expires(only(seen, 0)[0].text), 0);
  EXPECT_EQ(ccsip_register_get_register_state(), SIP_REG_IDLE);
}

TEST_F(Registration, TheMachineRefusesUnknownStatesAndEvents) {
  start();
  sip_sm_event_rec_t event = {};
  event.type = E_SIP_REG_REG_REQ;
  EXPECT_EQ(sip_reg_sm_process_event(&event), -1);
  sip_ccb_rec_t ccb = {};
  ccb.state = 9;
  event.ccb = &ccb;
  EXPECT_EQ(sip_reg_sm_process_event(&event), -1);
  ccb.state = SIP_REG_STATE_IDLE;
  event.type = 13;
  EXPECT_EQ(sip_reg_sm_process_event(&event), -1);
  EXPECT_STREQ(sip_util_reg_state2string(7), "SIP_REG_STATE_TOKEN_WAIT");
  EXPECT_STREQ(sip_util_reg_state2string(8), "SIP_REG_STATE_UNKNOWN");
  EXPECT_STREQ(sip_util_reg_event2string(12), "E_SIP_REG_CLEANUP");
  EXPECT_STREQ(ccsip_register_state_name(10), "UNDEFINED");
  EXPECT_STREQ(ccsip_register_reg_state_name(4), "UNDEFINED");
  EXPECT_EQ(ccsip_register_sip2sipreg_event(E_SIP_2xx), E_SIP_REG_2xx);
  EXPECT_EQ(ccsip_register_sip2sipreg_event(E_SIP_INVITE), 0);
}

TEST_F(Registration, TheServerDateIsKept) {
  start();
  exchange([this](const Seen& s) {
    reg().answer(s.text, "200 OK", "Expires: 3600\r\nDate: Thu, 17 Dec 2026 06:00:00 GMT\r\n");
  });
  char date[64];
  ASSERT_TRUE(ccsip_get_brixa_date(date));
  EXPECT_STREQ(date, "Thu, 17 Dec 2026 06:00:00 GMT");
  EXPECT_FALSE(ccsip_get_brixa_date(nullptr));
}

TEST_F(Registration, SrtpFallbackAndProtocolVersionComeFromSupported) {
  start();
  exchange([this](const Seen& s) {
    reg().answer(s.text, "200 OK", "Expires: 3600\r\nSupported: X-kestrava-srtp-fallback,X-kestrava-sis-5.2.1\r\n");
  });
  EXPECT_EQ(sip_regmgr_srtp_fallback_enabled(1), SIP_REG_SUPPORTED_SRTP_FALLBACK);
  EXPECT_EQ(sip_regmgr_srtp_fallback_enabled(9), 0u);
  EXPECT_TRUE(ccsip_does_zpx_support_bfcp());
}

// Line 1 names the registrar as its own proxy, so it registers without a call-control server
// record and its commands travel without a server id.
class ProxyModeLine : public RegFixture {
 protected:
  void configure() override {
    set_text(CFGID_LINE_ProxyAddr, reg().address().c_str());
    set_int(CFGID_LINE_ProxyPort, reg().port());
  }
};

TEST_F(ProxyModeLine, AnUnansweredRegisterIsSentAgainAndRegistersOnceAnswered) {
  start();
  ASSERT_EQ(sip_transport_mode(), CC_CONFIG_DAXO);
  ASSERT_EQ(line_ccb(1)->cc_server, nullptr);
  auto first = only(collect(), 0);
  ASSERT_EQ(first.size(), 1u);

  // The registrar stays silent past the first retransmission interval (T1 = 500 ms).
  auto again = only(advance(600), 0);
  ASSERT_EQ(again.size(), 1u) << "the unanswered REGISTER is sent again";
  EXPECT_EQ(Registrar::header(again[0].text, "CSeq"), Registrar::header(first[0].text, "CSeq"));

  auto answered = only(advance(1500, ok_all()), 0);
  ASSERT_FALSE(answered.empty());
  EXPECT_EQ(line_ccb(1)->state, SIP_REG_STATE_REGISTERED);
  EXPECT_EQ(ccsip_register_get_register_state(), SIP_REG_REGISTERED);
}

// A retry carries the server id the CCB had when it was posted; it reaches the CCB only while
// that still holds, and "no server record" counts as a server of its own for proxy-mode lines.
struct RetryTargetCase {
  const char* name;
  uint32_t cc_type;
  int record;  // server id of the CCB's record now, -1 for none
  int posted;  // server id the retry carries
  bool delivered;
};

TEST(RetryTarget, IsTheCcbOnlyWhileItKeepsTheServerItWasPostedFor) {
  static const RetryTargetCase kCases[] = {
      {"proxy-mode line without a record", CC_CONFIG_DAXO, -1, UNUSED_PARAM, true},
      {"proxy-mode line that got a record", CC_CONFIG_DAXO, PRIMARY_BRIXA, UNUSED_PARAM, false},
      {"server-mode line without a record", CC_CONFIG_BRIXA, -1, UNUSED_PARAM, false},
      {"server-mode line on the same server", CC_CONFIG_BRIXA, SECONDARY_BRIXA, SECONDARY_BRIXA, true},
      {"server-mode line that moved", CC_CONFIG_BRIXA, SECONDARY_BRIXA, PRIMARY_BRIXA, false},
      {"server-mode line that lost its record", CC_CONFIG_BRIXA, -1, PRIMARY_BRIXA, false},
      {"no server", CC_CONFIG_BRIXA, MAX_BRIXA, MAX_BRIXA, false},
      {"an id out of range", CC_CONFIG_DAXO, -1, -1, false},
  };
  const int index = REG_CCB_START + 7;
  sip_ccb_rec_t& ccb = gGlobInfo.ccbs[index];
  const sip_ccb_rec_t kept = ccb;
  sip_server_rec_t server = {};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ccb.cc_type = c.cc_type;
    server.server_index = c.record;
    ccb.cc_server = c.record < 0 ? nullptr : &server;
    EXPECT_EQ(sip_sm_get_ccb_by_brixa_id_and_index(c.posted, index), c.delivered ? &ccb : nullptr);
  }
  ccb = kept;
}

}  // namespace
}  // namespace siptest

namespace siptest {
namespace {

class AllLines : public RegFixture {
 protected:
  void configure() override {
    for (int line = 2; line <= 4; ++line) {
      set_text(CFGID_LINE_Name + line - 1, ("100" + std::to_string(line)).c_str());
      set_int(CFGID_LINE_Feat + line - 1, 9);
    }
  }
};

TEST_F(AllLines, OverUdpEveryConfiguredLineRegistersByItself) {
  start();
  EXPECT_EQ(ccsip_get_bulk_reg_status(), BULK_REG_DISABLED);
  auto seen = exchange(ok_all());
  auto registers = only(seen, 0);
  ASSERT_EQ(registers.size(), 4u);
  for (int line = 1; line <= 4; ++line) {
    EXPECT_EQ(line_ccb(line)->state, SIP_REG_STATE_REGISTERED) << line;
    bool found = false;
    for (auto& s : registers) found |= Registrar::header(s.text, "From").find("100" + std::to_string(line)) != std::string::npos;
    EXPECT_TRUE(found) << line;
  }
  // Only line 1 carries the Reason of the last unregistration.
  EXPECT_EQ(line_ccb(5)->state, SIP_REG_STATE_IDLE);
  EXPECT_TRUE(ccsip_is_line_registered(4));
  EXPECT_FALSE(ccsip_is_line_registered(5));
  EXPECT_TRUE(ccsip_register_all_registered());
  EXPECT_EQ(ccsip_register_get_register_state(), SIP_REG_REGISTERED);
  // Again while registered: nothing.
  ccsip_register_all_lines();
  EXPECT_TRUE(only(exchange(ok_all()), 0).empty());
}

TEST_F(AllLines, ShutdownDeregistersEveryLine) {
  start();
  exchange(ok_all());
  ccsip_register_cancel(TRUE, TRUE);
  auto seen = only(exchange(ok_all()), 0);
  ASSERT_EQ(seen.size(), 4u);
  for (auto& s : seen) EXPECT_EQ(Registrar::expires(s.text), 0);
  EXPECT_TRUE(ccsip_register_all_unregistered());
  EXPECT_EQ(ccsip_register_get_register_state(), SIP_REG_IDLE);
}

TEST_F(AllLines, WithoutThePrimeLineTheOthersStillRegister) {
  start();
  exchange(ok_all());
  ccsip_register_cancel(FALSE, TRUE);
  set_text(CFGID_LINE_Name, "");
  ccsip_register_all_lines();
  EXPECT_EQ(ccsip_last_reg_fail_reason(), SIP_REG_FAILURE_PRIMARY_LINE_NOT_CONFIGURED);
  auto seen = only(exchange(ok_all()), 0);
  EXPECT_EQ(seen.size(), 3u);
  // A line that registers clears the reason again.
  EXPECT_EQ(ccsip_last_reg_fail_reason(), 0);
  set_text(CFGID_LINE_Name, "1001");
}

TEST_F(AllLines, ARegisterUpdateRegistersOnlyTheNewLines) {
  start();
  regmgr_handle_register_update(2);
  exchange(ok_all());
  ccsip_register_cancel(FALSE, TRUE);
  ccsip_register_all_lines();
  auto two = only(exchange(ok_all()), 0);
  EXPECT_EQ(two.size(), 2u);
  regmgr_handle_register_update(4);
  auto more = only(exchange(ok_all()), 0);
  ASSERT_EQ(more.size(), 2u);
  for (auto& s : more) {
    std::string from = Registrar::header(s.text, "From");
    EXPECT_TRUE(from.find("1003") != std::string::npos || from.find("1004") != std::string::npos) << from;
  }
  regmgr_handle_register_update(4);
  EXPECT_TRUE(only(exchange(ok_all()), 0).empty());
  regmgr_handle_register_update(2);
  auto fewer = only(exchange(ok_all()), 0);
  ASSERT_EQ(fewer.size(), 2u);
  for (auto& s : fewer) EXPECT_EQ(Registrar::expires(s.text), 0);
}

TEST(BulkRegistration, ContactsFollowTheLastAvailableLine) {
  for (int button = 1; button <= 8; ++button) sip_bulk_reg_info.button_line_index[button - 1] = button;
  ccsip_set_last_line_button_configured(8);
  init_bulk_reg_contact();
  EXPECT_TRUE(update_bulk_reg_contact_info(5));
  EXPECT_EQ(sip_bulk_reg_info.num_contacts, 2u);
  EXPECT_EQ(sip_bulk_reg_info.contacts[1].low, 6u);
  EXPECT_EQ(sip_bulk_reg_info.contacts[1].high, 8u);
  EXPECT_STREQ(sip_bulk_reg_info.contacts[1].unregister_marker, "");
  EXPECT_FALSE(update_bulk_reg_contact_info(5));
  EXPECT_TRUE(update_bulk_reg_contact_info(8));
  EXPECT_EQ(sip_bulk_reg_info.num_contacts, 1u);
  EXPECT_FALSE(update_bulk_reg_contact_info(8));
}

TEST(BulkRegistration, SettersRefuseValuesOutOfRange) {
  ccsip_set_last_line_button_present(3);
  EXPECT_EQ(ccsip_get_last_line_button_present(), 3);
  ccsip_set_last_line_button_present(0);
  EXPECT_EQ(ccsip_get_last_line_button_present(), 8);
  ccsip_set_last_line_button_present(9);
  EXPECT_EQ(ccsip_get_last_line_button_present(), 8);
  ccsip_set_last_line_button_configured(4);
  ccsip_set_last_line_button_configured(9);
  EXPECT_EQ(ccsip_get_last_line_button_configured(), 4);
  ccsip_set_last_line_button_configured(0);
  EXPECT_EQ(ccsip_get_last_line_button_configured(), 8);
  ccsip_set_bulk_reg_status(BULK_REG_SUCCESS);
  ccsip_set_bulk_reg_status(5);
  EXPECT_EQ(ccsip_get_bulk_reg_status(), BULK_REG_SUCCESS);
  EXPECT_STREQ(sip_bulk_reg_status2string(5), "UNKNOWN_BULK_REG_STATUS");
  ccsip_set_bulk_reg_status(BULK_REG_DISABLED);
}

TEST(BulkRegistration, TheServersAnswerSetsTheCapabilityFlags) {
  const char body[] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x-kestrava-remotecc-response>\n<response>\n<code>200</code>\n"
      "<optionsind>\n<combine max=\"2\">\n<service-control></service-control>\n</combine>\n"
      "<dialog usage=\"hook status\">\n<unot></unot>\n</dialog>\n"
      "<dialog usage=\"shared line\">\n<unot></unot>\n</dialog>\n"
      "<presence usage=\"blf speed dial\">\n<unot></unot>\n</presence>\n<bfcp></bfcp>\n<b2bconf></b2bconf>\n"
      "</optionsind>\n"
      "</response>\n</x-kestrava-remotecc-response>\n";
  std::string text = std::string("SIP/2.0 200 OK\r\nCSeq: 101 REGISTER\r\nContent-Type: "
                                 "application/x-kestrava-remotecc-response+xml\r\nContent-Length: ") +
                     std::to_string(strlen(body)) + "\r\n\r\n" + body;
  sip_message_rec_t* message = nullptr;
  const char* cursor = text.c_str();
  uint32_t remaining = static_cast<uint32_t>(text.size());
  ASSERT_EQ(ccsip_process_network_message(&message, &cursor, &remaining, nullptr, FALSE), 0);
  sip_bulk_reg_info.unot_hook_status = sip_bulk_reg_info.unot_shared_line = 0;
  sip_bulk_reg_info.unot_presence = sip_bulk_reg_info.bfcp_supported = 0;
  ccsip_bulk_reg_read_response(message);
  EXPECT_EQ(sip_bulk_reg_info.bulk_reg_resp_code, 200u);
  EXPECT_EQ(sip_bulk_reg_info.unot_hook_status, 1);
  EXPECT_EQ(sip_bulk_reg_info.unot_shared_line, 1);
  EXPECT_EQ(sip_bulk_reg_info.unot_presence, 1);
  EXPECT_EQ(sip_bulk_reg_info.bfcp_supported, 1);
  EXPECT_TRUE(ccsip_bulkreg_does_zpx_support_bfcp());
  EXPECT_TRUE(ccappIsDWXB2Bconf());  // handed to the application side
  httpish_msg_free(message);
  ccappInitDWXCapOpt();
  EXPECT_FALSE(ccappIsDWXB2Bconf());
}

}  // namespace
}  // namespace siptest
