// The desk-phone video association callbacks.

#include "sipstack/ccapp/ccapp_vurl.h"

#include <atomic>

#include "sipstack/ccapp/cc_call_feature.h"
#include "sipstack/ccapp/ccapp_neighbours.h"
#include "sipstack/ccapp/ccapp_session.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/src-common/plat_functions.h"

// RFC 5168 picture fast update (a request for a key frame).
const char kPictureFastUpdateBody[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
    "        <media_control>\n"
    "          <vc_primitive>\n"
    "            <to_encoder>\n"
    "              <picture_fast_update/>\n"
    "            </to_encoder>\n"
    "          </vc_primitive>\n"
    "        </media_control>";

namespace {

std::atomic<bool> vurlLinkState{false};
// Peer address in swapped byte order, stored by linkUp. linkDown leaves it, so it holds the last
// peer seen.
std::atomic<uint32_t> pcIP{0};

constexpr int kKeyFrameRequest = 1;

void capUpdate() {
  int count = 0;
  // Count and bytes start at zero, so a query that fills in nothing reports the same count as
  // capEmpty.
  uint8_t capability[64] = {};
  vurlGetVideoCapability(&count, capability);
  cc_media_set_vurl_h264_cap(count, reinterpret_cast<const cc_vurl_h264_cap_t*>(capability));
}

void capEmpty() { cc_media_set_vurl_h264_cap(0, nullptr); }
void openMMRxChanACK() {}
// The link names calls by handle, while the session side expects the id with the base added.
// miscCmd converts the other way with CCAPP_HANDLE_OF.
void reqCallState(uint32_t handle) { ccVurlCallStateUpdate(handle + CCAPP_SESSION_ID_BASE); }
void reqAllCallState() { ccVurlAllCallStateUpdate(); }
void reqCallInfo(uint32_t handle) { ccVurlCallInfoUpdate(handle + CCAPP_SESSION_ID_BASE); }

void makeCall(const char* number, int line) {
  cc_call_handle_t handle = cc_createCallHandle(static_cast<uint16_t>(line), cc_get_new_call_id());
  CC_CallFeature_dial(handle, CC_SDP_DIRECTION_NO_PREFERENCE, number, CC_DIALED_TYPE_DN);
}

void hangUpCall(uint32_t handle) { CC_CallFeature_terminateCall(handle); }
void answerCall(uint32_t handle) { CC_CallFeature_answerCall(handle, CC_SDP_DIRECTION_NO_PREFERENCE); }

// State and address are stored before the updates go out, so whatever those trigger already sees
// the link up. The swap turns 0x11223344 into 0x44332211.
void linkUp(uint32_t peer_ipv4) {
  vurlLinkState = true;
  pcIP = __builtin_bswap32(peer_ipv4);
  ccVurlAllCallInfoUpdate();
  ccVurlAllCallStateUpdate();
}

void linkDown() {
  vurlLinkState = false;
  cc_media_enable_vurl(FALSE, nullptr, 0);
}

void miscCmd(int, int, uint32_t call_reference, int command) {
  if (command != kKeyFrameRequest) return;
  cc_call_handle_t handle = 0;
  {
    // The lock covers only the walk. The handle is copied out, so the record is not touched after
    // unlocking and the send below runs without the session lock.
    std::lock_guard<std::mutex> guard(ccapp_session_lock());
    hashItr_t iterator;
    hashItrInit(&iterator);
    while (ccapp_session_record_t* record = hashItrNext(&iterator)) {
      if (record->callref == call_reference) {
        handle = CCAPP_HANDLE_OF(record->sessionID);
        break;
      }
    }
  }
  CC_Info_sendInfo(handle, "", "application/media_control+xml", kPictureFastUpdateBody);
}

void flowCntrlCmd() {}
// Uses the address from the last linkUp, which therefore has to come first; before that it is 0.
void udpPortRange(int port) {
  zpr_ip_addr_t address = {};
  address.type = ZPR_IP_ADDR_IPV4;
  address.u.ip4 = pcIP.load();
  cc_media_enable_vurl(TRUE, &address, static_cast<uint16_t>(port));
}

void version(int link_version) {
  // Version 1 turns the video link off; version 2 returns here and leaves it as it is.
  if (link_version > 1) return;
  if (g_CCAppDebug) buginf("MED : %s : Disabling Vurl as version should be >= 2\n", "vurlVersionCallback");
  cc_media_enable_vurl(FALSE, nullptr, 0);
}

}  // namespace

// Filled by position, so the order must follow the struct. Several entries share a signature, and
// swapping hangUpCall with answerCall would still compile.
const vurl_callbacks_t vurl_callbacks = {capUpdate,  capEmpty,  openMMRxChanACK, reqCallState, reqAllCallState,
                                         reqCallInfo, makeCall, hangUpCall,      answerCall,   linkUp,
                                         linkDown,    miscCmd,  flowCntrlCmd,    udpPortRange, version};

// The cast only satisfies the parameter type. The table is a const object, so the link layer must
// not write to it.
void vurlInit() { vurlConnect(const_cast<vurl_callbacks_t*>(&vurl_callbacks)); }
boolean vurlIsLinkUp() { return vurlLinkState.load(); }
uint32_t vurl_peer_address() { return pcIP.load(); }
