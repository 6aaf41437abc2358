// Capability updates of a live call (enabled or disabled media, directions, bandwidths, the
// media address and interface, the audio port range) and the difference tests that tell the
// line manager whether a renegotiated stream must restart.
//
// Levels of entries never change once given: a line that goes stays in the local SDP as a
// port-0 line (RFC 3264 section 8), so renumbering the remaining entries would make the next
// offer rewrite the wrong m= line.

#include <cstring>

#include "sipstack/gsm/fsmcnf.h"
#include "sipstack/gsm/fsmrelay.h"
#include "sipstack/gsm/gsmsdp_private.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/sip_config.h"

namespace {

void stop_all_media(fsmdef_dcb_rec_t* dcb) {
  cc_action_data_t data = {};
  data.stop_media.media_refid = 0;
  cc_call_action(dcb->call_id, dcb->line, CC_ACTION_STOP_MEDIA, &data);
}

// Writes (or rewrites) the b= line of that modifier at the level (or the session).
void set_bandwidth(sdp_description_t* local, uint16_t level, sdp_bw_modifier_e modifier, int32_t value) {
  if (!local) return;
  const int32_t lines = sdp_get_num_bw_lines(local, level);
  for (int32_t inst = 1; inst <= lines; ++inst) {
    if (sdp_get_bw_modifier(local, level, static_cast<uint16_t>(inst)) == modifier) {
      sdp_set_bw(local, level, static_cast<uint16_t>(inst), modifier, value);
      return;
    }
  }
  uint16_t inst = 0;
  if (sdp_add_new_bw_line(local, level, modifier, &inst) == SDP_SUCCESS) sdp_set_bw(local, level, inst, modifier, value);
}

bool is_video_cap(int cap) { return cap == CC_VIDEO_1 || cap == CC_VIDEO_PRESENTATION; }

void hold_or_direction(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media, boolean hold) {
  if (hold) {
    gsmsdp_set_local_hold_sdp(dcb, media);
  } else {
    gsmsdp_set_local_sdp_direction(dcb, media, static_cast<cc_sdp_direction_t>(media->support_direction));
  }
}

// A port-0 line at the entry's level: the remote line's copy when there is one, else the local
// line with port 0.
void refuse_local_line(fsmdef_dcb_rec_t* dcb, const fsmdef_media_t* media) {
  sdp_description_t* remote = gsmsdp_remote(dcb);
  if (remote && media->level <= sdp_get_num_media_lines(remote)) {
    gsmsdp_add_unsupported_stream_to_local_sdp(dcb->sdp, media->level);
  } else if (sdp_description_t* local = gsmsdp_local(dcb)) {
    if (media->level <= sdp_get_num_media_lines(local)) sdp_set_media_portnum(local, media->level, 0);
  }
}

bool check_remove_local_sdp_media(fsmdef_dcb_rec_t* dcb) {
  static const char fname[] = "gsmsdp_check_remove_local_sdp_media";
  bool removed = false;
  fsmdef_media_t* media = dcb->media_list.head;
  while (media) {
    fsmdef_media_t* next = media->next;
    const cc_media_cap_table_t* table = dcb->media_cap_tbl;
    if (media->cap_index < CC_MAX_MEDIA_CAP && (!table || !table->cap[media->cap_index].enabled)) {
      GSM_DEBUG(dcb, fname, "Removing media with cap index=[%d]", media->cap_index);
      refuse_local_line(dcb, media);
      gsmsdp_remove_media(dcb, media);
      removed = true;
    }
    media = next;
  }
  return removed;
}

bool check_direction_change(fsmdef_dcb_rec_t* dcb, boolean refresh_or_request) {
  static const char fname[] = "gsmsdp_check_direction_change_local_sdp_media";
  const cc_media_cap_table_t* table = dcb->media_cap_tbl;
  if (!table) return false;
  bool changed = false;
  for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    if (media->cap_index >= CC_MAX_MEDIA_CAP) continue;
    const int32_t wanted = table->cap[media->cap_index].support_direction;
    if (wanted == media->support_direction) continue;
    const int32_t before = media->support_direction;
    media->support_direction = wanted;
    gsmsdp_feature_overide_direction(dcb, media);
    if (media->support_direction == before) continue;
    GSM_DEBUG(dcb, fname, "change support direction at level %d from %d to %d", media->level, before,
              media->support_direction);
    if (refresh_or_request) {
      media->direction = wanted;
    } else {
      gsmsdp_set_local_sdp_direction(dcb, media, static_cast<cc_sdp_direction_t>(media->support_direction));
    }
    changed = true;
  }
  return changed;
}

