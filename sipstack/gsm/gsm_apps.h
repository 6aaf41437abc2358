#pragma once
// The stack applications the GSM task routes to and the call machines call: the dial plan,
// KPML, remote call control and do-not-disturb. Each owns its queue commands and timers on
// "GSMQ" (dial plan 125-136 and timer 2, KPML 120-124 and timers 3-6, remote call control
// 113-119 and timer 7); the GSM task hands them their messages and releases the buffers.
//
// Threading: GSM task only.
//
// The definitions belong to the subscriptions, dial plan and stack applications; until they
// are built, gsm_app_standins.cpp holds weak ones that do the least.

#include <cstdint>

#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/cc_msg.h"

void dp_init(zprMsgQueue_t gsm_queue);
void dp_reset();
void dp_shutdown();
void dp_process_msg(uint32_t command, void* buffer);
void dp_dial_timeout(void* data);
/// Asks the dial plan to collect an abbreviated-dial index for the call.
void dp_int_abbrdial(uint16_t line, uint16_t call_id);
/// Hands digits collected for the network to KPML.
void dp_kpml_dialstring(uint16_t line, uint16_t call_id, const char* dialstring);
/// 1 for a private-line automatic-ringdown line.
int dp_check_for_plar_line(int line);
/// The digits collected last, or the empty text (never null).
const char* dp_get_gdialed_digits();

void kpml_process_msg(uint32_t command, void* buffer);
void kpml_inter_digit_timer_callback(void* data);
void kpml_subscription_timer_callback(void* data);

void rcc_process_msg(uint32_t command, void* buffer);
void rcc_state_timer_callback(void* data);
/// A feature that belongs to no call (remote call control, out of dialog).
void rcc_OOD_feature_event(cc_msg_t* msg);

/// 1 while do-not-disturb is on.
int dnd_get_current_state();
/// The do-not-disturb option: 1 rejects calls, otherwise only the ringer is off.
int dnd_get_current_option();
