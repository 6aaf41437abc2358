// The audio-only media negotiation of the peer tests (see audio_offer_answer.h).

#include "sipstack/gsm/tests/peers/audio_offer_answer.h"

#include <cstring>
#include <map>
#include <memory>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/sdp/sdp.h"
#include "sipstack/sdp/sdp_attr_access.h"

namespace gsmtest {
namespace {

constexpr int kPcmu = 0;
constexpr int kTelephoneEvent = 101;
constexpr int32_t kCodecPcmu = 1;  // the media layer's number for PCMU
constexpr uint16_t kFirstPort = 24000;

// The state one call keeps between negotiations. Calls to gsmsdp_* change `local` and `held`,
// negotiate() reads the far end's SDP into `remote` and may recompute `local`, and build() writes
// `local` into the next body. `entry` is the record the call machines see through the dcb's media
// list.
struct CallMedia {
  fsmdef_media_t entry{};
  cc_sdp_direction_t local = CC_SDP_DIRECTION_SENDRECV;  // what we offer when not answering
  bool held = false;                                      // held here
  std::string remote;                                     // the far end's last direction
};

// Keyed by call_id and filled by media_of() on first use. It owns the entries that the dcbs' media
// lists point into, so erasing a record leaves a list that still links it dangling.
std::map<uint16_t, std::unique_ptr<CallMedia>> calls;
sdp_config_t* config = nullptr;

// Builds the parser configuration on the first call and hands the same one to every later parse
// and build. Video is enabled too, though nothing here offers it; read_remote() steps over such
// lines.
sdp_config_t* sdp_config() {
  if (config) return config;
  config = sdp_init_config();
  sdp_media_supported(config, SDP_MEDIA_AUDIO, true);
  sdp_media_supported(config, SDP_MEDIA_VIDEO, true);
  sdp_nettype_supported(config, SDP_NT_INTERNET, true);
  sdp_addrtype_supported(config, SDP_AT_IP4, true);
  sdp_transport_supported(config, SDP_TRANSPORT_RTPAVP, true);
  sdp_require_session_name(config, false);
  return config;
}

// Finds or creates the call's record and relinks it as the only element of the dcb's media list on
// each call, so a list emptied by gsmsdp_init_media_list() is whole again afterwards. `dcb` must
// not be null.
CallMedia& media_of(fsmdef_dcb_rec_t* dcb) {
  auto& slot = calls[dcb->call_id];
  if (!slot) {
    slot = std::make_unique<CallMedia>();
    slot->entry.type = SDP_MEDIA_AUDIO;
    slot->entry.refid = dcb->call_id;
    // Even ports from 24000 to 25998: call 7 gets 24014. Call ids that differ by a multiple of
    // 1000 share a port.
    slot->entry.src_port = static_cast<uint16_t>(kFirstPort + 2 * (dcb->call_id % 1000));
    slot->entry.level = 1;
    slot->entry.direction = CC_SDP_DIRECTION_SENDRECV;
  }
  dcb->media_list.head = dcb->media_list.tail = &slot->entry;
  slot->entry.next = nullptr;
  dcb->media_list.count = 1;
  return *slot;
}

const char* direction_word(int direction) {
  switch (direction) {
    case CC_SDP_DIRECTION_INACTIVE: return "inactive";
    case CC_SDP_DIRECTION_SENDONLY: return "sendonly";
    case CC_SDP_DIRECTION_RECVONLY: return "recvonly";
    default: return "sendrecv";
  }
}

sdp_attr_e direction_attr(int direction) {
  switch (direction) {
    case CC_SDP_DIRECTION_INACTIVE: return SDP_ATTR_INACTIVE;
    case CC_SDP_DIRECTION_SENDONLY: return SDP_ATTR_SENDONLY;
    case CC_SDP_DIRECTION_RECVONLY: return SDP_ATTR_RECVONLY;
    default: return SDP_ATTR_SENDRECV;
  }
}

// What we answer to a far end's direction.
cc_sdp_direction_t answer_to(sdp_direction_e remote, bool held) {
  const bool they_send = remote == SDP_DIRECTION_SENDRECV || remote == SDP_DIRECTION_SENDONLY;
  const bool they_receive = remote == SDP_DIRECTION_SENDRECV || remote == SDP_DIRECTION_RECVONLY;
  const bool we_send = they_receive && !held;
  const bool we_receive = they_send;
  if (we_send && we_receive) return CC_SDP_DIRECTION_SENDRECV;
  if (we_send) return CC_SDP_DIRECTION_SENDONLY;
  if (we_receive) return CC_SDP_DIRECTION_RECVONLY;
  return CC_SDP_DIRECTION_INACTIVE;
}

// Reads the far end's SDP: true with its audio direction when it offers PCMU on a live port.
bool read_remote(const cc_msg_body_info_t* body, sdp_direction_e* direction) {
  if (!body || body->num_parts == 0 || !body->parts[0].body) return false;
  sdp_description_t* sdp = sdp_init_description(sdp_config());
  if (!sdp) return false;
  // sdp_parse() takes the address of the pointer, so it gets a copy and the body part keeps its
  // own.
  const char* cursor = body->parts[0].body;
  bool usable = false;
  // The parser takes a 16-bit length. Without this check a body of 65537 bytes would be passed as
  // 1 byte long.
  if (body->parts[0].body_length <= UINT16_MAX &&
      sdp_parse(sdp, &cursor, static_cast<uint16_t>(body->parts[0].body_length)) == SDP_SUCCESS) {
    // Levels and payload positions count from 1. The first audio line with a non-zero port that
    // lists PCMU wins, and `usable` ends the search.
    for (uint16_t level = 1; level <= sdp_get_num_media_lines(sdp) && !usable; ++level) {
      if (sdp_get_media_type(sdp, level) != SDP_MEDIA_AUDIO || sdp_get_media_portnum(sdp, level) <= 0) continue;
      for (uint16_t n = 1; n <= sdp_get_media_num_payload_types(sdp, level); ++n) {
        sdp_payload_ind_e indicator;
        // Payload type 0 is statically PCMU in RTP/AVP, so the number alone decides and no rtpmap
        // is needed.
        if (sdp_get_media_payload_type(sdp, level, n, &indicator) == kPcmu) {
          usable = true;
          *direction = sdp_get_media_direction(sdp, level, 0);
          break;
        }
      }
    }
  }
  sdp_free_description(sdp);
  return usable;
}

// Shared by offers and answers. The return value is a cause code, and a failure leaves the
// recorded directions and payload as they were.
int negotiate(fsm_fcb_rec_t* fcb, cc_msg_body_info_t* body, bool answer) {
  fsmdef_dcb_rec_t* dcb = fcb->dcb;
  if (!dcb) return CC_CAUSE_ERROR;
  CallMedia& media = media_of(dcb);
  sdp_direction_e remote = SDP_DIRECTION_SENDRECV;
  if (!read_remote(body, &remote)) {
    // An offer may be asked for with none: ours follows. Anything else cannot be taken.
    if (!answer && (!body || body->num_parts == 0)) return CC_CAUSE_OK;
    return answer ? CC_CAUSE_NO_MEDIA : CC_CAUSE_PAYLOAD_MISMATCH;
  }
  // direction_word() switches on the cc_sdp_direction_t values, so the SDP library's own enum is
  // mapped first.
  media.remote = direction_word(remote == SDP_DIRECTION_INACTIVE   ? CC_SDP_DIRECTION_INACTIVE
                                : remote == SDP_DIRECTION_SENDONLY ? CC_SDP_DIRECTION_SENDONLY
                                : remote == SDP_DIRECTION_RECVONLY ? CC_SDP_DIRECTION_RECVONLY
                                                                   : CC_SDP_DIRECTION_SENDRECV);
  // Only an offer changes what we say next. An answer responds to the direction we already
  // offered, which stays.
  if (!answer) media.local = answer_to(remote, media.held);
  // The entry carries the media layer's codec number, 1, not the payload type 0 used in the SDP.
  media.entry.payload = kCodecPcmu;
  media.entry.direction = media.local;
  dcb->remote_sdp_present = 1;
  return CC_CAUSE_OK;
}

// Returns an empty string on failure, which the encoder turns into an error. The session id stays
// fixed for the call (call 5 gives 1005), while the version follows the dcb's counter.
std::string build(fsmdef_dcb_rec_t* dcb, const CallMedia& media) {
  sdp_description_t* s = sdp_init_description(sdp_config());
  if (!s) return {};
  const std::string version = std::to_string(dcb->src_sdp_version);
  const std::string session = std::to_string(1000 + dcb->call_id);
  sdp_set_version(s, 0);
  sdp_set_owner_username(s, "-");
  sdp_set_owner_sessionid(s, session.c_str());
  sdp_set_owner_version(s, version.c_str());
  sdp_set_owner_network_type(s, SDP_NT_INTERNET);
  sdp_set_owner_address_type(s, SDP_AT_IP4);
  sdp_set_owner_address(s, "127.0.0.1");
  sdp_set_session_name(s, "SIP Call");
  sdp_set_conn_nettype(s, SDP_SESSION_LEVEL, SDP_NT_INTERNET);
  sdp_set_conn_addrtype(s, SDP_SESSION_LEVEL, SDP_AT_IP4);
  sdp_set_conn_address(s, SDP_SESSION_LEVEL, "127.0.0.1");
  sdp_set_time_start(s, "0");
  sdp_set_time_stop(s, "0");
  uint16_t inst = 0;
  sdp_insert_media_line(s, 1);
  sdp_set_media_type(s, 1, SDP_MEDIA_AUDIO);
  sdp_set_media_transport(s, 1, SDP_TRANSPORT_RTPAVP);
  sdp_set_media_port_format(s, 1, SDP_PORT_NUM_ONLY);
  sdp_set_media_portnum(s, 1, media.entry.src_port);
  sdp_add_media_payload_type(s, 1, kPcmu, SDP_PAYLOAD_NUMERIC);
  sdp_add_media_payload_type(s, 1, kTelephoneEvent, SDP_PAYLOAD_NUMERIC);
  // Adding an attribute writes its instance number to `inst`, and the setters below need that
  // number to reach it. Each group must therefore follow its own add call.
  sdp_add_new_attr(s, 1, 0, SDP_ATTR_RTPMAP, &inst);
  sdp_attr_set_rtpmap_payload_type(s, 1, 0, inst, kPcmu);
  sdp_attr_set_rtpmap_encname(s, 1, 0, inst, "PCMU");
  sdp_attr_set_rtpmap_clockrate(s, 1, 0, inst, 8000);
  sdp_add_new_attr(s, 1, 0, SDP_ATTR_RTPMAP, &inst);
  sdp_attr_set_rtpmap_payload_type(s, 1, 0, inst, kTelephoneEvent);
  sdp_attr_set_rtpmap_encname(s, 1, 0, inst, "telephone-event");
  sdp_attr_set_rtpmap_clockrate(s, 1, 0, inst, 8000);
  sdp_add_new_attr(s, 1, 0, SDP_ATTR_FMTP, &inst);
  sdp_attr_set_fmtp_payload_type(s, 1, 0, inst, kTelephoneEvent);
  sdp_attr_set_fmtp_range(s, 1, 0, inst, 0, 15);
  // Taken from `local`, not `entry.direction`, so a hold shows in the next body before it has been
  // negotiated.
  sdp_add_new_attr(s, 1, 0, direction_attr(media.local), &inst);
  char text[2048];
  char* cursor = text;
  std::string out;
  // The build moves `cursor` to the end of the text, so the difference is the length.
  if (sdp_build(s, &cursor, sizeof(text)) == SDP_SUCCESS) out.assign(text, static_cast<size_t>(cursor - text));
  sdp_free_description(s);
  return out;
}

}  // namespace

// Looks the call up with find() rather than media_of(), so asking about an unknown call creates no
// record.
uint16_t audio_port_of(uint16_t call_id) {
  auto found = calls.find(call_id);
  return found == calls.end() ? 0 : found->second->entry.src_port;
}

std::string remote_direction_of(uint16_t call_id) {
  auto found = calls.find(call_id);
  return found == calls.end() ? std::string() : found->second->remote;
}

// Frees the entries without touching the dcbs, so no dcb may still use its media list afterwards.
void reset_audio_offer_answer() { calls.clear(); }

}  // namespace gsmtest