// The level a new line of that media type takes: the first port-0 line of that type without an
// entry, else after the last line.
uint16_t free_level(fsmdef_dcb_rec_t* dcb, int32_t type) {
  sdp_description_t* local = gsmsdp_local(dcb);
  const uint16_t lines = local ? sdp_get_num_media_lines(local) : 0;
  for (uint16_t level = 1; level <= lines; ++level) {
    if (sdp_get_media_portnum(local, level) != 0 || sdp_get_media_type(local, level) != type) continue;
    if (!gsmsdp_find_media_by_level(dcb, level)) return level;
  }
  return static_cast<uint16_t>(lines + 1);
}

bool check_add_local_sdp_media(fsmdef_dcb_rec_t* dcb, boolean hold) {
  static const char fname[] = "gsmsdp_check_add_local_sdp_media";
  const cc_media_cap_table_t* table = dcb->media_cap_tbl;
  if (!table) {
    GSM_ERR_MSG(dcb, fname, "no media capbility available");
    return false;
  }
  bool added = false;
  const int mode = platform_get_ip_address_mode();
  for (uint8_t index = 0; index < CC_MAX_MEDIA_CAP; ++index) {
    const cc_media_cap_t* cap = &table->cap[index];
    if (!cap->enabled) continue;
    bool present = false;
    for (const fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
      present = present || media->cap_index == index;
    }
    if (present) continue;
    if (index == CC_AUDIO_1) {
      if (fsmcnf_get_ccb_by_call_id(dcb->call_id)) {
        GSM_DEBUG(dcb, fname, "no support addition mixing for %d media type", cap->type);
        continue;
      }
      if (fsmrelay_is_relaying_leg(dcb->call_id)) {
        GSM_DEBUG(dcb, fname, "no support addition relay for %d media type ", cap->type);
        continue;
      }
    }
    auto add = [&](int32_t addr_type) {
      const uint16_t level = free_level(dcb, cap->type);
      GSM_DEBUG(dcb, fname, "add media at level %d", level);
      fsmdef_media_t* media = gsmsdp_add_media_line(dcb, cap, index, level, addr_type);
      if (!media) {
        GSM_ERR_MSG(dcb, fname, "Unable to add a new media");
        return;
      }
      if (hold) gsmsdp_set_local_hold_sdp(dcb, media);
      added = true;
    };
    if (mode == GSMSDP_IP_MODE_V6 || mode == GSMSDP_IP_MODE_DUAL) add(ZPR_IP_ADDR_IPV6);
    if (mode == GSMSDP_IP_MODE_V4 || mode == GSMSDP_IP_MODE_DUAL) add(ZPR_IP_ADDR_IPV4);
  }
  return added;
}

}  // namespace

