#pragma once
// The media negotiation (RFC 3264 offer/answer with RFC 4568 SDES keys): a call's media
// entries, one per m= line, and its pair of SDP descriptions (the local one this phone sends,
// the remote one the peer sent); the initial offer, hold and resume forms, the port-0 line of
// a refused stream, the OPTIONS answer, the negotiation of received offers and answers line by
// line (addresses, directions, transports and keys, codecs), and the updates that bring a live
// call in line with changed media capabilities. Results are cc_causes_t values: 0 OK,
// 1 ERROR, 21 PAYLOAD_MISMATCH, 26 NO_MEDIA; a refused line stays in the local SDP as a port-0
// line so that the line numbers of offer and answer stay aligned.
//
// Threading: GSM task only (the entry pool and the key cache have no lock).

#include <cstdint>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/cc_call_types.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/vcm.h"
#include "sipstack/sdp/sdp.h"

struct fsmdef_dcb_rec_t;
struct fsm_fcb_rec_t;
struct sdp_src_dest_pair_t;


/// Media lines one call may carry, and the entries kept in the static pool.
#define GSMSDP_MAX_MLINES_PER_CALL 8
#define GSMSDP_PERM_MEDIA_ELEMS 51
/// "None" of the crypto tags and of the bandwidth.
#define GSMSDP_NO_TAG (-2)
#define GSMSDP_NO_BANDWIDTH (-2)
/// Payload value meaning "no codec".
#define RTP_NONE (-1)

/// Bits of the entry's crypto change flags.
#define GSMSDP_TX_KEY_CHANGED 0x1
#define GSMSDP_RX_KEY_CHANGED 0x2

/// Bit of the entry's hold flags: the entry was made while the call held (answers sendonly).
#define FSM_MEDIA_LOCAL_HOLD 0x1
/// Bit of the entry's capability flags: the capability may run over SRTP.
#define FSM_MEDIA_F_SUPPORT_SECURITY 0x1

/// SRTP state of a line: what was agreed, and what the last local offer carried.
typedef struct {
  int32_t tag;  // GSMSDP_NO_TAG until agreed
  vcm_crypto_algorithmID algorithm;
  vcm_crypto_key_t tx_key;  // this side's key (sent in the answer, used to encrypt)
  vcm_crypto_key_t rx_key;  // the peer's key (used to decrypt)
  uint8_t unencrypted_srtcp;
  uint8_t changes;  // GSMSDP_TX_KEY_CHANGED | GSMSDP_RX_KEY_CHANGED
} gsmsdp_negotiated_crypto_t;

typedef struct {
  int32_t tag;  // GSMSDP_NO_TAG while no offer is outstanding
  vcm_crypto_algorithmID algorithm;
  vcm_crypto_key_t key;
  uint8_t unencrypted_srtcp;
} gsmsdp_local_crypto_t;

/// Values saved before each renegotiation, for the difference tests.
typedef struct {
  uint16_t dest_port;
  zpr_ip_addr_t dest_addr;
  uint16_t src_port;
  int32_t avt_payload;
  int32_t payload;
  int32_t local_dynamic_payload;
  int32_t remote_dynamic_payload;
  uint16_t packetization_period;
  int32_t direction;
  int32_t bandwidth;
  uint32_t profile_level;
  uint16_t mode;
} gsmsdp_previous_sdp_t;

