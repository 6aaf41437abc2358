#pragma once
// What the call state machines use of the SIP layer (sipstack/sipstack, which sits above this
// folder and defines them): queueing to the SIP task, the SIP call record of a call and its
// dialog identifiers, the registration manager's mode and security level, the precedence
// switches and the SDP pair of a call. Declared here with the SIP layer's own signatures so
// that the machines need none of its headers.
//
// Threading: the lookups read SIP task records; the machines call them on the GSM task only
// for calls whose records the SIP task keeps while the call lives (as the SIP layer's own
// call-control hand-off does).

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/cc_call_types.h"
#include "sipstack/src-common/ccxml_rcc_call_request.h"

struct sip_ccb_rec_t;
struct sdp_src_dest_pair_t;

/// Queues a buffer to the SIP task: 0 queued, 1 failed (the buffer stays with the caller).
int SIPTaskSendMsg(uint32_t command, void* buffer, uint16_t length, void* usr_ptr);
/// The SIP call record bound to a call-control call id, or null (none for 0).
sip_ccb_rec_t* sip_sm_get_ccb_by_gsm_id(uint16_t gsm_id);
/// The Call-ID and the local and remote tags of a call, by its direction.
void copy_dialog_data(sip_dialog_ids_t* ids, const sip_ccb_rec_t* ccb);
/// Lends the Call-ID, local and remote tag of a shared-line dialog that another device holds
/// (pointers into the dialog manager's record); false when the call has none.
boolean sip_dm_get_remote_dialog(uint16_t call_id, const char** call_id_text, const char** local_tag,
                                 const char** remote_tag);
/// True when the line is registered.
boolean ccsip_is_line_registered(int line);
/// 0 while the active server is the call-control server, 1 a branch-survivable one, 2 none.
int sip_regmgr_get_cc_mode();
/// Security level of the active server connection, 0 without one.
int sip_regmgr_get_sec_level();
/// True when precedence handling (MLPP) is switched on.
boolean ccsip_mlpp_enabled();
/// True when precedence calls preempt forcefully (the busy trigger is then the call limit).
boolean ccsip_preemption_enabled();
/// The user part of a SIP address into `out` (room for 64 characters).
void ccsip_util_extract_user(const char* url, char* out);
/// Frees the pair's local (flag 1) and/or remote (flag 2) SDP, and the pair when both are gone.
void sipsdp_src_dest_free(uint16_t flags, sdp_src_dest_pair_t** pair);
/// Creates the pair when the slot is empty and the descriptions named by the flags.
void sipsdp_src_dest_create(uint16_t flags, sdp_src_dest_pair_t** pair);
/// Frees the pair and both descriptions and clears the slot.
void sipsdp_free(sdp_src_dest_pair_t** pair);
/// The pair's local description as new text (zpr_free it), or null with *length 0.
char* sipsdp_write_to_buf(sdp_src_dest_pair_t* pair, uint32_t* length);
/// True when SRTP fallback (plain RTP when no key can be agreed) is enabled for the line.
uint32_t sip_regmgr_srtp_fallback_enabled(int line);
/// True while the lines fail over to a standby server.
boolean sip_regmgr_isFailedOverStarted();
/// Registers again with the device's new media capabilities.
int ccsip_readvertise_device_capability();
/// A display name as the SIP layer shows it (quotes and escapes resolved).
const char* sippmh_parse_displaystr(const char* display);
/// The address text and port of a line's primary server (empty text, 0 when none).
int sipTransportGetPrimServerAddress(int line, char* text);
uint16_t sipTransportGetPrimServerPort(int line);

