// Peer tests against SIPp over UDP and TCP. As the far user agent (UAS scenarios) SIPp
// checks our INVITE, ACK, UPDATE, INFO, NOTIFY, REFER, BYE and CANCEL header by header
// and answers; as the call-control server it sends us OPTIONS, MESSAGE, INVITE and BYE,
// which the test answers with our response senders (the dispatch that will do it in the
// program is built later). tshark then dissects every exchanged message.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/UdpPort.h"
#include "sipstack/sipstack/ccsip_checks.h"
#include "sipstack/sipstack/ccsip_register_send.h"
#include "sipstack/sipstack/ccsip_request_senders.h"
#include "sipstack/sipstack/ccsip_response_senders.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/httpish_reader.h"
#include "sipstack/sipstack/tests/fakes/sip_neighbours_fake.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "sipstack/testsupport/sip_stack_harness.h"

namespace {

// One row sets both ends: transport goes to the harness, sipp_transport to SIPp's -t option, and
// the two must name the same protocol.
struct TransportCase {
  const char* name;
  int transport;  // 1 TCP, 2 UDP
  const char* sipp_transport;
};

const TransportCase kTransports[] = {{"udp", 2, "u1"}, {"tcp", 1, "t1"}};

std::string scenario(const char* name) {
  return std::string(SPROCALL_SOURCE_DIR) + "/sipstack/sipstack/tests/peers/" + name;
}

// Runs one SIPp scenario against one started stack. A test calls start_sipp first, because it sets
// log_name_ and leaves SIPp listening, then start_stack, which connects to it. After that it
// alternates senders with expect, which takes the received messages in order of arrival, and ends
// with wait_sipp for SIPp's own verdict and check_wire for the dissection.
class SippPeer : public ::testing::TestWithParam<TransportCase> {
 protected:
  void SetUp() override {
    sipp_ = peers::findProgram("sipp");
    if (sipp_.empty()) GTEST_SKIP() << "sipp is not installed (scripts/install-deps installs sip-tester)";
    // SIPp's port is looked up for the protocol under test, while the stack's own port is looked
    // up as a UDP port in both cases.
    port_ = GetParam().transport == 1 ? peers::freeTcpPort() : siptest::free_udp_port();
    local_ = siptest::free_udp_port();
  }

