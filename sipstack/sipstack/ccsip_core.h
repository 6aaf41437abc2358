#pragma once
// The per-call SIP machine: 16 states, 35 events, one handler table and one transition table.
//
// An event (a received request or response, a CC message from call control, a SIP timer) is
// packed into a sip_sm_event_rec_t with its CCB; sip_sm_process_event finds the handler of the
// CCB's state for it (or the event's default handler) and runs it. Handlers own the SIP
// message of their event: they free it or keep it in the CCB. CC messages enter through
// sip_sm_process_cc_event, which frees the message after the handler ran.
//
// Every state change goes through sip_sm_change_state, which keeps the 32 s supervision timer
// running while a CCB is in SIP_STATE_RELEASE. SIP task only.

#include "sipstack/gsm/cc_msg.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/ccsip_neighbours.h"

#define SIP_STATE_BASE 0
#define SIP_STATE_END 15
#define SIPSPI_EV_BASE 0
#define SIP_SUPERVISION_DISCONNECT_MS 32000
/// Handlers in the handler table, and (event, handler) pairs per state row.
#define SIP_HANDLER_COUNT 63
#define SIP_PAIRS_PER_STATE 13

/// SDP state of a CCB.
#define SDP_NOTHING_PENDING 0
#define SDP_OFFER_SENT 1
#define SDP_OFFER_RECEIVED 2

/// Results of sip_util_extract_sdp.
#define SIP_SDP_NEW 0
#define SIP_SDP_SAME 1
#define SIP_SDP_DNS_FAIL 2
#define SIP_SDP_NO_MEDIA 3
#define SIP_SDP_ERROR 4
#define SIP_SDP_NOT_PRESENT 5

typedef void (*sip_sm_handler_t)(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);

// ---- dispatcher (ccsip_core.cpp) ----
int sip_sm_process_event(sip_sm_event_rec_t* event);
int sip_sm_process_cc_event(void* cc_message);
void sip_sm_change_state(sip_ccb_rec_t* ccb, int new_state);
/// The handler index the lookup chooses (0-62), or -1 for a state/event out of range.
int get_handler_index(int state, int event);
/// The handler's name with one leading blank, as the traces print it.
const char* sip_util_action2string(int handler_index);
extern const sip_sm_handler_t gSIPHandlerTable[SIP_HANDLER_COUNT];
extern const char* const gSIPHandlerNames[SIP_HANDLER_COUNT];

// ---- matching received messages to calls (ccsip_match.cpp) ----
int sip_sm_determine_ccb(const char* call_id, const sip_cseq_hdr_rec_t* cseq, sip_message_rec_t* message,
                         boolean is_request, sip_ccb_rec_t** ccb);
boolean sip_sm_ccb_match_branch_cseq(const sip_cseq_hdr_rec_t* cseq, const sip_ccb_rec_t* ccb,
                                     const sip_via_hdr_rec_t* via);
int sip_sm_request_check_and_store(sip_ccb_rec_t* ccb, sip_message_rec_t* request, int method, boolean midcall,
                                   uint16_t* warning_code, char* reason, boolean keep);
void sip_sm_update_to_from_on_callsetup_finalresponse(sip_ccb_rec_t* ccb, sip_message_rec_t* response);
void sip_sm_update_contact_recordroute(sip_ccb_rec_t* ccb, sip_message_rec_t* response, int status, boolean keep);
void sip_sm_200and300_update(sip_ccb_rec_t* ccb, sip_message_rec_t* response, int status);
int sip_util_extract_sdp(sip_ccb_rec_t* ccb, sip_message_rec_t* message);
boolean sip_sm_is_bye_or_cancel_response(const sip_message_rec_t* message);
boolean sip_sm_is_invite_response(const sip_message_rec_t* message);
/// The CSeq method of a message, or 0.
int sip_sm_cseq_method(const sip_message_rec_t* message);

// ---- SIP to call control (ccsip_cc.cpp) ----
int sip_cc_setup(uint16_t call_id, uint16_t line, const cc_caller_id_t* caller_id, uint32_t alert_info,
                 uint32_t alerting_ring, uint32_t alerting_tone, const cc_call_info_t* call_info, boolean replaces,
                 boolean preempt, const char* recv_info_list, sip_message_rec_t* message);
