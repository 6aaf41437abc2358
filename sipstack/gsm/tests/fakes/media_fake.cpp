// The recording media negotiation (see line_manager_fake.h).

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/tests/fakes/line_manager_fake.h"

namespace gsmtest {
namespace {

// Plays the offer and answer steps for the call machines without parsing any SDP. Creating a local
// SDP or negotiating links one audio entry into the call's media list, and encoding then writes a
// short text from the call's version and its direction in lm(). The result causes in lm() let a
// test make a step fail. Entries belong to this map, keyed by call id, and the call's list only
// borrows them until gsmsdp_clean_media_list or reset_media_fake frees them.
std::map<uint16_t, std::unique_ptr<fsmdef_media_t>> audio_entries;

// Finds or creates the call's entry and links it again each time, so a list emptied by
// gsmsdp_init_media_list is refilled with the same entry. Holding it by unique_ptr keeps its
// address steady while other calls are added. Ports are even and differ by call: call 5 gets
// 20010.
fsmdef_media_t* audio_entry(fsmdef_dcb_rec_t* dcb) {
  auto& entry = audio_entries[dcb->call_id];
  if (!entry) {
    entry = std::make_unique<fsmdef_media_t>();
    entry->type = SDP_MEDIA_AUDIO;
    entry->refid = dcb->call_id;
    entry->src_port = static_cast<uint16_t>(20000 + 2 * dcb->call_id);
    entry->level = 1;
    entry->direction = CC_SDP_DIRECTION_SENDRECV;
    entry->payload = RTP_NONE;
  }
  entry->next = nullptr;
  dcb->media_list.head = dcb->media_list.tail = entry.get();
  dcb->media_list.count = 1;
  return entry.get();
}

std::string direction_name(int direction) {
  switch (direction) {
    case CC_SDP_DIRECTION_INACTIVE: return "inactive";
    case CC_SDP_DIRECTION_SENDONLY: return "sendonly";
    case CC_SDP_DIRECTION_RECVONLY: return "recvonly";
    default: return "sendrecv";
  }
}

}  // namespace

void reset_media_fake() { audio_entries.clear(); }

}  // namespace gsmtest

using gsmtest::lm;

// ---- media negotiation ----
int gsmsdp_create_local_sdp(fsmdef_dcb_rec_t* dcb) {
  // A set cause returns before the entry or direction is touched, so a failed creation leaves the
  // call as it was.
  if (lm().local_sdp_cause != 0) return lm().local_sdp_cause;
  gsmtest::audio_entry(dcb)->payload = RTP_NONE;
  lm().direction[dcb->call_id] = "sendrecv";
  return 0;
}

int gsmsdp_encode_sdp_and_update_version(fsmdef_dcb_rec_t* dcb, cc_msg_body_info_t* msg_body) {
  // The body is initialised before the failure check, so the caller gets an empty body rather than
  // old contents when encoding fails.
  if (msg_body) cc_initialize_msg_body_parts_info(msg_body);
  if (lm().encode_cause != 0) return lm().encode_cause;
  // Only a successful encoding raises the version: from 0 the first text says version=1, the next
  // version=2.
  ++dcb->src_sdp_version;
  char text[128];
  const auto known = lm().direction.find(dcb->call_id);
  snprintf(text, sizeof(text), "v=0 call=%u version=%u dir=%s", dcb->call_id, dcb->src_sdp_version,
           known == lm().direction.end() ? "sendrecv" : known->second.c_str());
  if (msg_body) {
    msg_body->num_parts = 1;
    msg_body->parts[0].content_type = cc_content_type_SDP;
    msg_body->parts[0].content_disposition.disposition = 2;
    msg_body->parts[0].body_length = static_cast<uint32_t>(strlen(text));
    // The extra zeroed byte ends the text, since memcpy leaves the terminator out and body_length
    // does not count it. The buffer passes to whoever holds msg_body.
    msg_body->parts[0].body = static_cast<char*>(zpr_calloc(1, strlen(text) + 1));
    memcpy(msg_body->parts[0].body, text, strlen(text));
  }
  return 0;
}

fsmdef_media_t* gsmsdp_find_audio_media(fsmdef_dcb_rec_t* dcb) {
  for (fsmdef_media_t* media = dcb ? dcb->media_list.head : nullptr; media; media = media->next) {
    if (media->type == SDP_MEDIA_AUDIO) return media;
  }
  return nullptr;
}

void gsmsdp_init_media_list(fsmdef_dcb_rec_t* dcb) { dcb->media_list = fsmdef_media_list_t{}; }
void gsmsdp_clean_media_list(fsmdef_dcb_rec_t* dcb) {
  dcb->media_list = fsmdef_media_list_t{};
  // The list is emptied before this frees the entry, so the call is not left pointing at freed
  // memory.
  gsmtest::audio_entries.erase(dcb->call_id);
  lm().direction.erase(dcb->call_id);
}

int gsmsdp_negotiate_answer_sdp(fsm_fcb_rec_t* fcb, cc_msg_body_info_t*) {
  // Recorded before the cause is checked, so refused answers are listed too; offers work the same
  // way.
  lm().answers_negotiated.push_back(fcb->call_id);
  if (lm().answer_cause != 0) return lm().answer_cause;
  gsmtest::audio_entry(fcb->dcb)->payload = 8;
  fcb->dcb->remote_sdp_present = 1;
  return 0;
}

int gsmsdp_negotiate_offer_sdp(fsm_fcb_rec_t* fcb, cc_msg_body_info_t*, boolean) {
  lm().offers_negotiated.push_back(fcb->call_id);
  if (lm().offer_cause != 0) return lm().offer_cause;
  gsmtest::audio_entry(fcb->dcb)->payload = 8;
  fcb->dcb->remote_sdp_present = 1;
  // A direction already set is kept, so an offer arriving on a call held as sendonly does not
  // resume it.
  if (!lm().direction.count(fcb->call_id)) lm().direction[fcb->call_id] = "sendrecv";
  return 0;
}

void gsmsdp_set_local_hold_sdp(fsmdef_dcb_rec_t* dcb, fsmdef_media_t*) { lm().direction[dcb->call_id] = "sendonly"; }

void gsmsdp_set_local_sdp_direction(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media, cc_sdp_direction_t direction) {
  if (media) media->direction = direction;
  lm().direction[dcb->call_id] = gsmtest::direction_name(direction);
}

boolean gsmsdp_update_local_sdp_media_capability(fsmdef_dcb_rec_t* dcb, boolean, boolean hold) {
  std::string& direction = lm().direction[dcb->call_id];
  const std::string wanted = hold ? "sendonly" : "sendrecv";
  if (direction.empty()) direction = "sendrecv";
  // Reports a change when the direction differs or the test asked for one. Going from sendrecv to
  // hold gives TRUE, and the same request again gives FALSE, unless capability_changes was set,
  // which counts once and is cleared below.
  const bool changed = direction != wanted || lm().capability_changes;
  lm().capability_changes = false;
  direction = wanted;
  return changed ? TRUE : FALSE;
}
