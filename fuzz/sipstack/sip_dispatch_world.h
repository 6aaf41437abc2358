#pragma once
// What the dispatch fuzz targets share: a started SIP task on the manual clock with the
// scriptable call control answering on the GSM queue, a datagram delivered as if from the
// call-control server at 127.0.0.1, and one established call (Call-ID "fuzz-call@127.0.0.1",
// tags "far-fuzz" of the caller and "dev-fuzz" of the device) that in-dialog requests can
// name; afterwards every call CCB is cleaned up again, so that no input leaks into the next.

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "sipstack/common/zpr_msgq.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/sipstack/tests/fakes/cc_driver.h"
#include "sipstack/testsupport/sip_stack_harness.h"

namespace sipfuzz {

struct World {
  int peer = -1;
  uint16_t peer_port = 0;
  std::unique_ptr<siptest::Harness> harness;
  std::unique_ptr<siptest::CcDriver> driver;
};

/// Runs the task and the call control until both are idle; drops what the server was sent.
inline void pump(World& world) {
  for (int i = 0; i < 4; ++i) {
    world.driver->poll();
    while (zprGetDepth(world.harness->queue()) > 0) world.harness->cycles(1);
  }
  while (!siptest::recv_datagram(world.peer, 0).empty()) {
  }
}

/// Hands `data` to the task as a datagram from the server, then pumps.
inline void deliver(World& world, const uint8_t* data, size_t size) {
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

/// The started world of the process (made once).
inline World& world() {
  static World* instance = [] {
    auto* w = new World;
    w->peer = siptest::udp_socket();
    w->peer_port = siptest::bound_port(w->peer);
    w->harness = std::make_unique<siptest::Harness>(2, w->peer_port);
    w->driver = std::make_unique<siptest::CcDriver>();
    w->driver->set_auto_answer(true);
    w->harness->start();
    return w;
  }();
  return *instance;
}

/// The call of "fuzz-call@127.0.0.1", answered and acknowledged.
inline void establish_call(World& w) {
  static const char invite[] =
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
  deliver(w, reinterpret_cast<const uint8_t*>(invite), sizeof(invite) - 1);
  sip_ccb_rec_t* ccb = sip_sm_get_ccb_by_callid("fuzz-call@127.0.0.1");
  if (!ccb) return;
  ccb->to = STRLIB_UPDATE(ccb->to, "<sip:1001@127.0.0.1>;tag=dev-fuzz");
  ccb->to_tag = STRLIB_UPDATE(ccb->to_tag, "dev-fuzz");
  static const char ack[] =
      "ACK sip:1001@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bKfuzzack\r\n"
      "From: <sip:2002@127.0.0.1>;tag=far-fuzz\r\nTo: <sip:1001@127.0.0.1>;tag=dev-fuzz\r\n"
      "Call-ID: fuzz-call@127.0.0.1\r\nCSeq: 1 ACK\r\nContent-Length: 0\r\n\r\n";
  deliver(w, reinterpret_cast<const uint8_t*>(ack), sizeof(ack) - 1);
}

/// Every call CCB back to idle, and the call control's record cleared.
inline void reset_calls(World& w) {
  for (int i = 0; i < MAX_CALL_CCBS; ++i) {
    sip_ccb_rec_t* ccb = &gGlobInfo.ccbs[i];
    sip_platform_msg_timer_stop(i);
    sip_platform_msg_timer_outstanding_set(i, FALSE);
    if (ccb->state != SIP_STATE_IDLE) {
      sip_sm_change_state(ccb, SIP_STATE_IDLE);
      sip_sm_call_cleanup(ccb);
    }
  }
  w.driver->poll();
  w.driver->clear();
}

}  // namespace sipfuzz
