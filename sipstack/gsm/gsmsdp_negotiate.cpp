// Offer and answer negotiation (RFC 3264): a received SDP is parsed into the call's remote
// description and walked line by line against the call's media entries. Each line is matched
// or given an entry and a capability, its address, transport and keys, codec and direction are
// agreed, and the local line is rewritten when answering an offer; a line that cannot be taken
// is answered with a port-0 copy so that the lines of offer and answer stay aligned.

#include <cstring>
#include <vector>

#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/gsmsdp_private.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"

namespace {

// Handed to the resolver for each line whose address is a host name, so an SDP with three such
// lines can spend it three times.
constexpr int kResolveDeadlineMs = 100;

// What one negotiation pass notes as it goes.
struct Pass {
  // Set on a codec mismatch or a failed mid check. gsmsdp_negotiate_media_lines weighs it against
  // audio_found to get the result.
  int cause = CC_CAUSE_OK;
  // Set only once an audio line has passed each step; without it the whole negotiation fails.
  bool audio_found = false;
  // Lets a second line that looks like main video be taken as the presentation stream.
  bool main_video_seen = false;
  int video_direction = CC_SDP_DIRECTION_INACTIVE;
};

// Tells whether the line itself states a direction, so that gsmsdp_get_remote_sdp_direction knows
// when to use the session's instead.
bool line_has_direction(sdp_description_t* remote, uint16_t level) {
  for (sdp_attr_e kind : {SDP_ATTR_INACTIVE, SDP_ATTR_SENDONLY, SDP_ATTR_RECVONLY, SDP_ATTR_SENDRECV}) {
    uint16_t count = 0;
    if (sdp_attr_num_instances(remote, level, 0, kind, &count) == SDP_SUCCESS && count > 0) return true;
  }
  return false;
}

// Only the first a=mid counts. The id is left untouched when the line has none, and mid may be
// null when just its presence matters.
bool has_mid(sdp_description_t* sdp, uint16_t level, uint32_t* mid) {
  uint16_t count = 0;
  if (sdp_attr_num_instances(sdp, level, 0, SDP_ATTR_MID, &count) != SDP_SUCCESS || count == 0) return false;
  if (mid) *mid = sdp_attr_get_simple_u32(sdp, SDP_ATTR_MID, level, 0, 1);
  return true;
}

// A failed query counts as no groups, so loops from 1 to this count simply do not run.
uint16_t session_groups(sdp_description_t* sdp) {
  uint16_t count = 0;
  if (sdp_attr_num_instances(sdp, SDP_SESSION_LEVEL, 0, SDP_ATTR_GROUP, &count) != SDP_SUCCESS) return 0;
  return count;
}

bool any_anat_group(sdp_description_t* sdp) {
  const uint16_t groups = session_groups(sdp);
  for (uint16_t inst = 1; inst <= groups; ++inst) {
    if (sdp_get_group_attr(sdp, SDP_SESSION_LEVEL, 0, inst) == SDP_GROUP_ATTR_ANAT) return true;
  }
  return false;
}

// Every ANAT group names one or two lines of one media type that carry their own ids as a=mid.
bool validate_anat(fsmdef_dcb_rec_t* dcb, sdp_description_t* remote) {
  static const char fname[] = "gsmsdp_validate_anat";
  const uint16_t groups = session_groups(remote);
  uint16_t anat = 0;
  for (uint16_t inst = 1; inst <= groups; ++inst) {
    if (sdp_get_group_attr(remote, SDP_SESSION_LEVEL, 0, inst) == SDP_GROUP_ATTR_ANAT) ++anat;
  }
  const uint16_t lines = sdp_get_num_media_lines(remote);
  for (uint16_t inst = 1; inst <= anat; ++inst) {
    const uint16_t ids = sdp_get_group_num_id(remote, SDP_SESSION_LEVEL, 0, inst);
    // A group pairs at most two alternatives for one stream, so an empty one or one with three or
    // more ids fails the whole SDP.
    if (ids == 0 || ids > 2) {
      GSM_DEBUG(dcb, fname, "Exit:1: returned FALSE (Invalid ANAT line)");
      return false;
    }
    // A lone id has no partner to compare it with.
    if (ids == 1) continue;
    const int32_t first = sdp_get_group_id(remote, SDP_SESSION_LEVEL, 0, inst, 1);
    const int32_t second = sdp_get_group_id(remote, SDP_SESSION_LEVEL, 0, inst, 2);
    // The ids are used as line numbers below, so they are checked against 1 to lines before being
    // narrowed to 16 bits. With two lines, an id of 3 is refused here.
    if (first < 1 || second < 1 || first > lines || second > lines) {
      GSM_DEBUG(dcb, fname, "Exit:1: returned FALSE (Invalid ANAT line)");
      return false;
    }
    if (sdp_get_media_type(remote, static_cast<uint16_t>(first)) !=
        sdp_get_media_type(remote, static_cast<uint16_t>(second))) {
      GSM_DEBUG(dcb, fname, "Exit:2: returned FALSE (Group id types do not match)");
      return false;
    }
    uint32_t mid = 0;
    if (!has_mid(remote, static_cast<uint16_t>(first), &mid) || mid != static_cast<uint32_t>(first)) {
      GSM_DEBUG(dcb, fname, "Exit:3: returned FALSE (Group id does not match mid corresponding line)");
      return false;
    }
    if (!has_mid(remote, static_cast<uint16_t>(second), &mid) || mid != static_cast<uint32_t>(second)) {
      GSM_DEBUG(dcb, fname, "Exit:4: returned FALSE");
      return false;
    }
  }
  return true;
}

bool validate_mid(fsmdef_dcb_rec_t* dcb, uint16_t level) {
  sdp_description_t* remote = gsmsdp_remote(dcb);
  sdp_description_t* local = gsmsdp_local(dcb);
  // Without an ANAT group in the remote description, mids are not required and the line passes.
  if (!remote || !any_anat_group(remote)) return true;
  uint32_t remote_mid = 0;
  if (!has_mid(remote, level, &remote_mid)) return false;
  // The local mid is compared only when the first local group is ANAT. The local line must exist
  // by then, which is why this check runs after negotiate_line.
  if (local && session_groups(local) > 0 && sdp_get_group_attr(local, SDP_SESSION_LEVEL, 0, 1) == SDP_GROUP_ATTR_ANAT) {
    uint32_t local_mid = 0;
    if (!has_mid(local, level, &local_mid) || local_mid != remote_mid) return false;
  }
  return true;
}

// The remote address of a line (its c=, else the session's) in host order.
bool remote_address(fsmdef_dcb_rec_t* dcb, sdp_description_t* remote, uint16_t level, zpr_ip_addr_t* out) {
  static const char fname[] = "gsmsdp_get_remote_address";
  // A line without a valid c= falls back to the session's. The result is tested again below, since
  // the session may have none either.
  const uint16_t at = sdp_connection_valid(remote, level) ? level : SDP_SESSION_LEVEL;
  const char* text = sdp_connection_valid(remote, at) ? sdp_get_conn_address(remote, at) : nullptr;
  if (!text || text[0] == '\0') {
    GSM_ERR_MSG(dcb, fname, "No remote address from SDP with at %d", level);
    return false;
  }
  zpr_ip_addr_t wire = {};
  if (str2ip(text, &wire) != 0) {
    // Only text that is not an address literal reaches the resolver. A failure leaves out
    // untouched and costs the peer this line, not the call.
    const int status = gsmsdp_resolve_host(text, &wire, kResolveDeadlineMs);
    if (status != 0) {
      GSM_ERR_MSG(dcb, fname, "DNS remote address error %d with media at %d", status, level);
      return false;
    }
  }
  util_ntohl(out, &wire);
  return true;
}

// Whether the entry goes, by the remote port (and in an answer, whether it ever had a port).
bool remove_media_line(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media, int32_t port, boolean offer) {
  static const char fname[] = "gsmsdp_negotiate_remove_media_line";
  // Port 0 is how the peer drops a line, in an offer as well as in an answer.
  if (port == 0) return true;
  // No receive port was ever opened for this entry, so an answer that gives the line a port cannot
  // be honoured.
  if (!offer && !media->src_port) {
    GSM_ERR_MSG(dcb, fname, "remote insists on keeping media line");
    return true;
  }
  return false;
}

// Only an offer can bring a new line, and only with a nonzero port. Null makes the caller refuse
// the line in the local description.
fsmdef_media_t* add_media_line(fsmdef_dcb_rec_t* dcb, sdp_media_e type, int32_t port, uint16_t level, boolean offer) {
  static const char fname[] = "gsmsdp_negotiate_add_media_line";
  if (port == 0) {
    GSM_DEBUG(dcb, fname, "Exit:1: NO-OP returned NULL (Media line is new, but marked disabled)");
    return nullptr;
  }
  if (!offer) {
    GSM_ERR_MSG(dcb, fname, "Exit:2: remote trying add media in answer SDP");
    return nullptr;
  }
  fsmdef_media_t* media = gsmsdp_get_new_media(dcb, type, level);
  if (!media) {
    GSM_DEBUG(dcb, fname, "Exit:3: returned NULL (unable to add another media)");
    return nullptr;
  }
  const int state = gsmsdp_call_state(dcb);
  // A line added while the call is on hold starts held, so update_local_sdp answers it as sendonly
  // or inactive.
  if (state == FSMDEF_S_HOLD_PENDING || state == FSMDEF_S_HOLDING) media->hold |= FSM_MEDIA_LOCAL_HOLD;
  GSM_DEBUG(dcb, fname, "new media entry at %d", level);
  return media;
}

// ANAT twin of a new line: the capability of the entry whose line the remote group pairs it with.
bool anat_twin_capability(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media, uint16_t level) {
  sdp_description_t* remote = gsmsdp_remote(dcb);
  sdp_description_t* local = gsmsdp_local(dcb);
  uint32_t mid = 0;
  if (!remote || !local || !has_mid(remote, level, &mid)) return false;
  const uint16_t groups = session_groups(remote);
  for (uint16_t inst = 1; inst <= groups; ++inst) {
    if (sdp_get_group_attr(remote, SDP_SESSION_LEVEL, 0, inst) != SDP_GROUP_ATTR_ANAT) continue;
    const int32_t a = sdp_get_group_id(remote, SDP_SESSION_LEVEL, 0, inst, 1);
    const int32_t b = sdp_get_group_id(remote, SDP_SESSION_LEVEL, 0, inst, 2);
    // Picks the partner id. For mid 2 in a group of 1 and 2, b matches and other becomes 1; a
    // group that does not name this mid leaves -1 and is skipped.
    int32_t other = -1;
    if (a == static_cast<int32_t>(mid)) other = b;
    if (b == static_cast<int32_t>(mid)) other = a;
    if (other < 0) continue;
    for (fsmdef_media_t* entry = dcb->media_list.head; entry; entry = entry->next) {
      uint32_t local_mid = 0;
      // The partner is found through the mid written in the local description, so its line must
      // already have been added there.
      if (entry != media && has_mid(local, entry->level, &local_mid) && local_mid == static_cast<uint32_t>(other)) {
        // Sharing the index is what makes gsmsdp_find_anat_pair treat the two entries as a pair.
        media->cap_index = entry->cap_index;
        media->direction = entry->direction;
        media->support_direction = entry->support_direction;
        media->flags = entry->flags;
        return true;
      }
    }
  }
  return false;
}

bool assign_cap_entry(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media, uint16_t level) {
  static const char fname[] = "gsmsdp_assign_cap_entry_to_incoming_media";
  // An entry keeps the capability it was given earlier; only new entries go through the search.
  if (media->cap_index != CC_NO_MEDIA_CAP) return true;
  // Tried before the general search, because that search skips capabilities held by other entries
  // and would never give a line its twin's.
  if (anat_twin_capability(dcb, media, level)) {
    GSM_DEBUG(dcb, fname, "Exit:2: returned TRUE (Found exsisting media line in the same ANAT group)");
    return true;
  }
  const int index = gsmdsp_find_best_match_media_cap_index(gsmsdp_remote(dcb), dcb, media, TRUE);
  if (index == CC_NO_MEDIA_CAP) {
    GSM_ERR_MSG(dcb, fname, "Exit:3: reached max streams supported or no suitable media capability");
    return false;
  }
  // The search falls back to the global table when the call has none, so a found index does not
  // prove that the call's table exists.
  if (!dcb->media_cap_tbl || index < 0 || index >= CC_MAX_MEDIA_CAP) {
    GSM_ERR_MSG(dcb, fname, "Exit:4: no media capability");
    return false;
  }
  const cc_media_cap_t& cap = dcb->media_cap_tbl->cap[index];
  media->direction = cap.support_direction;
  media->support_direction = cap.support_direction;
  // Replaces only the security bit and keeps the entry's other flags.
  media->flags = static_cast<uint8_t>((media->flags & ~FSM_MEDIA_F_SUPPORT_SECURITY) |
                                      (cap.support_security ? FSM_MEDIA_F_SUPPORT_SECURITY : 0));
  // The override reads the capability index, so it is stored first and taken back on refusal.
  media->cap_index = static_cast<uint8_t>(index);
  gsmsdp_feature_overide_direction(dcb, media);
  // The feature override left nothing to negotiate. Clearing the index frees the capability for
  // another line.
  if (media->support_direction == CC_SDP_DIRECTION_INACTIVE) {
    media->cap_index = CC_NO_MEDIA_CAP;
    GSM_DEBUG(dcb, fname, "Exit:5: feature overrides direction to inactive no capability assigned");
    return false;
  }
  GSM_DEBUG(dcb, fname, "Exit:6: assign media cap index %d", index);
  return true;
}

// Decides whether the line's address family can be used, from the phone's IP mode, the entry's
// security support and any ANAT twin. It reads dest_addr, so negotiate_line stores the address
// first.
bool negotiate_addr_type(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media) {
  static const char fname[] = "gsmsdp_negotiate_addr_type";
  const uint32_t type = media->dest_addr.type;
  if (type != ZPR_IP_ADDR_IPV4 && type != ZPR_IP_ADDR_IPV6) {
    GSM_ERR_MSG(dcb, fname, "Exit:1: address type is not IPv4 or IPv6");
    return false;
  }
  const int mode = platform_get_ip_address_mode();
  fsmdef_media_t* twin = gsmsdp_find_anat_pair(dcb, media);
  // Acceptance also picks a local source address of the same family as the remote one.
  auto accept = [&]() {
    media->addr_type = static_cast<int32_t>(type);
    if (type == ZPR_IP_ADDR_IPV4) {
      gsmsdp_get_local_source_v4_address(media);
    } else {
      gsmsdp_get_local_source_v6_address(media);
    }
    return true;
  };
  // An entry without security support is limited to IPv4, on a phone that is not IPv6 only, and
  // must not have a twin.
  if (!(media->flags & FSM_MEDIA_F_SUPPORT_SECURITY)) {
    if (type == ZPR_IP_ADDR_IPV6) {
      GSM_DEBUG(dcb, fname, "Exit:2: offboard device does not support IPV6");
      return false;
    }
    if (mode == GSMSDP_IP_MODE_V6) {
      GSM_DEBUG(dcb, fname, "Exit:5: returned FALSE (Phone is IPV6 only mode)");
      return false;
    }
    if (twin) {
      GSM_DEBUG(dcb, fname, "Exit:3: returned FALSE");
      return false;
    }
    return accept();
  }
  // In dual mode a lone line passes with either family. With a twin, IPv6 is preferred: an IPv4
  // line gives way, and an IPv6 line replaces a twin that uses IPv4.
  if (mode == GSMSDP_IP_MODE_DUAL) {
    if (!twin) return accept();
    if (type == ZPR_IP_ADDR_IPV4) return false;
    if (twin->src_addr.type == ZPR_IP_ADDR_IPV4) {
      // The twin's local line is disabled first, because its level has to be read before
      // gsmsdp_remove_media gives the entry back.
      gsmsdp_add_unsupported_stream_to_local_sdp(dcb->sdp, twin->level);
      gsmsdp_remove_media(dcb, twin);
      return accept();
    }
    return false;
  }
  // A phone with a single IP mode refuses the other family.
  if ((mode == GSMSDP_IP_MODE_V6 && type == ZPR_IP_ADDR_IPV4) || (mode == GSMSDP_IP_MODE_V4 && type == ZPR_IP_ADDR_IPV6)) {
    return false;
  }
  // With one usable family a second alternative is no help, so the line is refused and the twin
  // stays.
  if (twin) {
    GSM_DEBUG(dcb, fname, "Exit:12: returned FALSE");
    return false;
  }
  GSM_DEBUG(dcb, fname, "Exit:13: returned TRUE (Keeping this media line)");
  return accept();
}

// Asks the call layer for a receive port, which comes back in the same action data. False means no
// port was given and src_port is unchanged.
bool open_receive_port(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media) {
  cc_action_data_t data = {};
  data.open_rcv.audio_only_range = 1;
  data.open_rcv.media_refid = media->refid;
  data.open_rcv.media_type = media->type;
  if (cc_call_action(dcb->call_id, dcb->line, CC_ACTION_OPEN_RCV, &data) != 0) return false;
  media->src_port = data.open_rcv.port;
  // The port is reserved but no channel runs on it yet; gsmsdp_remove_media looks at src_port
  // separately so that it still releases the port.
  media->rcv_chan = 0;
  return true;
}

bool update_local_sdp(fsmdef_dcb_rec_t* dcb, sdp_src_dest_pair_t* sdp, fsmdef_media_t* media, uint16_t level,
                      boolean offer, bool new_media) {
  static const char fname[] = "gsmsdp_update_local_sdp";
  // A port that is already open is kept, so renegotiation does not move the local stream.
  if (!media->src_port && !open_receive_port(dcb, media)) {
    GSM_ERR_MSG(dcb, fname, "Exit:1: allocating rx port failed");
    return false;
  }
  const int remote = gsmsdp_get_remote_sdp_direction(dcb, level, &media->dest_addr);
  const bool held = (media->hold & FSM_MEDIA_LOCAL_HOLD) != 0;
  const int support = media->support_direction;
  const bool can_send = support == CC_SDP_DIRECTION_SENDONLY || support == CC_SDP_DIRECTION_SENDRECV;
  const bool can_receive = support == CC_SDP_DIRECTION_RECVONLY || support == CC_SDP_DIRECTION_SENDRECV;
  int local = CC_SDP_DIRECTION_SENDRECV;
  // Mirrors the peer's direction and cuts it to what the entry supports and a local hold allows. A
  // sendrecv offer to a held sendrecv entry gives sendonly; a sendonly offer to a held entry gives
  // inactive.
  switch (remote) {
    case CC_SDP_DIRECTION_SENDRECV:
      local = held ? (can_send ? CC_SDP_DIRECTION_SENDONLY : CC_SDP_DIRECTION_INACTIVE) : support;
      break;
    case CC_SDP_DIRECTION_SENDONLY:
      local = held ? CC_SDP_DIRECTION_INACTIVE : (can_receive ? CC_SDP_DIRECTION_RECVONLY : CC_SDP_DIRECTION_INACTIVE);
      break;
    case CC_SDP_DIRECTION_RECVONLY:
      // Hold is not consulted here, since a peer that only receives asks nothing of this side but
      // sending, which hold permits.
      local = can_send ? CC_SDP_DIRECTION_SENDONLY : CC_SDP_DIRECTION_INACTIVE;
      break;
    case CC_SDP_DIRECTION_INACTIVE:
      local = CC_SDP_DIRECTION_INACTIVE;
      break;
    default:
      local = CC_SDP_DIRECTION_SENDRECV;
      break;
  }
  // Follows the switch because the transmit key depends on the direction just agreed.
  if (media->transport == SDP_TRANSPORT_RTPSAVP) {
    gsmsdp_update_crypto_transmit_key(dcb, media, offer, new_media ? TRUE : FALSE, local);
  }
  // In an answer the local description is the offer already sent, so the media line is not
  // rewritten.
  if (offer) gsmsdp_update_local_sdp_media(sdp, dcb, FALSE, media, media->transport);
  // Skips the write when the direction was set before and has not changed.
  if (!media->direction_set || media->direction != local) {
    gsmsdp_set_local_sdp_direction(dcb, media, static_cast<cc_sdp_direction_t>(local));
  }
  return true;
}

bool update_local_sdp_for_multicast(fsmdef_dcb_rec_t* dcb, sdp_src_dest_pair_t* sdp, fsmdef_media_t* media,
                                    int32_t port, uint16_t level, boolean offer, bool new_media) {
  static const char fname[] = "gsmsdp_update_local_sdp_for_multicast";
  GSM_DEBUG(dcb, fname, "Got multicast offer");
  media->is_multicast = 1;
  // Kept apart from dest_port, and cleared again by negotiate_line at the start of each later
  // negotiation of this entry.
  media->multicast_port = static_cast<uint16_t>(port);
  const int remote = gsmsdp_get_remote_sdp_direction(dcb, level, &media->dest_addr);
  GSM_DEBUG(dcb, fname, "sdp direction: %d", remote);
  if (media->transport == SDP_TRANSPORT_RTPSAVP) {
    gsmsdp_update_crypto_transmit_key(dcb, media, offer, new_media ? TRUE : FALSE, remote);
  }
  gsmsdp_update_local_sdp_media(sdp, dcb, FALSE, media, media->transport);
  // For multicast only a listening role is taken: an offer of sendrecv or sendonly is refused, and
  // the caller turns the line down.
  if (remote != CC_SDP_DIRECTION_INACTIVE && remote != CC_SDP_DIRECTION_RECVONLY) {
    GSM_DEBUG(dcb, fname, "Exit:1: returned FALSE (Error)");
    return false;
  }
  // Not mirrored as for unicast: in a multicast session recvonly means the same to each
  // participant, so the answer repeats it.
  int local = remote;
  // An entry that cannot receive still accepts the line, but as inactive.
  if (media->support_direction != CC_SDP_DIRECTION_RECVONLY && media->support_direction != CC_SDP_DIRECTION_SENDRECV) {
    GSM_DEBUG(dcb, fname, "media line does not support receive stream");
    local = CC_SDP_DIRECTION_INACTIVE;
  }
  gsmsdp_set_local_sdp_direction(dcb, media, static_cast<cc_sdp_direction_t>(local));
  // The answer names the group's own address and port. This comes after the line is rewritten so
  // that these values stand.
  if (sdp_description_t* local_sdp = gsmsdp_local(dcb)) {
    sdp_set_media_portnum(local_sdp, media->level, port);
    gsmsdp_set_connection_address(local_sdp, media->level, &media->dest_addr);
  }
  return true;
}

void update_local_time_stamp(fsmdef_dcb_rec_t* dcb, boolean initial_offer, boolean offer) {
  static const char fname[] = "gsmsdp_update_local_time_stamp";
  sdp_description_t* local = gsmsdp_local(dcb);
  sdp_description_t* remote = gsmsdp_remote(dcb);
  // Timing is copied only when answering an offer; in an answer the local t= line has already been
  // sent.
  if (!local || !remote || !offer) return;
  if (initial_offer) {
    sdp_set_time_start(local, sdp_get_time_start(remote));
    sdp_set_time_stop(local, sdp_get_time_stop(remote));
    return;
  }
  // Without a usable t= line the local one becomes 0 0, which in SDP means an unbounded session.
  if (!sdp_timespec_valid(remote)) {
    GSM_DEBUG(dcb, fname, "Timespec is invalid.");
    sdp_set_time_start(local, "0");
    sdp_set_time_stop(local, "0");
    return;
  }
  // A later offer rewrites start and stop only where they differ from the local values.
  if (strcmp(sdp_get_time_start(local), sdp_get_time_start(remote)) != 0) {
    sdp_set_time_start(local, sdp_get_time_start(remote));
  }
  if (strcmp(sdp_get_time_stop(local), sdp_get_time_stop(remote)) != 0) {
    sdp_set_time_stop(local, sdp_get_time_stop(remote));
  }
}

void refuse_line(fsmdef_dcb_rec_t* dcb, sdp_src_dest_pair_t* sdp, fsmdef_media_t* media, uint16_t level) {
  static const char fname[] = "gsmsdp_negotiate_media_lines";
  gsmsdp_add_unsupported_stream_to_local_sdp(sdp, level);
  // On a dual-mode phone the refused line also gets a mid equal to its level, so that validate_mid
  // can still match it against the remote line.
  if (platform_get_ip_address_mode() == GSMSDP_IP_MODE_DUAL && sdp && sdp->src_sdp) {
    uint16_t inst = 0;
    if (sdp_add_new_attr(sdp->src_sdp, level, 0, SDP_ATTR_MID, &inst) == SDP_SUCCESS) {
      sdp_attr_set_simple_u32(sdp->src_sdp, SDP_ATTR_MID, level, 0, inst, level);
    }
  }
  // The entry is only marked and stays on the list. The closing sweep in
  // gsmsdp_negotiate_media_lines skips entries already marked.
  if (media) {
    GSM_DEBUG(dcb, fname, "Deferring removal of media with cap=[%d].  Marking as unsupported.", media->cap_index);
    media->unsupported = 1;
  }
}

// One remote line at level L; the entry bound to it is returned through `bound` when there is one.
void negotiate_line(fsmdef_dcb_rec_t* dcb, sdp_src_dest_pair_t* sdp, uint16_t level, boolean initial_offer,
                    boolean offer, Pass& pass, uint8_t* remote_cap) {
  static const char fname[] = "gsmsdp_negotiate_media_lines";
  // Each early exit goes through refuse_line, so the local description gets something at this
  // level whatever fails. The steps run in a fixed order: address, entry, capability, address
  // family, transport, codec, local line.
  sdp_description_t* remote = sdp->dest_sdp;
  const sdp_media_e type = sdp_get_media_type(remote, level);
  const int32_t port = sdp_get_media_portnum(remote, level);
  const sdp_transport_e transport = sdp_get_media_transport(remote, level);
  *remote_cap = CC_NO_MEDIA_CAP;

  // Application lines are taken only for BFCP over UDP.
  const bool eligible = type == SDP_MEDIA_AUDIO || type == SDP_MEDIA_VIDEO ||
                        (type == SDP_MEDIA_APPLICATION && transport == SDP_TRANSPORT_UDPBFCP);
  if (!eligible) {
    refuse_line(dcb, sdp, nullptr, level);
    return;
  }
  zpr_ip_addr_t address = {};
  // Checked before any entry is looked up, so a failure marks none. The remote capability stays
  // unset, and the closing sweep then treats an entry of that kind as absent unless another line
  // carries it.
  if (!remote_address(dcb, remote, level, &address)) {
    GSM_ERR_MSG(dcb, fname, "unable to get remote addr at %d", level);
    refuse_line(dcb, sdp, nullptr, level);
    return;
  }
  uint8_t cap_index = static_cast<uint8_t>(gsmsdp_find_capindex_for_media(remote, type, level));
  // Two video lines without content attributes both map to main video: the first keeps CC_VIDEO_1
  // and the second becomes CC_VIDEO_PRESENTATION.
  if (cap_index == CC_VIDEO_1) {
    if (pass.main_video_seen) cap_index = CC_VIDEO_PRESENTATION;
    pass.main_video_seen = true;
  }
  *remote_cap = cap_index;

  fsmdef_media_t* media = nullptr;
  // Matched by capability and not by line number, so the peer's line order does not decide which
  // entry is found.
  for (fsmdef_media_t* entry = dcb->media_list.head; entry; entry = entry->next) {
    if (entry->cap_index == cap_index) {
      media = entry;
      break;
    }
  }
  bool new_media = false;
  if (media) {
    // An entry cannot change its media type, so the line is refused and the entry marked.
    if (media->type != type) {
      GSM_ERR_MSG(dcb, fname, "mismatch media type at %d", level);
      refuse_line(dcb, sdp, media, level);
      return;
    }
    if (remove_media_line(dcb, media, port, offer)) {
      GSM_DEBUG(dcb, fname, "media at %d is removed", level);
      refuse_line(dcb, sdp, media, level);
      return;
    }
  } else {
    media = add_media_line(dcb, type, port, level, offer);
    if (!media) {
      refuse_line(dcb, sdp, nullptr, level);
      return;
    }
    new_media = true;
  }

  // Cleared on each pass, since a stream that was multicast may now be unicast; the multicast
  // branch sets them again.
  media->is_multicast = 0;
  media->multicast_port = 0;
  // The old address is saved before it is overwritten. The new one must be in place before the
  // next step, because the capability search reads it to find the direction.
  media->previous_sdp.dest_addr = media->dest_addr;
  media->dest_addr = address;

  if (!assign_cap_entry(dcb, media, level)) {
    GSM_ERR_MSG(dcb, fname, "unable to assign capability entry at %d", level);
    // The line is refused either way, but the user interface may still be told that video was
    // offered.
    cc_media_cap_table_t global;
    cc_media_get_table(&global);
    if (offer && type == SDP_MEDIA_VIDEO && global.cap[CC_VIDEO_1].support_direction != CC_SDP_DIRECTION_INACTIVE) {
      const int remote_direction = gsmsdp_get_remote_sdp_direction(dcb, level, &media->dest_addr);
      // FALSE searches the global table, which the call's video preference has not narrowed. A
      // match here means the phone could take the video although this call's table did not allow
      // it.
      const int match = gsmdsp_find_best_match_media_cap_index(remote, dcb, media, FALSE);
      GSM_DEBUG(dcb, fname, "remote_direction: %d global match %sfound", remote_direction,
                match == CC_NO_MEDIA_CAP ? "not " : "");
      if (match != CC_NO_MEDIA_CAP && remote_direction != CC_SDP_DIRECTION_INACTIVE) {
        GSM_DEBUG(dcb, fname, "Update video Offered Called %d", remote_direction);
        lsm_update_video_offered(dcb->line, dcb->call_id, remote_direction);
      }
    }
    refuse_line(dcb, sdp, media, level);
    return;
  }
  if (!negotiate_addr_type(dcb, media)) {
    refuse_line(dcb, sdp, media, level);
    return;
  }
  // Filled in by the transport negotiation and used only after a codec is agreed, when the chosen
  // transport and keys are stored.
  uint16_t crypto_inst = 0;
  const int32_t agreed = gsmsdp_negotiate_media_transport(dcb, sdp, offer, media, &crypto_inst, level);
  if (agreed == SDP_TRANSPORT_INVALID) {
    // The stream is stopped at once, as the marked entry itself stays on the list.
    cc_action_data_t data = {};
    data.stop_media.media_refid = media->refid;
    cc_call_action(dcb->call_id, dcb->line, CC_ACTION_STOP_MEDIA, &data);
    GSM_ERR_MSG(dcb, fname, "transport mismatch at %d", level);
    refuse_line(dcb, sdp, media, level);
    return;
  }
  if (gsmsdp_negotiate_codec(dcb, sdp, media, level, offer, initial_offer) == RTP_NONE) {
    GSM_ERR_MSG(dcb, fname, "codec mismatch at %d", level);
    // Remembered for the final result, but it fails the call only if no audio line succeeds.
    pass.cause = CC_CAUSE_PAYLOAD_MISMATCH;
    refuse_line(dcb, sdp, media, level);
    return;
  }
  gsmsdp_update_negotiated_transport(dcb, sdp, media, crypto_inst, agreed, level);
  // A multicast address takes its own path, which opens no receive port and repeats the peer's
  // address and port.
  const bool ok = gsmsdp_is_multicast_address(&address)
                      ? update_local_sdp_for_multicast(dcb, sdp, media, port, level, offer, new_media)
                      : update_local_sdp(dcb, sdp, media, level, offer, new_media);
  // Only main video feeds the availability shown to the user; a presentation line leaves it alone.
  if (media->cap_index == CC_VIDEO_1 && type == SDP_MEDIA_VIDEO) pass.video_direction = media->direction;
  if (!ok) {
    refuse_line(dcb, sdp, media, level);
    return;
  }
  if (type == SDP_MEDIA_AUDIO) pass.audio_found = true;
  // Ports follow the same save-then-overwrite order as the address, but only for a line that was
  // accepted.
  media->previous_sdp.dest_port = media->dest_port;
  media->dest_port = static_cast<uint16_t>(port);
  // Last step, so the transmitter gets its destination only when address, codec and direction are
  // settled.
  vcmTxSetAddress(static_cast<vcm_media_cap_name_t>(media->cap_index), dcb->group_id, media->refid,
                  gsmsdp_call_handle(dcb), &media->dest_addr, media->dest_port);
}

}  // namespace