/// One media line of a call. An entry is its own list node.
typedef struct gsmsdp_media_entry_t {
  struct gsmsdp_media_entry_t* next;
  uint16_t refid;                  // unique among live entries, never 0
  int32_t type;                    // sdp_media_e (SDP_MEDIA_INVALID: not set)
  int32_t addr_type;               // ZPR_IP_ADDR_IPV4 / IPV6 of the line
  int32_t payload;                 // negotiated codec number, RTP_NONE
  int32_t local_dynamic_payload;   // payload type number this side uses, RTP_NONE
  int32_t remote_dynamic_payload;  // payload type number the peer uses
  int32_t avt_payload;             // telephone-event payload type, RTP_NONE
  int32_t vad;
  uint16_t packetization_period;   // ms
  uint16_t mode;                   // iLBC frame mode
  uint16_t level;                  // m= line number in the local SDP, from 1
  uint8_t direction_set;           // a direction attribute is in the local SDP
  int32_t direction;               // cc_sdp_direction_t negotiated
  int32_t support_direction;       // the most the capability allows
  int32_t transport;               // sdp_transport_e (SDP_TRANSPORT_INVALID: not set or mismatch)
  uint16_t src_port;               // local receive port, 0 none
  zpr_ip_addr_t src_addr;
  uint16_t dest_port;
  zpr_ip_addr_t dest_addr;
  uint8_t is_multicast;
  uint16_t multicast_port;
  uint8_t rcv_chan;                // the line manager's receive stream is open
  uint8_t xmit_chan;               // ... transmit stream
  gsmsdp_negotiated_crypto_t negotiated_crypto;
  gsmsdp_local_crypto_t local_crypto;
  gsmsdp_previous_sdp_t previous_sdp;
  uint32_t hold;                   // FSM_MEDIA_LOCAL_HOLD
  uint8_t flags;                   // FSM_MEDIA_F_SUPPORT_SECURITY
  uint8_t cap_index;               // capability (CC_NO_MEDIA_CAP until assigned)
  int32_t bandwidth;               // video bit/s (b=TIAS), GSMSDP_NO_BANDWIDTH
  uint32_t profile_level;          // H.264 profile-level-id the peer gave
  void* video;                     // the host's record of the peer's video attributes
  int32_t media_interface_type;    // the host's media interface when the entry was made
  uint8_t unsupported;             // refused in a negotiation, awaiting removal
} gsmsdp_media_entry_t;
/// The call machines' name of an entry.
typedef gsmsdp_media_entry_t fsmdef_media_t;

/// The media entries of a call, in level order of creation.
typedef struct {
  uint32_t count;
  fsmdef_media_t* head;
  fsmdef_media_t* tail;
} fsmdef_media_list_t;

/// True for an entry with a reference id and a local receive port.
inline bool gsmsdp_is_media_active(const fsmdef_media_t* media) { return media && media->refid && media->src_port; }

// ---- the entry pool and a call's list ----
boolean gsmsdp_create_free_media_list();
void gsmsdp_destroy_free_media_list();
/// Empties the call's list and copies the device's capability table into the call.
void gsmsdp_init_media_list(fsmdef_dcb_rec_t* dcb);
/// A new entry of that media type at the level, appended to the call's list; null when the
/// call has its 8 lines or no memory is left.
fsmdef_media_t* gsmsdp_get_new_media(fsmdef_dcb_rec_t* dcb, int32_t media_type, uint16_t level);
/// Releases one entry (its streams stopped, its port given back).
void gsmsdp_remove_media(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media);
/// Returns every entry of the call to the pool (no stream is stopped).
void gsmsdp_clean_media_list(fsmdef_dcb_rec_t* dcb);
fsmdef_media_t* gsmsdp_find_media_by_level(fsmdef_dcb_rec_t* dcb, uint16_t level);
fsmdef_media_t* gsmsdp_find_media_by_refid(fsmdef_dcb_rec_t* dcb, uint16_t refid);
fsmdef_media_t* gsmsdp_find_audio_media(fsmdef_dcb_rec_t* dcb);
/// Another entry with the same capability at another level (the ANAT twin), or null.
fsmdef_media_t* gsmsdp_find_anat_pair(fsmdef_dcb_rec_t* dcb, const fsmdef_media_t* media);
/// True when every entry of the call is active and uses RTP/SAVP (false for none).
boolean gsmsdp_is_media_encrypted(fsmdef_dcb_rec_t* dcb);

