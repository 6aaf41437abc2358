#pragma once
// A recording line manager and media negotiation for the call machines' table tests: every
// call state, action and attribute is recorded; line facilities, answers and offers give the
// results the test sets. Each call gets one audio media entry (payload 8 once negotiated) and a
// local "SDP" that is a short text naming the call, its version and its direction, so that a
// test can see the hold form of an offer on the SIP queue.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sipstack/gsm/cc_media.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/gsm/lsm.h"

namespace gsmtest {

struct StateCall {
  uint16_t call_id;
  uint16_t line;
  cc_fsm_call_state_t state;
  uint32_t cause;
};

struct ActionCall {
  uint16_t call_id;
  cc_call_action_t action;
  uint32_t detail;  // tone, UPDATE_UI kind, ringer or speaker byte
};

struct LineManagerFake {
  // What the test sets.
  int facility_by_line_cause = 0;      // outgoing calls
  int facility_by_called_cause = 0;    // incoming calls
  uint16_t incoming_line = 1;
  int line_available = 1;
  int instances_available = 1;
  int local_sdp_cause = 0;
  int answer_cause = 0;
  int offer_cause = 0;
  int encode_cause = 0;
  int bandwidth_cause = 0;
  bool cfwd_all_nonbrixa = false;
  bool capability_changes = false;  // the next capability rewrite reports a change (once)

  // What the machines did.
  std::vector<StateCall> states;
  std::vector<ActionCall> actions;
  std::vector<std::pair<uint16_t, int>> attributes;
  std::vector<std::string> statuses;       // lsm_ui_display_status texts
  std::vector<std::string> notifications;  // lsm_ui_display_notify texts and phrase indexes
  std::vector<std::string> cfwd_targets;   // lsm_set_cfwd_all_nonbrixa
  std::vector<uint16_t> offers_negotiated;  // calls whose offer was negotiated
  std::vector<uint16_t> answers_negotiated;
  int chain_count = 0;  // calls counted on lines
  std::map<uint16_t, std::string> direction;  // local direction by call

  /// The states recorded for a call, in order.
  std::vector<cc_fsm_call_state_t> states_of(uint16_t call_id) const;
  bool saw_state(uint16_t call_id, cc_fsm_call_state_t state) const;
  bool saw_action(uint16_t call_id, cc_call_action_t action, int detail = -1) const;
  void clear_records();
};

/// The fake's state (reset by the harness for every test).
LineManagerFake& lm();
void reset_line_manager();
/// Forgets the media entries of every call (media_fake.cpp).
void reset_media_fake();

}  // namespace gsmtest