boolean gsmsdp_media_ip_changed(fsmdef_dcb_rec_t* dcb) {
  static const char fname[] = "gsmsdp_media_ip_changed";
  if (!dcb) return FALSE;
  const zpr_ip_addr_t configured = gsmsdp_configured_media_address();
  if (configured.type == ZPR_IP_ADDR_INVALID) return FALSE;
  bool changed = false;
  int32_t last_bandwidth = GSMSDP_NO_BANDWIDTH;
  for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    if (!util_check_if_ip_valid(&media->src_addr) || util_compare_ip(&media->src_addr, &configured)) continue;
    stop_all_media(dcb);
    char before[64] = "";
    ipaddr2dotted(before, &media->src_addr);
    media->src_addr = configured;
    if (media->type == SDP_MEDIA_VIDEO) {
      const cc_media_cap_table_t* table = dcb->media_cap_tbl;
      if (table && media->cap_index < CC_MAX_MEDIA_CAP &&
          table->cap[media->cap_index].update_reason == CC_MEDIA_CAP_BANDWIDTH_CHANGED) {
        media->bandwidth = static_cast<int32_t>(table->cap[media->cap_index].bandwidth);
      } else if (last_bandwidth != GSMSDP_NO_BANDWIDTH) {
        media->bandwidth = last_bandwidth;
      } else {
        int modifier = SDP_BW_MODIFIER_TIAS;
        media->bandwidth = vcmGetBandwidth(static_cast<vcm_media_cap_name_t>(media->cap_index), 0, &modifier,
                                           media->media_interface_type);
      }
      last_bandwidth = media->bandwidth;
      set_bandwidth(gsmsdp_local(dcb), media->level, SDP_BW_MODIFIER_TIAS, media->bandwidth);
    }
    gsmsdp_set_connection_address(gsmsdp_local(dcb), media->level, &media->src_addr);
    if (GSMDebug) {
      char after[64] = "";
      ipaddr2dotted(after, &media->src_addr);
      buginf("%s MEDIA IP_CHANGED: after Update IP %s before %s\n", fname, after, before);
    }
    changed = true;
  }
  return changed ? TRUE : FALSE;
}

boolean gsmsdp_media_interface_changed(fsmdef_dcb_rec_t* dcb) {
  static const char fname[] = "gsmsdp_media_interface_changed";
  if (!dcb) return FALSE;
  bool changed = false;
  for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    if (media->media_interface_type != media_interface_type) changed = true;
    media->media_interface_type = media_interface_type;
  }
  if (!changed) return FALSE;
  err_msg("%s Media Interface CHANGED\n", fname);
  stop_all_media(dcb);
  return TRUE;
}

boolean gsmsdp_is_media_bandwidth_changed(fsmdef_dcb_rec_t* dcb) {
  static const char fname[] = "gsmsdp_is_media_bandwidth_changed";
  if (!dcb || !dcb->media_cap_tbl) return FALSE;
  bool changed = false;
  for (int index = 0; index < CC_MAX_MEDIA_CAP; ++index) {
    const cc_media_cap_t& cap = dcb->media_cap_tbl->cap[index];
    GSM_DEBUG(dcb, fname, "cap_index:%d reason:%d bandwidth:%d", index, cap.update_reason, cap.bandwidth);
    const int32_t bandwidth = static_cast<int32_t>(cap.bandwidth);
    if (cap.update_reason != CC_MEDIA_CAP_BANDWIDTH_CHANGED || bandwidth <= 0 || !is_video_cap(index)) continue;
    for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
      if (media->type != SDP_MEDIA_VIDEO || media->cap_index != index) continue;
      if (media->bandwidth == GSMSDP_NO_BANDWIDTH || media->bandwidth == bandwidth ||
          media->previous_sdp.bandwidth == bandwidth) {
        continue;
      }
      media->bandwidth = bandwidth;
      set_bandwidth(gsmsdp_local(dcb), media->level, SDP_BW_MODIFIER_TIAS, bandwidth);
      changed = true;
    }
  }
  if (changed) GSM_DEBUG(dcb, fname, "Video bandwidth CHANGED");
  return changed ? TRUE : FALSE;
}

boolean gsmsdp_is_general_media_cap_update_req(fsmdef_dcb_rec_t* dcb) {
  static const char fname[] = "gsmsdp_is_general_media_cap_update_req";
  if (!dcb || !dcb->media_cap_tbl) return FALSE;
  bool requested = false;
  for (cc_media_cap_t& cap : dcb->media_cap_tbl->cap) {
    if (cap.update_reason != CC_MEDIA_CAP_UPDATE_REQUESTED) continue;
    cap.update_reason = CC_MEDIA_CAP_NO_CHANGE;
    requested = true;
  }
  if (!requested) return FALSE;
  GSM_DEBUG(dcb, fname, "CHANGED request for some general media capability");
  stop_all_media(dcb);
  return TRUE;
}

