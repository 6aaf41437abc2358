#pragma once
// Remote call control towards the server: features the call-control server carries out (park,
// call back, select, immediate divert, cancel, recording...) are reported to it in an
// out-of-dialog REFER from a child of the call's CCB, whose body is a "softkeyeventmsg" naming
// the key and the dialogs concerned. The server's answer comes back to the child in
// SIP_STATE_SENT_OOD_REFER. SIP task only.

#include "sipstack/gsm/cc_msg.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/src-common/ccxml_rcc_call_request.h"

/// The Call-ID and tags of the call, by its direction. Nothing happens when either is null.
void copy_dialog_data(sip_dialog_ids_t* ids, const sip_ccb_rec_t* ccb);

/// The softkey event a feature is reported with ("" for a feature that is not reported).
/// `select` is the SELECT feature's data (select or unselect).
const char* ccsip_rcc_softkey_event(uint32_t feature, bool select);

/// Sends the extended REFER for the call's pending feature. resend 0: from a new child CCB
/// (state SENT_OOD_REFER once sent); resend 1: again from the child `ccb` with its stored
/// credentials after a challenge. 1 sent, 0 not sent (nothing on the wire).
int sipSPISendExtendedRefer(sip_ccb_rec_t* ccb, const cc_feature_data_t* data, int resend);

/// Call-machine handler of the remote-call-control features: keeps the feature and its data and
/// sends the extended REFER; a failure is acknowledged to call control with cause ERR.
void ccsip_handle_active_ev_cc_feature_rcc(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);
