// The local SDP: its skeleton, the initial offer, each m= line with its formats and
// attributes, direction, hold and resume forms, the port-0 line of a refused stream, the
// OPTIONS answer and the message body it travels in.

#include <sys/random.h>

#include <cstdio>
#include <cstring>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/fsmrelay.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/gsmsdp_private.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/sip_config.h"

namespace {

// Size of the arrays the codec lists are read into. The loops over them also stop at this bound,
// whatever count the configuration returns.
constexpr int kMaxCodecs = 15;
constexpr uint32_t kSessionIdRange = 28457;
uint32_t last_session_id = 0;

// A uniform value below `range` from the system's CSPRNG: the o= session id must not be
// guessable from earlier ones.
uint32_t random_below(uint32_t range) {
  // The largest multiple of `range` that fits, so that each remainder is equally likely. For 28457
  // it is 4294958096, or 150928 full runs; the 9199 values from there up are drawn again, since
  // they would favour the low remainders.
  const uint32_t limit = UINT32_MAX - UINT32_MAX % range;
  for (;;) {
    uint32_t value = 0;
    // A short or interrupted read is thrown away and drawn again, so a partly filled value is not
    // used.
    if (getrandom(&value, sizeof(value), 0) != static_cast<ssize_t>(sizeof(value))) continue;
    if (value < limit) return value % range;
  }
}

sdp_attr_e direction_attr(int direction) {
  switch (direction) {
    case CC_SDP_DIRECTION_INACTIVE: return SDP_ATTR_INACTIVE;
    case CC_SDP_DIRECTION_SENDONLY: return SDP_ATTR_SENDONLY;
    case CC_SDP_DIRECTION_RECVONLY: return SDP_ATTR_RECVONLY;
    // Sendrecv is also what SDP assumes for a line without a direction attribute, so an unexpected
    // value gets the standard default.
    default: return SDP_ATTR_SENDRECV;
  }
}

bool add_rtpmap(sdp_description_t* sdp, uint16_t level, int payload_type, const char* name, uint32_t clock) {
  uint16_t inst = 0;
  if (sdp_add_new_attr(sdp, level, 0, SDP_ATTR_RTPMAP, &inst) != SDP_SUCCESS) return false;
  // The setters stop at the first failure, and the caller then adds no fmtp for a payload type
  // whose rtpmap is incomplete.
  return sdp_attr_set_rtpmap_payload_type(sdp, level, 0, inst, static_cast<uint16_t>(payload_type)) == SDP_SUCCESS &&
         sdp_attr_set_rtpmap_encname(sdp, level, 0, inst, name) == SDP_SUCCESS &&
         sdp_attr_set_rtpmap_clockrate(sdp, level, 0, inst, clock) == SDP_SUCCESS;
}

// A new fmtp for the payload type; its instance (0 when it could not be added).
uint16_t add_fmtp(sdp_description_t* sdp, uint16_t level, int payload_type) {
  uint16_t inst = 0;
  // Instances count from 1, so 0 is free to mean failure and callers can test the result directly.
  if (sdp_add_new_attr(sdp, level, 0, SDP_ATTR_FMTP, &inst) != SDP_SUCCESS) return 0;
  if (sdp_attr_set_fmtp_payload_type(sdp, level, 0, inst, static_cast<uint16_t>(payload_type)) != SDP_SUCCESS) return 0;
  return inst;
}

// True when another call is the target of a relay from this call id. Such a call gets its formats
// from the relayed stream and not from the full local list.
bool relay_target(const fsmdef_dcb_rec_t* dcb) {
  return dcb && fsmrelay_get_rcb_by_target_call_id(dcb->call_id) != nullptr;
}

// The four capability-enabled flags the host's attribute writer takes.
void cap_enabled_flags(unsigned char flags[CC_MAX_MEDIA_CAP]) {
  cc_media_cap_table_t table;
  cc_media_get_table(&table);
  for (int i = 0; i < CC_MAX_MEDIA_CAP; ++i) flags[i] = table.cap[i].enabled;
}

// The null checks let the OPTIONS path pass no call record: the answer is then false and the
// ordinary codec lists are used.
bool vurl_capability(fsmdef_dcb_rec_t* dcb, uint8_t cap_index) {
  return dcb && dcb->media_cap_tbl && cap_index < CC_MAX_MEDIA_CAP && dcb->media_cap_tbl->cap[cap_index].vurl;
}

// Picks the address in a fixed order: the NAT address if NAT is on, the IPv6 device address in any
// mode other than pure IPv4, else the IPv4 device address. gsmsdp_init_local_sdp chooses the
// address type by the same tests, and the two must stay in step.
void local_address_text(char* text, size_t size) {
  zpr_ip_addr_t address = {};
  if (gsmsdp_config_int(CFGID_natEnable)) {
    sip_config_get_nat_ipaddr(&address);
  } else if (platform_get_ip_address_mode() != GSMSDP_IP_MODE_V4) {
    sip_config_get_net_ipv6_device_ipaddr(&address);
  } else {
    sip_config_get_net_device_ipaddr(&address);
  }
  char dotted[64] = "";
  ipaddr2dotted(dotted, &address);
  // IPv6 comes in brackets, which the o= and c= lines do not carry.
  size_t out = 0;
  // The bound leaves room for the terminator, so an overlong address is cut off, not written past
  // the end. "[2001:db8::1]" becomes "2001:db8::1".
  for (const char* p = dotted; *p && out + 1 < size; ++p) {
    if (*p != '[' && *p != ']') text[out++] = *p;
  }
  text[out] = '\0';
}

// Keys in descriptions about to be freed are wiped first.
void wipe_crypto_attrs(sdp_description_t* sdp) {
  if (!sdp) return;
  const uint16_t lines = sdp_get_num_media_lines(sdp);
  // Level 0 stands for the session and 1 upwards for the media lines. The counter is 32 bits wide
  // so that the loop still ends with 65535 lines, where a 16-bit one would wrap to 0.
  for (uint32_t level = 0; level <= lines; ++level) {
    const uint16_t at = level == 0 ? SDP_SESSION_LEVEL : static_cast<uint16_t>(level);
    // Both attribute kinds keep their key and salt in srtp_context, so the same two wipes serve
    // for each.
    for (sdp_attr_e kind : {SDP_ATTR_SDESCRIPTIONS, SDP_ATTR_SRTP_CONTEXT}) {
      uint16_t count = 0;
      if (sdp_attr_num_instances(sdp, at, 0, kind, &count) != SDP_SUCCESS) continue;
      for (uint16_t inst = 1; inst <= count; ++inst) {
        if (sdp_attr_t* attr = sdp_find_attr(sdp, at, 0, kind, inst)) {
          gsmsdp_wipe(attr->attr.srtp_context.key, sizeof(attr->attr.srtp_context.key));
          gsmsdp_wipe(attr->attr.srtp_context.salt, sizeof(attr->attr.srtp_context.salt));
        }
      }
    }
  }
}

// Frees the local half alone; the peer's description in the same pair is not wiped or freed by
// this step.
void free_local(sdp_src_dest_pair_t** slot) {
  if (*slot && (*slot)->src_sdp) {
    wipe_crypto_attrs((*slot)->src_sdp);
    sipsdp_src_dest_free(GSMSDP_SRC, slot);
  }
}

}  // namespace

uint32_t gsmsdp_last_session_id() { return last_session_id; }

