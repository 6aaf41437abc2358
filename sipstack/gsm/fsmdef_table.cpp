// The default call machine's [state][event] table: every state has a handler for SETUP ..
// AUDIT (fsmdef_ev_default where the state does nothing special) and none for the later events.

#include "sipstack/gsm/fsmdef_private.h"

namespace {

const sm_function_t fsmdef_function_table[FSMDEF_S_MAX][CC_MSG_MAX] = {
    /* IDLE */
    {
        fsmdef_ev_idle_setup,  // SETUP
        fsmdef_ev_default,  // SETUP_ACK
        fsmdef_ev_default,  // PROCEEDING
        fsmdef_ev_default,  // ALERTING
        fsmdef_ev_default,  // CONNECTED
        fsmdef_ev_default,  // CONNECTED_ACK
        fsmdef_ev_default,  // RELEASE
        fsmdef_ev_release_complete,  // RELEASE_COMPLETE
        fsmdef_ev_idle_feature,  // FEATURE
        fsmdef_ev_default_feature_ack,  // FEATURE_ACK
        fsmdef_ev_idle_offhook,  // OFFHOOK
        fsmdef_ev_default,  // ONHOOK
        fsmdef_ev_idle_offhook,  // LINE
        fsmdef_ev_default,  // DIGIT_BEGIN
        fsmdef_ev_default,  // DIGIT_END
        fsmdef_ev_idle_dialstring,  // DIALSTRING
        fsmdef_ev_default,  // MWI
        fsmdef_ev_session_audit,  // AUDIT
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // AUDIT_ACK .. INFO
    },
    /* COLLECTING_INFO */
    {
        fsmdef_ev_default,  // SETUP
        fsmdef_ev_default,  // SETUP_ACK
        fsmdef_ev_default,  // PROCEEDING
        fsmdef_ev_default,  // ALERTING
        fsmdef_ev_default,  // CONNECTED
        fsmdef_ev_default,  // CONNECTED_ACK
        fsmdef_ev_collectinginfo_release,  // RELEASE
        fsmdef_ev_default,  // RELEASE_COMPLETE
        fsmdef_ev_collectinginfo_feature,  // FEATURE
        fsmdef_ev_default_feature_ack,  // FEATURE_ACK
        fsmdef_ev_default,  // OFFHOOK
        fsmdef_ev_onhook,  // ONHOOK
        fsmdef_ev_default,  // LINE
        fsmdef_ev_digit_begin,  // DIGIT_BEGIN
        fsmdef_ev_default,  // DIGIT_END
        fsmdef_ev_dialstring,  // DIALSTRING
        fsmdef_ev_default,  // MWI
        fsmdef_ev_session_audit,  // AUDIT
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // AUDIT_ACK .. INFO
    },
    /* CALL_SENT */
    {
        fsmdef_ev_default,  // SETUP
        fsmdef_ev_default,  // SETUP_ACK
        fsmdef_ev_proceeding,  // PROCEEDING
        fsmdef_ev_out_alerting,  // ALERTING
        fsmdef_ev_connected,  // CONNECTED
        fsmdef_ev_default,  // CONNECTED_ACK
        fsmdef_ev_callsent_release,  // RELEASE
        fsmdef_ev_default,  // RELEASE_COMPLETE
        fsmdef_ev_callsent_feature,  // FEATURE
        fsmdef_ev_default_feature_ack,  // FEATURE_ACK
        fsmdef_ev_offhook,  // OFFHOOK
        fsmdef_ev_onhook,  // ONHOOK
        fsmdef_ev_default,  // LINE
        fsmdef_ev_default,  // DIGIT_BEGIN
        fsmdef_ev_default,  // DIGIT_END
        fsmdef_ev_default,  // DIALSTRING
        fsmdef_ev_default,  // MWI
        fsmdef_ev_session_audit,  // AUDIT
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // AUDIT_ACK .. INFO
    },
    /* OUTGOING_PROCEEDING */
    {
        fsmdef_ev_default,  // SETUP
        fsmdef_ev_default,  // SETUP_ACK
        fsmdef_ev_default,  // PROCEEDING
        fsmdef_ev_out_alerting,  // ALERTING
        fsmdef_ev_connected,  // CONNECTED
        fsmdef_ev_default,  // CONNECTED_ACK
        fsmdef_ev_callsent_release,  // RELEASE
        fsmdef_ev_default,  // RELEASE_COMPLETE
        fsmdef_ev_callsent_feature,  // FEATURE
        fsmdef_ev_default_feature_ack,  // FEATURE_ACK
        fsmdef_ev_offhook,  // OFFHOOK
        fsmdef_ev_onhook,  // ONHOOK
        fsmdef_ev_default,  // LINE
        fsmdef_ev_default,  // DIGIT_BEGIN
        fsmdef_ev_default,  // DIGIT_END
        fsmdef_ev_default,  // DIALSTRING
        fsmdef_ev_default,  // MWI
        fsmdef_ev_session_audit,  // AUDIT
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // AUDIT_ACK .. INFO
    },
    /* KPML_COLLECTING_INFO */
    {
        fsmdef_ev_default,  // SETUP
        fsmdef_ev_default,  // SETUP_ACK
        fsmdef_ev_default,  // PROCEEDING
        fsmdef_ev_out_alerting,  // ALERTING
        fsmdef_ev_connected,  // CONNECTED
        fsmdef_ev_default,  // CONNECTED_ACK
        fsmdef_ev_callsent_release,  // RELEASE
        fsmdef_ev_default,  // RELEASE_COMPLETE
        fsmdef_ev_collectinginfo_feature,  // FEATURE
        fsmdef_ev_default_feature_ack,  // FEATURE_ACK
        fsmdef_ev_default,  // OFFHOOK
        fsmdef_ev_onhook,  // ONHOOK
        fsmdef_ev_default,  // LINE
        fsmdef_ev_digit_begin,  // DIGIT_BEGIN
        fsmdef_ev_default,  // DIGIT_END
        fsmdef_ev_kpml_dialstring,  // DIALSTRING
        fsmdef_ev_default,  // MWI
        fsmdef_ev_session_audit,  // AUDIT
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // AUDIT_ACK .. INFO
    },
    /* OUTGOING_ALERTING */
    {
        fsmdef_ev_default,  // SETUP
        fsmdef_ev_default,  // SETUP_ACK
        fsmdef_ev_default,  // PROCEEDING
        fsmdef_ev_out_alerting,  // ALERTING
        fsmdef_ev_connected,  // CONNECTED
        fsmdef_ev_default,  // CONNECTED_ACK
        fsmdef_ev_callsent_release,  // RELEASE
        fsmdef_ev_default,  // RELEASE_COMPLETE
        fsmdef_ev_callsent_feature,  // FEATURE
        fsmdef_ev_default_feature_ack,  // FEATURE_ACK
        fsmdef_ev_offhook,  // OFFHOOK
        fsmdef_ev_onhook,  // ONHOOK
        fsmdef_ev_default,  // LINE
        fsmdef_ev_default,  // DIGIT_BEGIN
        fsmdef_ev_default,  // DIGIT_END
        fsmdef_ev_default,  // DIALSTRING
        fsmdef_ev_default,  // MWI
        fsmdef_ev_session_audit,  // AUDIT
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // AUDIT_ACK .. INFO
    },
    /* INCOMING_ALERTING */
    {
        fsmdef_ev_default,  // SETUP
        fsmdef_ev_default,  // SETUP_ACK
        fsmdef_ev_default,  // PROCEEDING
        fsmdef_ev_default,  // ALERTING
        fsmdef_ev_default,  // CONNECTED
        fsmdef_ev_default,  // CONNECTED_ACK
        fsmdef_ev_release,  // RELEASE
        fsmdef_ev_default,  // RELEASE_COMPLETE
        fsmdef_ev_inalerting_feature,  // FEATURE
        fsmdef_ev_default_feature_ack,  // FEATURE_ACK
        fsmdef_ev_inalerting_offhook,  // OFFHOOK
        fsmdef_ev_onhook,  // ONHOOK
        fsmdef_ev_inalerting_offhook,  // LINE
        fsmdef_ev_default,  // DIGIT_BEGIN
        fsmdef_ev_default,  // DIGIT_END
        fsmdef_ev_default,  // DIALSTRING
        fsmdef_ev_default,  // MWI
        fsmdef_ev_session_audit,  // AUDIT
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // AUDIT_ACK .. INFO
    },
    /* CONNECTING */
    {
        fsmdef_ev_default,  // SETUP
        fsmdef_ev_default,  // SETUP_ACK
        fsmdef_ev_default,  // PROCEEDING
        fsmdef_ev_default,  // ALERTING
        fsmdef_ev_default,  // CONNECTED
        fsmdef_ev_connected_ack,  // CONNECTED_ACK
        fsmdef_ev_release,  // RELEASE
        fsmdef_ev_default,  // RELEASE_COMPLETE
        fsmdef_ev_connecting_feature,  // FEATURE
        fsmdef_ev_default_feature_ack,  // FEATURE_ACK
        fsmdef_ev_offhook,  // OFFHOOK
        fsmdef_ev_onhook,  // ONHOOK
        fsmdef_ev_connected_line,  // LINE
        fsmdef_ev_default,  // DIGIT_BEGIN
        fsmdef_ev_default,  // DIGIT_END
        fsmdef_ev_default,  // DIALSTRING
        fsmdef_ev_default,  // MWI
        fsmdef_ev_session_audit,  // AUDIT
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // AUDIT_ACK .. INFO
    },
    /* JOINING */
    {
        fsmdef_ev_default,  // SETUP
        fsmdef_ev_default,  // SETUP_ACK
        fsmdef_ev_default,  // PROCEEDING
        fsmdef_ev_default,  // ALERTING
        fsmdef_ev_default,  // CONNECTED
        fsmdef_ev_joining_connected_ack,  // CONNECTED_ACK
        fsmdef_ev_release,  // RELEASE
        fsmdef_ev_default,  // RELEASE_COMPLETE
        fsmdef_ev_connecting_feature,  // FEATURE
        fsmdef_ev_default_feature_ack,  // FEATURE_ACK
        fsmdef_ev_joining_offhook,  // OFFHOOK
        fsmdef_ev_onhook,  // ONHOOK
        fsmdef_ev_connected_line,  // LINE
        fsmdef_ev_default,  // DIGIT_BEGIN
        fsmdef_ev_default,  // DIGIT_END
        fsmdef_ev_default,  // DIALSTRING
        fsmdef_ev_default,  // MWI
        fsmdef_ev_session_audit,  // AUDIT
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // AUDIT_ACK .. INFO
    },
    /* CONNECTED */
    {
        fsmdef_ev_default,  // SETUP
        fsmdef_ev_default,  // SETUP_ACK
        fsmdef_ev_default,  // PROCEEDING
        fsmdef_ev_default,  // ALERTING
        fsmdef_ev_default,  // CONNECTED
        fsmdef_ev_default,  // CONNECTED_ACK
        fsmdef_ev_release,  // RELEASE
        fsmdef_ev_default,  // RELEASE_COMPLETE
        fsmdef_ev_connected_feature,  // FEATURE
        fsmdef_ev_default_feature_ack,  // FEATURE_ACK
        fsmdef_ev_offhook,  // OFFHOOK
        fsmdef_ev_onhook,  // ONHOOK
        fsmdef_ev_connected_line,  // LINE
        fsmdef_ev_default,  // DIGIT_BEGIN
        fsmdef_ev_default,  // DIGIT_END
        fsmdef_ev_default,  // DIALSTRING
        fsmdef_ev_default,  // MWI
        fsmdef_ev_session_audit,  // AUDIT
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // AUDIT_ACK .. INFO
    },
    /* CONNECTED MEDIA PEND */
    {
        fsmdef_ev_default,  // SETUP
        fsmdef_ev_default,  // SETUP_ACK
        fsmdef_ev_default,  // PROCEEDING
        fsmdef_ev_default,  // ALERTING
        fsmdef_ev_default,  // CONNECTED
        fsmdef_ev_default,  // CONNECTED_ACK
        fsmdef_ev_release,  // RELEASE
        fsmdef_ev_default,  // RELEASE_COMPLETE
        fsmdef_ev_connected_media_pend_feature,  // FEATURE
        fsmdef_ev_connected_media_pend_feature_ack,  // FEATURE_ACK
        fsmdef_ev_offhook,  // OFFHOOK
        fsmdef_ev_onhook,  // ONHOOK
        fsmdef_ev_connected_line,  // LINE
        fsmdef_ev_default,  // DIGIT_BEGIN
        fsmdef_ev_default,  // DIGIT_END
        fsmdef_ev_default,  // DIALSTRING
        fsmdef_ev_default,  // MWI
        fsmdef_ev_session_audit,  // AUDIT
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // AUDIT_ACK .. INFO
    },
    /* RELEASING */
    {
        fsmdef_ev_default,  // SETUP
        fsmdef_ev_default,  // SETUP_ACK
        fsmdef_ev_default,  // PROCEEDING
        fsmdef_ev_default,  // ALERTING
        fsmdef_ev_default,  // CONNECTED
        fsmdef_ev_default,  // CONNECTED_ACK
        fsmdef_ev_releasing_release,  // RELEASE
        fsmdef_ev_release_complete,  // RELEASE_COMPLETE
        fsmdef_ev_releasing_feature,  // FEATURE
        fsmdef_ev_default_feature_ack,  // FEATURE_ACK
        fsmdef_ev_default,  // OFFHOOK
        fsmdef_ev_releasing_onhook,  // ONHOOK
        fsmdef_ev_connected_line,  // LINE
        fsmdef_ev_default,  // DIGIT_BEGIN
        fsmdef_ev_default,  // DIGIT_END
        fsmdef_ev_default,  // DIALSTRING
        fsmdef_ev_default,  // MWI
        fsmdef_ev_session_audit,  // AUDIT
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // AUDIT_ACK .. INFO
    },
    /* HOLD_PENDING */
    {
        fsmdef_ev_default,  // SETUP
        fsmdef_ev_default,  // SETUP_ACK
        fsmdef_ev_default,  // PROCEEDING
        fsmdef_ev_default,  // ALERTING
        fsmdef_ev_default,  // CONNECTED
        fsmdef_ev_default,  // CONNECTED_ACK
        fsmdef_ev_holding_release,  // RELEASE
        fsmdef_ev_default,  // RELEASE_COMPLETE
        fsmdef_ev_hold_pending_feature,  // FEATURE
        fsmdef_ev_hold_pending_feature_ack,  // FEATURE_ACK
        fsmdef_ev_default,  // OFFHOOK
        fsmdef_ev_onhook,  // ONHOOK
        fsmdef_ev_default,  // LINE
        fsmdef_ev_default,  // DIGIT_BEGIN
        fsmdef_ev_default,  // DIGIT_END
        fsmdef_ev_default,  // DIALSTRING
        fsmdef_ev_default,  // MWI
        fsmdef_ev_session_audit,  // AUDIT
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // AUDIT_ACK .. INFO
    },
    /* HOLDING */
    {
        fsmdef_ev_default,  // SETUP
        fsmdef_ev_default,  // SETUP_ACK
        fsmdef_ev_default,  // PROCEEDING
        fsmdef_ev_default,  // ALERTING
        fsmdef_ev_default,  // CONNECTED
        fsmdef_ev_default,  // CONNECTED_ACK
        fsmdef_ev_holding_release,  // RELEASE
        fsmdef_ev_default,  // RELEASE_COMPLETE
        fsmdef_ev_holding_feature,  // FEATURE
        fsmdef_ev_holding_feature_ack,  // FEATURE_ACK
        fsmdef_ev_holding_offhook,  // OFFHOOK
        fsmdef_ev_holding_onhook,  // ONHOOK
        fsmdef_ev_default,  // LINE
        fsmdef_ev_default,  // DIGIT_BEGIN
        fsmdef_ev_default,  // DIGIT_END
        fsmdef_ev_default,  // DIALSTRING
        fsmdef_ev_default,  // MWI
        fsmdef_ev_session_audit,  // AUDIT
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // AUDIT_ACK .. INFO
    },
    /* RESUME_PENDING */
    {
        fsmdef_ev_default,  // SETUP
        fsmdef_ev_default,  // SETUP_ACK
        fsmdef_ev_default,  // PROCEEDING
        fsmdef_ev_default,  // ALERTING
        fsmdef_ev_default,  // CONNECTED
        fsmdef_ev_default,  // CONNECTED_ACK
        fsmdef_ev_release,  // RELEASE
        fsmdef_ev_default,  // RELEASE_COMPLETE
        fsmdef_ev_resume_pending_feature,  // FEATURE
        fsmdef_ev_resume_pending_feature_ack,  // FEATURE_ACK
        fsmdef_ev_default,  // OFFHOOK
        fsmdef_ev_onhook,  // ONHOOK
        fsmdef_ev_default,  // LINE
        fsmdef_ev_default,  // DIGIT_BEGIN
        fsmdef_ev_default,  // DIGIT_END
        fsmdef_ev_default,  // DIALSTRING
        fsmdef_ev_default,  // MWI
        fsmdef_ev_session_audit,  // AUDIT
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // AUDIT_ACK .. INFO
    },
    /* PRESERVED */
    {
        fsmdef_ev_default,  // SETUP
        fsmdef_ev_default,  // SETUP_ACK
        fsmdef_ev_default,  // PROCEEDING
        fsmdef_ev_default,  // ALERTING
        fsmdef_ev_default,  // CONNECTED
        fsmdef_ev_default,  // CONNECTED_ACK
        fsmdef_ev_release,  // RELEASE
        fsmdef_ev_default,  // RELEASE_COMPLETE
        fsmdef_ev_preserved_feature,  // FEATURE
        fsmdef_ev_default,  // FEATURE_ACK
        fsmdef_ev_default,  // OFFHOOK
        fsmdef_ev_onhook,  // ONHOOK
        fsmdef_ev_default,  // LINE
        fsmdef_ev_default,  // DIGIT_BEGIN
        fsmdef_ev_default,  // DIGIT_END
        fsmdef_ev_default,  // DIALSTRING
        fsmdef_ev_default,  // MWI
        fsmdef_ev_session_audit,  // AUDIT
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // AUDIT_ACK .. INFO
    },
    /* PARKED */
    {
        fsmdef_ev_default,  // SETUP
        fsmdef_ev_default,  // SETUP_ACK
        fsmdef_ev_default,  // PROCEEDING
        fsmdef_ev_default,  // ALERTING
        fsmdef_ev_default,  // CONNECTED
        fsmdef_ev_default,  // CONNECTED_ACK
        fsmdef_ev_parked_release,  // RELEASE
        fsmdef_ev_default,  // RELEASE_COMPLETE
        fsmdef_ev_parked_feature,  // FEATURE
        fsmdef_ev_default,  // FEATURE_ACK
        fsmdef_ev_default,  // OFFHOOK
        fsmdef_ev_parked_onhook,  // ONHOOK
        fsmdef_ev_default,  // LINE
        fsmdef_ev_default,  // DIGIT_BEGIN
        fsmdef_ev_default,  // DIGIT_END
        fsmdef_ev_idle_dialstring,  // DIALSTRING
        fsmdef_ev_default,  // MWI
        fsmdef_ev_default,  // AUDIT
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // AUDIT_ACK .. INFO
    },
};
static_assert(sizeof(fsmdef_function_table) / sizeof(fsmdef_function_table[0]) == FSMDEF_S_MAX, "one row per state");
static_assert(sizeof(fsmdef_function_table[0]) / sizeof(fsmdef_function_table[0][0]) == CC_MSG_MAX,
              "one column per CC message");

}  // namespace

extern const fsm_dispatch_table_t fsmdef_sm_table = {FSMDEF_S_MIN, FSMDEF_S_MAX, -1, CC_MSG_MAX,
                                                     &fsmdef_function_table[0][0]};
