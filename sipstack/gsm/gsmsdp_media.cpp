// Media entries: the pool they come from, a call's list of them, and the lookups on it.

#include <cstring>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/gsm/gsmsdp_private.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"

namespace {

// 51 entries cover the calls' usual lines; beyond them entries come from the heap and go back
// to it. GSM task only, no lock.
fsmdef_media_t media_chunk[GSMSDP_PERM_MEDIA_ELEMS];
// Chained through the entries' own next field, so an entry is either here or on one call's list.
// It is null until gsmsdp_create_free_media_list runs, and until then new entries come from the
// heap.
fsmdef_media_t* free_media_head = nullptr;
// Reference ids: incremented before use, 65535 wraps to 1 (0 marks "no entry").
uint16_t media_refid = 0;
// Heap entries currently alive: raised in gsmsdp_get_new_media, lowered in give_back. Rebuilding
// the free list does not reset it.
int dynamic_count = 0;

// The address alone tells a pool entry from a heap one, so entries carry no flag for their origin.
bool in_chunk(const fsmdef_media_t* media) {
  return media >= &media_chunk[0] && media < &media_chunk[GSMSDP_PERM_MEDIA_ELEMS];
}

// Takes back an entry the caller has already unlinked or whose next it has saved: next is
// overwritten for a pool entry, and the memory is gone for a heap one.
void give_back(fsmdef_media_t* media) {
  static const char fname[] = "gsmsdp_free_media";
  // Both key blocks are wiped before the paths split, because a pool entry otherwise keeps its
  // contents until initialise runs on it again.
  gsmsdp_wipe(&media->negotiated_crypto, sizeof(media->negotiated_crypto));
  gsmsdp_wipe(&media->local_crypto, sizeof(media->local_crypto));
  if (in_chunk(media)) {
    media->next = free_media_head;
    free_media_head = media;
    return;
  }
  if (GSMDebug) buginf("TOVAK-%s: %s: free media %p to dynamic pool\n", "GSM", fname, static_cast<void*>(media));
  --dynamic_count;
  zpr_free(media);
}

// An entry that is not on the list leaves the list and its count unchanged.
void unlink(fsmdef_media_list_t& list, fsmdef_media_t* media) {
  fsmdef_media_t* previous = nullptr;
  for (fsmdef_media_t* cursor = list.head; cursor; previous = cursor, cursor = cursor->next) {
    if (cursor != media) continue;
    if (previous) {
      previous->next = cursor->next;
    } else {
      list.head = cursor->next;
    }
    // Removing the only entry sets head and tail to null together. gsmsdp_get_new_media depends on
    // this, since it tests tail to decide whether to set head.
    if (list.tail == cursor) list.tail = previous;
    --list.count;
    cursor->next = nullptr;
    return;
  }
}

// Clears whatever the entry's former call left, including the free-list link, then sets the fields
// that start from something other than zero. It must run after the entry has left the free list,
// because it destroys next.
void initialise(fsmdef_media_t* media) {
  memset(media, 0, sizeof(*media));
  media->type = SDP_MEDIA_INVALID;
  media->packetization_period = 20;
  media->mode = static_cast<uint16_t>(vcmGetILBCMode());
  media->payload = RTP_NONE;
  media->local_dynamic_payload = RTP_NONE;
  media->avt_payload = RTP_NONE;
  media->direction = CC_SDP_DIRECTION_INACTIVE;
  media->transport = SDP_TRANSPORT_INVALID;
  media->bandwidth = GSMSDP_NO_BANDWIDTH;
  media->cap_index = CC_NO_MEDIA_CAP;
  media->negotiated_crypto.tag = GSMSDP_NO_TAG;
  media->local_crypto.tag = GSMSDP_NO_TAG;
  gsmsdp_previous_sdp_t& previous = media->previous_sdp;
  previous.avt_payload = RTP_NONE;
  previous.packetization_period = media->packetization_period;
  previous.payload = RTP_NONE;
  previous.local_dynamic_payload = RTP_NONE;
  previous.remote_dynamic_payload = RTP_NONE;
  previous.bandwidth = GSMSDP_NO_BANDWIDTH;
  previous.mode = media->mode;
}

}  // namespace

// ---- shared helpers ----

sdp_description_t* gsmsdp_local(fsmdef_dcb_rec_t* dcb) { return dcb && dcb->sdp ? dcb->sdp->src_sdp : nullptr; }
sdp_description_t* gsmsdp_remote(fsmdef_dcb_rec_t* dcb) { return dcb && dcb->sdp ? dcb->sdp->dest_sdp : nullptr; }

// A missing call gives handle 0.
uint32_t gsmsdp_call_handle(const fsmdef_dcb_rec_t* dcb) {
  return dcb ? lsm_get_ms_ui_call_handle(dcb->line, dcb->call_id, 0) : 0;
}