boolean gsmsdp_update_local_sdp_media_capability(fsmdef_dcb_rec_t* dcb, boolean refresh, boolean hold) {
  static const char fname[] = "gsmsdp_update_local_sdp_media_capability";
  if (!dcb) return FALSE;
  bool changed = false;
  changed |= gsmsdp_media_ip_changed(dcb) != FALSE;
  changed |= gsmsdp_media_interface_changed(dcb) != FALSE;
  changed |= gsmsdp_is_media_bandwidth_changed(dcb) != FALSE;
  const bool requested = gsmsdp_is_general_media_cap_update_req(dcb) != FALSE;
  changed |= requested;

  bool caps_updated = false;
  bool vurl_changed = false;
  const uint32_t global_id = cc_media_get_table_id();
  if (!dcb->media_cap_tbl || dcb->media_cap_tbl->id != global_id || requested || refresh) {
    const uint32_t old_vurl = dcb->media_cap_tbl ? dcb->media_cap_tbl->cap[CC_VIDEO_1].vurl : 0;
    gsmsdp_get_media_capability(dcb);
    caps_updated = true;
    vurl_changed = dcb->media_cap_tbl && dcb->media_cap_tbl->cap[CC_VIDEO_1].vurl != old_vurl;
    GSM_DEBUG(dcb, fname, "vurlCapUpdated=%d, video security support=%d, isVurl=%d, ", vurl_changed ? 1 : 0,
              dcb->media_cap_tbl ? dcb->media_cap_tbl->cap[CC_VIDEO_1].support_security : 0,
              dcb->media_cap_tbl ? static_cast<int>(dcb->media_cap_tbl->cap[CC_VIDEO_1].vurl) : 0);
  }
  changed |= caps_updated;
  if (vurl_changed) {
    for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
      if (media->cap_index != CC_VIDEO_1) continue;
      const bool secure = dcb->media_cap_tbl && dcb->media_cap_tbl->cap[CC_VIDEO_1].support_security;
      media->flags = static_cast<uint8_t>((media->flags & ~FSM_MEDIA_F_SUPPORT_SECURITY) |
                                          (secure ? FSM_MEDIA_F_SUPPORT_SECURITY : 0));
      gsmsdp_reset_local_sdp_media(dcb, media, hold);
      hold_or_direction(dcb, media, hold);
    }
  }
  if (caps_updated) {
    changed |= check_remove_local_sdp_media(dcb);
    changed |= check_direction_change(dcb, (refresh || requested) ? TRUE : FALSE);
  }
  if (refresh || requested) {
    for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
      gsmsdp_reset_local_sdp_media(dcb, media, hold);
      hold_or_direction(dcb, media, hold);
    }
  }
  if (caps_updated) changed |= check_add_local_sdp_media(dcb, hold);
  changed |= gsmsdp_move_audio_into_correct_port_range(dcb) != FALSE;
  if (changed) {
    GSM_DEBUG(dcb, fname, "media capability change found");
    int modifier = SDP_BW_MODIFIER_AS;
    const int bandwidth = vcmGetBandwidth(VCM_AUDIO_1, 1, &modifier, media_interface_type);
    if (bandwidth > 0) {
      set_bandwidth(gsmsdp_local(dcb), SDP_SESSION_LEVEL, static_cast<sdp_bw_modifier_e>(modifier), bandwidth);
    }
  }
  return changed ? TRUE : FALSE;
}