// ---- the local SDP ----
/// Builds the call's initial local offer from its capability table; a cause.
int gsmsdp_create_local_sdp(fsmdef_dcb_rec_t* dcb);
/// A local SDP describing the device's capabilities for an OPTIONS answer (null on failure).
void gsmsdp_create_options_sdp(sdp_src_dest_pair_t** sdp);
/// Writes the pair's local SDP as the single part of a body list; 0 ok, 1 failure.
int gsmsdp_encode_sdp(sdp_src_dest_pair_t* sdp, cc_msg_body_info_t* msg_body);
/// Writes the call's local SDP into the body list with the next o= version; a cause.
int gsmsdp_encode_sdp_and_update_version(fsmdef_dcb_rec_t* dcb, cc_msg_body_info_t* msg_body);
/// Frees the call's SDP pair and clears the DCB's sdp.
void gsmsdp_free(fsmdef_dcb_rec_t* dcb);
/// Puts that entry (or, without one, every active entry) of the local SDP in hold form.
void gsmsdp_set_local_hold_sdp(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media);
/// Puts that entry (or every active entry) back to its support direction.
void gsmsdp_set_local_resume_sdp(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media);
/// Writes the direction attribute of the entry's local line.
void gsmsdp_set_local_sdp_direction(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media, cc_sdp_direction_t direction);
/// The SDP parts of a body list, last first (at most 3); their number.
int gsmsdp_get_sdp_body(cc_msg_body_info_t* msg_body, cc_msg_body_t** parts, int capacity);
/// True for an IPv4 address in 225.0.0.0-239.255.255.255 (224/8 is not taken as multicast).
boolean gsmsdp_is_multicast_address(const zpr_ip_addr_t* address);

// ---- negotiation ----
/// Negotiates a received offer (none: the far end asks for an offer) and builds the answer.
int gsmsdp_negotiate_offer_sdp(fsm_fcb_rec_t* fcb, cc_msg_body_info_t* msg_body, boolean initial_offer);
/// Negotiates a received answer against the local offer; NO_MEDIA when no line is acceptable.
int gsmsdp_negotiate_answer_sdp(fsm_fcb_rec_t* fcb, cc_msg_body_info_t* msg_body);

// ---- capability updates and change detection ----
/// Rewrites the local SDP's lines from the call's capability table; true when something changed.
boolean gsmsdp_update_local_sdp_media_capability(fsmdef_dcb_rec_t* dcb, boolean refresh, boolean hold);
/// True when the audio receive port moved into the port range the call now needs.
boolean gsmsdp_move_audio_into_correct_port_range(fsmdef_dcb_rec_t* dcb);
/// Releases the entries refused by the last negotiation; true when any was.
boolean gsmsdp_remove_unsupported_local_sdp_media(fsmdef_dcb_rec_t* dcb);
/// False when an active entry still uses a local address other than the configured one.
boolean is_gsmsdp_media_ip_updated_to_latest(fsmdef_dcb_rec_t* dcb);
/// Whether the receive (1) or transmit (0) side of the line differs from what it was.
boolean gsmsdp_sdp_differs_from_previous_sdp(boolean receive, const fsmdef_media_t* media);
boolean gsmsdp_sdp_differs_from_previous_sdp_in_any_way_other_than_video_bandwidth(boolean receive,
                                                                                 const fsmdef_media_t* media);

// ---- SRTP keys ----
/// Refills the cache of random key material while the phone is idle.
void gsmsdp_cache_crypto_keys();
/// True when the key of that side is at hand (or the line needs none).
boolean gsmsdp_is_crypto_ready(const fsmdef_media_t* media, boolean receive);
/// The key change flag of the receive or transmit side.
boolean gsmsdp_crypto_params_change(boolean receive, const fsmdef_media_t* media);
void gsmsdp_crypto_reset_params_change(fsmdef_media_t* media);