// Starts from 0, so a setting that the config call leaves unwritten reads as 0.
int32_t gsmsdp_config_int(int id) {
  int32_t value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

zpr_ip_addr_t gsmsdp_configured_media_address() {
  char text[64] = "";
  config_get_string(CFGID_mediaIpAddr, text, sizeof(text));
  zpr_ip_addr_t address = {};
  zpr_ip_addr_t wire = {};
  // str2ip yields network order and callers get host order. An empty or unparsable setting returns
  // the zeroed address.
  if (text[0] != '\0' && str2ip(text, &wire) == 0) util_ntohl(&address, &wire);
  return address;
}

// A call without a state machine block counts as idle.
int gsmsdp_call_state(const fsmdef_dcb_rec_t* dcb) { return dcb && dcb->fcb ? dcb->fcb->state : FSMDEF_S_IDLE; }

// ---- the pool ----

boolean gsmsdp_create_free_media_list() {
  free_media_head = nullptr;
  // Runs backwards so that media_chunk[0] is handed out first. It relinks the whole chunk, so no
  // call may hold a pool entry at that moment, or the entry would be on two lists.
  for (int i = GSMSDP_PERM_MEDIA_ELEMS - 1; i >= 0; --i) {
    media_chunk[i].next = free_media_head;
    free_media_head = &media_chunk[i];
  }
  return TRUE;
}

// Only forgets the list. Later requests go to the heap until an entry is given back or the list is
// built again.
void gsmsdp_destroy_free_media_list() { free_media_head = nullptr; }

// The next entry gets the value after this one: setting 65534 gives 65535, then 1.
void gsmsdp_set_media_refid(uint16_t value) { media_refid = value; }
int gsmsdp_dynamic_media_count() { return dynamic_count; }

// ---- a call's list ----

cc_media_cap_table_t* gsmsdp_get_media_capability(fsmdef_dcb_rec_t* dcb) {
  static const char fname[] = "gsmsdp_get_media_capability";
  if (!dcb) return nullptr;
  // Allocated on first use and then kept with the call; later calls refill the same table.
  if (!dcb->media_cap_tbl) {
    dcb->media_cap_tbl = static_cast<cc_media_cap_table_t*>(zpr_malloc(sizeof(cc_media_cap_table_t)));
    if (!dcb->media_cap_tbl) {
      GSM_ERR_MSG(dcb, fname, "media table malloc failed.");
      return nullptr;
    }
  }
  // Reloaded on each call, so the narrowing below starts from the configured capabilities and does
  // not pile up on an earlier preference.
  cc_media_get_table(dcb->media_cap_tbl);
  cc_media_cap_t& video = dcb->media_cap_tbl->cap[CC_VIDEO_1];
  // Reduces the main video capability to what it shares with the call's preference. Sendrecv
  // narrows to the preferred direction, opposite one-way directions share nothing and become
  // inactive, and other preferences change nothing.
  switch (dcb->video_pref) {
    case CC_SDP_DIRECTION_INACTIVE:
      video.enabled = 0;
      break;
    case CC_SDP_DIRECTION_SENDONLY:
      if (video.support_direction == CC_SDP_DIRECTION_SENDRECV) {
        video.support_direction = CC_SDP_DIRECTION_SENDONLY;
      } else if (video.support_direction == CC_SDP_DIRECTION_RECVONLY) {
        video.support_direction = CC_SDP_DIRECTION_INACTIVE;
        if (GSMDebug) {
          notice_msg("GSM : %d/%d : %s : video capability disabled to SDP_DIRECTION_INACTIVE from recvonly\n",
                     dcb->line, dcb->call_id, fname);
        }
      }
      break;
    case CC_SDP_DIRECTION_RECVONLY:
      if (video.support_direction == CC_SDP_DIRECTION_SENDRECV) {
        video.support_direction = CC_SDP_DIRECTION_RECVONLY;
      } else if (video.support_direction == CC_SDP_DIRECTION_SENDONLY) {
        video.support_direction = CC_SDP_DIRECTION_INACTIVE;
        if (GSMDebug) {
          notice_msg("GSM : %d/%d : %s : video capability disabled to SDP_DIRECTION_INACTIVE from sendonly\n",
                     dcb->line, dcb->call_id, fname);
        }
      }
      break;
    default:
      break;
  }
  return dcb->media_cap_tbl;
}

void gsmsdp_init_media_list(fsmdef_dcb_rec_t* dcb) {
  if (!dcb) return;
  // Overwrites the list without giving entries back, so it must be empty or already cleaned.
  dcb->media_list = fsmdef_media_list_t{};
  if (!gsmsdp_get_media_capability(dcb)) GSM_ERR_MSG(dcb, "gsmsdp_init_media_list", "no media capbility available");
}

fsmdef_media_t* gsmsdp_get_new_media(fsmdef_dcb_rec_t* dcb, int32_t media_type, uint16_t level) {
  static const char fname[] = "gsmsdp_get_new_media";
  if (!dcb) return nullptr;
  if (dcb->media_list.count >= GSMSDP_MAX_MLINES_PER_CALL) {
    GSM_ERR_MSG(dcb, fname, "exceeding media lines per call");
    return nullptr;
  }
  // The pool is tried first. Its head must move on before initialise clears the entry's next.
  fsmdef_media_t* media = free_media_head;
  if (media) {
    free_media_head = media->next;
  } else {
    media = static_cast<fsmdef_media_t*>(zpr_malloc(sizeof(fsmdef_media_t)));
    if (!media) {
      GSM_ERR_MSG(dcb, fname, "no memory for a media entry");
      return nullptr;
    }
    ++dynamic_count;
    GSM_DEBUG(dcb, fname, "get from dynamic pool, media %p", static_cast<void*>(media));
  }
  initialise(media);
  if (media_refid == 0xFFFF) media_refid = 0;
  media->refid = ++media_refid;
  media->type = media_type;
  media->level = level;
  media->media_interface_type = media_interface_type;
  fsmdef_media_list_t& list = dcb->media_list;
  // Appended at the tail, so the list keeps creation order, which gsmsdp_renumber_levels turns
  // into line numbers.
  if (list.tail) {
    list.tail->next = media;
  } else {
    list.head = media;
  }
  list.tail = media;
  ++list.count;
  return media;
}

void gsmsdp_remove_media(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media) {
  static const char fname[] = "gsmsdp_remove_media";
  if (!media) {
    GSM_ERR_MSG(dcb, fname, "removing NULL media");
    return;
  }
  if (!dcb) return;
  // Sent while the entry is still on the list, so its reference id can still be looked up. An
  // entry with neither channel running needs no stop.
  if (media->rcv_chan || media->xmit_chan) {
    cc_action_data_t data = {};
    data.stop_media.media_refid = media->refid;
    cc_call_action(dcb->call_id, dcb->line, CC_ACTION_STOP_MEDIA, &data);
  }
  unlink(dcb->media_list, media);
  // Port 0 means no receive port was opened. The release needs the entry's capability and
  // reference id, so it comes before give_back.
  if (media->src_port) {
    vcmRxReleasePort(static_cast<vcm_media_cap_name_t>(media->cap_index), dcb->group_id, media->refid,
                     gsmsdp_call_handle(dcb), media->src_port);
  }
  if (media->video) {
    vcmFreeMediaPtr(media->video);
    media->video = nullptr;
  }
  give_back(media);
}

// Empties the whole list at once. Unlike gsmsdp_remove_media it sends no stop action and releases
// no port.
void gsmsdp_clean_media_list(fsmdef_dcb_rec_t* dcb) {
  if (!dcb) return;
  fsmdef_media_t* media = dcb->media_list.head;
  while (media) {
    // Read first, because give_back reuses the link or frees the entry.
    fsmdef_media_t* next = media->next;
    if (media->video) {
      vcmFreeMediaPtr(media->video);
      media->video = nullptr;
    }
    give_back(media);
    media = next;
  }
  dcb->media_list = fsmdef_media_list_t{};
}

// Closes gaps after a removal: entries at levels 1 and 3 become 1 and 2. The call must not be
// null.
void gsmsdp_renumber_levels(fsmdef_dcb_rec_t* dcb) {
  uint16_t level = 1;
  for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) media->level = level++;
}

