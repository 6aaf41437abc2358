#pragma once
// Remote call control towards the server: features the call-control server carries out (park,
// call back, select, immediate divert, cancel, recording...) are reported to it in an
// out-of-dialog REFER from a child of the call's CCB, whose body is a "softkeyeventmsg" naming
// the key and the dialogs concerned. The server's answer comes back to the child in
// SIP_STATE_SENT_OOD_REFER. Dropping a conference participant is instead a REFER in the call's
// own dialog that asks the far end to send BYE to the participant's leg. SIP task only.

#include "sipstack/gsm/cc_msg.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/src-common/ccxml_rcc_call_request.h"

/// The Call-ID and tags of the call, by its direction. Nothing happens when either is null.
void copy_dialog_data(sip_dialog_ids_t* ids, const sip_ccb_rec_t* ccb);

/// A shared-line dialog as the dialog manager lends it (pointers into its record).
typedef struct {
  const char* call_id;
  const char* from_tag;
  const char* to_tag;
} sip_shr_dialog_t;

/// The Call-ID and tags of a shared-line dialog held by another device: From tag as the local
/// tag, To tag as the remote one. Nothing happens when either is null.
void copy_dialog_data_from_shr_diag(sip_dialog_ids_t* ids, const sip_shr_dialog_t* dialog);

/// True for the features the call-control server carries out on a REFER of ours.
bool ccsip_is_rcc_feature(uint32_t feature);

/// The softkey event a feature is reported with ("" for a feature that is not reported).
/// `select` is the SELECT feature's data (select or unselect).
const char* ccsip_rcc_softkey_event(uint32_t feature, bool select);

/// Sends the extended REFER for the call's pending feature. resend 0: from a new child CCB
/// (state SENT_OOD_REFER once sent); resend 1: again from the child `ccb` with its stored
/// credentials after a challenge. 1 sent, 0 not sent (nothing on the wire).
int sipSPISendExtendedRefer(sip_ccb_rec_t* ccb, const cc_feature_data_t* data, int resend);

/// Sends the REFER that drops a conference participant, in the call's dialog: Refer-To
/// "<target;method=BYE?Call-Id=participant>", Require "norefersub", no body. resend 1: again
/// after a challenge, with credentials. 1 sent, 0 not sent (nothing on the wire).
int sipSPISendExtendedInDialogRefer(sip_ccb_rec_t* ccb, const cc_feature_data_t* data, int resend);

/// Call-machine handler of the remote-call-control features: keeps the feature and its data and
/// sends the extended REFER; a failure is acknowledged to call control with cause ERR.
void ccsip_handle_active_ev_cc_feature_rcc(sip_ccb_rec_t* ccb, sip_sm_event_rec_t* event);

/// True when any body part of the message is a remote-call-control request.
boolean isSipContentRemoteCC(const sip_message_rec_t* message);
/// Hands a REFER with a remote-call-control body to the subscription manager (0, whatever it
/// answered); -1 when the message carries no such body (an ordinary REFER).
int SIPTaskProcessRemoteCC(sip_message_rec_t* message, int checked, int method);