// Replaces any local description in the slot with an empty skeleton: version, owner, session name
// and times, but no media lines. Returns 0 on success and 1 on failure, so callers compare with 0.
int gsmsdp_init_local_sdp(sdp_src_dest_pair_t** slot) {
  static const char fname[] = "gsmsdp_init_local_sdp";
  if (!slot) return 1;
  char address[64] = "";
  local_address_text(address, sizeof(address));
  // The old description has to go first, while its keys can still be reached for wiping; the
  // create call below then fills the slot anew.
  free_local(slot);
  sipsdp_src_dest_create(GSMSDP_SRC, slot);
  sdp_description_t* sdp = *slot ? (*slot)->src_sdp : nullptr;
  if (!sdp) {
    err_msg("GSM : %s : no sdp information\n", fname);
    return 1;
  }
  last_session_id = random_below(kSessionIdRange);
  char session_id[16];
  snprintf(session_id, sizeof(session_id), "%u", last_session_id);
  // Must agree with the choice in local_address_text. With NAT on, the line is marked IPv4 in
  // every mode; without NAT, dual mode counts as IPv6 like pure IPv6.
  const bool v6 = platform_get_ip_address_mode() != GSMSDP_IP_MODE_V4 && !gsmsdp_config_int(CFGID_natEnable);
  sdp_set_version(sdp, 0);
  sdp_set_owner_username(sdp, "Kestrava-SIPUA");
  sdp_set_owner_sessionid(sdp, session_id);
  sdp_set_owner_version(sdp, "0");
  sdp_set_owner_network_type(sdp, SDP_NT_INTERNET);
  sdp_set_owner_address_type(sdp, v6 ? SDP_AT_IP6 : SDP_AT_IP4);
  sdp_set_owner_address(sdp, address);
  sdp_set_session_name(sdp, "SIP Call");
  sdp_set_time_start(sdp, "0");
  sdp_set_time_stop(sdp, "0");
  return 0;
}

// Builds the first offer: skeleton, one media line per enabled capability and address family, then
// the session bandwidth. It fails if no line could be added or if none of them is audio.
int gsmsdp_create_local_sdp(fsmdef_dcb_rec_t* dcb) {
  static const char fname[] = "gsmsdp_create_local_sdp";
  if (!dcb) return CC_CAUSE_ERROR;
  if (gsmsdp_init_local_sdp(&dcb->sdp) != 0) return CC_CAUSE_ERROR;
  // Starts the o= version afresh with the new session id. gsmsdp_encode_sdp_and_update_version
  // writes 0 for the first message and counts up from there.
  dcb->src_sdp_version = 0;
  cc_media_cap_table_t* table = dcb->media_cap_tbl;
  if (!table) {
    GSM_ERR_MSG(dcb, fname, "Exit:1: no media capbility available");
    return CC_CAUSE_ERROR;
  }
  const int mode = platform_get_ip_address_mode();
  bool added = false;
  for (uint8_t index = 0; index < CC_MAX_MEDIA_CAP; ++index) {
    const cc_media_cap_t* cap = &table->cap[index];
    if (!cap->enabled) continue;
    auto add = [&](int32_t addr_type) {
      // Computed for each line from the lines present now, so a capability that fails leaves no
      // gap. In dual mode audio takes level 1 for IPv6 and 2 for IPv4, and a following video takes
      // 3 and 4.
      const uint16_t level = static_cast<uint16_t>(sdp_get_num_media_lines(gsmsdp_local(dcb)) + 1);
      // One capability that cannot be added does not stop the offer; the total failure is caught
      // after the loop.
      if (gsmsdp_add_media_line(dcb, cap, index, level, addr_type)) added = true;
    };
    if (mode == GSMSDP_IP_MODE_V6 || mode == GSMSDP_IP_MODE_DUAL) add(ZPR_IP_ADDR_IPV6);
    if (mode == GSMSDP_IP_MODE_V4 || mode == GSMSDP_IP_MODE_DUAL) add(ZPR_IP_ADDR_IPV4);
  }
  if (!added) {
    GSM_ERR_MSG(dcb, fname, "Exit:2: no media line for SDP");
    return CC_CAUSE_ERROR;
  }
  // Audio is required: an offer with video alone is an error even though lines were added.
  if (!gsmsdp_find_audio_media(dcb)) {
    GSM_ERR_MSG(dcb, fname, "Exit:3: no audio media line for SDP");
    return CC_CAUSE_ERROR;
  }
  int modifier = SDP_BW_MODIFIER_AS;
  const int bandwidth = vcmGetBandwidth(VCM_AUDIO_1, 1, &modifier, media_interface_type);
  // Bandwidth is optional. If none is reported or the b= line cannot be added, the offer goes out
  // without it and still succeeds.
  if (bandwidth > 0) {
    uint16_t inst = 0;
    if (ccsdpAddNewBandwidthLine(dcb->sdp, SDP_SESSION_LEVEL, static_cast<sdp_bw_modifier_e>(modifier), &inst) ==
        SDP_SUCCESS) {
      ccsdpSetBandwidth(dcb->sdp, SDP_SESSION_LEVEL, inst, static_cast<sdp_bw_modifier_e>(modifier), bandwidth);
    }
  }
  return CC_CAUSE_OK;
}

// Narrows the direction a line may use according to call features. It has to run after
// support_direction is filled in and before the line is written. gsmsdp_add_media_line drops the
// line if the result is inactive.
void gsmsdp_feature_overide_direction(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media) {
  static const char fname[] = "gsmsdp_feature_overide_direction";
  if (!dcb || !media) return;
  if (media->cap_index == CC_VIDEO_1 || media->cap_index == CC_VIDEO_PRESENTATION) {
    // Video is switched off in this mode and for a call that joins another one.
    if (sip_regmgr_get_cc_mode() == CC_MODE_BOCQ || dcb->join_call_id != 0) {
      media->support_direction = CC_SDP_DIRECTION_INACTIVE;
    }
  }
  if (dcb->media_restriction.kind == 1 && !(dcb->media_restriction.flags & 0x1)) {
    // The restriction takes away sending and keeps receiving where it was possible: sendrecv and
    // recvonly become recvonly, while sendonly and inactive become inactive. The current direction
    // follows at once, so it does not exceed what is supported.
    const bool receive = media->support_direction == CC_SDP_DIRECTION_RECVONLY ||
                         media->support_direction == CC_SDP_DIRECTION_SENDRECV;
    media->support_direction = receive ? CC_SDP_DIRECTION_RECVONLY : CC_SDP_DIRECTION_INACTIVE;
    media->direction = media->support_direction;
  }
  if (media->type == SDP_MEDIA_VIDEO && media->support_direction == CC_SDP_DIRECTION_INACTIVE && GSMDebug) {
    notice_msg("GSM : %s : video capability disabled to SDP_DIRECTION_INACTIVE \n", fname);
  }
}

void gsmsdp_get_local_source_v4_address(fsmdef_media_t* media) {
  static const char fname[] = "gsmsdp_get_local_source_v4_address";
  // NAT goes before everything else, because the peer must be given the address it can reach and
  // not the one on the device.
  if (gsmsdp_config_int(CFGID_natEnable)) {
    sip_config_get_nat_ipaddr(&media->src_addr);
    return;
  }
  const zpr_ip_addr_t configured = gsmsdp_configured_media_address();
  // The configured media address is taken while the entry has no valid source address yet; in the
  // remaining cases the device address is used.
  if (configured.type != ZPR_IP_ADDR_INVALID && !util_check_if_ip_valid(&media->src_addr)) {
    media->src_addr = configured;
    if (GSMDebug) {
      char text[64] = "";
      ipaddr2dotted(text, &configured);
      buginf("%s:  Update IP %s\n", fname, text);
    }
    return;
  }
  sip_config_get_net_device_ipaddr(&media->src_addr);
}