fsmdef_media_t* gsmsdp_find_media_by_level(fsmdef_dcb_rec_t* dcb, uint16_t level) {
  if (!dcb) return nullptr;
  for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    if (media->level == level) return media;
  }
  return nullptr;
}

// Id 0 finds nothing, since new entries are numbered from 1.
fsmdef_media_t* gsmsdp_find_media_by_refid(fsmdef_dcb_rec_t* dcb, uint16_t refid) {
  if (!dcb) return nullptr;
  for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    if (media->refid == refid) return media;
  }
  return nullptr;
}

fsmdef_media_t* gsmsdp_find_audio_media(fsmdef_dcb_rec_t* dcb) {
  if (!dcb) return nullptr;
  for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    if (media->type == SDP_MEDIA_AUDIO) return media;
  }
  return nullptr;
}

// Two entries are a pair when they share a capability on different lines; anat_twin_capability
// creates that sharing by copying the index.
fsmdef_media_t* gsmsdp_find_anat_pair(fsmdef_dcb_rec_t* dcb, const fsmdef_media_t* media) {
  if (!dcb || !media) return nullptr;
  for (fsmdef_media_t* other = dcb->media_list.head; other; other = other->next) {
    if (other != media && other->cap_index == media->cap_index && other->level != media->level) return other;
  }
  return nullptr;
}

// True only when each entry is both active and on SRTP. With two entries and one of them plain or
// inactive, 1 differs from 2 and the answer is FALSE; an empty list is FALSE too.
boolean gsmsdp_is_media_encrypted(fsmdef_dcb_rec_t* dcb) {
  if (!dcb) return FALSE;
  uint32_t encrypted = 0;
  for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    if (gsmsdp_is_media_active(media) && media->transport == SDP_TRANSPORT_RTPSAVP) ++encrypted;
  }
  return encrypted != 0 && encrypted == dcb->media_list.count ? TRUE : FALSE;
}
