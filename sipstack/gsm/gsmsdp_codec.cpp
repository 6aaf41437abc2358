// Codec negotiation of one remote media line: the codec, the payload type numbers on both
// sides, the telephone-event payload type, the packetization period and iLBC mode of audio,
// the bandwidth and H.264 profile level of video, and the codec a relaying leg locks down.

#include <cstdlib>
#include <cstring>

#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/fsmrelay.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsmsdp_private.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"

namespace {

constexpr int kMaxCodecs = 15;
constexpr uint32_t kVurlDefaultBitrate = 320000;

struct Candidate {
  int codec;
  int32_t local_payload;
  int32_t remote_payload;
};

// The telephone-event payload type the peer gave on the line (the last one), or RTP_NONE.
int32_t remote_avt_payload_type(sdp_description_t* remote, uint16_t level) {
  uint16_t count = 0;
  if (sdp_attr_num_instances(remote, level, 0, SDP_ATTR_RTPMAP, &count) != SDP_SUCCESS) return RTP_NONE;
  int32_t found = RTP_NONE;
  for (uint16_t inst = 1; inst <= count; ++inst) {
    const char* name = sdp_attr_get_rtpmap_encname(remote, level, 0, inst);
    if (!name || zpr_strcasecmp(name, "telephone-event") != 0) continue;
    const uint16_t payload_type = sdp_attr_get_rtpmap_payload_type(remote, level, 0, inst);
    if (sdp_media_dynamic_payload_valid(remote, payload_type, level)) found = payload_type;
  }
  return found;
}

// The entry's 1-based place among its call's entries of the same media type.
int position_of(const fsmdef_dcb_rec_t* dcb, const fsmdef_media_t* media) {
  int n = 0;
  for (const fsmdef_media_t* entry = dcb->media_list.head; entry; entry = entry->next) {
    if (entry->type != media->type) continue;
    ++n;
    if (entry == media) return n;
  }
  return 0;
}

int relayed_codec(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media, fsmdef_dcb_rec_t* joined) {
  static const char fname[] = "gsmsdp_get_relayed_codec";
  const int n = position_of(dcb, media);
  if (n == 0) {
    GSM_ERR_MSG(dcb, fname, "Exit:1: media entry is not found");
    return RTP_NONE;
  }
  int seen = 0;
  for (const fsmdef_media_t* entry = joined->media_list.head; entry; entry = entry->next) {
    if (entry->type != media->type || !gsmsdp_is_media_active(entry)) continue;
    if (++seen != n) continue;
    GSM_DEBUG(dcb, fname, "Exit:2: returned entry: Found same N th media of same type in primary call");
    media->avt_payload = entry->avt_payload;
    media->packetization_period = entry->packetization_period;
    media->payload = entry->payload;
    media->local_dynamic_payload = entry->local_dynamic_payload;
    media->remote_dynamic_payload = entry->remote_dynamic_payload;
    media->mode = entry->mode;
    const int32_t locked = (entry->remote_dynamic_payload << 8) | entry->payload;
    dcb->relay_codec = locked;
    joined->relay_codec = locked;
    GSM_DEBUG(dcb, fname, "Save locked down audio codec: remote_dynamic_payload=%d payload=%d",
              entry->remote_dynamic_payload, entry->payload);
    return entry->payload;
  }
  GSM_DEBUG(dcb, fname, "Exit:3: returned NULL: Reached end of function");
  return RTP_NONE;
}

int32_t remote_bandwidth(fsmdef_dcb_rec_t* dcb, uint16_t level) {
  const int32_t value = ccsdpGetBandwidthValue(dcb->sdp, level, 1);
  if (value == GSMSDP_NO_BANDWIDTH) return GSMSDP_NO_BANDWIDTH;
  return ccsdpGetAdjustedBandwidth(ccsdpGetBandwidthModifier(dcb->sdp, level, 1), value);
}

}  // namespace

