// The recording line manager and media negotiation (see line_manager_fake.h).

#include "sipstack/gsm/tests/fakes/line_manager_fake.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsmdef.h"

namespace gsmtest {
namespace {

LineManagerFake fake;
std::map<uint16_t, std::unique_ptr<fsmdef_media_t>> audio_entries;

fsmdef_media_t* audio_entry(fsmdef_dcb_rec_t* dcb) {
  auto& entry = audio_entries[dcb->call_id];
  if (!entry) {
    entry = std::make_unique<fsmdef_media_t>();
    entry->type = SDP_MEDIA_AUDIO;
    entry->refid = dcb->call_id;
    entry->src_port = static_cast<uint16_t>(20000 + 2 * dcb->call_id);
    entry->level = 1;
    entry->direction = CC_SDP_DIRECTION_SENDRECV;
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

LineManagerFake& lm() { return fake; }

void reset_line_manager() {
  fake = LineManagerFake{};
  audio_entries.clear();
}

std::vector<cc_fsm_call_state_t> LineManagerFake::states_of(uint16_t call_id) const {
  std::vector<cc_fsm_call_state_t> out;
  for (const auto& state : states) {
    if (state.call_id == call_id) out.push_back(state.state);
  }
  return out;
}

bool LineManagerFake::saw_state(uint16_t call_id, cc_fsm_call_state_t state) const {
  for (const auto& entry : states) {
    if (entry.call_id == call_id && entry.state == state) return true;
  }
  return false;
}

bool LineManagerFake::saw_action(uint16_t call_id, cc_call_action_t action, int detail) const {
  for (const auto& entry : actions) {
    if (entry.call_id == call_id && entry.action == action && (detail < 0 || entry.detail == static_cast<uint32_t>(detail))) {
      return true;
    }
  }
  return false;
}

void LineManagerFake::clear_records() {
  states.clear();
  actions.clear();
  attributes.clear();
  statuses.clear();
  notifications.clear();
  offers_negotiated.clear();
  answers_negotiated.clear();
}

}  // namespace gsmtest

using gsmtest::fake;

// ---- line manager ----
void cc_call_state(uint16_t call_id, uint16_t line, cc_fsm_call_state_t state, const cc_state_data_t* data) {
  fake.states.push_back({call_id, line, state, data ? data->cause : 0u});
}

void cc_call_action(uint16_t call_id, uint16_t, cc_call_action_t action, const cc_action_data_t* data) {
  uint32_t detail = 0;
  if (data) {
    switch (action) {
      case CC_ACTION_PLAY_TONE:
      case CC_ACTION_STOP_TONE: detail = data->tone.tone; break;
      case CC_ACTION_UPDATE_UI: detail = data->update_ui.kind; break;
      case CC_ACTION_RINGER: detail = data->ringer.on; break;
      case CC_ACTION_SPEAKER: detail = data->speaker.on; break;
      default: break;
    }
  }
  fake.actions.push_back({call_id, action, detail});
}

void cc_call_attribute(uint16_t call_id, uint16_t, int attribute) { fake.attributes.emplace_back(call_id, attribute); }

boolean lsm_is_phone_idle() {
  for (const fsm_fcb_rec_t* fcb = fsm_fcb_table(); fcb && fcb < fsm_fcb_table() + FSM_MAX_FCBS; ++fcb) {
    if (fcb->call_id != 0 && fcb->fsm_type == FSM_TYPE_DEF && fcb->state != FSMDEF_S_IDLE) return FALSE;
  }
  return TRUE;
}
int lsm_is_line_available(int, boolean) { return fake.line_available; }
int lsm_get_instances_available_cnt(int line, boolean) { return line >= 1 ? fake.instances_available : -1; }
int lsm_get_newcall_line(int line) { return fake.line_available ? line : 0; }
void lsm_increment_call_chn_cnt(int) { ++fake.chain_count; }
void lsm_decrement_call_chn_cnt(int) { --fake.chain_count; }
int lsm_get_facility_by_called_number(uint16_t, const char*, uint16_t* line, boolean, fsmdef_dcb_rec_t*) {
  if (line) *line = fake.incoming_line;
  return fake.facility_by_called_cause;
}
int lsm_get_facility_by_line(uint16_t, uint16_t, boolean, fsmdef_dcb_rec_t*) { return fake.facility_by_line_cause; }
int lsm_check_cfwd_all_nonbrixa(int) { return fake.cfwd_all_nonbrixa ? 1 : 0; }
void lsm_set_cfwd_all_nonbrixa(int, const char* target) {
  fake.cfwd_targets.push_back(target ? target : "");
  fake.cfwd_all_nonbrixa = true;
}
void lsm_clear_cfwd_all_nonbrixa(int) { fake.cfwd_all_nonbrixa = false; }
void lsm_ui_display_notify(const char* text, int) { fake.notifications.push_back(text ? text : ""); }
void lsm_ui_display_notify_str_index(int phrase_index) {
  fake.notifications.push_back("phrase " + std::to_string(phrase_index));
}
void lsm_ui_display_status(const char* text, uint16_t, uint16_t) { fake.statuses.push_back(text ? text : ""); }
int lsm_allocate_call_bandwidth(uint16_t, int) { return fake.bandwidth_cause; }

// ---- media negotiation ----
int gsmsdp_create_local_sdp(fsmdef_dcb_rec_t* dcb) {
  if (fake.local_sdp_cause != 0) return fake.local_sdp_cause;
  gsmtest::audio_entry(dcb)->payload = 0;
  fake.direction[dcb->call_id] = "sendrecv";
  return 0;
}

int gsmsdp_encode_sdp_and_update_version(fsmdef_dcb_rec_t* dcb, cc_msg_body_info_t* msg_body) {
  if (msg_body) cc_initialize_msg_body_parts_info(msg_body);
  if (fake.encode_cause != 0) return fake.encode_cause;
  ++dcb->src_sdp_version;
  char text[128];
  const auto known = fake.direction.find(dcb->call_id);
  snprintf(text, sizeof(text), "v=0 call=%u version=%u dir=%s", dcb->call_id, dcb->src_sdp_version,
           known == fake.direction.end() ? "sendrecv" : known->second.c_str());
  if (msg_body) {
    msg_body->num_parts = 1;
    msg_body->parts[0].content_type = cc_content_type_SDP;
    msg_body->parts[0].content_disposition.disposition = 2;
    msg_body->parts[0].body_length = static_cast<uint32_t>(strlen(text));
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
  gsmtest::audio_entries.erase(dcb->call_id);
  fake.direction.erase(dcb->call_id);
}

int gsmsdp_negotiate_answer_sdp(fsm_fcb_rec_t* fcb, cc_msg_body_info_t*) {
  fake.answers_negotiated.push_back(fcb->call_id);
  if (fake.answer_cause != 0) return fake.answer_cause;
  gsmtest::audio_entry(fcb->dcb)->payload = 8;
  fcb->dcb->remote_sdp_present = 1;
  return 0;
}

int gsmsdp_negotiate_offer_sdp(fsm_fcb_rec_t* fcb, cc_msg_body_info_t*, boolean) {
  fake.offers_negotiated.push_back(fcb->call_id);
  if (fake.offer_cause != 0) return fake.offer_cause;
  gsmtest::audio_entry(fcb->dcb)->payload = 8;
  fcb->dcb->remote_sdp_present = 1;
  if (!fake.direction.count(fcb->call_id)) fake.direction[fcb->call_id] = "sendrecv";
  return 0;
}

void gsmsdp_set_local_hold_sdp(fsmdef_dcb_rec_t* dcb, fsmdef_media_t*) { fake.direction[dcb->call_id] = "sendonly"; }

void gsmsdp_set_local_sdp_direction(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media, cc_sdp_direction_t direction) {
  if (media) media->direction = direction;
  fake.direction[dcb->call_id] = gsmtest::direction_name(direction);
}

boolean gsmsdp_update_local_sdp_media_capability(fsmdef_dcb_rec_t* dcb, boolean, boolean hold) {
  std::string& direction = fake.direction[dcb->call_id];
  const std::string wanted = hold ? "sendonly" : "sendrecv";
  if (direction.empty()) direction = "sendrecv";
  const bool changed = direction != wanted || fake.capability_changes;
  fake.capability_changes = false;
  direction = wanted;
  return changed ? TRUE : FALSE;
}