int sip_cc_proceeding(uint16_t call_id, uint16_t line);
int sip_cc_alerting(uint16_t call_id, uint16_t line, sip_message_rec_t* message, boolean inband, uint32_t cause);
int sip_cc_connected(uint16_t call_id, uint16_t line, const char* recv_info_list, sip_message_rec_t* message);
int sip_cc_connected_ack(uint16_t call_id, uint16_t line, sip_message_rec_t* message);
int sip_cc_release(uint16_t call_id, uint16_t line, uint32_t cause, const char* dialstring);
int sip_cc_release_complete(uint16_t call_id, uint16_t line, uint32_t cause);
int sip_cc_feature(uint16_t call_id, uint16_t line, uint32_t feature, cc_feature_data_t* data);
int sip_cc_feature_ack(uint16_t call_id, uint16_t line, uint32_t feature, cc_feature_data_t* data, uint32_t cause);
int sip_cc_mwi(uint16_t call_id, uint16_t line, boolean waiting, uint32_t type, uint32_t new_count,
               uint32_t old_count, uint32_t new_urgent, uint32_t old_urgent);
int sip_cc_options(uint16_t call_id, uint16_t line, sip_message_rec_t* message);
int sip_cc_audit(uint16_t call_id, uint16_t line, boolean apply_ringout);
/// Moves the message's first three non-empty body parts into the block (they leave the message).
void sip_cc_mv_msg_body_to_cc_msg(cc_msg_body_info_t* block, sip_message_rec_t* message);
/// Copies them instead: 1 on success, 0 otherwise.
int sip_cc_create_cc_msg_body_from_sip_msg(cc_msg_body_info_t* block, const sip_message_rec_t* message);

// ---- clean-up, retransmission, start-up, shutdown (ccsip_cleanup.cpp) ----
void sip_sm_call_cleanup(sip_ccb_rec_t* ccb);
void sip_sm_check_retx_timers(sip_ccb_rec_t* ccb, sip_message_rec_t* message);
int ccsip_restart_reTx_timer(sip_ccb_rec_t* ccb, int method);
/// Sends the kept message once more and restarts its timer (logged as `caller`'s resend number
/// `retx_counter`); false when it could not be sent.
bool ccsip_resend_last_message(sip_ccb_rec_t* ccb, int method, const char* caller);
void ccsip_handle_sip_shutdown();

// ---- proxy choice, redirection and error responses (ccsip_errors.cpp) ----
void handle_error_for_state(sip_ccb_rec_t* ccb, int status);
void sip_redirect(sip_ccb_rec_t* ccb, int status);
boolean ccsip_attempt_backup_proxy(sip_ccb_rec_t* ccb);
/// The number of retransmissions allowed for the CCB's current message (0: the call was cleaned
/// up or its INVITE already went to the backup proxy; 1: no other proxy could be reached).
int ccsip_pick_a_proxy(sip_ccb_rec_t* ccb);
/// After the retransmissions of a request to the line's named primary proxy ran out: looks the
/// name up again, once per call, and moves the kept message to the new address. False (nothing
/// changed) for a literal address, a failed look-up, the address that just failed, or a second try.
bool ccsip_relookup_named_primary(sip_ccb_rec_t* ccb);
/// Recovery after a message to the outbound proxy went unanswered (or drew an ICMP error) at
/// `failed`: retransmits up to the method's limit, then gives a dotted proxy up (RELEASE cause
/// ERR towards call control) or, once per call, lets the transport resolve a named one anew.
void ccsip_handle_obp_error(sip_ccb_rec_t* ccb, int method, const zpr_ip_addr_t* failed);
void sip_decrement_backup_active_count(sip_ccb_rec_t* ccb);
/// Maps a failure status to the cause call control hears.
uint32_t ccsip_status_to_cause(int status);

// ---- helpers shared by the handlers ----
/// Answers `request` with code/reason (and a Warning when warning_text is given); logs a failure.
void ccsip_send_error(sip_message_rec_t* request, int code, const char* reason, uint16_t warning_code,
                      const char* warning_text, sip_ccb_rec_t* ccb);
/// Sends the 487/INVITE-refusal answer on the CCB's stored INVITE and waits for its ACK.
void ccsip_refuse_invite(sip_ccb_rec_t* ccb, int code, const char* reason, uint16_t warning_code,
                         const char* warning_text);
uint32_t ccsip_config_int(int id);
/// The status code of a response, or 0.
int ccsip_response_code(const sip_message_rec_t* message);

