// Remote call control against SIPp as the call-control server, over UDP and TCP: out-of-dialog
// REFERs through kamailio ask the device to place a call to baresip (202, NOTIFY 100, then 200
// once the call is sent), to hold it (200 and a hold re-INVITE) and to end it (a BYE, then
// 200); a call the network refuses leaves the expected states and ends with 405. The phone's
// own softkey and privacy REFERs carry norefersub and well-formed bodies.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "sipstack/gsm/fsmxfr.h"
#include "sipstack/gsm/tests/peers/gsm_peer_bench.h"
#include "sipstack/src-common/config_ids.h"

namespace gsmtest {
namespace {

std::string dialog_of(const std::string& call_id) {
  return "<dialogid><callid>" + call_id + "</callid><localtag></localtag><remotetag></remotetag></dialogid>";
}

class RemoteCallControlSipp : public ::testing::TestWithParam<SippTransport> {
 protected:
  void SetUp() override {
    std::string why = GsmPeerBench::missing();
    if (why.empty() && peers::findProgram("sipp").empty()) why = "sipp is not installed (scripts/install-deps installs it)";
    if (!why.empty()) GTEST_SKIP() << why;
    KamailioSetup setup;
    setup.first_route = "  if ($rU == \"7486\") { sl_send_reply(\"486\", \"Busy Here\"); exit; }\n";
    bench_.start(setup, baresips(), GetParam().device, [] { siptest::set_int(CFGID_remoteCcEnabled, 1); });
  }
  virtual int baresips() const { return 1; }

  // Plays one request as the server; true once SIPp saw 202, NOTIFY 100 and a second NOTIFY
  // whose code is `final`.
  bool request(const std::string& body, const std::string& final, const std::function<bool()>& also = nullptr) {
    const size_t before = bench_.sent_count("NOTIFY ");
    bench_.start_sipp("uac_rcc_refer.xml", {{"request", body}}, GetParam().sipp);
    if (!bench_.run_until([&] { return bench_.sipp_status() != -1 && (!also || also()); })) {
      ADD_FAILURE() << "SIPp still runs\n" << bench_.sipp_messages();
      return false;
    }
    EXPECT_EQ(bench_.sipp_status(), 0) << bench_.sipp_messages();
    const std::vector<std::string> notifies = bench_.sent("NOTIFY ");
    if (notifies.size() != before + 2) {
      ADD_FAILURE() << "NOTIFYs sent for the request: " << notifies.size() - before << "\n" << bench_.wire().all();
      return false;
    }
    const std::string outcome = body_of(notifies.back());
    EXPECT_NE(outcome.find("<code>" + final + "</code>"), std::string::npos) << outcome;
    EXPECT_NE(header_value(notifies.back(), "Subscription-State").find("terminated"), std::string::npos);
    return bench_.sipp_status() == 0 && outcome.find("<code>" + final + "</code>") != std::string::npos;
  }

  void expect_nothing_malformed() {
    int frames = 0;
    int malformed = 0;
    if (bench_.wire().check(&frames, &malformed)) {
      EXPECT_EQ(malformed, 0) << bench_.wire().all();
    }
  }