using gsmtest::CallMedia;

// Starts the call's media afresh as sendrecv and not held. Payload 0 stands until a negotiation
// succeeds; the port is kept.
int gsmsdp_create_local_sdp(fsmdef_dcb_rec_t* dcb) {
  CallMedia& media = gsmtest::media_of(dcb);
  media.local = CC_SDP_DIRECTION_SENDRECV;
  media.held = false;
  media.entry.payload = 0;
  return CC_CAUSE_OK;
}

int gsmsdp_encode_sdp_and_update_version(fsmdef_dcb_rec_t* dcb, cc_msg_body_info_t* msg_body) {
  if (msg_body) cc_initialize_msg_body_parts_info(msg_body);
  // Raised before building, so each encoded body carries a new version, as SDP requires when a
  // description changes.
  ++dcb->src_sdp_version;
  const std::string text = gsmtest::build(dcb, gsmtest::media_of(dcb));
  if (text.empty()) return CC_CAUSE_ERROR;
  if (msg_body) {
    msg_body->num_parts = 1;
    cc_msg_body_t& part = msg_body->parts[0];
    part.content_type = cc_content_type_SDP;
    part.content_disposition.disposition = 2;
    part.body_length = static_cast<uint32_t>(text.size());
    // The extra zeroed byte terminates the text, but body_length does not count it. The buffer is
    // left to the holder of `msg_body`.
    part.body = static_cast<char*>(zpr_calloc(1, text.size() + 1));
    if (!part.body) return CC_CAUSE_ERROR;
    memcpy(part.body, text.data(), text.size());
  }
  return CC_CAUSE_OK;
}