void gsmsdp_move_audio_port(fsmdef_dcb_rec_t* dcb, boolean audio_only_range) {
  static const char fname[] = "gsmsdp_move_audio_port";
  fsmdef_media_t* media = gsmsdp_find_audio_media(dcb);
  if (!media) {
    GSM_ERR_MSG(dcb, fname, "no audio media entry available");
    return;
  }
  cc_action_data_t data = {};
  data.open_rcv.audio_only_range = audio_only_range ? 1 : 0;
  data.open_rcv.media_refid = media->refid;
  data.open_rcv.media_type = media->type;
  if (cc_call_action(dcb->call_id, dcb->line, CC_ACTION_OPEN_RCV, &data) != 0) {
    GSM_ERR_MSG(dcb, fname, "Exit:1: allocate rx port failed");
    return;
  }
  media->src_port = data.open_rcv.port;
  if (sdp_description_t* local = gsmsdp_local(dcb)) {
    if (media->level <= sdp_get_num_media_lines(local)) sdp_set_media_portnum(local, media->level, media->src_port);
  }
  GSM_DEBUG(dcb, fname, "Audio Port choosen is %d", media->src_port);
}

boolean gsmsdp_move_audio_into_correct_port_range(fsmdef_dcb_rec_t* dcb) {
  static const char fname[] = "gsmsdp_move_audio_into_correct_port_range";
  if (!dcb) return FALSE;
  sdp_description_t* local = gsmsdp_local(dcb);
  const uint16_t lines = local ? sdp_get_num_media_lines(local) : 0;
  bool video = false;
  for (const fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    video = video || (media->type == SDP_MEDIA_VIDEO && media->level <= lines &&
                      media->direction != CC_SDP_DIRECTION_INACTIVE);
  }
  fsmdef_media_t* audio = gsmsdp_find_audio_media(dcb);
  if (!audio) return FALSE;
  if (!vcmIsNewPortNeeded(static_cast<vcm_media_cap_name_t>(audio->cap_index), dcb->group_id, audio->refid,
                          gsmsdp_call_handle(dcb), video ? 0 : 1)) {
    return FALSE;
  }
  GSM_DEBUG(dcb, fname, "%s", video ? "Exit:1: Video Exists moving audio port into video range"
                              : "Exit:3:Video does not exist moving audio port into audio range");
  gsmsdp_move_audio_port(dcb, video ? FALSE : TRUE);
  return TRUE;
}

boolean gsmsdp_remove_unsupported_local_sdp_media(fsmdef_dcb_rec_t* dcb) {
  static const char fname[] = "gsmsdp_remove_unsupported_local_sdp_media";
  if (!dcb) return FALSE;
  bool removed = false;
  fsmdef_media_t* media = dcb->media_list.head;
  while (media) {
    fsmdef_media_t* next = media->next;
    if (media->unsupported) {
      GSM_DEBUG(dcb, fname, "Now removing UNSUPPORTED media with cap-index=[%d]", media->cap_index);
      gsmsdp_remove_media(dcb, media);
      removed = true;
    }
    media = next;
  }
  return removed ? TRUE : FALSE;
}

boolean is_gsmsdp_media_ip_updated_to_latest(fsmdef_dcb_rec_t* dcb) {
  const zpr_ip_addr_t configured = gsmsdp_configured_media_address();
  if (configured.type == ZPR_IP_ADDR_INVALID || !dcb) return TRUE;
  for (const fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    if (util_check_if_ip_valid(&media->src_addr) && !util_compare_ip(&media->src_addr, &configured)) return FALSE;
  }
  return TRUE;
}