  GsmPeerBench bench_;
};

TEST_P(RemoteCallControlSipp, InitiateHoldRetrieveAndDisconnectACall) {
  BaresipPeer& far = bench_.baresip();
  ASSERT_TRUE(request("<initiatecallreq><dialstring>2001</dialstring><linenumber>1</linenumber></initiatecallreq>", "200"));
  ASSERT_EQ(bench_.sent_count("INVITE sip:2001@"), 1u) << bench_.wire().all();
  ASSERT_TRUE(bench_.run_until([&] { return bench_.call_in(FSMDEF_S_CONNECTED) != 0 && far.count("CALL_ESTABLISHED") > 0; }))
      << far.transcript();
  const uint16_t call = bench_.call_in(FSMDEF_S_CONNECTED);
  const std::string call_id = header_value(bench_.sent("INVITE sip:2001@").front(), "Call-ID");

  // Hold: a re-INVITE with the hold form.
  ASSERT_TRUE(request("<holdreq>" + dialog_of(call_id) + "</holdreq>", "200",
                      [&] { return bench_.sent_count("INVITE ") == 2 && bench_.sent_count("ACK ") == 2; }));
  EXPECT_EQ(bench_.state(call), FSMDEF_S_HOLDING);
  EXPECT_NE(body_of(bench_.sent("INVITE ").back()).find("a=sendonly"), std::string::npos) << bench_.sent("INVITE ").back();

  // Retrieve: the call comes back (a re-INVITE with sendrecv) and the server hears 200.
  ASSERT_TRUE(request("<holdretrievereq>" + dialog_of(call_id) + "</holdretrievereq>", "200",
                      [&] { return bench_.sent_count("INVITE ") == 3 && bench_.sent_count("ACK ") == 3; }));
  EXPECT_EQ(bench_.state(call), FSMDEF_S_CONNECTED);
  EXPECT_NE(body_of(bench_.sent("INVITE ").back()).find("a=sendrecv"), std::string::npos) << bench_.sent("INVITE ").back();

  // The phone's own requests: a softkey of the call, then hunt-group log-out and privacy on.
  const size_t refers = bench_.sent_count("REFER ");
  cc_feature_data_t data{};
  const uint32_t word = 68u | (5u << 16);  // the transfer-to-voice-mail softkey of application 5
  memcpy(&data, &word, sizeof(word));
  bench_.feature(call, CC_FEATURE_APP_GENERIC, &data);
  // Without a call (the call machines take these features inside one).
  bench_.feature(0, CC_FEATURE_HLOG);
  cc_feature_data_t privacy{};
  const uint8_t on = 1;
  memcpy(&privacy, &on, 1);
  bench_.feature(0, CC_FEATURE_PRIVACY, &privacy);
  ASSERT_TRUE(bench_.run_until([&] { return bench_.sent_count("REFER ") == refers + 3; })) << bench_.wire().all();
  const std::string xmllint = peers::findProgram("xmllint");
  const std::vector<std::string> sent = bench_.sent("REFER ");
  const char* const kinds[] = {"TrnsfVM", "HLog", "<linekeyevent>privacy</linekeyevent>"};
  for (size_t i = 0; i < 3; ++i) {
    const std::string& refer = sent[refers + i];
    SCOPED_TRACE(refer);
    EXPECT_NE(header_value(refer, "Require").find("norefersub"), std::string::npos);
    EXPECT_EQ(header_value(refer, "Content-Type"), "application/x-kestrava-remotecc-request+xml");
    EXPECT_NE(body_of(refer).find(kinds[i]), std::string::npos);
    if (xmllint.empty()) continue;
    std::string output;
    std::string errors;
    EXPECT_EQ(peers::runTool({xmllint, "--noout", "--nonet", "-"}, body_of(refer), output, &errors), 0) << errors;
  }

  ASSERT_TRUE(request("<disconnectcallreq>" + dialog_of(call_id) + "</disconnectcallreq>", "200",
                      [&] { return bench_.state(call) == -1; }));
  EXPECT_EQ(bench_.sent_count("BYE "), 1u);
  EXPECT_TRUE(bench_.run_until([&] { return far.count("CALL_CLOSED") > 0; })) << far.transcript();
  expect_nothing_malformed();
}

TEST_P(RemoteCallControlSipp, CallTheNetworkRefusesEndsWith405) {
  ASSERT_TRUE(request("<initiatecallreq><dialstring>7486</dialstring><linenumber>1</linenumber></initiatecallreq>", "405"));
  expect_nothing_malformed();
}

INSTANTIATE_TEST_SUITE_P(Transports, RemoteCallControlSipp, ::testing::ValuesIn(kSippTransports),
                         [](const auto& info) { return std::string(info.param.name); });

// Two far ends (2001, 2002): a remote hold of a call of a local transfer in progress ends the
// transfer first.
class RemoteCallControlTwoParties : public RemoteCallControlSipp {
 protected:
  int baresips() const override { return 2; }
};

TEST_P(RemoteCallControlTwoParties, HoldOfATransfersCallEndsTheTransferFirst) {
  const uint16_t first = bench_.dial("2001");
  ASSERT_TRUE(bench_.run_until([&] { return bench_.state(first) == FSMDEF_S_CONNECTED; }));
  cc_feature_data_t none{};
  bench_.feature(first, CC_FEATURE_XFER, &none);
  ASSERT_TRUE(bench_.run_until([&] { return bench_.call_in(FSMDEF_S_COLLECT_INFO) != 0; }));
  const uint16_t second = bench_.call_in(FSMDEF_S_COLLECT_INFO);
  ASSERT_TRUE(bench_.run_until([&] { return bench_.state(first) == FSMDEF_S_HOLDING; }));
  bench_.digits(second, "2002");
  ASSERT_TRUE(bench_.run_until([&] { return bench_.state(second) == FSMDEF_S_CONNECTED; })) << bench_.baresip(1).transcript();
  ASSERT_NE(fsmxfr_get_active_xfer(), nullptr);
  const std::string call_id = header_value(bench_.sent("INVITE sip:2002@").front(), "Call-ID");

  ASSERT_TRUE(request("<holdreq>" + dialog_of(call_id) + "</holdreq>", "200",
                      [&] { return bench_.state(second) == FSMDEF_S_HOLDING; }));
  EXPECT_EQ(fsmxfr_get_active_xfer(), nullptr) << "the transfer was cancelled";
  EXPECT_EQ(bench_.state(first), FSMDEF_S_HOLDING);
  bench_.feature(second, CC_FEATURE_END_CALL);
  bench_.feature(first, CC_FEATURE_END_CALL);
  EXPECT_TRUE(bench_.run_until([&] { return bench_.state(first) == -1 && bench_.state(second) == -1; }));
  expect_nothing_malformed();
}

INSTANTIATE_TEST_SUITE_P(Udp, RemoteCallControlTwoParties, ::testing::Values(kSippTransports[0]),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gsmtest
