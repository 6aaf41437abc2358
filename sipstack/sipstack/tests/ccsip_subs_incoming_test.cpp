// The notifier side of the subscription manager: the server's SUBSCRIBEs, out-of-dialog REFERs
// (remote call control, configuration, service control) and BYEs with a remote-call-control
// body; what is refused and how, who may send them, and what reaches the applications.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/ccapp/configapp.h"
#include "sipstack/sipstack/ccsip_subs_messages.h"
#include "sipstack/sipstack/tests/subs_fixture.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"

namespace siptest {
namespace {

const char kRccType[] = "application/x-kestrava-remotecc-request+xml";

// Wraps one request element in the remote-call-control envelope. The request goes in unescaped, so
// callers pass ready XML such as a holdreq element with its dialog identifiers inside.
std::string rcc_body(const std::string& request) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><x-kestrava-remotecc-request>" + request +
         "</x-kestrava-remotecc-request>";
}

// The tags are fixed at l and r and only the call-id varies. The remote-call-control tests set up
// a call without giving it tags and still expect it to be found, so there the call-id alone
// decides the match, unlike the kpml Event header, whose tags must agree.
std::string dialog_ids(const char* element, const char* call_id) {
  return std::string("<") + element + "><callid>" + call_id + "</callid><localtag>l</localtag><remotetag>r</remotetag></" +
         element + ">";
}

// Adds two things to the base fixture: a registered notifier application for the kpml and
// remote-call-control packages, and a second socket that plays a sender other than the configured
// server. Presence is left unregistered on purpose of the refusal table, which expects 489 for it.
class SubsIncoming : public SubsFixture {
 protected:
  void SetUp() override {
    SubsFixture::SetUp();
    // Both packages share the same callbacks, so their indications land in one list,
    // app().indications, in order of arrival. Tests therefore look at the list's size or its last
    // element to find the request they just sent.
    for (uint32_t package : {CC_SUBSCRIPTIONS_KPML_EXT, CC_SUBSCRIPTIONS_REMOTECC_EXT}) {
      sub_request_msg_t registration = {};
      registration.subnot_register.event_package = package;
      registration.subnot_register.subs_ind_cb = app_on_indication;
      registration.subnot_register.callback_task = -1;
      registration.subnot_register.term_cb = app_on_term;
      ASSERT_EQ(0, subsmanager_handle_ev_app_subscribe_register(&registration));
    }
    stranger_ = socket(AF_INET, SOCK_DGRAM, 0);
    struct sockaddr_in at = {};
    at.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.3", &at.sin_addr);
    bind(stranger_, reinterpret_cast<struct sockaddr*>(&at), sizeof(at));
  }
  void TearDown() override {
    close(stranger_);
    SubsFixture::TearDown();
  }
  /// The status and Warning of the answer the peer (or the stranger) got.
  std::pair<int, std::string> answer_of(int fd = -1) {
    // Each call consumes one message, so answers must be read in the order they were provoked; one
    // left unread would be taken for the answer to the next request. With no descriptor the peer's
    // next message is read, otherwise the given socket's.
    std::string text = fd == -1 ? next() : recv_datagram(fd, 1000);
    return {status_of(text), header_of(text, "Warning")};
  }
  int stranger_ = -1;
};

// ---- refusals ----

TEST_F(SubsIncoming, RequestsThatAreRefusedAndHow) {
  // The status is compared in each row, but an empty warning means that the Warning header is not
  // checked, as in the 489 rows. The name is more than a label: the "no Contact" row is picked out
  // by it below.
  struct Case {
    const char* name;
    const char* method;
    std::string headers;
    std::string body;
    const char* content_type;
    int status;
    const char* warning;
  } cases[] = {
      {"unsupported package", "SUBSCRIBE", "Event: message-summary\r\n", "", "", 489, ""},
      {"no application for presence", "SUBSCRIBE", "Event: presence\r\n", "", "", 489, ""},
      {"no Event in a SUBSCRIBE", "SUBSCRIBE", "", "", "", 489, ""},
      {"REFER with a body that is no request", "REFER", "Refer-To: <cid:1@srv>\r\n", "x=1", "text/html", 400,
       "399 Bad Request - 'Malformed/Missing SIP CONTENT TYPE field'"},
      {"configuration with another Content-ID", "REFER",
       "Refer-To: <cid:1@srv>\r\nContent-Id: <nobody@srv>\r\nRequire: norefersub\r\n",
       "<device><kpml>3</kpml></device>", "application/x-kestrava-config+xml", 400,
       "399 Bad Request - 'Invalid Content-Id field'"},
      // Refused by the dispatch, which names the repeated single-valued header.
      {"two Refer-To", "REFER", "Refer-To: <cid:1@srv>\r\nRefer-To: <cid:2@srv>\r\n",
       rcc_body("<holdreq>" + dialog_ids("dialogid", "x@y") + "</holdreq>"), kRccType, 400,
       "399 Bad Request - 'Repeated Refer-To header'"},
      {"no Refer-To", "REFER", "", rcc_body("<holdreq>" + dialog_ids("dialogid", "x@y") + "</holdreq>"), kRccType,
       400, "399 Bad Request - 'Malformed Refer-To Header'"},
      {"no Contact", "SUBSCRIBE", "Event: kpml\r\n", "", "", 400, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string headers = c.headers;
    // A new Call-ID for each row, refused-1@srv, refused-2@srv and so on, keeps a request from
    // being taken for a repeat or a later request of the row before, since all of them use CSeq 1.
    std::string call_id = "refused-" + std::to_string(++n) + "@srv";
    // This request is written out by hand because it has to lack a Contact header. It names kpml,
    // a registered package, so that the 400 cannot be confused with the 489 for an unsupported
    // event. The row's own headers field is not used here, so a change of event must be made in
    // the text below.
    if (std::string(c.name) == "no Contact") {
      std::string text = std::string("SUBSCRIBE sip:1001@127.0.0.1:${port} SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:${peer};branch=z9hG4bKnc\r\n") +
                         "From: <sip:srv@127.0.0.1>;tag=a\r\nTo: <sip:1001@127.0.0.1>\r\nCall-ID: " + call_id +
                         "\r\nCSeq: 1 SUBSCRIBE\r\nEvent: kpml\r\nContent-Length: 0\r\n\r\n";
      send(text);
    } else {
      server_request(c.method, call_id, 1, headers, c.body, c.content_type);
    }
    auto got = answer_of();
    EXPECT_EQ(c.status, got.first);
    if (c.warning[0]) {
      EXPECT_EQ(c.warning, got.second);
    }
    // The list is not cleared between rows, so one refused request that leaked through to the
    // application would also fail the rows after it.
    EXPECT_TRUE(app().indications.empty());
  }
  EXPECT_EQ(0u, gSubsCounters.incomingSubscriptions);
}

TEST_F(SubsIncoming, OnlyTheServerOrAMatchingDialogMayAsk) {
  // A stranger's SUBSCRIBE, REFER with a request and configuration REFER are all refused 481.
  server_request("SUBSCRIBE", "s1@stranger", 1, "Event: kpml\r\n", "", "", stranger_);
  // The answer is read from the stranger's own socket, which also shows that the refusal goes back
  // to the sender and not to the configured server.
  EXPECT_EQ(481, answer_of(stranger_).first);
  server_request("REFER", "s2@stranger", 1, "Refer-To: <cid:1@srv>\r\n",
                 rcc_body("<holdreq>" + dialog_ids("dialogid", "x@y") + "</holdreq>"), kRccType, stranger_);
  EXPECT_EQ(481, answer_of(stranger_).first);
  server_request("REFER", "s3@stranger", 1,
                 "Refer-To: <cid:reg-1@dev>\r\nContent-Id: <reg-1@dev>\r\nRequire: norefersub\r\n",
                 "<device><kpml>0</kpml></device>", "application/x-kestrava-config+xml", stranger_);
  EXPECT_EQ(481, answer_of(stranger_).first);
  EXPECT_TRUE(app().indications.empty());
  // The server may; a refresh is in the subscription's dialog.
  server_request("SUBSCRIBE", "k1@srv", 1, "Event: kpml\r\nExpires: 300\r\n");
  ASSERT_EQ(1u, app().indications.size());
  uint32_t id = app().indications[0].msg.sub_id;
  // The 200 is sent only once the application has answered the indication, so this response has to
  // come before the read of the peer's next message. The duration given here, 300, is what the
  // peer sees in Expires.
  sub_request_msg_t ack = {};
  ack.subscribe_ack.sub_id = static_cast<int32_t>(id);
  ack.subscribe_ack.response_code = 200;
  ack.subscribe_ack.duration = 300;
  ASSERT_EQ(0, subsmanager_handle_ev_app_subscribe_response(&ack));
  std::string ok = next();
  EXPECT_EQ(200, status_of(ok));
  EXPECT_EQ("300", header_of(ok, "Expires"));
  // The tag the stack put in the To of its 200 completes the dialog. The server must repeat it as
  // the To tag of later requests, so it is kept for the refresh and for the replay below.
  std::string our_tag = param(header_of(ok, "To"), "tag");
  ASSERT_FALSE(our_tag.empty());
  // A refresh must be in the subscription's dialog: our tag as To tag.
  server_request("SUBSCRIBE", "k1@srv", 2, "Event: kpml\r\nExpires: 300\r\n", "", "", -1, "srv-tag", "forged");
  EXPECT_EQ(481, answer_of().first) << "a refresh with a foreign To tag";
  server_request("SUBSCRIBE", "k1@srv", 3, "Event: kpml\r\nExpires: 300\r\n", "", "", -1, "srv-tag", our_tag);
  // CSeq 3 leaves 2 to the forged refresh. The indication count goes from 1 to 2, while the
  // counter of incoming subscriptions stays at 1, because a refresh extends the existing
  // subscription and does not open another.
  EXPECT_EQ(2u, app().indications.size()) << "the refresh reaches the application";
  EXPECT_EQ(1u, gSubsCounters.incomingSubscriptions);
  // (An equal CSeq is a retransmission, which the reliable-delivery store absorbs.)
  server_request("SUBSCRIBE", "k1@srv", 1, "Event: kpml\r\nExpires: 300\r\n", "", "", -1, "srv-tag", our_tag);
  // The replay has the right tags but CSeq 1, below the 3 of the accepted refresh. The application
  // has not answered that refresh, so the 500 is the next message the peer receives.
  auto replay = answer_of();
  EXPECT_EQ(500, replay.first) << "a CSeq not above the last";
  EXPECT_EQ("399 Bad Request - 'Error in Cseq field'", replay.second);
}

TEST_F(SubsIncoming, KpmlNamingACallMustCarryThatCallsTags) {
  // A call is faked by filling a record directly. The stack finds it by Call-ID and compares the
  // tags; gsm_id 7 is the number the application should then be given.
  sip_ccb_rec_t* call = ccb(0);
  sstrncpy(call->sip_call_id, "call-7@far", sizeof(call->sip_call_id));
  call->from_tag = STRLIB_UPDATE(call->from_tag, "ft");
  call->to_tag = STRLIB_UPDATE(call->to_tag, "tt");
  call->gsm_id = 7;
  call->dn_line = 1;
  // The two tags are accepted in either order, since the server may describe the call from either
  // end. One wrong tag, absent tags or an unknown Call-ID lead to refusal.
  struct Case {
    const char* event;
    bool taken;
  } cases[] = {
      {"kpml;call-id=call-7@far;from-tag=ft;to-tag=tt", true},
      {"kpml;call-id=call-7@far;from-tag=tt;to-tag=ft", true},
      {"kpml;call-id=call-7@far;from-tag=ft;to-tag=wrong", false},
      {"kpml;call-id=call-7@far", false},
      {"kpml;call-id=none@far;from-tag=ft;to-tag=tt", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // Indications pile up over the cases, so each is judged against the count before it: the
    // second case goes from 1 to 2, and the third must stay at 2.
    size_t before = app().indications.size();
    server_request("SUBSCRIBE", "kpml-" + std::to_string(++n) + "@srv", 1, std::string("Event: ") + c.event + "\r\n");
    EXPECT_EQ(c.taken ? before + 1 : before, app().indications.size());
    if (c.taken) {
      EXPECT_EQ(7, app().indications.back().msg.call_id);
      EXPECT_EQ(nullptr, scb(app().indications.back().msg.sub_id)->ccb) << "named, not linked";
    } else {
      EXPECT_EQ(481, answer_of().first);
    }
  }
  // The record is shared state of the stack, so the faked call is removed at the end. Its
  // contents, including the two tag strings, are released before the record is set up again as
  // idle.
  sip_sm_ccb_free_contents(call);
  sip_sm_ccb_init(call, 0, 1, SIP_STATE_IDLE);
}

TEST_F(SubsIncoming, EndedSubscriptionIsNotTakenAgain) {
  server_request("SUBSCRIBE", "gone@srv", 1, "Event: kpml\r\n");
  ASSERT_EQ(1u, app().indications.size());
  // The application ends the subscription at once, without having answered the SUBSCRIBE. The
  // Call-ID must still be recognised afterwards: the second request, with a higher CSeq, gets 481
  // and does not open a fresh subscription.
  sub_request_msg_t term = {};
  term.subscribe_term.sub_id = static_cast<int32_t>(app().indications[0].msg.sub_id);
  term.subscribe_term.immediate = 1;
  ASSERT_EQ(0, subsmanager_handle_ev_app_subscription_terminated(&term));
  server_request("SUBSCRIBE", "gone@srv", 2, "Event: kpml\r\n");
  auto got = answer_of();
  EXPECT_EQ(481, got.first);
  EXPECT_EQ("399 Bad Request - 'Subscription Terminated'", got.second);
  EXPECT_EQ(1u, app().indications.size());
}

// ---- what the applications get ----

TEST_F(SubsIncoming, SubscribeWithoutExpiresLastsAnHourAndTheAnswerEchoesRecordRoute) {
  server_request("SUBSCRIBE", "k2@srv", 1, "Event: kpml\r\nRecord-Route: <sip:127.0.0.1:${peer};lr>\r\n");
  ASSERT_EQ(1u, app().indications.size());
  // This is a reference into the list of indications, valid only while nothing is added to it. The
  // test sends no further SUBSCRIBE, so it holds to the end.
  const subs_app_msg_t& ind = app().indications[0].msg;
  EXPECT_EQ(3600u, ind.word3);
  EXPECT_EQ(3600, ind.u.subs_ind.duration);
  EXPECT_EQ(-1, ind.request_id);
  EXPECT_EQ(1, ind.line) << "the Request-URI names line 1";
  sub_request_msg_t ack = {};
  ack.subscribe_ack.sub_id = static_cast<int32_t>(ind.sub_id);
  ack.subscribe_ack.response_code = 200;
  ack.subscribe_ack.duration = 3600;
  ASSERT_EQ(0, subsmanager_handle_ev_app_subscribe_response(&ack));
  std::string ok = next();
  EXPECT_NE(std::string::npos, header_of(ok, "Record-Route").find(";lr>"));
  // The first NOTIFY follows the route and carries CSeq 1000, the next 1001.
  for (uint32_t cseq : {1000u, 1001u}) {
    // The answer at the end of each round matters: a NOTIFY handed over while the previous one is
    // unanswered is queued and returns -2 instead of 0, which would fail the assertion in the
    // second round.
    sub_request_msg_t notify = {};
    notify.notify.sub_id = static_cast<int32_t>(ind.sub_id);
    notify.notify.notify_result_cb = app_on_notify_result;
    notify.notify.callback_task = -1;
    ASSERT_EQ(0, subsmanager_handle_ev_app_notify(&notify));
    std::string sent_notify = next_request("NOTIFY");
    EXPECT_EQ(std::to_string(cseq) + " NOTIFY", header_of(sent_notify, "CSeq"));
    EXPECT_NE(std::string::npos, header_of(sent_notify, "Route").find(";lr>"));
    EXPECT_EQ("active; expires=3600", header_of(sent_notify, "Subscription-State"));
    answer(200);
  }
}

TEST_F(SubsIncoming, ReferKeepsTheRouteSetAndAnImmediateEndStillSendsTheQueuedNotify) {
  server_request("REFER", "rcc-route@srv", 1,
                 "Refer-To: <cid:1@srv>\r\nRecord-Route: <sip:127.0.0.1:${peer};lr>\r\n",
                 rcc_body("<holdreq>" + dialog_ids("dialogid", "who@far") + "</holdreq>"), kRccType);
  ASSERT_EQ(1u, app().indications.size());
  // The identifier is copied because it is needed after the subscription has ended, to check that
  // its record is gone.
  const uint32_t sub_id = app().indications[0].msg.sub_id;
  sub_request_msg_t ack = {};
  ack.subscribe_ack.sub_id = static_cast<int32_t>(sub_id);
  ack.subscribe_ack.response_code = 202;
  ASSERT_EQ(0, subsmanager_handle_ev_app_subscribe_response(&ack));
  EXPECT_NE(std::string::npos, header_of(next(), "Record-Route").find(";lr>"));
  // The first NOTIFY goes out, the second waits for its answer; the application ends the
  // subscription at once behind them (as remote call control does after its final result).
  sub_request_msg_t notify = {};
  notify.notify.sub_id = static_cast<int32_t>(sub_id);
  notify.notify.notify_result_cb = app_on_notify_result;
  notify.notify.callback_task = -1;
  ASSERT_EQ(0, subsmanager_handle_ev_app_notify(&notify));
  // The first NOTIFY has not been answered yet, so the second is held back. The return value -2
  // reports this and is not a failure.
  EXPECT_EQ(-2, subsmanager_handle_ev_app_notify(&notify)) << "queued";
  sub_request_msg_t term = {};
  term.subscribe_term.sub_id = static_cast<int32_t>(sub_id);
  term.subscribe_term.immediate = 1;
  // Termination is accepted with one NOTIFY outstanding and one queued. The record has to outlive
  // this call: the 200 to CSeq 1000 releases CSeq 1001, and the 200 to that one lets the record
  // go.
  ASSERT_EQ(0, subsmanager_handle_ev_app_subscription_terminated(&term));
  std::string first = next_request("NOTIFY");
  EXPECT_EQ("1000 NOTIFY", header_of(first, "CSeq"));
  EXPECT_NE(std::string::npos, header_of(first, "Route").find(";lr>")) << first;
  answer(200);
  std::string second = next_request("NOTIFY");
  EXPECT_EQ("1001 NOTIFY", header_of(second, "CSeq")) << "the queued NOTIFY was dropped";
  answer(200);
  EXPECT_EQ(nullptr, scb(sub_id)) << "the record ends with the last answer";
}

TEST_F(SubsIncoming, RemoteCallControlRequestsNameTheirCalls) {
  sip_ccb_rec_t* call = ccb(0);
  sstrncpy(call->sip_call_id, "known@far", sizeof(call->sip_call_id));
  call->gsm_id = 21;
  call->dn_line = 2;
  struct Case {
    const char* name;
    std::string request;
    // When set, the call number is only required to be non-zero, because the stack allots a new
    // one for a call it does not know and its value is not fixed. Otherwise call_id is compared
    // exactly, with 0 for a request that names no call, such as a dial.
    bool fresh_call;
    uint16_t call_id;
    uint16_t line;
    // Used as a flag, not as a number: 1 asks for some non-zero consultation call, as a transfer
    // set-up needs a new one, and 0 asks for none. Completing a transfer with an unknown
    // consultation leaves it at 0 and allots nothing.
    uint16_t consult;
  } cases[] = {
      {"hold of a known call", "<holdreq>" + dialog_ids("dialogid", "known@far") + "</holdreq>", false, 21, 2, 0},
      {"hold of an unknown call", "<holdreq>" + dialog_ids("dialogid", "who@far") + "</holdreq>", true, 0, 0, 0},
      {"dial on a line", "<dialcallreq><linenumber>1</linenumber><dialstring>2002</dialstring></dialcallreq>",
       false, 0, 1, 0},
      {"transfer set-up of a known call", "<transfersetupreq>" + dialog_ids("dialogid", "known@far") +
                                              "</transfersetupreq>",
       false, 21, 2, 1},
      {"transfer completion with an unknown consultation",
       "<transfercompletereq>" + dialog_ids("dialogid", "known@far") + dialog_ids("consultdialogid", "who@far") +
           "</transfercompletereq>",
       false, 21, 2, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the list makes element 0 the request of this case. The indications are not cleared,
    // hence the look at the last one further down.
    app().rcc.clear();
    server_request("REFER", "rcc-" + std::to_string(++n) + "@srv", 1, "Refer-To: <cid:1@srv>\r\nRequire: norefersub\r\n",
                   rcc_body(c.request), kRccType);
    ASSERT_EQ(1u, app().rcc.size());
    const rcc_request_rec_t& r = app().rcc[0];
    EXPECT_EQ(c.line, r.line);
    if (c.fresh_call) {
      EXPECT_NE(0, r.call_id);
    } else {
      EXPECT_EQ(c.call_id, r.call_id);
    }
    if (c.consult) {
      EXPECT_NE(0, r.consult_call_id);
    } else {
      EXPECT_EQ(0, r.consult_call_id);
    }
    EXPECT_EQ(1, app().indications.back().msg.norefersub);
  }
  sip_sm_ccb_free_contents(call);
  sip_sm_ccb_init(call, 0, 1, SIP_STATE_IDLE);
}

TEST_F(SubsIncoming, ServiceControlReferIsActedOnAndAnsweredWithoutASubscription) {
  // The queue is captured before the request is sent, so that the message caused by the reset
  // action can be inspected here.
  RecordingQueue ccapp(ccapp_msgq, true);
  server_request("REFER", "svc@srv", 1, "Refer-To: <cid:1@srv>\r\n", "action=reset\r\n", "text/plain");
  EXPECT_EQ(200, answer_of().first);
  bool reset = false;
  for (const auto& posted : ccapp.take()) {
    // Other messages may be on the queue, so the whole list is searched. The command is tested
    // first, and only a feature update has its payload read as one.
    reset |= posted.command == CCAPP_FEATURE_UPDATE &&
             posted.as<ccapp_feature_update_t>().feature_id == DEVICE_FEATURE_RESET;
  }
  EXPECT_TRUE(reset);
  EXPECT_EQ(0, gSubsCounters.incomingSubscriptions);
}

TEST_F(SubsIncoming, ConfigurationReferReachesTheConfigurationApplicationAndIsAnsweredByIt) {
  RecordingQueue misc(misc_app_msgq);
  RecordingQueue ccapp(ccapp_msgq, true);
  // A configuration REFER has to name the phone's registration, so the first registration record
  // is given the Call-ID that both Refer-To and Content-Id carry below.
  sip_ccb_rec_t* registration = ccb(REG_CCB_START);
  sstrncpy(registration->sip_call_id, "reg-1@dev", sizeof(registration->sip_call_id));
  // Starting from 3 makes the later 0 proof that the value came from the body of the REFER.
  set_int(CFGID_kpml, 3);
  server_request("REFER", "cfg@srv", 1, "Refer-To: <cid:reg-1@dev>\r\nContent-Id: <reg-1@dev>\r\nRequire: norefersub\r\n",
                 "<device><kpml>0</kpml></device>", "application/x-kestrava-config+xml");
  auto posted = misc.take();
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ(static_cast<uint32_t>(CONFIGAPP_SUBSCRIBE_IND), posted[0].command);
  subs_app_msg_t indication = posted[0].as<subs_app_msg_t>();
  configapp_process_msg(posted[0].command, &indication);  // what the MiscApp task does
  // Starting at -1 keeps a failed read from passing as the expected 0.
  int kpml = -1;
  config_get_value(CFGID_kpml, &kpml, sizeof(kpml));
  EXPECT_EQ(0, kpml) << "KPML switched off by the server";
  // The 200 results from the configuration application's handling of the indication, so the stack
  // is given turns to run after that step and before the answer is read.
  pump(4);
  EXPECT_EQ(200, answer_of().first);
  EXPECT_EQ(nullptr, scb(indication.sub_id)) << "the one-shot subscription ended at once";
  // Without norefersub in Require the REFER is refused.
  server_request("REFER", "cfg2@srv", 1, "Refer-To: <cid:reg-1@dev>\r\nContent-Id: <reg-1@dev>\r\n",
                 "<device><kpml>2</kpml></device>", "application/x-kestrava-config+xml");
  auto got = answer_of();
  EXPECT_EQ(400, got.first);
  EXPECT_EQ("399 Bad Request - 'Malformed/Missing Require header'", got.second);
  // Emptying the Call-ID undoes the faked registration, so that a later lookup of reg-1@dev does
  // not find this record.
  registration->sip_call_id[0] = '\0';
}

}  // namespace
}  // namespace siptest
