// Peer test: kamailio in the foreground on 127.0.0.1, with digest authentication against a
// plain-text password, takes the line's REGISTER over UDP and over TCP. The test answers
// the 401 with the Authorization our digest code builds; the 200 lists our Contact with its
// +sip.instance. tshark finds nothing malformed in what went over the wire.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "sipstack/sipstack/ccsip_authorization.h"
#include "sipstack/sipstack/ccsip_register_send.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/sip_digest.h"
#include "sipstack/sipstack/tests/fakes/sip_neighbours_fake.h"
#include "sipstack/testsupport/kamailio_proxy.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "sipstack/testsupport/sip_stack_harness.h"

namespace {

struct TransportCase {
  const char* name;
  int transport;  // the stack's transport setting: 1 TCP, 2 UDP
};

class KamailioRegister : public ::testing::TestWithParam<TransportCase> {};

TEST_P(KamailioRegister, DigestChallengeIsAnsweredAndTheContactRegistered) {
  const std::string why = siptest::KamailioProxy::missing(false);
  if (!why.empty()) GTEST_SKIP() << why;
  siptest::KamailioSetup setup;
  setup.address = "127.0.0.1";
  siptest::KamailioProxy kamailio;
  const std::string name = std::string("kamailio-") + GetParam().name;
  ASSERT_TRUE(kamailio.start(setup, siptest::log_dir() + "/" + name + ".log"))
      << "kamailio did not start; see " << name << ".log";
  const unsigned short port = kamailio.port();

  siptest::Harness harness(GetParam().transport, port);
  siptest::WireCheck wire(name);
  harness.start();
  ASSERT_NE(BRIXA_Active_Standby_Table.active, nullptr);
  ASSERT_NE(BRIXA_Active_Standby_Table.active->handle, -1);

  sip_ccb_rec_t* ccb = harness.ccb(51);
  sip_sm_ccb_init(ccb, 51, 1, 1);
  ccb->cc_server = BRIXA_Active_Standby_Table.active;
  sstrncpy(ccb->proxy_name, "127.0.0.1", sizeof(ccb->proxy_name));
  ccb->reg_port = port;
  sip_util_get_new_call_id(ccb);

  // The answer to the REGISTER just sent. Over UDP a loaded machine can make the stack send a
  // REGISTER again before kamailio answers the first copy; the answers to such copies carry
  // an older CSeq and arrive late, so they are recorded but never taken for the new answer.
  long answered_cseq = 0;
  sipfake::Received answer;  // the last one taken; its message lives until the next clear
  size_t recorded = 0;
  auto record_wire = [&] {
    for (; recorded < sipfake::received().size(); ++recorded) wire.add(sipfake::received()[recorded].wire);
  };
  auto cseq_of = [](const sipfake::Received& entry) {
    std::string lower = entry.text;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find("\ncseq:");
    return at == std::string::npos ? 0L : std::strtol(entry.text.c_str() + at + 7, nullptr, 10);
  };
  auto wait_response = [&](int code) -> sip_message_rec_t* {
    bool found = false;
    harness.run_until_within([&] {
      for (const auto& entry : sipfake::received()) {
        if (cseq_of(entry) <= answered_cseq) continue;
        answer = entry;
        found = true;
      }
      return found;
    });
    record_wire();
    if (!found) return nullptr;
    answered_cseq = cseq_of(answer);
    sip_resp_line_t* line = httpish_msg_get_respline(answer.message);
    int status = line ? line->status_code : 0;
    if (line) {
      httpish_msg_free_respline(line);
      zpr_free(line);
    }
    EXPECT_EQ(status, code) << answer.text;
    return status == code ? answer.message : nullptr;
  };
  auto forget_received = [&] {
    record_wire();
    sipfake::clear();
    recorded = 0;
  };

  ASSERT_EQ(sipSPISendRegister(ccb, FALSE, "1001", 600), 1);
  sip_message_rec_t* challenge = wait_response(401);
  ASSERT_NE(challenge, nullptr);
  EXPECT_EQ(answer.stream, GetParam().transport == 1);
  const char* authenticate = httpish_msg_get_header_val(challenge, "WWW-Authenticate", nullptr);
  ASSERT_NE(authenticate, nullptr);
  ccb->authen = sippmh_parse_authenticate(authenticate);
  ASSERT_NE(ccb->authen, nullptr);
  ccb->auth_code = 401;
  char user[129];
  char password[32];
  cred_get_line_credentials(1, user, sizeof(user), password, sizeof(password));
  char* value = nullptr;
  ASSERT_EQ(sipSPIGenerateAuthorizationResponse(ccb->authen, ccb->req_uri, "REGISTER", user, password, &value,
                                                &ccb->nonce_count, ccb),
            1);
  ccb->authorization = value;
  clean_method_request_trx(ccb, sipMethodRegister, TRUE);
  forget_received();

  ASSERT_EQ(sipSPISendRegister(ccb, FALSE, "1001", 600), 1);
  sip_message_rec_t* ok = wait_response(200);
  ASSERT_NE(ok, nullptr) << wire.all();
  const std::string& text = answer.text;
  EXPECT_NE(text.find("+sip.instance=\"<urn:uuid:00000000-0000-0000-0000-001b2c3d4e"), std::string::npos) << wire.all();
  EXPECT_NE(text.find("expires=600"), std::string::npos) << text;

  // A wrong password is refused again.
  clean_method_request_trx(ccb, sipMethodRegister, TRUE);
  zpr_free(ccb->authorization);
  ccb->authorization = nullptr;
  ASSERT_EQ(sipSPIGenerateAuthorizationResponse(ccb->authen, ccb->req_uri, "REGISTER", user, "wrong", &value,
                                                &ccb->nonce_count, ccb),
            1);
  ccb->authorization = value;
  forget_received();
  ASSERT_EQ(sipSPISendRegister(ccb, FALSE, "1001", 600), 1);
  EXPECT_NE(wait_response(401), nullptr);
  record_wire();

  int frames = 0;
  int malformed = 0;
  ASSERT_TRUE(wire.check(&frames, &malformed)) << "tshark and text2pcap are installed by scripts/install-deps";
  // Three REGISTERs and their answers, and any copy sent again over UDP with its answer.
  EXPECT_GE(frames, 6);
  EXPECT_EQ(size_t(frames), wire.size()) << "every message sent and received is SIP";
  EXPECT_EQ(malformed, 0);
}

INSTANTIATE_TEST_SUITE_P(Transports, KamailioRegister,
                         ::testing::Values(TransportCase{"udp", 2}, TransportCase{"tcp", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
