// The recording line manager (see line_manager_fake.h).

#include "sipstack/gsm/tests/fakes/line_manager_fake.h"

#include <cstdio>
#include <cstring>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsmdef.h"

namespace gsmtest {
namespace {

// Keeps the reports of the call machines in arrival order and answers their questions from values
// the test set beforehand. Both live in one shared record that the media negotiation fake also
// reaches through lm(), for its result causes and the direction of each call. Phone idleness is
// the exception: it comes from the call views rather than from this record.
LineManagerFake fake;
}  // namespace

LineManagerFake& lm() { return fake; }

void reset_line_manager() { fake = LineManagerFake{}; }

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

// A negative detail matches whatever was recorded; otherwise it must be equal. With {5,
// CC_ACTION_RINGER, 1} recorded, asking for call 5 with detail -1 or 1 succeeds, and with 0 fails.
bool LineManagerFake::saw_action(uint16_t call_id, cc_call_action_t action, int detail) const {
  for (const auto& entry : actions) {
    if (entry.call_id == call_id && entry.action == action && (detail < 0 || entry.detail == static_cast<uint32_t>(detail))) {
      return true;
    }
  }
  return false;
}

// Drops the event lists between steps of one test. The set results, cfwd_targets, chain_count and
// the direction map stay, because the calls under way still depend on them or are counted by them.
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
  // Missing data is recorded as cause 0, the same as data that carries cause 0.
  fake.states.push_back({call_id, line, state, data ? data->cause : 0u});
}

int cc_call_action(uint16_t call_id, uint16_t, cc_call_action_t action, cc_action_data_t* data) {
  // Detail stays 0 for a null data pointer and for actions without a case below, so 0 does not
  // prove that a tone or ringer byte was given.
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
  return 0;
}

void cc_call_attribute(uint16_t call_id, uint16_t, int attribute) { fake.attributes.emplace_back(call_id, attribute); }

// Asked from other tasks too (gsm_is_idle): read from the views the GSM task publishes.
boolean lsm_is_phone_idle() { return fsmdef_call_views_idle(); }
int lsm_is_line_available(int, boolean) { return fake.line_available; }
int lsm_get_instances_available_cnt(int line, boolean) { return line >= 1 ? fake.instances_available : -1; }
int lsm_get_newcall_line(int line) { return fake.line_available ? line : 0; }
void lsm_increment_call_chn_cnt(int) { ++fake.chain_count; }
void lsm_decrement_call_chn_cnt(int) { --fake.chain_count; }
int lsm_get_facility_by_called_number(uint16_t, const char*, uint16_t* line, boolean, fsmdef_dcb_rec_t*) {
  // The line is written whatever cause is returned, so a caller sees incoming_line even when the
  // test asks for a failure.
  if (line) *line = fake.incoming_line;
  return fake.facility_by_called_cause;
}
int lsm_get_facility_by_line(uint16_t, uint16_t, boolean, fsmdef_dcb_rec_t*) { return fake.facility_by_line_cause; }
int lsm_check_cfwd_all_nonbrixa(int) { return fake.cfwd_all_nonbrixa ? 1 : 0; }
void lsm_set_cfwd_all_nonbrixa(int, const char* target) {
  fake.cfwd_targets.push_back(target ? target : "");
  // Forwarding takes effect at once: lsm_check_cfwd_all_nonbrixa answers 1 from here until the
  // clear call, which leaves the recorded targets in place.
  fake.cfwd_all_nonbrixa = true;
}
void lsm_clear_cfwd_all_nonbrixa(int) { fake.cfwd_all_nonbrixa = false; }
void lsm_ui_display_notify(const char* text, int) { fake.notifications.push_back(text ? text : ""); }
void lsm_ui_display_notify_str_index(int phrase_index) {
  fake.notifications.push_back("phrase " + std::to_string(phrase_index));
}
void lsm_ui_display_status(const char* text, uint16_t, uint16_t) { fake.statuses.push_back(text ? text : ""); }
int lsm_allocate_call_bandwidth(uint16_t, int) { return fake.bandwidth_cause; }