int gsmsdp_negotiate_offer_sdp(fsm_fcb_rec_t* fcb, cc_msg_body_info_t* msg_body, boolean) {
  return gsmtest::negotiate(fcb, msg_body, false);
}

int gsmsdp_negotiate_answer_sdp(fsm_fcb_rec_t* fcb, cc_msg_body_info_t* msg_body) {
  return gsmtest::negotiate(fcb, msg_body, true);
}

fsmdef_media_t* gsmsdp_find_audio_media(fsmdef_dcb_rec_t* dcb) {
  if (!dcb || !dcb->media_list.head) return nullptr;
  return dcb->media_list.head->type == SDP_MEDIA_AUDIO ? dcb->media_list.head : nullptr;
}

// Only unlinks the entry. The call's record stays, and the next media_of() links it again with the
// same port and hold state.
void gsmsdp_init_media_list(fsmdef_dcb_rec_t* dcb) { dcb->media_list = fsmdef_media_list_t{}; }

// The list is emptied before the record is erased, so the dcb keeps no pointer to the freed entry.
void gsmsdp_clean_media_list(fsmdef_dcb_rec_t* dcb) {
  dcb->media_list = fsmdef_media_list_t{};
  gsmtest::calls.erase(dcb->call_id);
}

// `held` outlasts this hold's own offer: it also stops answer_to() from sending in later answers.
void gsmsdp_set_local_hold_sdp(fsmdef_dcb_rec_t* dcb, fsmdef_media_t*) {
  CallMedia& media = gsmtest::media_of(dcb);
  media.held = true;
  media.local = CC_SDP_DIRECTION_SENDONLY;
}

void gsmsdp_set_local_sdp_direction(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* entry, cc_sdp_direction_t direction) {
  CallMedia& media = gsmtest::media_of(dcb);
  media.local = direction;
  if (entry) entry->direction = direction;
}

// The result tells whether the hold state changed: holding an active call gives TRUE, holding it
// again gives FALSE. The direction is set either way.
boolean gsmsdp_update_local_sdp_media_capability(fsmdef_dcb_rec_t* dcb, boolean, boolean hold) {
  CallMedia& media = gsmtest::media_of(dcb);
  const cc_sdp_direction_t wanted = hold ? CC_SDP_DIRECTION_SENDONLY : CC_SDP_DIRECTION_SENDRECV;
  const bool changed = media.held != static_cast<bool>(hold);
  media.held = hold;
  media.local = wanted;
  return changed ? TRUE : FALSE;
}