// ---- handlers ----
void ccsip_handle_idle_ev_sip_invite(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_idle_ev_cc_setup(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_sentinvite_ev_sip_1xx(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_sentinvite_ev_sip_2xx(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_sentinvite_ev_sip_fxx(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_disconnect_local_early(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_disconnect_remote(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_sentinviteconnected_ev_cc_connected_ack(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_disconnect_local(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_recvinvite_ev_cc_setup_ack(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_recvinvite_ev_cc_proceeding(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_recvinvite_ev_cc_alerting(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_recvinvite_ev_cc_connected(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_disconnect_local_unanswered(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_recvinvite_ev_sip_ack(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_active_ev_sip_invite(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_active_ev_cc_feature(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_accept_2xx(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_refer_sip_message(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_active_ev_cc_feature_ack(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_sentinvite_midcall_ev_sip_2xx(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_sentinvite_midcall_ev_cc_feature(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_recvmidcallinvite_ccfeatureackpending_ev_cc_feature_ack(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_recvmidcallinvite_sipackpending_ev_sip_ack(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_default_sip_message(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_default_sip_response(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_default(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_process_in_call_options_request(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_sentinvite_ev_sip_3xx(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_recv_error_response_ev_sip_ack(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_sentbye_ev_sip_2xx(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_sentbye_ev_sip_1xx(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_sentbye_ev_sip_fxx(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_sentbye_recvd_invite(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_sendbye_ev_supervision_disconnect(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_release_complete(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_active_2xx(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_send_blind_notify(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_sentblindntfy_ev_sip_2xx(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_release_ev_sip_bye(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_localexpires_timer(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_default_sip_timer(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_early_ev_sip_update(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_early_ev_sip_update_response(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_early_ev_cc_feature(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_early_ev_cc_feature_ack(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_active_ev_sip_update(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_recvupdatemedia_ccfeatureackpending_ev_cc_feature_ack(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_timer_glare_avoidance(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_recvinvite_ev_expires_timer(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_unsolicited_notify(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_recvinvite_ev_sip_2xx(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_icmp_unreachable(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_disconnect_media_change(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_default_ev_cc_feature(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_default_recvreq_ack_pending_ev_cc_feature(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_sent_ood_refer_ev_sip_1xx(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_sent_ood_refer_ev_sip_2xx(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_sent_ood_refer_ev_sip_fxx(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_release_ev_cc_feature(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_ev_cc_info(sip_ccb_rec_t*, sip_sm_event_rec_t*);
void ccsip_handle_release_ev_release(sip_ccb_rec_t*, sip_sm_event_rec_t*);

// ---- received-message dispatch (ccsip_dispatch.cpp, ccsip_task_recv.cpp) ----
/// Validates, answers or routes a received message; it is consumed in every case. Returns 0.
int SIPTaskProcessSIPMessage(sip_message_rec_t* message);
/// 0 when the sender is a known call-control server (or registration to a proxy is off).
int SIPTaskCheckSource(const struct sockaddr_storage* source);
int sip_check_source_address(const zpr_ip_addr_t* address);
/// The transport source of the message being dispatched (null: none, as for a fuzzer).
void sip_dispatch_set_source(const zpr_ip_addr_t* source);
/// Whether the message being dispatched came from a configured call-control server or a
/// line's proxy (by the transport's source address).
boolean sip_dispatch_from_trusted_server();
int SIPTaskRetransmitPreviousResponse(sip_message_rec_t* message, const char* caller, const char* call_id,
                                      uint32_t cseq, int status, boolean is_request);

// ---- INFO packages (ccsip_info.cpp) ----
typedef void (*ccsip_info_package_handler_t)(int line, uint16_t call_id, const char* package,
                                             const char* content_type, const char* body);
int ccsip_info_package_handler_init();
void ccsip_info_package_handler_shutdown();
int ccsip_register_info_package_handler(const char* package, const char* content_type,
                                        ccsip_info_package_handler_t handler);
/// Removes the handler of a package and content type (both matched as on registration); names
/// no other record uses any more are freed. 0, or -1 when that handler was not registered.
int ccsip_deregister_info_package_handler(const char* package, const char* content_type,
                                          ccsip_info_package_handler_t handler);

// ---- INFOs held while an answer waits for its ACK (ccsip_default.cpp) ----
/// Call control's INFO for a call whose answer still waits for its ACK (ours or the far
/// side's): kept, and sent once the ACK has gone or come (the call is active), in order.
void ccsip_info_hold(sip_ccb_rec_t* ccb, const char* package, const char* content_type, const char* body);
/// Sends the INFOs held for the call, in the order call control asked for them.
void ccsip_info_send_held(sip_ccb_rec_t* ccb);
/// Forgets the INFOs held for the call (it ends).
void ccsip_info_drop_held(sip_ccb_rec_t* ccb);
/// Appends a package we handle to a recv-info list (", "-separated); other names are dropped.
void update_recv_info_list(const char* name, string_t* list);
/// Adds the packages of the message's Send-Info headers that we handle to the list; the number
/// of Send-Info headers read.
int ccsip_parse_send_info_header(const sip_message_rec_t* message, string_t* list);
/// Answers an in-dialog INFO: 0 when answered 200, -1 otherwise.
int ccsip_handle_info_package(sip_ccb_rec_t* ccb, sip_message_rec_t* request);