// The line's own attribute wins over the session's. Without a remote description the answer is
// sendrecv; dest_addr may be null when the address should not matter.
int gsmsdp_get_remote_sdp_direction(fsmdef_dcb_rec_t* dcb, uint16_t level, const zpr_ip_addr_t* dest_addr) {
  sdp_description_t* remote = gsmsdp_remote(dcb);
  if (!remote) return CC_SDP_DIRECTION_SENDRECV;
  int direction = line_has_direction(remote, level) ? sdp_get_media_direction(remote, level, 0)
                                                    : sdp_get_media_direction(remote, SDP_SESSION_LEVEL, 0);
  if (dest_addr && dest_addr->type == ZPR_IP_ADDR_IPV4 && dest_addr->u.ip4 == 0) direction = CC_SDP_DIRECTION_INACTIVE;
  return direction;
}

boolean gsmsdp_check_for_expected_video_content_types(sdp_description_t* remote, int cap_index, uint16_t level) {
  bool main = false;
  bool slides = false;
  bool any = false;
  uint16_t count = 0;
  // Gathers the types from all a=content attributes of the line before deciding, so their order
  // does not matter.
  if (sdp_attr_num_instances(remote, level, 0, SDP_ATTR_CONTENT, &count) == SDP_SUCCESS) {
    for (uint16_t inst = 1; inst <= count; ++inst) {
      const uint16_t types = sdp_get_attr_content_num_content_type(remote, level, 0, inst);
      for (uint16_t i = 1; i <= types; ++i) {
        any = true;
        const uint32_t value = sdp_get_attr_content_type(remote, level, 0, inst, i);
        main = main || value == SDP_CONTENT_TYPE_MAIN;
        slides = slides || value == SDP_CONTENT_TYPE_SLIDES;
      }
    }
  }
  switch (cap_index) {
    // Main video takes a line marked main or not marked at all; presentation needs slides without
    // main. A line with both counts as main, and one with only some other type fits neither.
    case CC_VIDEO_1: return main || !any ? TRUE : FALSE;
    case CC_VIDEO_PRESENTATION: return slides && !main ? TRUE : FALSE;
    default:
      err_msg("GSM : %s : Unexpected cap_index [%d] specified.\n", "gsmsdp_check_for_expected_video_content_types",
              cap_index);
      return FALSE;
  }
}

