#pragma once
// The feature interaction manager: one chain of machine control blocks per call (HEAD, ICOM,
// REL, CNF, B2BCNF, XFR, SHR, DEF), the messages that start a call, the user-interface lock,
// and the walk of every CC message along its call's chain.
//
// Threading: GSM task only.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/cc_msg.h"

/// Allocates and links the chains; 0, or 1 when memory ran out (the manager stays empty).
int fim_init();
void fim_shutdown();
/// Processes one CC message. True: done, the caller frees the message; false: the deferral
/// machine or admission control kept it and the caller leaves it alone. from_cac is set only
/// when admission control re-injects a message whose bandwidth it obtained.
boolean fim_process_event(cc_msg_t* msg, boolean from_cac);
void fim_lock_ui(uint16_t call_id);
void fim_unlock_ui(uint16_t call_id);
/// Frees what the message owns (the buffer stays).
void fim_free_event(cc_msg_t* msg);
boolean fim_is_app_generic_features(uint32_t feature_id);
int fim_show_cmd(int argc, const char* argv[]);
