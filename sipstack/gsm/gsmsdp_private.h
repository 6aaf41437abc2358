#pragma once
// What the media negotiation's files share: the steps of the local SDP, the transport and key
// steps, the codec step, the capability update steps, and their log helpers. GSM task only.

#include <cstdint>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/cc_media.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/sdp/ccsdp.h"

// Errors: "GSM : line/call : function : text"; debug lines only with GSMDebug on.
#define GSM_ERR_MSG(dcb, fname, format, ...)                                                              \
  err_msg("GSM : %d/%d : %s : " format "\n", (dcb) ? (dcb)->line : 0, (dcb) ? (dcb)->call_id : 0, fname, \
          ##__VA_ARGS__)
#define GSM_DEBUG(dcb, fname, format, ...)                                                                          \
  do {                                                                                                              \
    if (GSMDebug)                                                                                                   \
      buginf("TOVAK-%s: %d/%d, %s: " format "\n", "GSM", (dcb) ? (dcb)->line : 0, (dcb) ? (dcb)->call_id : 0, fname, \
             ##__VA_ARGS__);                                                                                        \
  } while (0)

/// Pair slot flags of sipsdp_src_dest_create/free.
enum { GSMSDP_SRC = 0x1, GSMSDP_DEST = 0x2 };

// Stack codec numbers the local SDP writes attributes for.
enum {
  GSMSDP_CODEC_PCMU = 0,
  GSMSDP_CODEC_PCMA = 8,
  GSMSDP_CODEC_G722 = 9,
  GSMSDP_CODEC_G729 = 18,
  GSMSDP_CODEC_H264_P0 = 97,
  GSMSDP_CODEC_H264_HIGH = 100,
  GSMSDP_CODEC_TELEPHONE_EVENT = 101,
  GSMSDP_CODEC_L16 = 102,
  GSMSDP_CODEC_H263 = 103,
  GSMSDP_CODEC_G7221_32K = 104,
  GSMSDP_CODEC_G7221_24K = 105,
  GSMSDP_CODEC_H264_MAIN = 112,
  GSMSDP_CODEC_ILBC = 116,
  GSMSDP_CODEC_ISAC = 124,
  GSMSDP_CODEC_H264_P1 = 126,
};
/// The codec number of a codec value (its low byte; the high byte is a dynamic payload type).
inline int gsmsdp_codec_of(int32_t value) { return value & 0xFF; }
/// The payload type a codec value travels with (the dynamic type when there is one).
inline int gsmsdp_payload_type_of(int32_t value) { return (value >> 8) ? (value >> 8) & 0xFF : value; }
inline bool gsmsdp_is_h264(int codec) {
  return codec == GSMSDP_CODEC_H264_P0 || codec == GSMSDP_CODEC_H264_HIGH || codec == GSMSDP_CODEC_H264_MAIN ||
         codec == GSMSDP_CODEC_H264_P1;
}

// DTMF out-of-band settings ("dtmfOutofBand").
enum { GSMSDP_DTMF_NONE = 0, GSMSDP_DTMF_AVT = 1, GSMSDP_DTMF_AVT_ALWAYS = 2 };
// IP address modes of the platform.
enum { GSMSDP_IP_MODE_V4 = 0, GSMSDP_IP_MODE_V6 = 1, GSMSDP_IP_MODE_DUAL = 2 };

/// The pair's local and remote descriptions (null when absent).
sdp_description_t* gsmsdp_local(fsmdef_dcb_rec_t* dcb);
sdp_description_t* gsmsdp_remote(fsmdef_dcb_rec_t* dcb);
/// The call handle of the call's media and UI functions.
uint32_t gsmsdp_call_handle(const fsmdef_dcb_rec_t* dcb);
/// An integer configuration value (0 when unset).
int32_t gsmsdp_config_int(int id);
/// The configured media address ("mediaIpAddr", host order); invalid when unset.
zpr_ip_addr_t gsmsdp_configured_media_address();
/// The call machine's state of the call (FSMDEF_S_IDLE without one).
int gsmsdp_call_state(const fsmdef_dcb_rec_t* dcb);

// ---- entries (gsmsdp_media.cpp) ----
/// Copies the device table into the call's copy (allocated once) with the call's video
/// preference applied; null when no memory.
cc_media_cap_table_t* gsmsdp_get_media_capability(fsmdef_dcb_rec_t* dcb);
/// Renumbers the entries 1, 2, 3 ... in list order.
void gsmsdp_renumber_levels(fsmdef_dcb_rec_t* dcb);
/// Test hooks: the refid counter, and how many entries came from the heap.
void gsmsdp_set_media_refid(uint16_t value);
int gsmsdp_dynamic_media_count();

// ---- the local SDP (gsmsdp_local_sdp.cpp) ----
/// The skeleton (v=, o=, s=, t=) of a fresh local description; 0 ok, 1 error.
int gsmsdp_init_local_sdp(sdp_src_dest_pair_t** slot);
fsmdef_media_t* gsmsdp_add_media_line(fsmdef_dcb_rec_t* dcb, const cc_media_cap_t* cap, uint8_t cap_index,
                                      uint16_t level, int32_t addr_type);
void gsmsdp_update_local_sdp_media(sdp_src_dest_pair_t* sdp, fsmdef_dcb_rec_t* dcb, boolean all_formats,
                                   fsmdef_media_t* media, int32_t transport);
void gsmsdp_add_default_audio_formats_to_local_sdp(sdp_src_dest_pair_t* sdp, fsmdef_dcb_rec_t* dcb,
                                                   fsmdef_media_t* media, uint16_t level);
int gsmsdp_add_default_video_formats_to_local_sdp(sdp_src_dest_pair_t* sdp, fsmdef_dcb_rec_t* dcb,
                                                  fsmdef_media_t* media, uint16_t level);
void gsmsdp_add_default_application_formats_to_local_sdp(sdp_src_dest_pair_t* sdp, fsmdef_dcb_rec_t* dcb,
                                                         fsmdef_media_t* media, uint16_t level);
void gsmsdp_set_audio_media_attributes(sdp_description_t* sdp, int codec, uint16_t level, int payload_type,
                                       const fsmdef_media_t* media);
void gsmsdp_set_video_media_attributes(int codec, uint8_t cap_index, sdp_src_dest_pair_t* sdp, uint16_t level,
                                       int payload_type, boolean offer, uint32_t call_handle, boolean vurl);
/// A port-0 copy of the remote line at the level (the refused stream).
void gsmsdp_add_unsupported_stream_to_local_sdp(sdp_src_dest_pair_t* sdp, uint16_t level);
void gsmsdp_set_anat_attr(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media);
void gsmsdp_reset_local_sdp_media(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media, boolean hold);
void gsmsdp_set_connection_address(sdp_description_t* sdp, uint16_t level, const zpr_ip_addr_t* address);
/// A fresh, empty remote description; 0 ok, 1 error.
int gsmsdp_realloc_dest_sdp(fsmdef_dcb_rec_t* dcb);
/// Narrows the entry's directions by the call's mode, joins and media restriction.
void gsmsdp_feature_overide_direction(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media);
/// The local IPv4 source address of a line (NAT, configured media address, device address).
void gsmsdp_get_local_source_v4_address(fsmdef_media_t* media);
/// The local IPv6 source address (NAT or device address).
void gsmsdp_get_local_source_v6_address(fsmdef_media_t* media);
/// Writes the transport's word of the direction attribute; the session level for level 0.
int gsmsdp_add_direction_attr(sdp_description_t* sdp, uint16_t level, int direction);
/// A local SDP version counter test hook: the o= session id drawn last.
uint32_t gsmsdp_last_session_id();

// ---- SRTP transports and keys (gsmsdp_crypto.cpp) ----
void gsmsdp_init_sdp_media_transport(fsmdef_dcb_rec_t* dcb, sdp_description_t* sdp, fsmdef_media_t* media);
void gsmsdp_reset_sdp_media_transport(fsmdef_dcb_rec_t* dcb, sdp_description_t* sdp, fsmdef_media_t* media,
                                      boolean hold);
int gsmsdp_update_local_sdp_media_transport(fsmdef_dcb_rec_t* dcb, sdp_description_t* sdp, fsmdef_media_t* media,
                                            int32_t transport, boolean all_formats);
void gsmsdp_set_media_transport_for_option(sdp_description_t* sdp, uint16_t level);
/// The agreed transport of a remote line (SDP_TRANSPORT_INVALID: mismatch) and the crypto
/// attribute instance chosen or checked.
int32_t gsmsdp_negotiate_media_transport(fsmdef_dcb_rec_t* dcb, sdp_src_dest_pair_t* sdp, boolean offer,
                                         fsmdef_media_t* media, uint16_t* crypto_inst, uint16_t level);
void gsmsdp_update_negotiated_transport(fsmdef_dcb_rec_t* dcb, sdp_src_dest_pair_t* sdp, fsmdef_media_t* media,
                                        uint16_t crypto_inst, int32_t transport, uint16_t level);
void gsmsdp_update_crypto_transmit_key(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media, boolean offer,
                                       boolean new_entry, int32_t new_direction);
boolean gsmsdp_get_key_from_sdp(sdp_description_t* sdp, fsmdef_dcb_rec_t* dcb, uint16_t level, uint16_t inst,
                                vcm_crypto_key_t* key);
boolean gsmsdp_check_common_crypto_param(sdp_description_t* sdp, fsmdef_dcb_rec_t* dcb, uint16_t level,
                                         uint16_t inst, boolean offer);
int gsmsdp_add_single_crypto_attr(uint16_t level, sdp_description_t* sdp, int32_t tag, sdp_crypto_suite_e suite,
                                  const vcm_crypto_key_t* key, uint8_t unencrypted_srtcp);
/// 16 key and 14 salt bytes: from the cache, else the host, else the system's CSPRNG.
void gsmsdp_generate_key(vcm_crypto_key_t* key);
const char* gsmsdp_crypto_suite_name(int suite);
/// Wipes key material (never optimised away).
void gsmsdp_wipe(void* data, size_t length);
/// Test hook: the number of unused bytes in the key cache.
int gsmsdp_key_cache_bytes();

// ---- negotiation (gsmsdp_negotiate.cpp) ----
int gsmsdp_negotiate_media_lines(sdp_src_dest_pair_t* sdp, fsmdef_dcb_rec_t* dcb, boolean initial_offer,
                                 boolean offer);
/// The direction the peer asks for on a line (inactive towards 0.0.0.0).
int gsmsdp_get_remote_sdp_direction(fsmdef_dcb_rec_t* dcb, uint16_t level, const zpr_ip_addr_t* dest_addr);
/// Whether a video line's a=content fits main video (1) or presentation (2).
boolean gsmsdp_check_for_expected_video_content_types(sdp_description_t* remote, int cap_index, uint16_t level);
/// The capability a remote line asks for (CC_NO_MEDIA_CAP: none).
int gsmsdp_find_capindex_for_media(sdp_description_t* remote, int media_type, uint16_t level);
/// The best free capability for the entry's remote line (CC_NO_MEDIA_CAP: none).
int gsmdsp_find_best_match_media_cap_index(sdp_description_t* remote, fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media,
                                           boolean call_table);

// ---- codecs (gsmsdp_codec.cpp) ----
/// The agreed codec of the remote line, or RTP_NONE.
int gsmsdp_negotiate_codec(fsmdef_dcb_rec_t* dcb, sdp_src_dest_pair_t* sdp, fsmdef_media_t* media, uint16_t level,
                           boolean offer, boolean initial_offer);

// ---- capability updates (gsmsdp_capability.cpp) ----
boolean gsmsdp_media_ip_changed(fsmdef_dcb_rec_t* dcb);
boolean gsmsdp_media_interface_changed(fsmdef_dcb_rec_t* dcb);
boolean gsmsdp_is_media_bandwidth_changed(fsmdef_dcb_rec_t* dcb);
boolean gsmsdp_is_general_media_cap_update_req(fsmdef_dcb_rec_t* dcb);
void gsmsdp_move_audio_port(fsmdef_dcb_rec_t* dcb, boolean audio_only_range);

// ---- remote addresses (gsmsdp_resolver.cpp) ----
/// Resolves a c= host name to an IPv4 address within `deadline_ms`; 0 ok (network order),
/// 4 not resolved in time or not at all. Never blocks the caller longer than the deadline.
int gsmsdp_resolve_host(const char* name, zpr_ip_addr_t* out, int deadline_ms);
/// The look-up the resolver runs on its worker threads (tests put a slow one in).
typedef int (*gsmsdp_lookup_fn)(const char* name, zpr_ip_addr_t* out);
void gsmsdp_set_lookup(gsmsdp_lookup_fn lookup);
/// Look-ups still running (some may have outlived their deadline).
int gsmsdp_pending_lookups();