int gsmsdp_find_capindex_for_media(sdp_description_t* remote, int media_type, uint16_t level) {
  switch (media_type) {
    case SDP_MEDIA_AUDIO: return CC_AUDIO_1;
    case SDP_MEDIA_VIDEO:
      // Main is tried first, so an unmarked line maps to main video.
      if (gsmsdp_check_for_expected_video_content_types(remote, CC_VIDEO_1, level)) return CC_VIDEO_1;
      if (gsmsdp_check_for_expected_video_content_types(remote, CC_VIDEO_PRESENTATION, level)) return CC_VIDEO_PRESENTATION;
      return CC_NO_MEDIA_CAP;
    case SDP_MEDIA_APPLICATION:
      return sdp_get_media_transport(remote, level) == SDP_TRANSPORT_UDPBFCP ? CC_APPLICATION_BFCP : CC_NO_MEDIA_CAP;
    default: return CC_NO_MEDIA_CAP;
  }
}

// Walks the table for an enabled, unused capability of the entry's type that fits the line's
// content, security and direction. The first exact fit is returned at once; otherwise the last
// near one, or CC_NO_MEDIA_CAP.
int gsmdsp_find_best_match_media_cap_index(sdp_description_t* remote, fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media,
                                           boolean call_table) {
  if (!remote || !dcb || !media) return CC_NO_MEDIA_CAP;
  cc_media_cap_table_t global;
  const cc_media_cap_table_t* table = dcb->media_cap_tbl;
  // FALSE, or a call without a table, means searching a fresh copy of the global table.
  if (!call_table || !table) {
    cc_media_get_table(&global);
    table = &global;
  }
  const uint16_t level = media->level;
  const int32_t transport = sdp_get_media_transport(remote, level);
  const int direction = gsmsdp_get_remote_sdp_direction(dcb, level, &media->dest_addr);
  const bool fallback = sip_regmgr_srtp_fallback_enabled(dcb->line) != 0;
  int near_choice = CC_NO_MEDIA_CAP;
  for (int index = 0; index < CC_MAX_MEDIA_CAP; ++index) {
    const cc_media_cap_t& cap = table->cap[index];
    if (!cap.enabled || cap.type != media->type) continue;
    if ((index == CC_VIDEO_1 || index == CC_VIDEO_PRESENTATION) &&
        !gsmsdp_check_for_expected_video_content_types(remote, index, level)) {
      continue;
    }
    bool used = false;
    // A capability held by another entry is taken. The entry itself is left out of the test, so
    // its own index does not block it.
    for (const fsmdef_media_t* entry = dcb->media_list.head; entry; entry = entry->next) {
      used = used || (entry != media && entry->cap_index == index);
    }
    if (used) continue;
    bool near = false;
    // An SRTP line fits a capability without security only if the line's registration allows
    // fallback, and then only as a near fit.
    if (transport == SDP_TRANSPORT_RTPSAVP && !cap.support_security) {
      if (!fallback) continue;
      near = true;
    }
    bool exact = false;
    switch (direction) {
      // The peer only sends, so the capability must receive: recvonly is exact, sendrecv is near,
      // and the rest cannot serve. The next case is the mirror image.
      case CC_SDP_DIRECTION_SENDONLY:
        if (cap.support_direction == CC_SDP_DIRECTION_RECVONLY) {
          exact = true;
        } else if (cap.support_direction == CC_SDP_DIRECTION_SENDRECV) {
          near = true;
        } else {
          continue;
        }
        break;
      case CC_SDP_DIRECTION_RECVONLY:
        if (cap.support_direction == CC_SDP_DIRECTION_SENDONLY) {
          exact = true;
        } else if (cap.support_direction == CC_SDP_DIRECTION_SENDRECV) {
          near = true;
        } else {
          continue;
        }
        break;
      // For sendrecv and inactive lines a sendrecv capability is exact and any other is still
      // near, so direction alone rules none out.
      default:
        if (cap.support_direction == CC_SDP_DIRECTION_SENDRECV) {
          exact = true;
        } else {
          near = true;
        }
        break;
    }
    // A capability that fits the direction but needs the security fallback has both flags set, so
    // it does not end the search.
    if (exact && !near) return index;
    // Later near fits replace earlier ones: if indexes 1 and 3 are both near and none is exact, 3
    // is returned.
    if (near) near_choice = index;
  }
  return near_choice;
}

