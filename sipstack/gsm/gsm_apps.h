#pragma once
// The stack applications the GSM task routes to and the call machines call: the dial plan,
// KPML, remote call control and do-not-disturb. Each owns its queue commands and timers on
// "GSMQ" (dial plan 125-136 and timer 2, KPML 120-124 and timers 3-6, remote call control
// 113-119 and timer 7); the GSM task hands them their messages and releases the buffers.
//
// Threading: GSM task only.
//
// The dial plan is dialplanint.h, KPML kpmlmap.h, remote call control rccapp.h.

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
/// The phone went off or on hook for the call.
void dp_offhook(uint16_t line, uint16_t call_id);
void dp_onhook(uint16_t line, uint16_t call_id);
/// The called number of a call, for redial and the placed-calls view, with how it is dialled
/// again (CC_DIALED_TYPE_*).
void dp_int_update(uint16_t line, uint16_t call_id, const char* called_number, uint32_t dialed_type);
void dp_int_cancel_offhook_timer(uint16_t line, uint16_t call_id);
/// 1 while KPML collects the digits of the call being dialled.
int dp_get_kpml_state();
/// The digit code being collected on the line: 0 none, 1 client matter code, 2 forced
/// authorisation code.
int dp_get_digit_code_mode(uint16_t line);

/// Registration of the KPML and remote-call-control packages with the subscription manager,
/// and their release; called on the SIP task by the subscription manager's start and shutdown.
void kpml_init();
void kpml_shutdown();
void rcc_init();
void rcc_shutdown();

void kpml_process_msg(uint32_t command, void* buffer);
void kpml_inter_digit_timer_callback(void* data);
void kpml_subscription_timer_callback(void* data);
/// 1 when the server subscribed to the call's key presses.
int kpml_is_subscribed(uint16_t call_id);

void rcc_process_msg(uint32_t command, void* buffer);
void rcc_state_timer_callback(void* data);
/// Every call-progress state of a call, for the requests remote call control tracks.
void rcc_update_state(uint16_t line, uint16_t call_id, int state);
/// A feature that belongs to no call (remote call control, out of dialog).
void rcc_OOD_feature_event(cc_msg_t* msg);

/// 1 while do-not-disturb is on (the do-not-disturb application on the MiscApp task keeps it;
/// read here without a lock).
int dnd_get_current_state();
/// The do-not-disturb option: 1 rejects calls, otherwise only the ringer is off.
int dnd_get_current_option();
/// Toggles do-not-disturb, or sets it from the server's texts (remote call control).
int dnd_toggle_state();
int dnd_update_state(const char* state, const char* option);
