// SDP bodies from the far end through the media negotiation in both roles, then through the
// line manager's media handling. The first byte sets up the phone and picks the role:
//   bits 0-1: 0 the body is an initial offer; 1 the phone offered and the body is the answer;
//             2 the body re-offers in a call set up with a plain offer; 3 the phone held the
//             call and the body answers the hold
//   bit 2 security level 2 (SRTP offered and required), bit 3 video enabled, bit 4 holds in the
//   RFC 2543 form, bit 5 no out-of-band DTMF.
// The rest is the body. Host names of c= lines resolve to nothing at once (no name look-up
// leaves the process); there is no application task (its posts are refused and freed). The host media layer is the tests' fake: its receive ports are real UDP
// sockets, closed again after every input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/gsm/cc_media.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_task.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/gsm/gsmsdp_private.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/gsm/tests/fakes/vcm_fake.h"
#include "sipstack/sipstack/ccsip_register.h"
#include "sipstack/sipstack/ccsip_sdp.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/tests/fakes/config_block.h"

namespace {

const char kPlainOffer[] =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
    "m=audio 40000 RTP/AVP 0 8 101\r\na=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-15\r\n";

int no_host(const char*, zpr_ip_addr_t*) { return 1; }
int in_service() { return 5; }

void set_int(int id, int value) { config_set_value(prot_cfg_block, id, &value, sizeof(value)); }
void set_text(int id, const char* text) { config_set_string(prot_cfg_block, id, text); }

struct Stack {
  Stack() {
    zprPreInit();
    gsm_msgq = zprCreateMessageQueue("GSMQ");
    zprTimerUseManualClock(TRUE);
    sip_sdp_init();
    set_text(CFGID_myIpAddr, "127.0.0.1");
    for (int line = 1; line <= 2; ++line) {
      set_text(CFGID_LINE_Name + line - 1, line == 1 ? "1001" : "1002");
      set_int(CFGID_LINE_Feat + line - 1, 9);
      set_int(CFGID_LINE_MNC + line - 1, 4);
      set_int(CFGID_LINE_BT + line - 1, 2);
    }
    set_int(CFGID_dtmfAvtPayload, 101);
    server.server_index = 0;
    BRIXA_Active_Standby_Table.active = &server;
    gsmsdp_set_lookup(no_host);
    cc_media_set_provider_state_source(in_service);
    lsm_init();
    fsm_init();
  }

  // Runs what the line manager and the capability table posted to the GSM task.
  void drain() {
    for (;;) {
      zpr_msg_header_rec_t* header = nullptr;
      void* buffer = zprGetMessage(gsm_msgq, 0, &header);
      if (!buffer && !header) break;
      const uint32_t command = header ? header->command : 0;
      if (header) zprReleaseSysHeader(header);
      if (buffer && command == GSM_TIMER_EXPIRY) {
        gsm_process_timer_expiration(buffer);
      } else if (buffer && (command == CC_MSG || command == CC_MSG_INTERNAL)) {
        cc_free_msg_data(static_cast<cc_msg_t*>(buffer));
      }
      if (buffer) zprReleaseBuffer(buffer);
    }
  }