void gsmsdp_get_local_source_v6_address(fsmdef_media_t* media) {
  if (gsmsdp_config_int(CFGID_natEnable)) {
    sip_config_get_nat_ipaddr(&media->src_addr);
  } else {
    sip_config_get_net_ipv6_device_ipaddr(&media->src_addr);
  }
}

// Creates the media entry, opens its receive port, settles address and transport and writes the m=
// line. Returns null when the line is left out. Each failure after the entry exists removes it
// again, so the media list does not keep a half-built entry.
fsmdef_media_t* gsmsdp_add_media_line(fsmdef_dcb_rec_t* dcb, const cc_media_cap_t* cap, uint8_t cap_index,
                                      uint16_t level, int32_t addr_type) {
  static const char fname[] = "gsmsdp_add_media_line";
  if (!dcb || !cap) return nullptr;
  if (cap->type < SDP_MEDIA_AUDIO || cap->type > SDP_MEDIA_APPLICATION) {
    GSM_ERR_MSG(dcb, fname, "Exit:5: media type %d is not supported", cap->type);
    return nullptr;
  }
  fsmdef_media_t* media = gsmsdp_get_new_media(dcb, cap->type, level);
  if (!media) {
    GSM_ERR_MSG(dcb, fname, "Exit:1: no media entry available");
    return nullptr;
  }
  media->direction = cap->support_direction;
  media->support_direction = cap->support_direction;
  // Has to be set before gsmsdp_init_sdp_media_transport below, which reads the flag to choose
  // between secure and plain RTP.
  if (cap->support_security) media->flags |= FSM_MEDIA_F_SUPPORT_SECURITY;
  media->cap_index = cap_index;
  gsmsdp_feature_overide_direction(dcb, media);
  // An inactive line is left out before a port is opened for it, so there is no port to give back.
  if (media->support_direction == CC_SDP_DIRECTION_INACTIVE) {
    GSM_DEBUG(dcb, fname, "Exit:2:feature overrides direction to inactive - no media added");
    gsmsdp_remove_media(dcb, media);
    return nullptr;
  }
  cc_action_data_t data = {};
  data.open_rcv.audio_only_range = 1;
  data.open_rcv.media_refid = media->refid;
  data.open_rcv.media_type = media->type;
  // The action fills in the port for this refid. The m= line needs that number, so it cannot be
  // written before this call has succeeded.
  if (cc_call_action(dcb->call_id, dcb->line, CC_ACTION_OPEN_RCV, &data) != 0) {
    GSM_ERR_MSG(dcb, fname, "Exit:3: allocate rx port failed");
    gsmsdp_remove_media(dcb, media);
    return nullptr;
  }
  media->src_port = data.open_rcv.port;
  media->addr_type = addr_type;
  if (addr_type == ZPR_IP_ADDR_IPV4) {
    gsmsdp_get_local_source_v4_address(media);
  } else if (addr_type == ZPR_IP_ADDR_IPV6) {
    gsmsdp_get_local_source_v6_address(media);
  } else {
    GSM_ERR_MSG(dcb, fname, "Exit:4: invalid IP address mode");
    gsmsdp_remove_media(dcb, media);
    return nullptr;
  }
  // Order matters: this wipes the crypto records and sets media->transport, which the next call
  // takes as its argument. That call then makes and stores the key to be offered.
  gsmsdp_init_sdp_media_transport(dcb, gsmsdp_local(dcb), media);
  // A relay target gets the single codec of the relayed stream; any other call offers every
  // supported format.
  gsmsdp_update_local_sdp_media(dcb->sdp, dcb, relay_target(dcb) ? FALSE : TRUE, media, media->transport);
  // Comes after the line is written, because the direction is an attribute of that line and
  // rebuilding the line deletes it.
  gsmsdp_set_local_sdp_direction(dcb, media, static_cast<cc_sdp_direction_t>(media->support_direction));
  // The values just offered become the "previous" ones, so a later comparison starts from this
  // offer.
  media->previous_sdp.avt_payload = media->avt_payload;
  media->previous_sdp.direction = media->direction;
  media->previous_sdp.packetization_period = media->packetization_period;
  media->previous_sdp.payload = media->payload;
  media->previous_sdp.local_dynamic_payload = media->payload;
  return media;
}

// Writes the c= line of one level, or of the session. The address type follows the address itself,
// and the brackets around an IPv6 address are removed as in local_address_text.
void gsmsdp_set_connection_address(sdp_description_t* sdp, uint16_t level, const zpr_ip_addr_t* address) {
  if (!sdp || !address) return;
  char dotted[64] = "";
  ipaddr2dotted(dotted, address);
  char text[64] = "";
  size_t out = 0;
  for (const char* p = dotted; *p && out + 1 < sizeof(text); ++p) {
    if (*p != '[' && *p != ']') text[out++] = *p;
  }
  text[out] = '\0';
  sdp_set_conn_nettype(sdp, level, SDP_NT_INTERNET);
  sdp_set_conn_addrtype(sdp, level, address->type == ZPR_IP_ADDR_IPV6 ? SDP_AT_IP6 : SDP_AT_IP4);
  sdp_set_conn_address(sdp, level, text);
}

