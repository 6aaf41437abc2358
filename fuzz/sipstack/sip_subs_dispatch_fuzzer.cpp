// Received datagrams through the SIP task's dispatch into the subscription manager: SUBSCRIBE,
// NOTIFY, REFER and BYE from the call-control server at 127.0.0.1, with key-press and remote
// call control taken by recording applications that release what they are given. Before every
// input the device has a call (Call-ID "fuzz-call@127.0.0.1", tags "far-fuzz" and "dev-fuzz")
// and a dialog subscription of its own (Call-ID "fuzz-sub@127.0.0.1", From tag "dev-sub") whose
// SUBSCRIBE is unanswered, so that in-dialog requests and NOTIFYs reach their handlers;
// afterwards every subscription and call ends again, so that no input leaks into the next.
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/sipstack/sip_fuzz_quiet.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/sipstack/ccsip_subsmanager.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/sipstack/tests/fakes/cc_driver.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/testsupport/sip_stack_harness.h"

namespace sipfake {
void clear() {}
}  // namespace sipfake

namespace {

const char kSubCallId[] = "fuzz-sub@127.0.0.1";

struct World {
  int peer = -1;
  uint16_t peer_port = 0;
  std::unique_ptr<siptest::Harness> harness;
  std::unique_ptr<siptest::CcDriver> driver;
};

const char kInvite[] =
    "INVITE sip:1001@127.0.0.1 SIP/2.0\r\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bKfuzzinvite\r\n"
    "From: <sip:2002@127.0.0.1>;tag=far-fuzz\r\n"
    "To: <sip:1001@127.0.0.1>\r\n"
    "Call-ID: fuzz-call@127.0.0.1\r\n"
    "CSeq: 1 INVITE\r\n"
    "Contact: <sip:2002@127.0.0.1:5060>\r\n"
    "Content-Type: application/sdp\r\n"
    "Content-Length: 111\r\n\r\n"
    "v=0\r\no=f 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio 30000 RTP/AVP 0\r\n"
    "a=rtpmap:0 PCMU/8000\r\n";

// The applications take each body and release it: what the manager hands over is theirs.
void take_notify(subs_app_msg_t* msg) {
  free_event_data(msg->u.notify_ind.event_data);
  msg->u.notify_ind.event_data = nullptr;
}
void take_indication(subs_app_msg_t* msg) {
  free_event_data(msg->u.subs_ind.event_data);
  msg->u.subs_ind.event_data = nullptr;
}
void ignore(subs_app_msg_t*) {}

void pump(World& world) {
  for (int i = 0; i < 4; ++i) {
    world.driver->poll();
    while (zprGetDepth(world.harness->queue()) > 0) world.harness->cycles(1);
  }
  while (!siptest::recv_datagram(world.peer, 0).empty()) {
  }
}

void deliver(World& world, const uint8_t* data, size_t size) {
  if (size > 65535) return;
  void* buffer = zprGetBuffer(static_cast<uint32_t>(size ? size : 1));
  if (!buffer) return;
  memcpy(buffer, data, size);
  struct sockaddr_storage source = {};
  auto* v4 = reinterpret_cast<struct sockaddr_in*>(&source);
  v4->sin_family = AF_INET;
  v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  v4->sin_port = htons(world.peer_port);
  SIPTaskProcessUDPMessage(buffer, static_cast<uint16_t>(size), &source);
  pump(world);
}

World& world() {
  static World* instance = [] {
    auto* w = new World;
    w->peer = siptest::udp_socket();
    w->peer_port = siptest::bound_port(w->peer);
    w->harness = std::make_unique<siptest::Harness>(2, w->peer_port);
    w->driver = std::make_unique<siptest::CcDriver>();
    w->driver->set_auto_answer(true);
    w->harness->start();
    pump(*w);
    for (uint32_t package : {CC_SUBSCRIPTIONS_KPML_EXT, CC_SUBSCRIPTIONS_REMOTECC_EXT}) {
      sub_request_msg_t registration = {};
      registration.subnot_register.event_package = package;
      registration.subnot_register.subs_ind_cb = take_indication;
      registration.subnot_register.callback_task = -1;
      registration.subnot_register.term_cb = ignore;
      subsmanager_handle_ev_app_subscribe_register(&registration);
    }
    return w;
  }();
  return *instance;
}

void establish_call(World& w) {
  deliver(w, reinterpret_cast<const uint8_t*>(kInvite), sizeof(kInvite) - 1);
  sip_ccb_rec_t* ccb = sip_sm_get_ccb_by_callid("fuzz-call@127.0.0.1");
  if (!ccb) return;
  ccb->to = STRLIB_UPDATE(ccb->to, "<sip:1001@127.0.0.1>;tag=dev-fuzz");
  ccb->to_tag = STRLIB_UPDATE(ccb->to_tag, "dev-fuzz");
  const char ack[] =
      "ACK sip:1001@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bKfuzzack\r\n"
      "From: <sip:2002@127.0.0.1>;tag=far-fuzz\r\nTo: <sip:1001@127.0.0.1>;tag=dev-fuzz\r\n"
      "Call-ID: fuzz-call@127.0.0.1\r\nCSeq: 1 ACK\r\nContent-Length: 0\r\n\r\n";
  deliver(w, reinterpret_cast<const uint8_t*>(ack), sizeof(ack) - 1);
}

// The device's own dialog subscription, renamed to fixed identifiers the seeds can name.
void establish_subscription(World& w) {
  sub_request_msg_t message = {};
  sub_subscribe_req_t& request = message.subscribe;
  request.sub_id = -1;
  request.event_package = CC_SUBSCRIPTIONS_DIALOG_EXT;
  request.duration = 3600;
  sstrncpy(request.target, "sip:2002@127.0.0.1", sizeof(request.target));
  request.request_id = 7;
  request.subs_result_cb = ignore;
  request.notify_cb = take_notify;
  request.term_cb = ignore;
  request.callback_task = -1;
  request.line = 1;
  subsmanager_handle_ev_app_subscribe(&message);
  pump(w);
  for (sip_scb_rec_t& scb : subsManagerSCBS) {
    if (scb.state == SCB_STATE_IDLE || !scb.outgoing || scb.request_id != 7) continue;
    sstrncpy(scb.common.call_id, kSubCallId, sizeof(scb.common.call_id));
    scb.from_tag = STRLIB_UPDATE(scb.from_tag, "dev-sub");
  }
}

void reset(World& w) {
  sip_subsManager_rollover();
  for (int i = 0; i < MAX_CALL_CCBS; ++i) {
    sip_ccb_rec_t* ccb = &gGlobInfo.ccbs[i];
    sip_platform_msg_timer_stop(i);
    sip_platform_msg_timer_outstanding_set(i, FALSE);
    if (ccb->state != SIP_STATE_IDLE) {
      sip_sm_change_state(ccb, SIP_STATE_IDLE);
      sip_sm_call_cleanup(ccb);
    }
  }
  pump(w);
  w.driver->clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = world();
  establish_call(w);
  establish_subscription(w);
  deliver(w, data, size);
  reset(w);
  return 0;
}