int gsmsdp_negotiate_media_lines(sdp_src_dest_pair_t* sdp, fsmdef_dcb_rec_t* dcb, boolean initial_offer,
                                 boolean offer) {
  static const char fname[] = "gsmsdp_negotiate_media_lines";
  if (!dcb) return CC_CAUSE_NO_MEDIA;
  if (!sdp || !sdp->dest_sdp) {
    GSM_ERR_MSG(dcb, fname, "Exit:1: %s:  NO SDP information found.", fname);
    return CC_CAUSE_NO_MEDIA;
  }
  sdp_description_t* remote = sdp->dest_sdp;
  const uint16_t lines = sdp_get_num_media_lines(remote);
  if (lines == 0) {
    GSM_ERR_MSG(dcb, fname, "Exit:2: no media lines found.");
    return CC_CAUSE_NO_MEDIA;
  }
  if (!validate_anat(dcb, remote)) {
    GSM_ERR_MSG(dcb, fname, "Exit:3: failed anat validation");
    return CC_CAUSE_NO_MEDIA;
  }
  // A local description that already exists is kept, as in an answer it is the offer being
  // answered.
  if (!sdp->src_sdp && gsmsdp_init_local_sdp(&dcb->sdp) != 0) return CC_CAUSE_ERROR;
  // Read again, because gsmsdp_init_local_sdp is given the address of the call's pointer and may
  // have replaced the pair.
  sdp = dcb->sdp;
  Pass pass;
  std::vector<uint8_t> remote_caps(lines, CC_NO_MEDIA_CAP);
  // The loop goes on after a refused line, so each remote line gets its local counterpart.
  for (uint16_t level = 1; level <= lines; ++level) {
    negotiate_line(dcb, sdp, level, initial_offer, offer, pass, &remote_caps[level - 1]);
    if (!validate_mid(dcb, level)) {
      GSM_ERR_MSG(dcb, fname, "failed mid validation at %d", level);
      pass.cause = CC_CAUSE_NO_MEDIA;
    }
  }
  int result;
  if (pass.audio_found) {
    // With audio agreed, a codec mismatch on another line is forgiven: good audio plus unusable
    // video gives CC_CAUSE_OK.
    result = pass.cause == CC_CAUSE_PAYLOAD_MISMATCH ? CC_CAUSE_OK : pass.cause;
    update_local_time_stamp(dcb, initial_offer, offer);
    // Entries whose capability appears on no remote line are dropped by setting their local port
    // to 0 and marking them.
    for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
      bool present = false;
      for (uint8_t cap : remote_caps) present = present || cap == media->cap_index;
      if (present || media->unsupported) continue;
      GSM_DEBUG(dcb, fname, "Removing local media at level [%d] (not present in remote sdp)", media->level);
      // The entry's level may lie beyond the lines of the local description, so it is checked
      // before the port is set.
      if (media->level <= sdp_get_num_media_lines(sdp->src_sdp)) sdp_set_media_portnum(sdp->src_sdp, media->level, 0);
      media->unsupported = 1;
    }
  } else {
    // Without audio the call fails; the codec cause is kept because it tells more than a general
    // lack of media.
    result = pass.cause == CC_CAUSE_PAYLOAD_MISMATCH ? CC_CAUSE_PAYLOAD_MISMATCH : CC_CAUSE_NO_MEDIA;
  }
  // The peer's SDP has been handled, so nothing is awaited any more.
  dcb->delayed_offer = 0;
  // Keeps bit 0x08 and replaces the rest with the new direction: from 0x0A only 0x08 survives
  // before the direction is merged in.
  dcb->video_avail = static_cast<uint8_t>((dcb->video_avail & 0x08) | pass.video_direction);
  GSM_DEBUG(dcb, fname, "Update video Avail Called %d", dcb->video_avail);
  lsm_update_video_avail(dcb->line, dcb->call_id, dcb->video_avail);
  lsm_note_negotiation(dcb);
  return result;
}

