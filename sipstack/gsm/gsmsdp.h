#pragma once
// The media negotiation as the call state machines use it: a call's media entries and its
// local and remote SDP, the offer and answer steps, the hold form, and the body list that
// carries SDP in CC messages. Results are cc_causes_t values, 0 on success.
//
// Threading: GSM task only.
//
// The definitions belong to the media negotiation and line manager; until it is built,
// gsm_media_standins.cpp holds weak ones that do the least.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/cc_call_types.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/sdp/sdp.h"

struct fsmdef_dcb_rec_t;
struct fsm_fcb_rec_t;
struct sdp_src_dest_pair_t;


/// One media line of a call. The call machines read the fields named here; the media
/// negotiation owns the entry and may keep more after them.
typedef struct fsmdef_media_t {
  struct fsmdef_media_t* next;
  int32_t type;           // sdp_media_e: SDP_MEDIA_AUDIO, SDP_MEDIA_VIDEO
  int32_t refid;          // reference id, 0 = none
  uint16_t src_port;      // local receive port, 0 = none
  uint16_t level;         // media level in the SDP (from 1)
  int32_t cap_index;      // index into the media capability table
  int32_t payload;        // negotiated codec (the media layer's number, not the RTP type), 0 = none
  uint32_t hold;          // bit 0: held locally
  int32_t direction;      // cc_sdp_direction_t
  int32_t encrypted;      // uses the encrypted transport
} fsmdef_media_t;

/// Bit of fsmdef_media_t.hold: the media line is held locally.
#define FSM_MEDIA_LOCAL_HOLD 0x1

/// The media entries of a call, in level order.
typedef struct {
  uint32_t count;
  fsmdef_media_t* head;
  fsmdef_media_t* tail;
} fsmdef_media_list_t;

/// True for an entry with a reference id and a local receive port.
inline bool gsmsdp_is_media_active(const fsmdef_media_t* media) { return media && media->refid && media->src_port; }

boolean gsmsdp_create_free_media_list();
void gsmsdp_destroy_free_media_list();
/// Builds the call's initial local offer from the media capability table; a cause.
int gsmsdp_create_local_sdp(fsmdef_dcb_rec_t* dcb);
/// A local SDP describing the device's capabilities for an OPTIONS answer (null on failure).
void gsmsdp_create_options_sdp(sdp_src_dest_pair_t** sdp);
/// Writes the pair's local SDP as the single part of a body list; 0 ok, 1 failure.
int gsmsdp_encode_sdp(sdp_src_dest_pair_t* sdp, cc_msg_body_info_t* msg_body);
/// Writes the call's local SDP into the body list and raises its origin version; a cause.
int gsmsdp_encode_sdp_and_update_version(fsmdef_dcb_rec_t* dcb, cc_msg_body_info_t* msg_body);
void gsmsdp_cache_crypto_keys();
fsmdef_media_t* gsmsdp_find_audio_media(fsmdef_dcb_rec_t* dcb);
/// Frees the call's SDP pair and clears the DCB's sdp.
void gsmsdp_free(fsmdef_dcb_rec_t* dcb);
void gsmsdp_init_media_list(fsmdef_dcb_rec_t* dcb);
/// Returns the call's media entries to the pool.
void gsmsdp_clean_media_list(fsmdef_dcb_rec_t* dcb);
boolean gsmsdp_is_media_encrypted(fsmdef_dcb_rec_t* dcb);
/// True when the audio receive port moved into the range used for video calls.
boolean gsmsdp_move_audio_into_correct_port_range(fsmdef_dcb_rec_t* dcb);
/// Negotiates a received answer against the local offer; a cause (NO_MEDIA: nothing acceptable).
int gsmsdp_negotiate_answer_sdp(fsm_fcb_rec_t* fcb, cc_msg_body_info_t* msg_body);
/// Negotiates a received offer (none: the far end asks for an offer) and builds the answer.
int gsmsdp_negotiate_offer_sdp(fsm_fcb_rec_t* fcb, cc_msg_body_info_t* msg_body, boolean initial_offer);
/// Puts that entry (or, without one, every active entry) of the local SDP in hold form.
void gsmsdp_set_local_hold_sdp(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media);
void gsmsdp_set_local_sdp_direction(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media, cc_sdp_direction_t direction);
/// Rewrites the local SDP's media lines from the call's media capability table; true when
/// something changed.
boolean gsmsdp_update_local_sdp_media_capability(fsmdef_dcb_rec_t* dcb, boolean reset, boolean hold);
/// False when an active entry still uses a local address other than the configured one.
boolean is_gsmsdp_media_ip_updated_to_latest(fsmdef_dcb_rec_t* dcb);
