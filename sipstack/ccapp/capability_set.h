#pragma once
// Capability sets: for every call state, and for an idle line, which user actions are
// possible (28 one-byte flags indexed by ccapi_call_capability_e), in a normal version and a
// reduced one for the branch-survivable server (CC_MODE_BOCQ). The feature control policy
// switches optional features on or off in them (fcp_parser.h).
//
// Threading: the tables are guarded by one lock; the policy is applied on the thread that
// installs it and read by the application task and the API.

#include <cstdint>

#include "sipstack/ccapp/ccapi_types.h"

/// The defaults: every optional feature off.
void capset_init();
/// Copies row `state` (0-23) for the mode; any other state gives all-zero flags.
void capset_get_allowed_features(int mode, int state, uint8_t out[CCAPI_CALL_CAP_MAX]);
/// Copies the idle set for the mode and returns `out`.
uint8_t* capset_get_idleset(int mode, uint8_t out[CCAPI_CALL_CAP_MAX]);
/// The flag of the normal idle set.
boolean capset_is_feature_enabled(int capability);

void capset_set_fcp_forwardall(boolean value);
void capset_set_fcp_park(boolean value);
void capset_set_fcp_divert(int fcp_id, boolean value);
void capset_set_fcp_conference_list(boolean value);
void capset_set_fcp_abbrdial(boolean value);
void capset_set_fcp_callback(boolean value);
void capset_set_fcp_redial(boolean value);
void capset_set_fcp_barge(boolean value);
void capset_set_fcp_pickup(boolean value);
void capset_set_fcp_opickup(boolean value);
void capset_set_fcp_gpickup(boolean value);
void capset_set_fcp_mobility(boolean value);
void capset_set_fcp_meetme(boolean value);
void capset_set_fcp_wamb(boolean value);
void capset_set_fcp_mcid(boolean value);