namespace {

// Parses the first SDP part that parses into a fresh remote description; false when none does.
bool parse_remote(fsmdef_dcb_rec_t* dcb, cc_msg_body_t** parts, int count) {
  for (int i = 0; i < count; ++i) {
    cc_msg_body_t* part = parts[i];
    if (!part->body || part->body_length == 0) continue;
    // Each attempt gets an empty description, so a part that failed halfway leaves nothing behind
    // for the next one.
    if (gsmsdp_realloc_dest_sdp(dcb) != 0) return false;
    // The library takes 16-bit lengths; a longer body is no SDP this phone takes.
    if (part->body_length > UINT16_MAX) continue;
    // The parser takes the address of the pointer, so it gets a copy and the part's own body
    // pointer stays as it is.
    const char* cursor = part->body;
    if (sdp_parse(dcb->sdp->dest_sdp, &cursor, static_cast<uint16_t>(part->body_length)) == SDP_SUCCESS) return true;
  }
  return false;
}

}  // namespace

int gsmsdp_negotiate_offer_sdp(fsm_fcb_rec_t* fcb, cc_msg_body_info_t* msg_body, boolean initial_offer) {
  static const char fname[] = "gsmsdp_negotiate_offer_sdp";
  fsmdef_dcb_rec_t* dcb = fcb ? fcb->dcb : nullptr;
  if (!dcb) return CC_CAUSE_ERROR;
  cc_msg_body_t* parts[CC_MAX_BODY_PARTS];
  const int count = gsmsdp_get_sdp_body(msg_body, parts, CC_MAX_BODY_PARTS);
  // A request without SDP asks this side to make the offer. A first request builds the local
  // description, a later one refreshes its media capabilities, and delayed_offer records that the
  // peer's SDP is still to come.
  if (count == 0) {
    if (initial_offer) {
      if (gsmsdp_create_local_sdp(dcb) != CC_CAUSE_OK) {
        GSM_ERR_MSG(dcb, fname, "Exit:1: returned CC_CAUSE_ERROR: failed to create local sdp");
        return CC_CAUSE_ERROR;
      }
    } else {
      gsmsdp_update_local_sdp_media_capability(dcb, TRUE, FALSE);
    }
    dcb->delayed_offer = 1;
    return CC_CAUSE_OK;
  }
  // Done here as well, because parse_remote skips empty parts before it reallocates and the
  // earlier remote description must not survive.
  if (gsmsdp_realloc_dest_sdp(dcb) != 0) return CC_CAUSE_ERROR;
  if (!parse_remote(dcb, parts, count)) {
    GSM_ERR_MSG(dcb, fname, "Exit:4: returned status: %d :Error parsing SDP", CC_CAUSE_ERROR);
    return CC_CAUSE_ERROR;
  }
  // A first offer starts from a new local description. It comes after parsing, so an unreadable
  // offer leaves the local side untouched.
  if (initial_offer && gsmsdp_init_local_sdp(&dcb->sdp) != 0) return CC_CAUSE_ERROR;
  dcb->remote_sdp_present = 1;
  return gsmsdp_negotiate_media_lines(dcb->sdp, dcb, initial_offer, TRUE);
}