  // Starts SIPp as the server on port_ with the scenario; extra arguments follow.
  void start_sipp(const char* file, std::vector<std::string> extra = {}) {
    std::string name = std::string(file) + "-" + GetParam().name;
    // Cuts the name at its first dot, which also drops the transport added above, and adds the
    // transport again: "uas_call.xml-udp" becomes "uas_call" and then "uas_call-udp".
    name = name.substr(0, name.find('.')) + "-" + GetParam().name;
    log_name_ = name;
    // With -m 1 SIPp ends by itself after one call, which is what wait_sipp waits for; -timeout
    // bounds a call that gets stuck.
    std::vector<std::string> argv = {sipp_,   "-sf", scenario(file), "-i", "127.0.0.1", "-p", std::to_string(port_),
                                     "-t",    GetParam().sipp_transport, "-m", "1", "-nostdin", "-timeout", "30s",
                                     "-trace_err", "-error_file", siptest::log_dir() + "/" + name + "-errors.log",
                                     "-trace_msg", "-message_file", siptest::log_dir() + "/" + name + "-messages.log"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // Over UDP SIPp answers the source of a request; the stack sends from connected
    // sockets and listens on its SIP port, so SIPp is told where that is.
    if (GetParam().transport == 2) {
      argv.push_back("-rsa");
      argv.push_back("127.0.0.1:" + std::to_string(local_));
    }
    ASSERT_TRUE(sipp_process_.start(argv, siptest::log_dir() + "/" + name + ".log"));
    // The stack starts talking to this port as soon as it is up, so SIPp has to be bound before
    // start_sipp returns.
    if (GetParam().transport == 1) {
      ASSERT_TRUE(peers::waitForTcpPort(port_, 10000));
    } else {
      ASSERT_TRUE(peers::waitForUdpPort(port_, 10000)) << "SIPp did not bind UDP port " << port_;
    }
  }

  // Runs the SIP task until SIPp ends; its exit status.
  int wait_sipp() { return siptest::run_until_exit(sipp_process_.pid(), [this] { harness_->cycles(1); }); }

  // The next received message whose start line matches, waiting while the loop runs.
  sip_message_rec_t* expect(const std::string& start, std::string* text = nullptr) {
    // Looks only at messages from consumed_ on, so a message is never matched twice and calls must
    // follow the order of arrival. Anything passed over on the way to the match is used up too and
    // cannot be expected later.
    size_t found_at = 0;
    bool found = harness_->run_until([&] {
      auto& all = sipfake::received();
      for (size_t i = consumed_; i < all.size(); ++i) {
        // Searching backwards from position 0 can match only there, so this tests for a prefix:
        // "SIP/2.0 200" fits "SIP/2.0 200 OK".
        if (all[i].start_line.rfind(start, 0) == 0) {
          found_at = i;
          return true;
        }
      }
      return false;
    }, 800);
    if (!found) {
      ADD_FAILURE() << "no \"" << start << "\" arrived; see " << log_name_ << "-messages.log";
      return nullptr;
    }
    // Several messages may arrive in one read; each is taken in turn.
    auto& all = sipfake::received();
    // Messages that were passed over are recorded as well. With consumed_ at 2 and the match at
    // index 4, entries 2, 3 and 4 go to wire_ and consumed_ becomes 5.
    for (size_t i = consumed_; i <= found_at; ++i) wire_->add(all[i].wire);
    consumed_ = found_at + 1;
    if (text) *text = all[found_at].text;
    return all[found_at].message;
  }

  void start_stack() {
    // Created before the harness, so that it is in place when the first message is exchanged.
    wire_ = std::make_unique<siptest::WireCheck>(log_name_);
    harness_ = std::make_unique<siptest::Harness>(GetParam().transport, port_, local_);
    harness_->start();
    ASSERT_NE(BRIXA_Active_Standby_Table.active, nullptr);
    // Over TCP as over UDP, the senders need an open socket to the server; -1 means there is none.
    ASSERT_NE(BRIXA_Active_Standby_Table.active->handle, -1);
  }

  static sip_message_rec_t* parse_copy(const std::string& text) {
    sip_message_rec_t* message = nullptr;
    const char* cursor = text.c_str();
    uint32_t remaining = static_cast<uint32_t>(text.size());
    ccsip_process_network_message(&message, &cursor, &remaining, nullptr, FALSE);
    return message;
  }

  // Every message of the exchange dissects as SIP, none malformed.
  void check_wire(size_t at_least) {
    int frames = 0;
    int malformed = 0;
    // Without a lower bound an exchange that broke off early could still pass, since the few
    // messages recorded might all dissect well.
    EXPECT_GE(wire_->size(), at_least);
    ASSERT_TRUE(wire_->check(&frames, &malformed));
    // A recorded message that is not recognised as SIP shows up here as a missing frame, even when
    // nothing is counted as malformed.
    EXPECT_EQ(frames, static_cast<int>(wire_->size()));
    EXPECT_EQ(malformed, 0) << wire_->all();
  }

  void TearDown() override {
    // Torn down in the reverse of start_stack's order, so the recorder outlives the stack.
    harness_.reset();
    wire_.reset();
  }

  sip_ccb_rec_t* outgoing_call() {
    sip_ccb_rec_t* ccb = harness_->ccb(0);
    sip_sm_ccb_init(ccb, 0, 1, SIP_STATE_IDLE);
    // A fresh Call-ID for every call, as SIPp matches messages to its call by this header.
    sip_util_get_new_call_id(ccb);
    ccb->called_number = STRLIB_UPDATE(ccb->called_number, "<sip:2002@127.0.0.1>");
    sstrncpy(ccb->proxy_name, "127.0.0.1", sizeof(ccb->proxy_name));
    ccb->dest_sip_addr = siptest::loopback();
    ccb->dest_sip_port = port_;
    return ccb;
  }

  std::string sipp_;
  uint16_t port_ = 0;
  uint16_t local_ = 0;  // the stack's SIP port
  peers::ChildProcess sipp_process_;
  std::unique_ptr<siptest::Harness> harness_;
  std::unique_ptr<siptest::WireCheck> wire_;
  std::string log_name_;
  size_t consumed_ = 0;
};

// The test plays the part of the call state machine: the senders build and send, while the test
// sets state, tags and last_resp_code by hand between them. Each answer is awaited before the next
// request goes out.
TEST_P(SippPeer, FarUserAgentChecksEveryRequestOfACall) {
  start_sipp("uas_call.xml");
  start_stack();
  sip_ccb_rec_t* ccb = outgoing_call();
  ASSERT_EQ(sipSPISendInvite(ccb, 0, TRUE), 1);
  ccb->state = SIP_STATE_SENT_INVITE;
  expect("SIP/2.0 100");
  expect("SIP/2.0 180");
  sip_message_rec_t* ok = expect("SIP/2.0 200");
  ASSERT_NE(ok, nullptr);
  // What the call machine takes from the 200: the remote tag and target.
  ccb->to = STRLIB_UPDATE(ccb->to, httpish_msg_get_cached_header_val(ok, CACHED_TO));
  sip_location_hdr_rec_t* to = sippmh_parse_from_or_to(const_cast<char*>(ccb->to), TRUE);
  ASSERT_NE(to, nullptr);
  // Taken from the parsed location before that is freed on the next line.
  ccb->to_tag = STRLIB_UPDATE(ccb->to_tag, to->tag);
  sippmh_free_location(to);
  ccb->contact_info = sippmh_parse_contact(httpish_msg_get_cached_header_val(ok, CACHED_CONTACT));
  ccb->state = SIP_STATE_SENT_INVITE_CONNECTED;
  ccb->last_resp_code = 200;
  // Comes after the To tag and Contact are stored, because the ACK of a 200 is a request inside
  // the dialog and goes to the remote target.
  ASSERT_EQ(sipSPISendAck(ccb, ok), 1);
  ccb->state = SIP_STATE_ACTIVE;

  ASSERT_EQ(sipSPISendUpdate(ccb), 1);
  expect("SIP/2.0 200");
  // Ends the UPDATE's transaction once its final answer is in. The last argument is TRUE for
  // requests we sent and FALSE for those we received, as with the INVITE in the server test.
  clean_method_request_trx(ccb, sipMethodUpdate, TRUE);
  ASSERT_EQ(sipSPISendInfo(ccb, "conference", "application/x-info", "status"), 1);
  expect("SIP/2.0 200");
  ASSERT_EQ(sipSPISendNotify(ccb, 200), 1);
  expect("SIP/2.0 200");
  clean_method_request_trx(ccb, sipMethodNotify, TRUE);
  ASSERT_EQ(sipSPISendRefer(ccb, "3003"), 1);
  expect("SIP/2.0 202");
  clean_method_request_trx(ccb, sipMethodRefer, TRUE);
  sipSPISendBye(ccb, nullptr, nullptr);
  expect("SIP/2.0 200");
  EXPECT_EQ(wait_sipp(), 0) << "SIPp refused a request; see " << log_name_ << "-errors.log";
  // Seven requests (INVITE, ACK, UPDATE, INFO, NOTIFY, REFER, BYE) and eight responses (100, 180,
  // five 200s, 202).
  check_wire(15);
}

TEST_P(SippPeer, FarUserAgentSeesACancelOfTheRingingCall) {
  start_sipp("uas_cancel.xml");
  start_stack();
  sip_ccb_rec_t* ccb = outgoing_call();
  ASSERT_EQ(sipSPISendInvite(ccb, 0, TRUE), 1);
  ccb->state = SIP_STATE_SENT_INVITE;
  // SIP allows a CANCEL only after a provisional response, so the 180 has to be in first.
  expect("SIP/2.0 180");
  sipSPISendCancel(ccb);
  // This 200 answers the CANCEL; the INVITE gets its own final answer, the 487. The scenario has
  // to send them in this order, or expect would pass over the 487.
  expect("SIP/2.0 200");
  sip_message_rec_t* terminated = expect("SIP/2.0 487");
  ASSERT_NE(terminated, nullptr);
  // The response class of the 487 (487 / 100 = 4), entered for call 0 by hand. The history is
  // global, so it is put back to 0 after the ACK.
  gCallHistory[0].last_response_class = 4;
  sipSPISendFailureResponseAck(ccb, terminated, FALSE, 255);
  gCallHistory[0].last_response_class = 0;
  EXPECT_EQ(wait_sipp(), 0) << "see " << log_name_ << "-errors.log";
  // The INVITE, the CANCEL and the ACK of the 487 share one branch.
  std::regex branch("branch=(z9hG4bK[0-9a-f]{8})");
  std::smatch match;
  std::string all = wire_->all();
  std::vector<std::string> branches;
  for (auto it = std::sregex_iterator(all.begin(), all.end(), branch); it != std::sregex_iterator(); ++it) {
    branches.push_back((*it)[1]);
  }
  // Three requests must have been seen, or the comparison below would prove little. Responses
  // repeat the Via of their request, so their branches are compared as well.
  ASSERT_GE(branches.size(), 3u);
  for (const auto& b : branches) EXPECT_EQ(b, branches[0]);
  // INVITE, 180, CANCEL, its 200, 487 and ACK.
  check_wire(6);
}

TEST_P(SippPeer, ServerRequestsGetOurResponseSendersAnswers) {
  // Hands the scenario the stack's own port as a variable, since here SIPp sends requests of its
  // own.
  start_sipp("peer_requests.xml", {"-set", "port", std::to_string(local_)});
  start_stack();
  sip_ccb_rec_t* registration = harness_->ccb(51);
  sip_sm_ccb_init(registration, 51, 1, 1);
  registration->cc_server = BRIXA_Active_Standby_Table.active;
  sstrncpy(registration->proxy_name, "127.0.0.1", sizeof(registration->proxy_name));
  registration->reg_port = port_;
  sip_util_get_new_call_id(registration);
  // The device speaks first: the REGISTER and its 200 come before any request from SIPp is taken.
  ASSERT_EQ(sipSPISendRegister(registration, FALSE, "1001", 600), 1);
  expect("SIP/2.0 200");

  sip_message_rec_t* options = expect("OPTIONS");
  ASSERT_NE(options, nullptr);
  // No CCB is passed, as this OPTIONS belongs to no call.
  EXPECT_EQ(sipSPICheckRequest(nullptr, options), SIP_CHECK_OK);
  ASSERT_EQ(sipSPIsendNonActiveOptionResponse(options, nullptr), 1);

  sip_message_rec_t* message = expect("MESSAGE");
  ASSERT_NE(message, nullptr);
  ASSERT_EQ(sipSPISendErrorResponse(message, 405, "Method Not Allowed", 0, nullptr, nullptr), 1);

  std::string invite_text;
  sip_message_rec_t* invite = expect("INVITE", &invite_text);
  ASSERT_NE(invite, nullptr);
  sip_ccb_rec_t* ccb = harness_->ccb(1);
  sip_sm_ccb_init(ccb, 1, 1, SIP_STATE_IDLE);
  ccb->flags |= INCOMING;
  sstrncpy(ccb->sip_call_id, httpish_msg_get_cached_header_val(invite, CACHED_CALL_ID), sizeof(ccb->sip_call_id));
  ccb->from = STRLIB_UPDATE(ccb->from, httpish_msg_get_cached_header_val(invite, CACHED_FROM));
  char tag[MAX_SIP_TAG_LENGTH];
  sip_util_make_tag(tag);
  // The same generated tag goes into the To header and to_tag. SIPp returns it in the BYE, where
  // sipSPICheckRequest compares it.
  std::string to = std::string(httpish_msg_get_cached_header_val(invite, CACHED_TO)) + ";tag=" + tag;
  ccb->to = STRLIB_UPDATE(ccb->to, to.c_str());
  ccb->to_tag = STRLIB_UPDATE(ccb->to_tag, tag);
  ccb->recv_trx[0].method = sipMethodInvite;
  // Has to equal the CSeq number the scenario gives its INVITE, because a response repeats the
  // CSeq of its request; the BYE below is one higher.
  ccb->recv_trx[0].cseq_number = 1003;
  ccb->recv_trx[0].text = STRLIB_UPDATE(ccb->recv_trx[0].text, httpish_msg_get_cached_header_val(invite, CACHED_VIA));
  // The CCB gets a message parsed anew from the text, so it does not share the one that stays in
  // the received list.
  ccb->last_recv_request = SippPeer::parse_copy(invite_text);
  ccb->state = SIP_STATE_RECV_INVITE;
  const char sdp[] = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                     "m=audio 20000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";
  ccb->local_msg_body.num_parts = 1;
  ccb->local_msg_body.parts[0].content_type = cc_content_type_SDP;
  ccb->local_msg_body.parts[0].content_disposition.disposition = SIP_CONTENT_DISPOSITION_SESSION;
  ccb->local_msg_body.parts[0].content_disposition.required_handling = TRUE;
  ccb->local_msg_body.parts[0].body = zpr_strdup(sdp);
  // Leaves out the terminating null, which is not part of the body.
  ccb->local_msg_body.parts[0].body_length = sizeof(sdp) - 1;
  ASSERT_EQ(sipSPISendInviteResponse100(ccb, TRUE), 1);
  ASSERT_EQ(sipSPISendInviteResponse180(ccb), 1);
  ASSERT_EQ(sipSPISendInviteResponse200(ccb), 1);
  expect("ACK");
  // The INVITE is finished with its ACK, and the BYE reuses slot 0 of recv_trx below.
  clean_method_request_trx(ccb, sipMethodInvite, FALSE);
  sip_message_rec_t* bye = expect("BYE");
  ASSERT_NE(bye, nullptr);
  EXPECT_EQ(sipSPICheckRequest(ccb, bye), SIP_CHECK_OK) << "tags of the dialog match";
  ccb->recv_trx[0].method = sipMethodBye;
  ccb->recv_trx[0].cseq_number = 1004;
  ccb->recv_trx[0].text = STRLIB_UPDATE(ccb->recv_trx[0].text, httpish_msg_get_cached_header_val(bye, CACHED_VIA));
  ASSERT_EQ(sipSPISendByeOrCancelResponse(ccb, bye, sipMethodBye), 1);
  EXPECT_EQ(wait_sipp(), 0) << "SIPp refused an answer; see " << log_name_ << "-errors.log";
  // REGISTER, OPTIONS, MESSAGE and BYE with one answer each make eight; the INVITE with 100, 180,
  // 200 and ACK makes five more.
  check_wire(13);
}

INSTANTIATE_TEST_SUITE_P(Transports, SippPeer, ::testing::ValuesIn(kTransports),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