// Rebuilds one m= line from nothing: deletes the old one, inserts a new one at the same level,
// then writes address, port, transport and formats. With all_formats it lists every local codec,
// otherwise the one in the media entry. The direction attribute is left to the caller.
void gsmsdp_update_local_sdp_media(sdp_src_dest_pair_t* sdp, fsmdef_dcb_rec_t* dcb, boolean all_formats,
                                   fsmdef_media_t* media, int32_t transport) {
  static const char fname[] = "gsmsdp_update_local_sdp_media";
  if (!dcb || !media) {
    err_msg("TOVAK-FSM: %s: invalid dcb or media\n", fname);
    return;
  }
  if (!sdp) sdp = dcb->sdp;
  if (sdp && sdp->src_sdp) {
    // Deleting and inserting at the same level keeps the other lines at their numbers, and offer
    // and answer are matched by position.
    if (media->level <= sdp_get_num_media_lines(sdp->src_sdp)) sdp_delete_media_line(sdp->src_sdp, media->level);
    // The direction attribute went with the old line. Clearing the flag keeps
    // gsmsdp_set_local_sdp_direction from deleting attributes on the new line and from overwriting
    // previous_sdp.direction.
    media->direction_set = 0;
  } else {
    if (gsmsdp_init_local_sdp(&dcb->sdp) != 0) {
      GSM_ERR_MSG(dcb, fname, "Exit:2: sdp is NULL and init failed");
      return;
    }
    sdp = dcb->sdp;
  }
  sdp_description_t* local = sdp->src_sdp;
  const uint16_t level = media->level;
  if (sdp_insert_media_line(local, level) != SDP_SUCCESS) {
    GSM_ERR_MSG(dcb, fname, "Exit:3: Inserting media line to Sdp failed");
    return;
  }
  // A capability of this kind has its own address and port, so the ones in the media entry are not
  // advertised.
  if (vurl_capability(dcb, media->cap_index)) {
    cc_vurl_caps_t vurl;
    cc_media_get_vurl_caps(&vurl);
    gsmsdp_set_connection_address(local, level, &vurl.address);
    sdp_set_media_portnum(local, level, vurl.port);
  } else {
    gsmsdp_set_connection_address(local, level, &media->src_addr);
    sdp_set_media_portnum(local, level, media->src_port);
  }
  sdp_set_media_type(local, level, static_cast<sdp_media_e>(media->type));
  // The media type is set before this step and the formats after it; for a secure line this also
  // adds the a=crypto attribute.
  gsmsdp_update_local_sdp_media_transport(dcb, local, media, transport, all_formats);

  if (all_formats) {
    switch (media->type) {
      case SDP_MEDIA_APPLICATION:
        gsmsdp_add_default_application_formats_to_local_sdp(sdp, dcb, media, level);
        break;
      case SDP_MEDIA_VIDEO:
        // An m= line must list at least one format, so with no codec written the whole line is
        // taken out again.
        if (gsmsdp_add_default_video_formats_to_local_sdp(sdp, dcb, media, level) == 0) {
          GSM_DEBUG(dcb, fname, "No video codec is available");
          sdp_delete_media_line(local, level);
          return;
        }
        break;
      case SDP_MEDIA_AUDIO:
        gsmsdp_add_default_audio_formats_to_local_sdp(sdp, dcb, media, level);
        break;
      default:
        GSM_ERR_MSG(dcb, fname, "SDP ERROR media %d for level %d is not supported", media->type, level);
        return;
    }
  } else {
    if (media->type == SDP_MEDIA_AUDIO && (relay_target(dcb) || dcb->relay_codec != -1) && dcb->relay_codec != -1) {
      // relay_codec packs two numbers: the low byte is the codec, the bits above it the peer's
      // dynamic payload type. 24841 is 97 * 256 + 9, giving payload 9 and dynamic type 97. With
      // nothing above the low byte, as in plain 9, both become 9.
      media->payload = dcb->relay_codec & 0xFF;
      media->remote_dynamic_payload = (dcb->relay_codec >> 8) ? (dcb->relay_codec >> 8) : dcb->relay_codec;
      GSM_DEBUG(dcb, fname, "Restore locked down audio codec: remote_dynamic_payload=%d payload=%d",
                media->remote_dynamic_payload, media->payload);
    }
    if (media->type == SDP_MEDIA_VIDEO && relay_target(dcb)) {
      gsmsdp_add_default_video_formats_to_local_sdp(sdp, dcb, media, level);
      gsmsdp_set_anat_attr(dcb, media);
      return;
    }
    // The number on the wire is the peer's dynamic one if it gave one, while media->payload still
    // names the codec. With codec 9 and dynamic type 97 the line lists 97 and the attributes of
    // codec 9 are attached to it.
    const int payload_type = media->remote_dynamic_payload > 0 ? media->remote_dynamic_payload : media->payload;
    if (payload_type < 0 ||
        sdp_add_media_payload_type(local, level, static_cast<uint16_t>(payload_type), SDP_PAYLOAD_NUMERIC) !=
            SDP_SUCCESS) {
      GSM_ERR_MSG(dcb, fname, "Adding dynamic payload type failed");
    } else if (media->type == SDP_MEDIA_APPLICATION) {
      unsigned char flags[CC_MAX_MEDIA_CAP];
      cap_enabled_flags(flags);
      vcmPopulateAttribs(static_cast<vcm_media_cap_name_t>(media->cap_index), sdp, level, static_cast<uint32_t>(-1),
                         0xFFFF, 0, media->media_interface_type, gsmsdp_call_handle(dcb), flags);
    } else if (media->type == SDP_MEDIA_VIDEO) {
      // FALSE marks this as a line with the chosen codec and not a full offer, so no offer bitrate
      // or b= line is written for it.
      gsmsdp_set_video_media_attributes(media->payload, media->cap_index, sdp, level, payload_type, FALSE,
                                        gsmsdp_call_handle(dcb), vurl_capability(dcb, media->cap_index));
    } else {
      gsmsdp_set_audio_media_attributes(local, media->payload, level, payload_type, media);
    }
    // Negative means no telephone-event payload type is in use. Otherwise it follows the codec on
    // the same m= line.
    if (media->avt_payload >= 0) {
      if (sdp_add_media_payload_type(local, level, static_cast<uint16_t>(media->avt_payload), SDP_PAYLOAD_NUMERIC) !=
          SDP_SUCCESS) {
        GSM_ERR_MSG(dcb, fname, "Adding AVT payload type failed");
      } else {
        gsmsdp_set_audio_media_attributes(local, GSMSDP_CODEC_TELEPHONE_EVENT, level, media->avt_payload, media);
      }
    }
  }
  gsmsdp_set_anat_attr(dcb, media);
}

// Writes the rtpmap for one codec and the fmtp some codecs need. `codec` selects the row and
// `payload_type` is the number written, since the two differ for dynamic types. A codec without a
// row gets no attributes.
void gsmsdp_set_audio_media_attributes(sdp_description_t* sdp, int codec, uint16_t level, int payload_type,
                                       const fsmdef_media_t* media) {
  // G722 is listed with 8000 although it samples at 16000, because its RTP clock is fixed at 8000
  // by the RTP audio profile. The two G7221 rows share a name and differ in the bitrate their fmtp
  // gives.
  static const struct {
    int codec;
    const char* name;
    uint32_t clock;
  } rows[] = {
      {GSMSDP_CODEC_PCMU, "PCMU", 8000},       {GSMSDP_CODEC_PCMA, "PCMA", 8000},
      {GSMSDP_CODEC_G722, "G722", 8000},       {GSMSDP_CODEC_G729, "G729", 8000},
      {GSMSDP_CODEC_TELEPHONE_EVENT, "telephone-event", 8000},
      {GSMSDP_CODEC_L16, "L16", 16000},        {GSMSDP_CODEC_G7221_32K, "G7221", 16000},
      {GSMSDP_CODEC_G7221_24K, "G7221", 16000}, {GSMSDP_CODEC_ILBC, "iLBC", 8000},
      {GSMSDP_CODEC_ISAC, "ISAC", 16000},
  };
  for (const auto& row : rows) {
    if (row.codec != codec) continue;
    if (!add_rtpmap(sdp, level, payload_type, row.name, row.clock)) return;
    uint16_t inst = 0;
    switch (codec) {
      case GSMSDP_CODEC_G729:
        // Says that Annex B, the silence compression of G.729, is not used; without the parameter
        // a peer would assume that it is.
        if ((inst = add_fmtp(sdp, level, payload_type))) sdp_attr_set_fmtp_annexb(sdp, level, 0, inst, false);
        break;
      case GSMSDP_CODEC_TELEPHONE_EVENT:
        // Events 0 to 15 are the sixteen DTMF keys: the digits, star, pound and A to D.
        if ((inst = add_fmtp(sdp, level, payload_type))) sdp_attr_set_fmtp_range(sdp, level, 0, inst, 0, 15);
        break;
      case GSMSDP_CODEC_G7221_32K:
        if ((inst = add_fmtp(sdp, level, payload_type))) sdp_attr_set_fmtp_bitrate_type(sdp, level, 0, inst, 32000);
        break;
      case GSMSDP_CODEC_G7221_24K:
        if ((inst = add_fmtp(sdp, level, payload_type))) sdp_attr_set_fmtp_bitrate_type(sdp, level, 0, inst, 24000);
        break;
      case GSMSDP_CODEC_ILBC:
        if ((inst = add_fmtp(sdp, level, payload_type))) {
          // The iLBC frame length in milliseconds. Without a media entry, as in an OPTIONS answer,
          // 20 is given.
          sdp_attr_set_fmtp_mode(sdp, level, 0, inst, media ? media->mode : 20);
        }
        break;
      default:
        break;
    }
    return;
  }
}