int gsmsdp_negotiate_codec(fsmdef_dcb_rec_t* dcb, sdp_src_dest_pair_t* sdp, fsmdef_media_t* media, uint16_t level,
                           boolean offer, boolean initial_offer) {
  static const char fname[] = "gsmsdp_negotiate_codec";
  if (!dcb || !media || !sdp || !sdp->dest_sdp) {
    GSM_DEBUG(dcb, fname, "Exit:1: returned RTP_NONE: no dcb or no sdp or no media");
    return RTP_NONE;
  }
  sdp_description_t* remote = sdp->dest_sdp;
  const uint32_t handle = gsmsdp_call_handle(dcb);

  if (const char* label = sdp_attr_get_simple_string(remote, SDP_ATTR_LABEL, level, 0, 1)) {
    if (strcmp(label, "X-relay-nearend") == 0) {
      dcb->session = FSMDEF_SESSION_RELAY_NEAREND;
    } else if (strcmp(label, "X-relay-farend") == 0) {
      dcb->session = FSMDEF_SESSION_RELAY_FAREND;
    } else if (strcmp(label, "X-mix-nearend") == 0) {
      dcb->session = FSMDEF_SESSION_WHISPER_COACHING;
    }
  }
  if (dcb->session == FSMDEF_SESSION_RELAY_NEAREND || dcb->session == FSMDEF_SESSION_RELAY_FAREND) {
    if (fsmdef_dcb_rec_t* joined = fsmdef_get_dcb_by_call_id(dcb->join_call_id)) {
      const int payload = relayed_codec(dcb, media, joined);
      GSM_DEBUG(dcb, fname, "Exit:2: returned join_payload= %d", payload);
      return payload;
    }
  }

  if (media->type == SDP_MEDIA_APPLICATION) {
    if (media->video) {
      vcmFreeMediaPtr(media->video);
      media->video = nullptr;
    }
    if (vcmCheckAttribs(static_cast<vcm_media_cap_name_t>(media->cap_index), static_cast<uint32_t>(media->payload), sdp,
                        level, 1, &media->video, media->media_interface_type, handle)) {
      GSM_DEBUG(dcb, fname, "Exit:4: returned RTP_ALL");
      return 0;
    }
    GSM_DEBUG(dcb, fname, "Exit:3: returned RTP_NONE: VCm attributes was false");
    return RTP_NONE;
  }
  if (media->type != SDP_MEDIA_AUDIO && media->type != SDP_MEDIA_VIDEO) {
    GSM_DEBUG(dcb, fname, "Exit:5: unsupported media type %d", media->type);
    return RTP_NONE;
  }
  const bool video = media->type == SDP_MEDIA_VIDEO;
  const bool vurl = video && dcb->media_cap_tbl && media->cap_index < CC_MAX_MEDIA_CAP &&
                    dcb->media_cap_tbl->cap[media->cap_index].vurl;

  int local[kMaxCodecs];
  int local_count = 0;
  if (!video) {
    if (fsmrelay_get_rcb_by_target_call_id(dcb->call_id) && dcb->relay_codec != -1) {
      local[0] = dcb->relay_codec;
      local_count = 1;
      GSM_DEBUG(dcb, fname, "Make local_media_types to be the locked down audio codec=%d", dcb->relay_codec);
    } else {
      local_count = sip_config_local_supported_codecs_get(local, kMaxCodecs);
    }
  } else {
    local_count = vurl ? sip_config_get_video_supported_codecs_for_vurl(local)
                       : sip_config_video_supported_codecs_get(local, kMaxCodecs, offer);
  }
  if (local_count > kMaxCodecs) local_count = kMaxCodecs;

  int remote_list[kMaxCodecs];
  int remote_count = 0;
  const uint16_t offered = sdp_get_media_num_payload_types(remote, level);
  for (uint16_t i = 1; i <= offered && remote_count < kMaxCodecs; ++i) {
    sdp_payload_ind_e indicator = SDP_PAYLOAD_NUMERIC;
    remote_list[remote_count++] = sdp_get_map_media_payload_type(remote, level, i, &indicator);
  }

  media->previous_sdp.avt_payload = media->avt_payload;
  switch (gsmsdp_config_int(CFGID_dtmfOutofBand)) {
    case GSMSDP_DTMF_AVT_ALWAYS: {
      int32_t avt = remote_avt_payload_type(remote, level);
      if (avt == RTP_NONE) {
        avt = gsmsdp_config_int(CFGID_dtmfAvtPayload);
        GSM_DEBUG(dcb, fname, "AVT_ALWAYS forcing out-of-band DTMF, payload_type = %d", avt);
      }
      media->avt_payload = avt;
      break;
    }
    case GSMSDP_DTMF_AVT:
      media->avt_payload = remote_avt_payload_type(remote, level);
      break;
    default:
      media->avt_payload = RTP_NONE;
      break;
  }

  const int preferred = sip_config_preferred_codec();
  const bool local_master = preferred != -1 && local_count > 0 && preferred == local[0];
  GSM_DEBUG(dcb, fname, "%s", local_master ? "Local Codec list is Master" : "Remote Codec list is Master");
  const int* outer = local_master ? local : remote_list;
  const int outer_count = local_master ? local_count : remote_count;
  const int* inner = local_master ? remote_list : local;
  const int inner_count = local_master ? remote_count : local_count;

  media->previous_sdp.payload = media->payload;
  media->previous_sdp.local_dynamic_payload = media->local_dynamic_payload;
  media->previous_sdp.remote_dynamic_payload = media->remote_dynamic_payload;
  GSM_DEBUG(dcb, fname, "Saving [%d] as previously negotiated LOCAL payload type.", media->local_dynamic_payload);
  GSM_DEBUG(dcb, fname, "Saving [%d] as previously negotiated REMOTE payload type.", media->remote_dynamic_payload);

  Candidate candidates[kMaxCodecs];
  int candidate_count = 0;
  bool attrs_refused = false;
  for (int o = 0; o < outer_count; ++o) {
    for (int i = 0; i < inner_count; ++i) {
      if (outer[o] < 0 || inner[i] < 0 || gsmsdp_codec_of(outer[o]) != gsmsdp_codec_of(inner[i])) continue;
      if (attrs_refused) continue;
      const int remote_value = local_master ? inner[i] : outer[o];
      const int remote_position = 1 + static_cast<int>((local_master ? &inner[i] : &outer[o]) - remote_list);
      const int codec = gsmsdp_codec_of(outer[o]);
      media->payload = codec;
      if (!offer) {
        if (media->local_dynamic_payload == RTP_NONE || codec != media->previous_sdp.payload) {
          media->local_dynamic_payload = codec;
          if (!media->rcv_chan && media->previous_sdp.local_dynamic_payload == RTP_NONE) {
            media->previous_sdp.local_dynamic_payload = codec;
          }
        }
        media->remote_dynamic_payload = gsmsdp_payload_type_of(remote_value);
      } else {
        media->remote_dynamic_payload = gsmsdp_payload_type_of(remote_value);
        media->local_dynamic_payload = media->remote_dynamic_payload;
      }
      if (candidate_count < kMaxCodecs) {
        candidates[candidate_count] = {codec, media->local_dynamic_payload, media->remote_dynamic_payload};
      }
      if (video) {
        if (media->video) {
          vcmFreeMediaPtr(media->video);
          media->video = nullptr;
        }
        if (vurl) {
          const char* profile = ccsdpAttrGetFmtpProfileLevelId(sdp, level, 0, 1);
          int32_t bitrate = remote_bandwidth(dcb, level);
          if (bitrate == GSMSDP_NO_BANDWIDTH) {
            bitrate = static_cast<int32_t>(kVurlDefaultBitrate);
            GSM_DEBUG(dcb, fname, "defaulting bitrate to %d", bitrate);
          }
          cc_media_set_vurl_answer(profile ? static_cast<uint32_t>(strtoul(profile, nullptr, 16)) : 0,
                                   static_cast<uint32_t>(bitrate));
        } else if (!vcmCheckAttribs(static_cast<vcm_media_cap_name_t>(media->cap_index), static_cast<uint32_t>(codec),
                                    sdp, level, remote_position, &media->video, media->media_interface_type, handle)) {
          GSM_DEBUG(dcb, fname, "codec= %d ignored - attribs not accepted", codec);
          attrs_refused = true;
          continue;
        }
        const int32_t bandwidth = remote_bandwidth(dcb, level);
        GSM_DEBUG(dcb, fname, "Update bw: prev bw=%d, new bw== %d", media->bandwidth, bandwidth);
        if (candidate_count == 0) {
          media->previous_sdp.bandwidth = media->bandwidth;
          media->bandwidth = bandwidth;
          if (const char* profile = ccsdpAttrGetFmtpProfileLevelId(sdp, level, 0, 1)) {
            if (profile[0] != '\0') {
              media->previous_sdp.profile_level = media->profile_level;
              media->profile_level = static_cast<uint32_t>(strtoul(profile, nullptr, 16));
            }
          }
        }
        if (offer) {
          GSM_DEBUG(dcb, fname, "Matched: codec= %d", codec);
          if (candidate_count < kMaxCodecs) ++candidate_count;
          continue;
        }
        GSM_DEBUG(dcb, fname, "Exit:7: codec= %d", codec);
        return media->payload;
      }
      const uint32_t ptime = sdp_attr_get_simple_u32(remote, SDP_ATTR_PTIME, level, 0, 1);
      if (ptime != 0 && ptime <= 0xFFFF) {
        media->packetization_period = static_cast<uint16_t>(ptime);
        vcmRxUpdatePacketPeriod(static_cast<vcm_media_cap_name_t>(media->cap_index), dcb->group_id, media->refid,
                                handle, media->src_port, media->packetization_period);
      }
      if (codec == GSMSDP_CODEC_ILBC) {
        media->previous_sdp.mode = media->mode;
        const uint32_t mode = sdp_attr_get_fmtp_mode_for_payload_type(
            remote, level, 0, static_cast<uint32_t>(media->remote_dynamic_payload));
        media->mode = static_cast<uint16_t>(mode > media->previous_sdp.mode && mode <= 0xFFFF ? mode : media->previous_sdp.mode);
      }
      GSM_DEBUG(dcb, fname, "Exit:6: codec= %d", codec);
      return media->payload;
    }
  }

  if (video && offer && candidate_count > 0) {
    int chosen = 0;
    if (candidate_count >= 2) {
      int codecs[kMaxCodecs];
      for (int i = 0; i < candidate_count; ++i) codecs[i] = candidates[i].codec;
      const int preferred_codec = vcmGetPreferredCodecType(codecs, candidate_count, local, local_count);
      GSM_DEBUG(dcb, fname, "Preferred codec= %d", preferred_codec);
      for (int i = candidate_count - 1; i >= 0; --i) {
        if (candidates[i].codec == preferred_codec) chosen = i;
      }
    } else {
      GSM_DEBUG(dcb, fname, "First macthed codec= %d", candidates[0].codec);
    }
    media->payload = candidates[chosen].codec;
    media->remote_dynamic_payload = candidates[chosen].remote_payload;
    media->local_dynamic_payload = candidates[chosen].local_payload;
    GSM_DEBUG(dcb, fname, "remote_dynamic_payload_type_value= %d, local_dynamic_payload_type_value=%d, i=%d",
              media->remote_dynamic_payload, media->local_dynamic_payload, chosen);
    GSM_DEBUG(dcb, fname, "Exit:8: codec= %d", media->payload);
    return media->payload;
  }

  if (initial_offer || attrs_refused || media->payload == RTP_NONE) {
    GSM_DEBUG(dcb, fname, "Exit:10: End of Function: returned RTP_NONE");
    return RTP_NONE;
  }
  for (int i = 0; i < remote_count; ++i) {
    if (remote_list[i] < 0 || gsmsdp_codec_of(remote_list[i]) != gsmsdp_codec_of(media->payload)) continue;
    if (offer && gsmsdp_is_h264(gsmsdp_codec_of(media->payload))) {
      media->remote_dynamic_payload = gsmsdp_payload_type_of(remote_list[i]);
      media->local_dynamic_payload = media->remote_dynamic_payload;
    }
    GSM_DEBUG(dcb, fname, "Exit:9: local codec list was empty codec= %d local=%d remote =%d", media->payload,
              media->local_dynamic_payload, media->remote_dynamic_payload);
    return media->payload;
  }
  GSM_DEBUG(dcb, fname, "Exit:10: End of Function: returned RTP_NONE");
  return RTP_NONE;
}
