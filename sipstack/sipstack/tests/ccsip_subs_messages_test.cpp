// The messages of the subscription manager and of PUBLISH as golden texts (header order and
// values, with what varies replaced by fixed words), and the rules of their Request-URIs and
// bodies.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "sipstack/ccapp/publish_api.h"
#include "sipstack/sipstack/ccsip_publish.h"
#include "sipstack/sipstack/ccsip_subs_messages.h"
#include "sipstack/sipstack/ccsip_subs_unsolicited.h"
#include "sipstack/sipstack/tests/sip_golden.h"
#include "sipstack/sipstack/tests/subs_fixture.h"
#include "sipstack/src-common/ccinit.h"

namespace siptest {
namespace {

// Reads the file in binary so that the CRLF line ends of SIP survive unchanged on any platform. A
// file that cannot be opened yields an empty string, so a missing golden text shows up as a
// mismatch in expect_golden and not as a read error.
std::string golden(const std::string& name) {
  std::ifstream file(std::string(SPROCALL_SOURCE_DIR) + "/sipstack/sipstack/tests/golden/" + name + ".txt",
                     std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Writes the actual text beside the build for review when a golden text differs.
void expect_golden(const std::string& name, const std::string& actual) {
  // The comparison uses EXPECT, so a mismatch does not stop the calling test, and later golden
  // texts of the same test are still compared and written out. The actual text is written in
  // binary too, which keeps it byte for byte comparable with the golden file.
  std::string expected = golden(name);
  if (expected != actual) {
    std::ofstream(std::string(SPROCALL_BINARY_DIR) + "/golden-" + name + ".txt", std::ios::binary) << actual;
  }
  EXPECT_EQ(expected, actual) << name;
}

// Adds to the subscription fixture what the PUBLISH and golden-text tests share: masking of values
// that change from run to run, collecting publish results from a recorded queue, and building a
// presence publication request.
class SubsMessages : public SubsFixture {
 protected:
  // The fixture's normalise() goes first with the two port numbers, then each pattern masks one
  // generated value. The patterns demand exactly eight hex digits, so a fixed user part such as
  // 1001 or 2002 stays visible in the golden text and is still compared.
  std::string normalised(const std::string& text) {
    std::string out = normalise(text, harness_->local_port(), peer_port_);
    out = std::regex_replace(out, std::regex("[0-9a-f]{8}-[0-9a-f]{8}@127"), "CALLID@127");
    out = std::regex_replace(out, std::regex("cid:[0-9a-f]{8}@"), "cid:CID@");
    // The match stops at a semicolon or a carriage return, so parameters after the branch and the
    // end of the line remain under comparison.
    out = std::regex_replace(out, std::regex("branch=z9hG4bK[^;\r]*"), "branch=z9hG4bKBRANCH");
    out = std::regex_replace(out, std::regex("<[0-9a-f]{8}@127\\.0\\.0\\.1>"), "<CID@127.0.0.1>");
    // PUBLISH numbers its requests across publications (and tests): the order is checked apart.
    out = std::regex_replace(out, std::regex("CSeq: [0-9]+ PUBLISH"), "CSeq: N PUBLISH");
    return out;
  }
  /// The publish results the MiscApp task would have been given.
  std::vector<pub_rsp_msg_t> results(RecordingQueue& queue) {
    // Taking the recorded messages empties the queue, so each call returns what arrived since the
    // call before. Messages with another command are dropped with them. 158 has to equal the
    // callback_msg that dnd_publish() and the publish_terminate() calls hand over.
    std::vector<pub_rsp_msg_t> out;
    for (const auto& posted : queue.take()) {
      if (posted.command == 158) out.push_back(posted.as<pub_rsp_msg_t>());
    }
    return out;
  }
  /// A publication request as do-not-disturb makes it (the body's dnd flag given).
  pub_req_msg_t dnd_publish(int32_t handle, int dnd, int32_t expires = 3600) {
    // Handle 0 asks for a new publication, and any other handle refers to an existing one. A
    // negative dnd leaves event_data null, which makes a request without a body. The tests that
    // pass the request on do not free the body afterwards, as it goes with the request.
    pub_req_msg_t request = {};
    request.pub_handle = handle;
    request.app_handle = 1;
    sstrncpy(request.target, "001b2c3d4e5f", sizeof(request.target));
    request.expires = expires;
    request.event_package = CC_SUBSCRIPTIONS_PRESENCE_EXT;
    request.callback_task = 3;
    request.callback_msg = 158;
    if (dnd >= 0) {
      // The union member that is filled in must agree with type, since the type is what tells a
      // reader of the record which member holds data.
      auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
      body->type = EVT_BODY_PRESENCE;
      body->u.presence.dnd = static_cast<uint8_t>(dnd);
      sstrncpy(body->u.presence.entity, "001b2c3d4e5f", sizeof(body->u.presence.entity));
      request.event_data = body;
    }
    return request;
  }
};

// ---- golden texts ----

TEST_F(SubsMessages, SubscribeOfAPresenceTarget) {
  sub_request_msg_t request = subscribe_request(CC_SUBSCRIPTIONS_PRESENCE_EXT, "2002", 3600, 1);
  sstrncpy(request.subscribe.subscriber, "1001", sizeof(request.subscribe.subscriber));
  ASSERT_EQ(0, subsmanager_handle_ev_app_subscribe(&request));
  expect_golden("subscribe", normalised(next_request("SUBSCRIBE")));
}

// ---- Request-URIs of SUBSCRIBE and PUBLISH targets ----

TEST(SubsTargetUri, ABareUserGetsTheSchemeAndTheServerAndAWholeUriStandsAsItIs) {
  zpr_ip_addr_t server = ip_addr_invalid;
  server.type = ZPR_IP_ADDR_IPV4;
  server.u.ip4 = 0x7f000001;
  // The rows separate two decisions. A missing scheme is put in front, and the server's address is
  // added when the target has neither scheme nor host. The scheme counts in either case of letters
  // and needs its colon, so "sipuser" is an ordinary user name. An empty target gives the server
  // alone, without an @.
  const struct {
    const char* target;
    const char* uri;
  } cases[] = {
      {"2002", "sip:2002@127.0.0.1"},
      {"2002@pbx.example.test", "sip:2002@pbx.example.test"},
      {"sip:2002@pbx.example.test", "sip:2002@pbx.example.test"},
      {"SIP:2002@pbx.example.test;user=phone", "SIP:2002@pbx.example.test;user=phone"},
      {"sips:2002@pbx.example.test", "sips:2002@pbx.example.test"},
      {"sip:pbx.example.test", "sip:pbx.example.test"},
      {"", "sip:127.0.0.1"},
      {"sipuser", "sip:sipuser@127.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(sm_target_uri(c.target, server), c.uri);
  }
  // Pins the length limit: the 604 characters of this URI come back cut to 511, not refused and
  // not in full.
  EXPECT_EQ(sm_target_uri(("sip:" + std::string(600, 'a')).c_str(), server).size(), 511u);
}

TEST_F(SubsMessages, BusyLampTargetWrittenAsAUriIsSubscribedAsItStands) {
  sub_request_msg_t request =
      subscribe_request(CC_SUBSCRIPTIONS_PRESENCE_EXT, "sip:2002@pbx.example.test", 3600, 1);
  ASSERT_EQ(0, subsmanager_handle_ev_app_subscribe(&request));
  // The request line and the To header are checked apart, because both are made from the target.
  // Neither may gain a second scheme or the server's address when the target is already a URI.
  const std::string subscribe = next_request("SUBSCRIBE");
  EXPECT_EQ(subscribe.substr(0, subscribe.find("\r\n")), "SUBSCRIBE sip:2002@pbx.example.test SIP/2.0");
  EXPECT_EQ(header_of(subscribe, "To"), "<sip:2002@pbx.example.test>");
}

TEST_F(SubsMessages, ReferOfARemoteCallControlRequestWithoutSubscription) {
  sub_request_msg_t request = subscribe_request(CC_SUBSCRIPTIONS_REMOTECC_EXT, "", 60, 2);
  // The remote call control package goes out as a REFER and not as a SUBSCRIBE, which is why the
  // message is awaited under that method below. The target is empty here, so the Request-URI has
  // no user to take from it.
  request.subscribe.norefersub = 1;
  auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  body->type = EVT_BODY_REMOTECC_REQUEST;
  body->u.rcc_request.rcc_request_type = RCC_SOFTKEY_EVENT_MSG_SENT;
  sstrncpy(body->u.rcc_request.softkeyeventmsg.softkeyevent, "Select",
           sizeof(body->u.rcc_request.softkeyeventmsg.softkeyevent));
  request.subscribe.event_data = body;
  ASSERT_EQ(0, subsmanager_handle_ev_app_subscribe(&request));
  expect_golden("subscribe_refer", normalised(next_request("REFER")));
}

TEST_F(SubsMessages, NotifyAndAnswerOfTheServersSubscription) {
  // The registration has to come first: the server's SUBSCRIBE is delivered through its
  // subs_ind_cb, and that indication is where the test learns the sub_id needed for both the
  // answer and the NOTIFY.
  sub_request_msg_t registration = {};
  registration.subnot_register.event_package = CC_SUBSCRIPTIONS_KPML_EXT;
  registration.subnot_register.subs_ind_cb = app_on_indication;
  registration.subnot_register.callback_task = -1;
  ASSERT_EQ(0, subsmanager_handle_ev_app_subscribe_register(&registration));
  server_request("SUBSCRIBE", "kpml-g@srv", 7, "Event: kpml\r\nExpires: 600\r\n");
  ASSERT_EQ(1u, app().indications.size());
  uint32_t id = app().indications[0].msg.sub_id;
  // The answer is read from the socket before the NOTIFY is requested, so next() can take the next
  // message without naming a method.
  sub_request_msg_t ack = {};
  ack.subscribe_ack.sub_id = static_cast<int32_t>(id);
  ack.subscribe_ack.response_code = 200;
  ack.subscribe_ack.duration = 600;
  ASSERT_EQ(0, subsmanager_handle_ev_app_subscribe_response(&ack));
  expect_golden("subscribe_response", normalised(next()));
  auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  body->type = EVT_BODY_KPML_RESPONSE;
  sstrncpy(body->u.kpml_response.version, "1.0", sizeof(body->u.kpml_response.version));
  sstrncpy(body->u.kpml_response.code, "200", sizeof(body->u.kpml_response.code));
  sstrncpy(body->u.kpml_response.text, "OK", sizeof(body->u.kpml_response.text));
  sstrncpy(body->u.kpml_response.digits, "5", sizeof(body->u.kpml_response.digits));
  sub_request_msg_t notify = {};
  notify.notify.sub_id = static_cast<int32_t>(id);
  notify.notify.notify_result_cb = app_on_notify_result;
  notify.notify.event_data = body;
  notify.notify.callback_task = -1;
  ASSERT_EQ(0, subsmanager_handle_ev_app_notify(&notify));
  expect_golden("sub_notify", normalised(next_request("NOTIFY")));
}

TEST_F(SubsMessages, UnsolicitedNotifyOfALine) {
  auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  body->type = EVT_BODY_ALARM_RAW;
  // The raw data is a block of its own beside the body record. Six bytes hold "alarm" and its
  // terminating zero, while length counts the five characters that belong in the message.
  body->u.raw.data = static_cast<char*>(zpr_malloc(6));
  memcpy(body->u.raw.data, "alarm", 6);
  body->u.raw.length = 5;
  sub_notify_req_t request = {};
  request.event_package = CC_SUBSCRIPTIONS_DIALOG_EXT;
  request.event_data = body;
  ASSERT_EQ(0, subsmanager_handle_ev_app_unsolicited_notify(&request, 1));
  expect_golden("unsolicited_notify", normalised(next_request("NOTIFY")));
}

TEST_F(SubsMessages, PublishOfDoNotDisturb) {
  // The recording has to be in place before the first answer arrives, because the results are
  // posted to this queue and read back from it.
  RecordingQueue misc(misc_app_msgq);
  pub_req_msg_t request = dnd_publish(0, 1);
  ASSERT_EQ(0, publish_handle_ev_app_publish(&request));
  std::string first = next_request("PUBLISH");
  expect_golden("publish", normalised(first));
  answer(200, "Expires: 3600\r\nSIP-ETag: etag-1\r\n");
  auto got = results(misc);
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(200, got[0].resp_code);
  EXPECT_EQ(1, got[0].app_handle);
  // The handle reported in the result is the key of the publication's record. The application has
  // no other way to name the publication in a later change or removal.
  sip_pcb_rec_t* pcb = publish_find_pcb(static_cast<uint32_t>(got[0].pub_handle));
  ASSERT_NE(nullptr, pcb);
  // The refresh: If-Match, no body.
  set_int(CFGID_timerSubscribeDelta, 3600);
  // With the delta raised to the 3600 seconds just granted, the publication counts as due on the
  // first tick, so the test need not run the clock. The delta goes back to 5 straight afterwards
  // so that it does not affect what follows.
  publish_handle_periodic_timer_expire();
  set_int(CFGID_timerSubscribeDelta, 5);
  std::string refresh = next_request("PUBLISH");
  expect_golden("publish_refresh", normalised(refresh));
  // normalised() masks the PUBLISH sequence number, so the golden texts cannot show its order.
  // That the refresh is exactly one higher is checked here on the raw messages.
  EXPECT_EQ(atoi(header_of(first, "CSeq").c_str()) + 1, atoi(header_of(refresh, "CSeq").c_str()));
  answer(200, "Expires: 3600\r\nSIP-ETag: etag-2\r\n");
  ASSERT_EQ(1u, results(misc).size());
  // A reset reports one result for the end of all publications and leaves no record behind.
  publish_reset();
  auto ended = results(misc);
  ASSERT_EQ(1u, ended.size());
  EXPECT_EQ(PUBLISH_RESULT_ALL_ENDED, ended[0].resp_code);
  EXPECT_EQ(0, publish_pcb_count());
}

// ---- Request-URIs of NOTIFYs ----

TEST_F(SubsMessages, NotifyGoesToTheSubscribersContactWithoutItsPassword) {
  sub_request_msg_t registration = {};
  registration.subnot_register.event_package = CC_SUBSCRIPTIONS_KPML_EXT;
  registration.subnot_register.subs_ind_cb = app_on_indication;
  registration.subnot_register.callback_task = -1;
  ASSERT_EQ(0, subsmanager_handle_ev_app_subscribe_register(&registration));
  // The Contact carries a password, a port and a parameter together, so the test can tell that
  // just the password is left out and the other parts are kept. The expected request line below
  // shows ${peer} replaced by the peer's port.
  std::string text = "SUBSCRIBE sip:1001@127.0.0.1:${port} SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:${peer};branch=z9hG4bKpw\r\n"
                     "From: <sip:srv@127.0.0.1>;tag=a\r\nTo: <sip:1001@127.0.0.1>\r\nCall-ID: pw@srv\r\n"
                     "CSeq: 1 SUBSCRIBE\r\nContact: <sip:srv:s3cret@127.0.0.1:${peer};user=phone>\r\n"
                     "Event: kpml\r\nMax-Forwards: 70\r\nContent-Length: 0\r\n\r\n";
  send(text);
  ASSERT_EQ(1u, app().indications.size());
  sub_request_msg_t notify = {};
  notify.notify.sub_id = static_cast<int32_t>(app().indications[0].msg.sub_id);
  notify.notify.notify_result_event = 1;
  notify.notify.callback_task = -1;
  notify.notify.notify_result_cb = app_on_notify_result;
  ASSERT_EQ(0, subsmanager_handle_ev_app_notify(&notify));
  std::string sent = next_request("NOTIFY");
  std::string line = sent.substr(0, sent.find("\r\n"));
  EXPECT_EQ("NOTIFY sip:srv@127.0.0.1:" + std::to_string(peer_port_) + ";user=phone SIP/2.0", line);
  // Searches the whole message, not just the request line, so the password may not appear in a
  // header or the body either.
  EXPECT_EQ(std::string::npos, sent.find("s3cret"));
}

// ---- PUBLISH ----

TEST_F(SubsMessages, ModificationWhileTheFirstIsOutstandingWaitsAndOnlyItsAnswerIsReported) {
  RecordingQueue misc(misc_app_msgq);
  pub_req_msg_t first = dnd_publish(0, 1);
  ASSERT_EQ(0, publish_handle_ev_app_publish(&first));
  std::string published = next_request("PUBLISH");
  // No result has been reported yet, so the handle is not known from a message and is looked up by
  // trying 1 to 99. The loop stops at the first hit, and 0 stands for not found.
  uint32_t handle = 0;
  for (uint32_t h = 1; h < 100 && !handle; ++h) {
    if (publish_find_pcb(h)) handle = h;
  }
  ASSERT_NE(0u, handle);
  // The change has expires 0 but also a body, the same form publish_update() posts. It is the body
  // that sets it apart from a removal, which has expires 0 and none.
  pub_req_msg_t change = dnd_publish(static_cast<int32_t>(handle), 0, 0);
  // -2 means the request was accepted but waits behind the outstanding PUBLISH. The short wait
  // below confirms that nothing is sent for it yet.
  EXPECT_EQ(-2, publish_handle_ev_app_publish(&change));
  EXPECT_TRUE(next(10).empty());
  // answer() replies to the message in last_, and the next() above may have replaced it. The first
  // PUBLISH is put back so that the 200 belongs to it.
  last_ = published;
  answer(200, "Expires: 3600\r\nSIP-ETag: e1\r\n");
  // The first answer produces no result because a newer change is waiting. That change is sent at
  // once and has to carry the entity tag from this very answer, so the order of storing the tag
  // and sending matters.
  EXPECT_TRUE(results(misc).empty());
  std::string second = next_request("PUBLISH");
  EXPECT_EQ("e1", header_of(second, "SIP-If-Match"));
  EXPECT_NE(std::string::npos, second.find(":available/>"));
  answer(200, "Expires: 3600\r\nSIP-ETag: e2\r\n");
  auto got = results(misc);
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(200, got[0].resp_code);
}

TEST_F(SubsMessages, EveryPublishHasAFreshCallIdTagAndTheNextCSeq) {
  RecordingQueue misc(misc_app_msgq);
  pub_req_msg_t first = dnd_publish(0, 1);
  ASSERT_EQ(0, publish_handle_ev_app_publish(&first));
  std::string one = next_request("PUBLISH");
  answer(200, "Expires: 3600\r\nSIP-ETag: e1\r\n");
  // at(0) throws when no result has come, which ends the test there and avoids reading past the
  // end of an empty vector.
  int32_t handle = results(misc).at(0).pub_handle;
  pub_req_msg_t change = dnd_publish(handle, 0);
  ASSERT_EQ(0, publish_handle_ev_app_publish(&change));
  std::string two = next_request("PUBLISH");
  // Each PUBLISH is a request outside any dialog, so Call-ID and From tag must differ between the
  // two, while the sequence number goes on from one to the next.
  EXPECT_NE(header_of(one, "Call-ID"), header_of(two, "Call-ID"));
  EXPECT_NE(param(header_of(one, "From"), "tag"), param(header_of(two, "From"), "tag"));
  int cseq_one = atoi(header_of(one, "CSeq").c_str());
  EXPECT_EQ(std::to_string(cseq_one + 1) + " PUBLISH", header_of(two, "CSeq"));
}

TEST_F(SubsMessages, RemovalEndsThePublicationAndALaterChangeGets1001) {
  RecordingQueue misc(misc_app_msgq);
  pub_req_msg_t first = dnd_publish(0, 1);
  ASSERT_EQ(0, publish_handle_ev_app_publish(&first));
  next_request("PUBLISH");
  answer(200, "Expires: 3600\r\nSIP-ETag: e1\r\n");
  int32_t handle = results(misc).at(0).pub_handle;
  ASSERT_EQ(0, publish_terminate(handle, CC_SUBSCRIPTIONS_PRESENCE_EXT, 3, 158));
  // publish_terminate() just posts a message to the SIP task's queue, so the task needs some turns
  // before the removal reaches the socket. The direct handler calls in the other tests need no
  // such step.
  pump(4);
  std::string removal = next_request("PUBLISH");
  EXPECT_EQ("0", header_of(removal, "Expires"));
  EXPECT_EQ("0", header_of(removal, "Content-Length"));
  EXPECT_EQ("e1", header_of(removal, "SIP-If-Match"));
  answer(200);
  EXPECT_EQ(200, results(misc).at(0).resp_code);
  EXPECT_EQ(nullptr, publish_find_pcb(static_cast<uint32_t>(handle)));
  pub_req_msg_t later = dnd_publish(handle, 1);
  // The record went away with the answered removal, so the old handle finds nothing. The caller
  // learns it twice, from the return value and from a posted result.
  EXPECT_EQ(-1, publish_handle_ev_app_publish(&later));
  auto got = results(misc);
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(PUBLISH_RESULT_NO_PCB, got[0].resp_code);
}

TEST_F(SubsMessages, IntervalTooBriefIsFollowedWithMinExpires) {
  RecordingQueue misc(misc_app_msgq);
  pub_req_msg_t first = dnd_publish(0, 1, 900);
  ASSERT_EQ(0, publish_handle_ev_app_publish(&first));
  EXPECT_EQ("900", header_of(next_request("PUBLISH"), "Expires"));
  answer(423, "Min-Expires: 1800\r\n");
  std::string again = next_request("PUBLISH");
  EXPECT_EQ("1800", header_of(again, "Expires"));
  // A 423 that names a usable Min-Expires is handled inside: 900 is raised to 1800 and the request
  // repeated, without a result for the application.
  EXPECT_TRUE(results(misc).empty());
  answer(423);  // no Min-Expires: nothing to follow
  auto got = results(misc);
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(PUBLISH_RESULT_SEND_FAILED, got[0].resp_code);
  EXPECT_EQ(0, publish_pcb_count());
}

TEST_F(SubsMessages, ChallengeIsAnsweredOnceAndSilenceEndsIn408) {
  RecordingQueue misc(misc_app_msgq);
  set_int(CFGID_sipRetx, 2);
  pub_req_msg_t first = dnd_publish(0, 1);
  ASSERT_EQ(0, publish_handle_ev_app_publish(&first));
  next_request("PUBLISH");
  answer(401, "WWW-Authenticate: Digest realm=\"test\", nonce=\"n1\", algorithm=MD5\r\n");
  std::string with = next_request("PUBLISH");
  // The uri of the digest must equal the Request-URI of the PUBLISH, as the server computes its
  // hash over it.
  EXPECT_NE(std::string::npos, header_of(with, "Authorization").find("uri=\"sip:001b2c3d4e5f@127.0.0.1\""));
  // No answer any more: two resends, then 408.
  std::vector<std::string> sent = run_clock(500 + 1000 + 2000 + 10);
  EXPECT_EQ(2u, sent.size());
  // The resends fall 500 and 1500 ms after the request, and the wait ends 2000 ms after the second
  // one, at 3500. The extra 10 ms take the clock safely past that point.
  auto got = results(misc);
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(PUBLISH_RESULT_TIMEOUT, got[0].resp_code);
}

TEST_F(SubsMessages, PublishApiPostsToTheSipTaskAndFreesTheBodyWhenItCannot) {
  // Records what would reach the SIP task, so the messages of the API are examined without being
  // processed.
  RecordingQueue sip(sip_msgq);
  auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  body->type = EVT_BODY_PRESENCE;
  ASSERT_EQ(0, publish_update(9, CC_SUBSCRIPTIONS_PRESENCE_EXT, body, 3, 158));
  ASSERT_EQ(0, publish_terminate(9, CC_SUBSCRIPTIONS_PRESENCE_EXT, 3, 158));
  auto posted = sip.take();
  ASSERT_EQ(2u, posted.size());
  EXPECT_EQ(111u, posted[0].command);
  pub_req_msg_t update = posted[0].as<pub_req_msg_t>();
  EXPECT_EQ(9, update.pub_handle);
  EXPECT_EQ(0, update.expires);
  // The same pointer comes through, so the body is passed on and not copied. The receiver owns it
  // from then on, and as no SIP task handles the message here, the test frees it.
  EXPECT_EQ(body, update.event_data);
  free_event_data(update.event_data);
  pub_req_msg_t removal = posted[1].as<pub_req_msg_t>();
  EXPECT_EQ(0, removal.expires);
  EXPECT_EQ(nullptr, removal.event_data);
  // The queue is put back at the end, because it is a global that the recording and later tests
  // rely on.
  zprMsgQueue_t saved = sip_msgq;
  sip_msgq = nullptr;  // the post fails: the body is released, not lost (LeakSanitizer would tell)
  auto* lost = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  // After a failed post publish_update() has already released the body, so the caller must not use
  // or free it whatever the return value is.
  EXPECT_EQ(1, publish_update(9, CC_SUBSCRIPTIONS_PRESENCE_EXT, lost, 3, 158));
  sip_msgq = saved;
}

}  // namespace
}  // namespace siptest