void gsmsdp_set_video_media_attributes(int codec, uint8_t cap_index, sdp_src_dest_pair_t* sdp, uint16_t level,
                                       int payload_type, boolean offer, uint32_t call_handle, boolean vurl) {
  static const char fname[] = "gsmsdp_set_video_media_attributes";
  if (!sdp || !sdp->src_sdp) return;
  sdp_description_t* local = sdp->src_sdp;
  const char* name = nullptr;
  if (gsmsdp_is_h264(codec)) {
    name = "H264";
  } else if (codec == GSMSDP_CODEC_H263) {
    name = "H263-1998";
  } else {
    // A codec that is neither H.264 nor H.263 gets no attributes at all, not even an rtpmap.
    return;
  }
  // 90000 is the RTP clock rate used for video payloads, whatever the frame rate.
  if (!add_rtpmap(local, level, payload_type, name, 90000)) {
    err_msg("GSM : %s : adding rtpmap failed at level %d\n", fname, level);
    return;
  }
  // Ordinary video leaves the fmtp and the other attributes to the host, which knows the abilities
  // of its decoder. The rest of this function builds them from the stored capabilities.
  if (!vurl) {
    unsigned char flags[CC_MAX_MEDIA_CAP];
    cap_enabled_flags(flags);
    vcmPopulateAttribs(static_cast<vcm_media_cap_name_t>(cap_index), sdp, level, static_cast<uint32_t>(codec),
                       static_cast<uint16_t>(payload_type), offer ? 1 : 0, media_interface_type, call_handle, flags);
    return;
  }
  cc_vurl_caps_t caps;
  cc_media_get_vurl_caps(&caps);
  const uint16_t inst = add_fmtp(local, level, payload_type);
  if (!inst) {
    err_msg("GSM : %s : adding fmtp failed at level %d\n", fname, level);
    return;
  }
  char profile[16];
  snprintf(profile, sizeof(profile), "%X", caps.caps[0].profile_level);
  sdp_attr_set_fmtp_profile_level_id(local, level, 0, inst, profile);
  // Bitrate and b= line belong to an offer; for a line with the chosen codec the fmtp written
  // above is enough.
  if (!offer) return;
  uint32_t bitrate = 0;
  // A set offer bitrate is used but not below 60000: 45000 becomes 60000 and 512000 stays. Zero
  // means none is set, and the H.264 level decides instead.
  if (caps.offer_bitrate > 60000) {
    bitrate = caps.offer_bitrate;
    if (GSMDebug) buginf("%s: resetting bandwidth to initial offer bitrate\n", fname);
  } else if (caps.offer_bitrate != 0) {
    bitrate = 60000;
    if (GSMDebug) buginf("%s: resetting bandwidth to minimum allowed bitrate\n", fname);
  } else {
    // The low byte of the profile-level id is the H.264 level times ten. 0x42E01F ends in 0x1F,
    // which is 31 or level 3.1, and gives 14000000. Levels not listed get 1000000.
    switch (caps.caps[0].profile_level & 0xFF) {
      case 10: bitrate = 64000; break;
      case 11: bitrate = 128000; break;
      case 12: bitrate = 192000; break;
      case 13: bitrate = 384000; break;
      case 20: case 21: case 22: bitrate = 2000000; break;
      case 30: bitrate = 10000000; break;
      case 31: bitrate = 14000000; break;
      default: bitrate = 1000000; break;
    }
    if (GSMDebug) buginf("%s: resetting bandwidth from profile level\n", fname);
  }
  // Stored before the b= line is added, so the media side has the same figure even if that
  // attribute fails.
  cc_media_set_vurl_bitrate(bitrate);
  uint16_t bw = 0;
  if (sdp_add_new_bw_line(local, level, SDP_BW_MODIFIER_TIAS, &bw) == SDP_SUCCESS) {
    sdp_set_bw(local, level, bw, SDP_BW_MODIFIER_TIAS, static_cast<int32_t>(bitrate));
  }
  if (GSMDebug) {
    char address[64] = "";
    ipaddr2dotted(address, &caps.address);
    buginf("%s: vurl %s:%u count=%d profiles %X %X bitrate %u level %X answer level %X mode %u direction %d\n", fname,
           address, caps.port, caps.count, caps.caps[0].profile_level, caps.caps[1].profile_level, bitrate,
           caps.caps[0].profile_level, caps.answer_profile_level, caps.caps[0].packetization_mode,
           caps.caps[0].direction);
  }
}

void gsmsdp_add_default_audio_formats_to_local_sdp(sdp_src_dest_pair_t* sdp, fsmdef_dcb_rec_t* dcb,
                                                   fsmdef_media_t* media, uint16_t level) {
  static const char fname[] = "gsmsdp_add_default_audio_formats_to_local_sdp";
  if (!sdp || !sdp->src_sdp) return;
  sdp_description_t* local = sdp->src_sdp;
  int codecs[kMaxCodecs];
  const int count = sip_config_local_supported_codecs_get(codecs, kMaxCodecs);
  // RTP_NONE marks an entry without a codec, and it cannot be replaced by a test for 0, since 0 is
  // the payload type of PCMU. The first codec in the list becomes the provisional choice, and a
  // codec already agreed is left alone.
  if (media && media->payload == RTP_NONE && count > 0) {
    media->payload = codecs[0];
    media->previous_sdp.payload = codecs[0];
    media->previous_sdp.local_dynamic_payload = codecs[0];
    media->local_dynamic_payload = RTP_NONE;
  }
  // Bounded by the count, by the array size and by a negative entry, which ends the list early.
  for (int i = 0; i < count && i < kMaxCodecs && codecs[i] >= 0; ++i) {
    if (sdp_add_media_payload_type(local, level, static_cast<uint16_t>(codecs[i]), SDP_PAYLOAD_NUMERIC) !=
        SDP_SUCCESS) {
      GSM_ERR_MSG(dcb, fname, "Adding media payload type failed");
      // A codec that cannot be added is skipped without attributes, and the following ones are
      // still tried.
      continue;
    }
    gsmsdp_set_audio_media_attributes(local, codecs[i], level, codecs[i], media);
  }
  const int32_t dtmf = gsmsdp_config_int(CFGID_dtmfOutofBand);
  if (dtmf == GSMSDP_DTMF_AVT || dtmf == GSMSDP_DTMF_AVT_ALWAYS) {
    const int32_t avt = gsmsdp_config_int(CFGID_dtmfAvtPayload);
    if (sdp_add_media_payload_type(local, level, static_cast<uint16_t>(avt), SDP_PAYLOAD_NUMERIC) == SDP_SUCCESS) {
      gsmsdp_set_audio_media_attributes(local, GSMSDP_CODEC_TELEPHONE_EVENT, level, avt, media);
      // Recorded once the payload type is really on the line. gsmsdp_update_local_sdp_media tests
      // the value when it later writes the line with the chosen codec. The OPTIONS path has no
      // entry to record it in.
      if (media) media->avt_payload = avt;
    }
  }
}

// Returns the number of codecs written, and gsmsdp_update_local_sdp_media removes the m= line when
// that is 0. The payload type is counted once it is on the line, even if its attributes could not
// all be added.
int gsmsdp_add_default_video_formats_to_local_sdp(sdp_src_dest_pair_t* sdp, fsmdef_dcb_rec_t* dcb,
                                                  fsmdef_media_t* media, uint16_t level) {
  static const char fname[] = "gsmsdp_add_default_video_formats_to_local_sdp";
  if (!sdp || !sdp->src_sdp) return 0;
  // Without a media entry, as in an OPTIONS answer, the main video capability stands in.
  const uint8_t cap_index = media ? media->cap_index : static_cast<uint8_t>(CC_VIDEO_1);
  const bool vurl = vurl_capability(dcb, cap_index);
  int codecs[kMaxCodecs];
  const int count = vurl ? sip_config_get_video_supported_codecs_for_vurl(codecs)
                         : sip_config_video_supported_codecs_get(codecs, kMaxCodecs, TRUE);
  if (media && media->payload == RTP_NONE && count > 0) {
    media->payload = codecs[0];
    media->previous_sdp.payload = codecs[0];
    media->previous_sdp.local_dynamic_payload = codecs[0];
    media->local_dynamic_payload = RTP_NONE;
  }
  int written = 0;
  for (int i = 0; i < count && i < kMaxCodecs && codecs[i] >= 0; ++i) {
    if (sdp_add_media_payload_type(sdp->src_sdp, level, static_cast<uint16_t>(codecs[i]), SDP_PAYLOAD_NUMERIC) !=
        SDP_SUCCESS) {
      GSM_ERR_MSG(dcb, fname, "SDP ERROR(1)");
      continue;
    }
    gsmsdp_set_video_media_attributes(codecs[i], cap_index, sdp, level, codecs[i], TRUE, gsmsdp_call_handle(dcb), vurl);
    ++written;
  }
  return written;
}