boolean gsmsdp_sdp_differs_from_previous_sdp_in_any_way_other_than_video_bandwidth(boolean receive,
                                                                                 const fsmdef_media_t* media) {
  static const char fname[] = "gsmsdp_sdp_differs_from_previous_sdp";
  if (!media) return FALSE;
  const gsmsdp_previous_sdp_t& previous = media->previous_sdp;
  auto log = [&](const char* format, auto... values) {
    if (GSMDebug) {
      char text[256];
      snprintf(text, sizeof(text), format, values...);
      buginf("TOVAK-%s: %s: %s\n", "GSM", fname, text);
    }
  };
  if (media->avt_payload != previous.avt_payload || media->payload != previous.payload) {
    log("previous payload: %d new payload: %d", previous.payload, media->payload);
    return TRUE;
  }
  if (media->local_dynamic_payload != previous.local_dynamic_payload) {
    log("Exit:3: previous dynamic payload: %d new dynamic payload: %d", previous.local_dynamic_payload,
        media->local_dynamic_payload);
    return TRUE;
  }
  if (!receive && previous.dest_port != 0) {
    if (!util_compare_ip(&previous.dest_addr, &media->dest_addr) || previous.dest_port != media->dest_port) {
      log("previous port: [%d] new port: ]%d]", previous.dest_port, media->dest_port);
      return TRUE;
    }
    if (media->profile_level != previous.profile_level) {
      log("Exit:4: previous prof_level: %X new prof_level: %X", previous.profile_level, media->profile_level);
      return TRUE;
    }
    if (media->mode != previous.mode) {
      log("Exit:5: previous mode: %d new mode: %d", previous.mode, media->mode);
      return TRUE;
    }
    if (media->packetization_period != previous.packetization_period) {
      log("Exit:6: sending channel, previous packet_period: %d new packet_period: %d", previous.packetization_period,
          media->packetization_period);
      return TRUE;
    }
  }
  if (previous.remote_dynamic_payload >= 97 && previous.remote_dynamic_payload <= 126 &&
      media->remote_dynamic_payload >= 97 && media->remote_dynamic_payload <= 126 &&
      previous.remote_dynamic_payload != media->remote_dynamic_payload) {
    log("Exit 3.6: previous remote payload: [%d] new remote payload: [%d]", previous.remote_dynamic_payload,
        media->remote_dynamic_payload);
    return TRUE;
  }
  if (receive && previous.dest_port != 0) {
    if (media->avt_payload == GSMSDP_CODEC_ILBC || media->local_dynamic_payload == GSMSDP_CODEC_ILBC) {
      if (media->mode != previous.mode) {
        log("Exit:8:previous mode: %d new mode: %d", previous.mode, media->mode);
        return TRUE;
      }
    } else if (media->packetization_period != previous.packetization_period) {
      log("Exit:9:receive channel, previous packet_period: %d new packet_period: %d", previous.packetization_period,
          media->packetization_period);
      return TRUE;
    }
  }
  if (gsmsdp_crypto_params_change(receive, media)) {
    log("%s", "Exit:10: returned TRUE: gsmsdp crypto parameters changed");
    return TRUE;
  }
  if (previous.src_port != 0 && previous.src_port != media->src_port) {
    log("Exit:11:PREVIOUS SDP Source Port [%d] is NOT EQUAL to CURRENT SDP Source Port [%d]", previous.src_port,
        media->src_port);
    return TRUE;
  }
  if (receive && gsmsdp_is_multicast_address(&previous.dest_addr) && !gsmsdp_is_multicast_address(&media->dest_addr)) {
    log("%s", "Exit:12: MMoH check: multicast to unicast.");
    return TRUE;
  }
  log("%s", "Exit:13: returned FALSE");
  return FALSE;
}

boolean gsmsdp_sdp_differs_from_previous_sdp(boolean receive, const fsmdef_media_t* media) {
  if (gsmsdp_sdp_differs_from_previous_sdp_in_any_way_other_than_video_bandwidth(receive, media)) return TRUE;
  if (!media) return FALSE;
  if (media->previous_sdp.bandwidth != GSMSDP_NO_BANDWIDTH && media->previous_sdp.bandwidth != media->bandwidth) {
    if (GSMDebug) {
      buginf("TOVAK-%s: %s: Exit:2: previous bw: %d new bw: %d\n", "GSM", "gsmsdp_sdp_differs_from_previous_sdp",
             media->previous_sdp.bandwidth, media->bandwidth);
    }
    return TRUE;
  }
  return FALSE;
}