  ConfigBlock config;
  sip_server_rec_t server = {};
};

Stack& stack() {
  static Stack* s = new Stack();
  return *s;
}

cc_msg_body_info_t body_of(const char* text, size_t size) {
  cc_msg_body_info_t body = {};
  body.num_parts = 1;
  body.parts[0].content_type = cc_content_type_SDP;
  body.parts[0].content_disposition.disposition = 2;
  body.parts[0].body = static_cast<char*>(zpr_malloc(size ? size : 1));
  if (size) memcpy(body.parts[0].body, text, size);
  body.parts[0].body_length = static_cast<uint32_t>(size);
  return body;
}

int offer(fsm_fcb_rec_t* fcb, const char* text, size_t size, bool initial) {
  cc_msg_body_info_t body = body_of(text, size);
  const int cause = gsmsdp_negotiate_offer_sdp(fcb, &body, initial ? TRUE : FALSE);
  cc_free_msg_body_parts(&body);
  return cause;
}

int answer(fsm_fcb_rec_t* fcb, const char* text, size_t size) {
  cc_msg_body_info_t body = body_of(text, size);
  const int cause = gsmsdp_negotiate_answer_sdp(fcb, &body);
  cc_free_msg_body_parts(&body);
  return cause;
}

void encode(fsmdef_dcb_t* dcb) {
  cc_msg_body_info_t body = {};
  gsmsdp_encode_sdp_and_update_version(dcb, &body);
  cc_free_msg_body_parts(&body);
}

void call_state(uint16_t call_id, uint16_t line, cc_fsm_call_state_t state) {
  cc_state_data_t data = {};
  cc_call_state(call_id, line, state, &data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0x4000) return 0;
  Stack& s = stack();
  const uint8_t setup = data[0];
  const char* text = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;
  s.server.sec_level = (setup & 0x04) ? 2 : 0;
  gsmtest::vcm().video_codec_mask = (setup & 0x08) ? 1 << 7 : 0;
  cc_media_update_native_video_support((setup & 0x08) ? TRUE : FALSE);
  set_int(CFGID_rfc2543Hold, (setup & 0x10) ? 1 : 0);
  set_text(CFGID_dtmfOutofBand, (setup & 0x20) ? "none" : "avt");

  const int role = setup & 0x03;
  const uint16_t call_id = cc_get_new_call_id();
  const uint16_t line = 1;
  fsm_fcb_rec_t* fcb = fsm_get_new_fcb(call_id, FSM_TYPE_DEF);
  fsmdef_dcb_t* dcb = fsmdef_get_new_dcb(call_id);
  if (fcb && dcb && lsm_get_facility_by_line(call_id, line, FALSE, dcb) == CC_CAUSE_OK) {
    fsmdef_init_dcb(dcb, call_id, role == 1 || role == 3 ? FSMDEF_CALL_TYPE_OUTGOING : FSMDEF_CALL_TYPE_INCOMING,
                    nullptr, line, fcb);
    fcb->dcb = dcb;
    fcb->state = FSMDEF_S_CONNECTED;
    int cause = CC_CAUSE_ERROR;
    switch (role) {
      case 0:
        cause = offer(fcb, text, length, true);
        break;
      case 1:
        if (gsmsdp_create_local_sdp(dcb) == CC_CAUSE_OK) {
          encode(dcb);
          cause = answer(fcb, text, length);
        }
        break;
      case 2:
        if (offer(fcb, kPlainOffer, sizeof(kPlainOffer) - 1, true) == CC_CAUSE_OK) {
          encode(dcb);
          call_state(call_id, line, CC_STATE_CONNECTED);
          cause = offer(fcb, text, length, false);
        }
        break;
      default:
        if (gsmsdp_create_local_sdp(dcb) == CC_CAUSE_OK) {
          encode(dcb);
          for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
            gsmsdp_set_local_hold_sdp(dcb, media);
          }
          encode(dcb);
          cause = answer(fcb, text, length);
        }
        break;
    }
    if (cause == CC_CAUSE_OK) {
      encode(dcb);
      call_state(call_id, line, CC_STATE_CONNECTED);
      cc_call_action(call_id, line, CC_ACTION_MEDIA, nullptr);
      gsmsdp_update_local_sdp_media_capability(dcb, TRUE, FALSE);
      encode(dcb);
    }
    call_state(call_id, line, CC_STATE_ONHOOK);
  }
  if (dcb) fsmdef_free_cb(call_id);
  else if (fcb) fsm_init_fcb(fcb, 0, nullptr, FSM_TYPE_NONE);
  lsm_reset();
  s.drain();
  gsmtest::reset_vcm();
  return 0;
}