void gsmsdp_add_default_application_formats_to_local_sdp(sdp_src_dest_pair_t* sdp, fsmdef_dcb_rec_t* dcb,
                                                         fsmdef_media_t* media, uint16_t level) {
  static const char fname[] = "gsmsdp_add_default_application_formats_to_local_sdp";
  if (!sdp || !sdp->src_sdp) return;
  if (sdp_add_media_payload_type(sdp->src_sdp, level, 3, SDP_PAYLOAD_NUMERIC) != SDP_SUCCESS) {
    GSM_ERR_MSG(dcb, fname, "SDP Build ERROR(1)");
    return;
  }
  unsigned char flags[CC_MAX_MEDIA_CAP];
  cap_enabled_flags(flags);
  // The places that hold codec and payload type for video are filled with all ones here, since
  // this line is described by its capability and not by a codec.
  vcmPopulateAttribs(VCM_APPLICATION_BFCP, sdp, level, static_cast<uint32_t>(-1), 0xFFFF, 1,
                     media ? media->media_interface_type : media_interface_type, gsmsdp_call_handle(dcb), flags);
}

// Writes the line that refuses a stream. It must stand at the same level as in the offer, because
// an answer needs one m= line for each offered one, in the same order.
void gsmsdp_add_unsupported_stream_to_local_sdp(sdp_src_dest_pair_t* sdp, uint16_t level) {
  static const char fname[] = "gsmsdp_add_unsupported_stream_to_local_sdp";
  if (!sdp) {
    err_msg("GSM : %s : Exit:1: sdp is null\n", fname);
    return;
  }
  if (!sdp->dest_sdp) {
    err_msg("GSM : %s : Exit:2:no remote SDP available\n", fname);
    return;
  }
  if (!sdp->src_sdp) {
    sipsdp_src_dest_create(GSMSDP_SRC, &sdp);
    if (!sdp->src_sdp) return;
  }
  sdp_description_t* local = sdp->src_sdp;
  sdp_description_t* remote = sdp->dest_sdp;
  // A line already at this level is replaced, not pushed down, which would move every later line
  // out of step with the offer.
  if (level <= sdp_get_num_media_lines(local) && sdp_get_media_type(local, level) != SDP_MEDIA_INVALID) {
    sdp_delete_media_line(local, level);
  }
  if (sdp_insert_media_line(local, level) != SDP_SUCCESS) {
    err_msg("GSM : %s : Exit:3: failed to insert a media line\n", fname);
    return;
  }
  sdp_mca_t* line = sdp_find_media_level(local, level);
  const sdp_mca_t* offered = sdp_find_media_level(remote, level);
  if (!line) return;
  sdp_set_media_type(local, level, offered ? offered->media : SDP_MEDIA_AUDIO);
  sdp_set_media_transport(local, level, offered ? offered->transport : SDP_TRANSPORT_RTPAVP);
  if (offered) {
    // Media and transport words the library does not know are echoed as received.
    memcpy(line->media_name, offered->media_name, sizeof(line->media_name));
    memcpy(line->transport_name, offered->transport_name, sizeof(line->transport_name));
  }
  sdp_set_media_port_format(local, level, SDP_PORT_NUM_ONLY);
  // Port 0 is what tells the peer that the stream is refused; the rest of the line is there to
  // keep it well formed.
  sdp_set_media_portnum(local, level, 0);
  sdp_payload_ind_e indicator = SDP_PAYLOAD_NUMERIC;
  const int32_t first = sdp_get_media_payload_type(remote, level, 1, &indicator);
  // An m= line needs a format even when refused, so the first one the peer offered is repeated
  // with the same kind of indicator.
  if (first >= 0) sdp_add_media_payload_type(local, level, static_cast<uint16_t>(first), indicator);
  sdp_set_conn_nettype(local, level, SDP_NT_INTERNET);
  sdp_set_conn_addrtype(local, level, SDP_AT_IP4);
  sdp_set_conn_address(local, level, "0.0.0.0");
}

// Groups the IPv4 and IPv6 lines of one stream with a session-level ANAT group whose ids are the
// level numbers, and in dual mode gives the line a matching mid. It is called each time a line is
// rebuilt, so it has to cope with a group that is already there.
void gsmsdp_set_anat_attr(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media) {
  if (!dcb || !media) return;
  sdp_description_t* local = gsmsdp_local(dcb);
  sdp_description_t* remote = gsmsdp_remote(dcb);
  if (!local) return;
  auto write_group = [&](uint16_t first, uint16_t second) {
    uint16_t groups = 0;
    sdp_attr_num_instances(local, SDP_SESSION_LEVEL, 0, SDP_ATTR_GROUP, &groups);
    for (uint16_t inst = 1; inst <= groups; ++inst) {
      if (sdp_get_group_attr(local, SDP_SESSION_LEVEL, 0, inst) != SDP_GROUP_ATTR_ANAT) continue;
      const int32_t a = sdp_get_group_id(local, SDP_SESSION_LEVEL, 0, inst, 1);
      const int32_t b = sdp_get_group_id(local, SDP_SESSION_LEVEL, 0, inst, 2);
      if ((a == first && b == second) || (a == second && b == first)) return;
    }
    uint16_t inst = 0;
    if (sdp_add_new_attr(local, SDP_SESSION_LEVEL, 0, SDP_ATTR_GROUP, &inst) != SDP_SUCCESS) return;
    sdp_set_group_attr(local, SDP_SESSION_LEVEL, 0, inst, SDP_GROUP_ATTR_ANAT);
    sdp_set_group_id(local, SDP_SESSION_LEVEL, 0, inst, first);
    sdp_set_group_id(local, SDP_SESSION_LEVEL, 0, inst, second);
  };
  if (remote) {
    uint16_t groups = 0;
    sdp_attr_num_instances(remote, SDP_SESSION_LEVEL, 0, SDP_ATTR_GROUP, &groups);
    for (uint16_t inst = 1; inst <= groups; ++inst) {
      if (sdp_get_group_attr(remote, SDP_SESSION_LEVEL, 0, inst) != SDP_GROUP_ATTR_ANAT) continue;
      const int32_t a = sdp_get_group_id(remote, SDP_SESSION_LEVEL, 0, inst, 1);
      const int32_t b = sdp_get_group_id(remote, SDP_SESSION_LEVEL, 0, inst, 2);
      // Only a group of the peer that names this level matters; its ids are compared with the
      // level number directly.
      if (a != media->level && b != media->level) continue;
      if (const fsmdef_media_t* twin = gsmsdp_find_anat_pair(dcb, media)) write_group(twin->level, media->level);
    }
  } else if (media->addr_type == ZPR_IP_ADDR_INVALID) {
    if (const fsmdef_media_t* twin = gsmsdp_find_anat_pair(dcb, media)) write_group(twin->level, media->level);
  }
  if (platform_get_ip_address_mode() == GSMSDP_IP_MODE_DUAL) {
    uint16_t inst = 0;
    if (sdp_add_new_attr(local, media->level, 0, SDP_ATTR_MID, &inst) == SDP_SUCCESS) {
      // The mid is the level number itself, which is what the ids in the group refer to.
      sdp_attr_set_simple_u32(local, SDP_ATTR_MID, media->level, 0, inst, media->level);
    }
  }
}