int gsmsdp_negotiate_answer_sdp(fsm_fcb_rec_t* fcb, cc_msg_body_info_t* msg_body) {
  static const char fname[] = "gsmsdp_negotiate_answer_sdp";
  fsmdef_dcb_rec_t* dcb = fcb ? fcb->dcb : nullptr;
  if (!dcb) return CC_CAUSE_ERROR;
  cc_msg_body_t* parts[CC_MAX_BODY_PARTS];
  const int count = gsmsdp_get_sdp_body(msg_body, parts, CC_MAX_BODY_PARTS);
  // Unlike an offer, an answer must carry SDP, so an empty one is an error.
  if (count == 0) {
    GSM_ERR_MSG(dcb, fname, "Exit:1: returned CC_CAUSE_ERROR: Clear the call - no SDP info");
    return CC_CAUSE_ERROR;
  }
  if (gsmsdp_realloc_dest_sdp(dcb) != 0) return CC_CAUSE_ERROR;
  if (!parse_remote(dcb, parts, count)) {
    GSM_ERR_MSG(dcb, fname, "Error Parsing SDP");
    return CC_CAUSE_ERROR;
  }
  dcb->remote_sdp_present = 1;
  // With offer FALSE no entry can be added and media lines already sent are not rewritten for
  // unicast. The local description is not recreated here, since the peer is answering it.
  return gsmsdp_negotiate_media_lines(dcb->sdp, dcb, FALSE, FALSE);
}
