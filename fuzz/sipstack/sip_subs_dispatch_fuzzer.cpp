// Received datagrams through the SIP task's dispatch into the subscription manager: SUBSCRIBE,
// NOTIFY, REFER and BYE from the call-control server at 127.0.0.1, with key-press and remote
// call control taken by recording applications that release what they are given. Before every
// input the device has a call (Call-ID "fuzz-call@127.0.0.1", tags "far-fuzz" and "dev-fuzz")
// and a dialog subscription of its own (Call-ID "fuzz-sub@127.0.0.1", From tag "dev-sub") whose
// SUBSCRIBE is unanswered, so that in-dialog requests and NOTIFYs reach their handlers;
// afterwards every subscription and call ends again, so that no input leaks into the next.
#include <cstddef>
#include <cstdint>

#include "fuzz/sipstack/sip_dispatch_world.h"
#include "fuzz/sipstack/sip_fuzz_quiet.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/sipstack/ccsip_subsmanager.h"
#include "sipstack/src-common/ccxml.h"

namespace sipfake {
void clear() {}
}  // namespace sipfake

namespace {

using sipfuzz::World;

const char kSubCallId[] = "fuzz-sub@127.0.0.1";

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
  sipfuzz::pump(w);
  for (sip_scb_rec_t& scb : subsManagerSCBS) {
    if (scb.state == SCB_STATE_IDLE || !scb.outgoing || scb.request_id != 7) continue;
    sstrncpy(scb.common.call_id, kSubCallId, sizeof(scb.common.call_id));
    scb.from_tag = STRLIB_UPDATE(scb.from_tag, "dev-sub");
  }
}

void reset(World& w) {
  sip_subsManager_rollover();
  sipfuzz::reset_calls(w);
  sipfuzz::pump(w);
}

// The applications registered once, in the world the dispatch fuzzers share.
World& subs_world() {
  static World* instance = [] {
    World* w = &sipfuzz::world();
    sipfuzz::pump(*w);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = subs_world();
  sipfuzz::establish_call(w);
  establish_subscription(w);
  sipfuzz::deliver(w, data, size);
  reset(w);
  return 0;
}