int gsmsdp_add_direction_attr(sdp_description_t* sdp, uint16_t level, int direction) {
  uint16_t inst = 0;
  // Level 0 from the caller means the session. The return value is the status of the SDP library,
  // not an instance number.
  return sdp_add_new_attr(sdp, level == 0 ? SDP_SESSION_LEVEL : level, 0, direction_attr(direction), &inst);
}

void gsmsdp_set_local_sdp_direction(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media, cc_sdp_direction_t direction) {
  static const char fname[] = "gsmsdp_set_local_sdp_direction";
  sdp_description_t* local = gsmsdp_local(dcb);
  if (!media || !local) return;
  const uint16_t level = media->level == 0 ? SDP_SESSION_LEVEL : media->level;
  // Set while the line carries a direction from an earlier call. It is removed first so that the
  // line does not end up with two, and the old value is saved for comparison.
  if (media->direction_set) {
    media->previous_sdp.direction = media->direction;
    sdp_delete_all_media_direction_attrs(local, level);
  }
  int value = direction;
  // Checked before it is used, so media->direction holds one of the four known values after this
  // call whatever was passed in.
  if (value < CC_SDP_DIRECTION_INACTIVE || value > CC_SDP_DIRECTION_SENDRECV) {
    err_msg("\nFSMDEF ERROR: replace with formal error text %s %d\n", fname, value);
    value = CC_SDP_DIRECTION_SENDRECV;
  }
  gsmsdp_add_direction_attr(local, media->level, value);
  media->direction = value;
  media->direction_set = 1;
}

// Puts one entry on hold, or every active entry when `media` is null. The line must already exist
// in the local SDP, since just its address and direction are changed.
void gsmsdp_set_local_hold_sdp(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media) {
  if (!dcb) return;
  const bool rfc2543 = gsmsdp_config_int(CFGID_rfc2543Hold) != 0;
  auto hold = [&](fsmdef_media_t* entry) {
    if (rfc2543) {
      if (sdp_description_t* local = gsmsdp_local(dcb)) {
        sdp_set_conn_nettype(local, entry->level, SDP_NT_INTERNET);
        sdp_set_conn_addrtype(local, entry->level, SDP_AT_IP4);
        sdp_set_conn_address(local, entry->level, "0.0.0.0");
      }
      gsmsdp_set_local_sdp_direction(dcb, entry, CC_SDP_DIRECTION_INACTIVE);
      return;
    }
    // Hold takes away receiving and keeps sending if there was any: sendrecv and sendonly become
    // sendonly, recvonly and inactive become inactive.
    const bool sends = entry->direction == CC_SDP_DIRECTION_SENDONLY || entry->direction == CC_SDP_DIRECTION_SENDRECV;
    gsmsdp_set_local_sdp_direction(dcb, entry, sends ? CC_SDP_DIRECTION_SENDONLY : CC_SDP_DIRECTION_INACTIVE);
  };
  if (media) {
    hold(media);
    return;
  }
  for (fsmdef_media_t* entry = dcb->media_list.head; entry; entry = entry->next) {
    if (gsmsdp_is_media_active(entry)) hold(entry);
  }
}

// Resume goes back to support_direction, not to the direction before the hold, so a line the peer
// had narrowed is offered in full again. Null means all active entries.
void gsmsdp_set_local_resume_sdp(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media) {
  if (!dcb) return;
  if (media) {
    gsmsdp_set_local_sdp_direction(dcb, media, static_cast<cc_sdp_direction_t>(media->support_direction));
    return;
  }
  for (fsmdef_media_t* entry = dcb->media_list.head; entry; entry = entry->next) {
    if (gsmsdp_is_media_active(entry)) {
      gsmsdp_set_local_sdp_direction(dcb, entry, static_cast<cc_sdp_direction_t>(entry->support_direction));
    }
  }
}

// Rebuilds one line, or all active ones, for a new offer. Calls in a relay keep their single
// codec, and others offer the full list again.
void gsmsdp_reset_local_sdp_media(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media, boolean hold) {
  if (!dcb) return;
  const bool relay = dcb->session == FSMDEF_SESSION_RELAY_NEAREND || dcb->session == FSMDEF_SESSION_RELAY_FAREND ||
                     relay_target(dcb);
  auto reset = [&](fsmdef_media_t* entry) {
    // Must come before the rebuild: the transport it may choose is read from the entry there,
    // because SDP_TRANSPORT_INVALID is passed on.
    gsmsdp_reset_sdp_media_transport(dcb, gsmsdp_local(dcb), entry, hold);
    gsmsdp_update_local_sdp_media(dcb->sdp, dcb, relay ? FALSE : TRUE, entry, SDP_TRANSPORT_INVALID);
    // For a hold the new line has no direction from here and media->direction keeps its old value.
    // gsmsdp_set_local_hold_sdp needs that value to choose between sendonly and inactive.
    if (!hold) gsmsdp_set_local_sdp_direction(dcb, entry, static_cast<cc_sdp_direction_t>(entry->support_direction));
  };
  if (media) {
    reset(media);
    return;
  }
  for (fsmdef_media_t* entry = dcb->media_list.head; entry; entry = entry->next) {
    if (gsmsdp_is_media_active(entry)) reset(entry);
  }
}

int gsmsdp_encode_sdp(sdp_src_dest_pair_t* sdp, cc_msg_body_info_t* msg_body) {
  static const char fname[] = "gsmsdp_encode_sdp";
  if (!msg_body) {
    err_msg("GSM : %s : message body is NULL\n", fname);
    return CC_CAUSE_ERROR;
  }
  uint32_t length = 0;
  char* text = sipsdp_write_to_buf(sdp, &length);
  if (!text) return CC_CAUSE_ERROR;
  if (length == 0) {
    // On this path nobody else gets the buffer, so it is released here.
    zpr_free(text);
    err_msg("GSM : %s : body length is  0\n", fname);
    return CC_CAUSE_ERROR;
  }
  // Resets every part before the first is filled in, so nothing from an earlier use of the
  // structure stays behind.
  cc_initialize_msg_body_parts_info(msg_body);
  msg_body->num_parts = 1;
  cc_msg_body_t& part = msg_body->parts[0];
  part.content_type = cc_content_type_SDP;
  part.content_disposition.disposition = 2;  // session
  part.content_disposition.required_handling = FALSE;
  part.body_length = length;
  // The buffer is not copied: the message body holds the pointer from here on, and this function
  // must not free it.
  part.body = text;
  part.content_id = nullptr;
  return CC_CAUSE_OK;
}

int gsmsdp_encode_sdp_and_update_version(fsmdef_dcb_rec_t* dcb, cc_msg_body_info_t* msg_body) {
  static const char fname[] = "gsmsdp_encode_sdp_and_update_version";
  if (!dcb) return CC_CAUSE_ERROR;
  // A call that has no local description yet gets the bare skeleton, so the version below has
  // something to be written into.
  if (!gsmsdp_local(dcb) && gsmsdp_init_local_sdp(&dcb->sdp) != 0) {
    GSM_ERR_MSG(dcb, fname, "sdp init failed");
    return CC_CAUSE_ERROR;
  }
  char version[16];
  // The present count is written and raised after a successful encoding. The first message carries
  // 0 and the next 1; a failed attempt uses up no number, and the peer sees the version rise with
  // each new SDP.
  snprintf(version, sizeof(version), "%u", static_cast<unsigned>(dcb->src_sdp_version));
  sdp_set_owner_version(gsmsdp_local(dcb), version);
  if (gsmsdp_encode_sdp(dcb->sdp, msg_body) != CC_CAUSE_OK) {
    GSM_ERR_MSG(dcb, fname, "failed to encode sdp message body");
    return CC_CAUSE_ERROR;
  }
  ++dcb->src_sdp_version;
  return CC_CAUSE_OK;
}

// Describes what the phone supports without a call: a skeleton with one audio line and a line for
// each enabled video or BFCP capability. The helpers get null for call and media, so they fall
// back to their defaults and store nothing in a media entry.
void gsmsdp_create_options_sdp(sdp_src_dest_pair_t** slot) {
  static const char fname[] = "gsmsdp_create_options_sdp";
  if (!slot) return;
  if (gsmsdp_init_local_sdp(slot) != 0) {
    err_msg("GSM : %s : NO-OP gsmsdp_init_local_sdp returned CC_CAUSE_ERROR\n", fname);
    return;
  }
  sdp_description_t* local = (*slot)->src_sdp;
  // Every line has port 0; the session c= keeps the description complete for strict readers.
  char address[64] = "";
  local_address_text(address, sizeof(address));
  sdp_set_conn_nettype(local, SDP_SESSION_LEVEL, SDP_NT_INTERNET);
  // Decided from the text, since local_address_text may return either family; a colon occurs in
  // IPv6 addresses and not in dotted IPv4 ones.
  sdp_set_conn_addrtype(local, SDP_SESSION_LEVEL, strchr(address, ':') ? SDP_AT_IP6 : SDP_AT_IP4);
  sdp_set_conn_address(local, SDP_SESSION_LEVEL, address);
  // Appends a line after the existing ones and returns its level, with 0 for failure, which is no
  // valid media level.
  auto insert = [&](sdp_media_e type) -> uint16_t {
    const uint16_t level = static_cast<uint16_t>(sdp_get_num_media_lines(local) + 1);
    if (sdp_insert_media_line(local, level) != SDP_SUCCESS) return 0;
    sdp_set_media_type(local, level, type);
    sdp_set_media_port_format(local, level, SDP_PORT_NUM_ONLY);
    sdp_set_media_portnum(local, level, 0);
    return level;
  };
  uint16_t level = insert(SDP_MEDIA_AUDIO);
  if (!level) {
    err_msg("GSM : %s : sdp = NULL or sdp_insert_media_line failed\n", fname);
    return;
  }
  // Set before the formats, and at security level 2 it adds an a=crypto line with a throwaway key.
  gsmsdp_set_media_transport_for_option(local, level);
  gsmsdp_add_default_audio_formats_to_local_sdp(*slot, nullptr, nullptr, level);
  cc_media_cap_table_t table;
  cc_media_get_table(&table);
  const struct {
    int cap;
    sdp_media_e type;
  } others[] = {{CC_VIDEO_1, SDP_MEDIA_VIDEO}, {CC_VIDEO_PRESENTATION, SDP_MEDIA_VIDEO},
                {CC_APPLICATION_BFCP, SDP_MEDIA_APPLICATION}};
  for (const auto& other : others) {
    if (!table.cap[other.cap].enabled) continue;
    level = insert(other.type);
    if (!level) {
      err_msg("GSM : %s : dp_insert_media_line failed\n", fname);
      return;
    }
    if (other.type == SDP_MEDIA_APPLICATION) {
      sdp_set_media_transport(local, level, SDP_TRANSPORT_UDPBFCP);
      gsmsdp_add_default_application_formats_to_local_sdp(*slot, nullptr, nullptr, level);
    } else {
      gsmsdp_set_media_transport_for_option(local, level);
      gsmsdp_add_default_video_formats_to_local_sdp(*slot, nullptr, nullptr, level);
    }
  }
}

// Collects pointers to the SDP parts, last part first, and returns how many were stored. The parts
// still belong to msg_body, so the pointers are valid no longer than it is.
int gsmsdp_get_sdp_body(cc_msg_body_info_t* msg_body, cc_msg_body_t** parts, int capacity) {
  static const char fname[] = "gsmsdp_get_sdp_body";
  if (!msg_body || msg_body->num_parts == 0 || !parts) {
    if (GSMDebug) buginf("TOVAK-%s: %s: no msg body or body parts in msg\n", "GSM", fname);
    return 0;
  }
  int found = 0;
  uint32_t scanned = 0;
  for (int32_t i = static_cast<int32_t>(msg_body->num_parts) - 1; i >= 0 && scanned < CC_MAX_BODY_PARTS; --i, ++scanned) {
    // num_parts may be larger than the array it describes, and an index beyond the array is passed
    // over, not read.
    if (i >= CC_MAX_BODY_PARTS) continue;
    cc_msg_body_t* part = &msg_body->parts[i];
    // With SDP in parts 0 and 2, parts[0] points to part 2 and parts[1] to part 0. Further matches
    // are dropped once the capacity is reached.
    if (part->content_type == cc_content_type_SDP && found < capacity) parts[found++] = part;
  }
  return found;
}

// Gives the call an empty description to parse the peer's next SDP into. The local half of the
// pair is not freed here. Returns 0 on success, and on failure 1 with no description to parse
// into.
int gsmsdp_realloc_dest_sdp(fsmdef_dcb_rec_t* dcb) {
  static const char fname[] = "gsmsdp_realloc_dest_sdp";
  if (!dcb) return 1;
  if (dcb->sdp && dcb->sdp->dest_sdp) {
    // Wiping has to come before the free, as the attributes that hold the keys cannot be reached
    // afterwards.
    wipe_crypto_attrs(dcb->sdp->dest_sdp);
    sipsdp_src_dest_free(GSMSDP_DEST, &dcb->sdp);
  }
  sipsdp_src_dest_create(GSMSDP_DEST, &dcb->sdp);
  if (!dcb->sdp || !dcb->sdp->dest_sdp) {
    GSM_ERR_MSG(dcb, fname, "Unable to create internal SDP structure to parse SDP");
    return 1;
  }
  return 0;
}

void gsmsdp_free(fsmdef_dcb_rec_t* dcb) {
  if (!dcb) return;
  if (dcb->sdp) {
    // Either half may be missing, and wipe_crypto_attrs does nothing for null. Both halves can
    // hold keys: the local one our transmit key, the other the peer's.
    wipe_crypto_attrs(dcb->sdp->src_sdp);
    wipe_crypto_attrs(dcb->sdp->dest_sdp);
    sipsdp_free(&dcb->sdp);
  }
  dcb->sdp = nullptr;
  // The call's copy of the capability table ends with its SDP (a new call takes a new copy).
  zpr_free(dcb->media_cap_tbl);
  // Cleared so that a second call frees nothing twice, and so that vurl_capability and
  // gsmsdp_create_local_sdp see that there is no table.
  dcb->media_cap_tbl = nullptr;
}

boolean gsmsdp_is_multicast_address(const zpr_ip_addr_t* address) {
  if (!address || address->type != ZPR_IP_ADDR_IPV4) return FALSE;
  // The first octet is the top byte of the stored value, so 0xEF010203 gives 239.
  const uint32_t first = address->u.ip4 >> 24;
  return first >= 225 && first <= 239 ? TRUE : FALSE;
}
