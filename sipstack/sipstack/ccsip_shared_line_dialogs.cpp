// Shared lines: the dialog records built from dialog-info, the hook-state NOTIFYs the server
// subscribes to, barge and select, and the lookups the request builders use.

#include <cstdio>
#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_identity.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_pmh.h"
#include "sipstack/sipstack/ccsip_reg_mgr.h"
#include "sipstack/sipstack/ccsip_shared_line.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/sipstack/sip_platform_task.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"

// Keeps two lists of dialog records: those of shared lines, built from dialog-info bodies, and the
// device's own hook dialogs. A body enters through dm_process_dialog_info, process_dialog finds or
// creates the record, and the call plane gets a FEATURE NOTIFY. In the other direction, hook
// changes leave as NOTIFYs and join or select requests as REFERs that carry identifiers looked up
// here. A record belongs to its list until it is unlinked and freed, and identifiers lent from it
// last only that long. dm_dialogs_init and dm_hook_init must run first.
dm_hook_scb_t dm_hook_scbs[DM_MAX_LINES];

namespace {

// Also holds the device's own calls once the server reports them; those carry DM_FLAG_LOCAL.
dm_dialog_t* dialog_list = nullptr;
dm_dialog_t* hook_dialog_list = nullptr;
// A single timer serves all waiting dialogs; each record has its own countdown.
zprTimer_t update_timer = nullptr;
// Raised before use, so the first join carries 1. Selects are counted separately.
int32_t join_request_id = 0;
int32_t select_request_id = 0;

// N is deduced from the destination, so the limit always fits the array, and a plain pointer does
// not compile. A null source gives an empty text.
template <size_t N>
void copy_text(char (&destination)[N], const char* source) {
  sstrncpy(destination, source ? source : "", N);
}

// Walks the links instead of the records, so an empty list needs no case of its own. Adding at the
// end keeps the order of arrival.
void append(dm_dialog_t*& list, dm_dialog_t* record) {
  record->next = nullptr;
  dm_dialog_t** tail = &list;
  while (*tail) tail = &(*tail)->next;
  *tail = record;
}

// Only takes the record out; freeing it is the caller's part. A record that is not in the list
// leaves the list unchanged.
void unlink(dm_dialog_t*& list, dm_dialog_t* record) {
  for (dm_dialog_t** at = &list; *at; at = &(*at)->next) {
    if (*at == record) {
      *at = record->next;
      record->next = nullptr;
      return;
    }
  }
}

// The record must be unlinked before this, or the list would keep a pointer to freed memory.
void free_record(dm_dialog_t* record) {
  record->magic = 0;
  zpr_free(record);
}

// Drops the records without telling the call plane, unlike end_dialog, and leaves the list empty
// for reuse.
void free_list(dm_dialog_t*& list) {
  while (list) {
    dm_dialog_t* next = list->next;
    free_record(list);
    list = next;
  }
}

dm_dialog_t* find_by_call_id(dm_dialog_t* list, uint16_t call_id) {
  for (dm_dialog_t* d = list; d; d = d->next)
    if (d->call_id == call_id) return d;
  return nullptr;
}

// Compares without regard to case and over all lines, not just the one being reported.
dm_dialog_t* find_by_dialog_id(const char* dialog_id) {
  for (dm_dialog_t* d = dialog_list; d; d = d->next)
    if (strcasecmp(d->dialog_id, dialog_id) == 0) return d;
  return nullptr;
}

// A running timer is left alone, so a dialog that starts to wait does not push back the tick for
// those already counting down.
void start_update_timer() {
  if (update_timer && !zprIsTimerRunning(update_timer)) zprStartTimer(update_timer, DM_UPDATE_TICK_MS, nullptr);
}

// For example 0 becomes 1 and 3 becomes 4, while 4 and -1 both become 5, on which process_dialog
// removes the record.
uint32_t map_state(int32_t state) {
  // The codec's states are 0 trying ... 3 confirmed; ours count from 1, anything else ends.
  if (state >= 0 && state <= 3) return static_cast<uint32_t>(state + 1);
  return 5;
}

/// A FEATURE NOTIFY that tells the call plane the dialog ended (state 0, no other data).
void notify_dialog_ended(const dm_dialog_t* record) {
  cc_feature_data_t data = {};
  data.notify.subscription = CC_SUBSCRIPTIONS_DIALOG_EXT;
  data.notify.dialog.dialog_state = 0;
  sip_cc_feature(record->call_id, record->line, CC_FEATURE_NOTIFY, &data);
}

/// Ends a shared-line dialog: the call plane is told, the record removed and freed.
void end_dialog(dm_dialog_t* record) {
  record->state = 5;
  // Has to come before the record is freed, as the call id and line are read from it. A caller
  // walking the list must have saved the next pointer by now.
  notify_dialog_ended(record);
  unlink(dialog_list, record);
  free_record(record);
}

// Takes over the latest report but leaves line, call_id and DM_FLAG_LOCAL alone, which
// process_dialog sets at creation. A report proves that the dialog still exists, so a running
// countdown is stopped first.
void update_record(const sip_dialog_info_t& info, dm_dialog_t* record, const dialog_rec_t& dialog) {
  if (record->wait_countdown) {
    buginf("SIP : %d/%d : %s : Stop wait update timer, time left %d\n", record->line, record->call_id,
           "dm_update_local_dialog_data", record->wait_countdown);
    record->wait_countdown = 0;
  }
  record->state = map_state(dialog.state);
  record->call_instance_id = static_cast<uint32_t>(dialog.instance);
  copy_text(record->entity, info.entity);
  copy_text(record->dialog_id, dialog.dialog_id);
  // An identity missing from the report keeps its earlier text. DM_FLAG_NO_IDENTITY follows the
  // present report alone, so a record can be flagged and still hold an older identity.
  if (dialog.local.identity[0]) copy_text(record->local_identity, dialog.local.identity);
  if (dialog.remote.identity[0]) copy_text(record->remote_identity, dialog.remote.identity);
  if (!dialog.local.identity[0] && !dialog.remote.identity[0]) record->flags |= DM_FLAG_NO_IDENTITY;
  else record->flags &= ~static_cast<uint32_t>(DM_FLAG_NO_IDENTITY);
  char display[64];
  copy_text(display, dialog.remote.display_name);
  // The number may be shown unless the display name is one of those for which it has to be masked.
  if (ccsip_is_special_name_to_mask_display_number(display)) record->flags &= ~static_cast<uint32_t>(DM_FLAG_SHOW_NUMBER);
  else record->flags |= DM_FLAG_SHOW_NUMBER;
  copy_text(record->sip_call_id, dialog.call_id);
  copy_text(record->local_tag, dialog.local_tag);
  copy_text(record->remote_tag, dialog.remote_tag);
  // 1 marks the recipient, as lend_ids reads it later; other values count as 0.
  record->direction = dialog.direction == 1 ? 1 : 0;
  // The codec keeps orientation as 0 unspecified, 1 "to", 2 "from"; call control wants 2 To, 1 From.
  record->orientation = dialog.orientation == 1 ? 2 : dialog.orientation == 2 ? 1 : 0;
  // The codec keeps the last target parameter: "+sip.rendering" "no" means the device does
  // not render the media (a call on hold there).
  if (strcmp(dialog.local.target_param_name, "+sip.rendering") == 0 &&
      strcmp(dialog.local.target_param_value, "no") == 0)
    record->flags |= DM_FLAG_NOT_RENDERING;
  else
    record->flags &= ~static_cast<uint32_t>(DM_FLAG_NOT_RENDERING);
  // Only 1 and 2 are passed on; any other value is stored as 0.
  record->lock = (dialog.lock == 1 || dialog.lock == 2) ? static_cast<uint32_t>(dialog.lock) : 0;
  if (dialog.replaces_call_id[0]) record->flags |= DM_FLAG_REPLACES;
}

// Draws on both sources: names and gci come from the report, because the record does not keep
// them, while state, flags and orientation come from the record in mapped form. update_record must
// therefore have run.
void notify_dialog_to_cc(const dm_dialog_t* record, const dialog_rec_t& dialog) {
  cc_feature_data_t data = {};
  cc_dialog_notify_t& out = data.notify.dialog;
  data.notify.subscription = CC_SUBSCRIPTIONS_DIALOG_EXT;
  copy_text(out.remote_name, dialog.remote.display_name);
  // The target URI is preferred, with the stored remote identity as fallback. The alternative
  // number below is taken from the identity in both cases.
  dm_extract_remote_user_from_uri(dialog.remote.target_uri[0] ? dialog.remote.target_uri : record->remote_identity,
                                  out.remote_number);
  dm_extract_remote_user_from_uri(record->remote_identity, out.remote_alt_number);
  copy_text(out.gcid, dialog.gci);
  out.dialog_state = record->state;
  // Only the low 16 bits go out: 65537 would arrive as 1, while the log line shows the full value.
  out.call_instance_id = static_cast<uint16_t>(record->call_instance_id);
  out.orientation = static_cast<int32_t>(record->orientation);
  // The dialog's direction: a recipient's remote party is the one that called.
  out.initiator = record->direction;
  out.lock_state = static_cast<int32_t>(record->lock);
  out.dialog_flags = record->flags;
  buginf("SIP : %d/%d : %s : Sending NOTIFY to GSM: call_instance_id = %u\n", record->line, record->call_id,
         "dm_notify_dialog_to_cc", record->call_instance_id);
  sip_cc_feature(record->call_id, record->line, CC_FEATURE_NOTIFY, &data);
}

// A null CCB counts as not releasing, so a lookup result can be passed in unchecked.
bool call_releasing(const sip_ccb_rec_t* ccb) { return ccb && sip_is_releasing(ccb); }

// Updates the record with this dialog id or creates one. A report about one of the device's own
// calls that is already being released is dropped, so it cannot bring the call back to the call
// plane.
void process_dialog(uint16_t line, const sip_dialog_info_t& info, const dialog_rec_t& dialog) {
  static const char kReleasing[] =
      "SIP : %d/%d : %s : Received a new dialog package for local dialog during dialog being released\n";
  dm_dialog_t* record = find_by_dialog_id(dialog.dialog_id);
  if (record) {
    if ((record->flags & DM_FLAG_LOCAL) && call_releasing(sip_sm_get_ccb_by_gsm_id(record->call_id))) {
      err_msg(kReleasing, line, record->call_id, "dm_dialog_update");
      return;
    }
    update_record(info, record, dialog);
  } else {
    // The Call-ID ties a new dialog to one of the device's own calls. Without a Call-ID or a
    // match, the dialog counts as remote.
    sip_ccb_rec_t* ccb = dialog.call_id[0] ? sip_sm_get_ccb_by_callid(dialog.call_id) : nullptr;
    if (call_releasing(ccb)) {
      err_msg(kReleasing, line, ccb->gsm_id, "dm_add_dialog");
      return;
    }
    record = static_cast<dm_dialog_t*>(zpr_calloc(1, sizeof(dm_dialog_t)));
    if (!record) {
      err_msg("SIP : %d/%d : %s : Unable to allocate new dialog\n", line, 0, "dm_add_dialog");
      return;
    }
    record->magic = DM_DIALOG_MAGIC;
    record->line = line;
    if (ccb) {
      // Reusing the call's own id lets the FEATURE NOTIFY reach the existing call; a remote dialog
      // gets a new id below.
      record->call_id = ccb->gsm_id;
      record->flags |= DM_FLAG_LOCAL;
      buginf("SIP : %d/%d : %s : Received dialog package for local dialog\n", line, ccb->gsm_id, "dm_add_dialog");
    } else {
      record->call_id = cc_get_new_call_id();
    }
    update_record(info, record, dialog);
    append(dialog_list, record);
  }
  notify_dialog_to_cc(record, dialog);
  // The call plane has just been told state 5, so the record goes directly instead of through
  // end_dialog, which would notify a second time. A dialog that is new and already ended is
  // likewise created, announced and freed.
  if (record->state == 5) {
    unlink(dialog_list, record);
    free_record(record);
  }
}

// ---- hook state ----

void hook_terminate(int32_t sub_id) { dm_subs_terminate(sub_id); }

// A NOTIFY in the server's hook-state subscription (the last one when `body` is null); 0 sent,
// -2 queued behind an outstanding one, -1 not sent (the body is released).
int hook_notify(int32_t sub_id, sip_event_body_rec_t* body) {
  sub_request_msg_t message = {};
  sub_notify_req_t& notify = message.notify;
  notify.sub_id = sub_id;
  notify.event_package = CC_SUBSCRIPTIONS_DIALOG_EXT;
  notify.notify_result_cb = dm_hook_state_notify_resp;
  notify.event_data = body;
  notify.terminate = body ? 0 : 1;
  notify.callback_task = -1;
  return subsmanager_handle_ev_app_notify(&message);
}

// The result is dropped, since the subscription ends whether or not this NOTIFY goes out.
void hook_last_notify(int32_t sub_id) { hook_notify(sub_id, nullptr); }

// Needs only the request, so it can also refuse one whose line has no record.
void answer_subscribe(const subs_app_msg_t* request, uint16_t code, uint32_t duration) {
  sub_request_msg_t answer = {};
  answer.subscribe_ack.sub_id = static_cast<int32_t>(request->sub_id);
  answer.subscribe_ack.response_code = code;
  answer.subscribe_ack.duration = duration;
  subsmanager_handle_ev_app_subscribe_response(&answer);
}

// State 1 means no subscription. The id is lost here, so a last NOTIFY and the termination must
// come first.
void hook_clear(dm_hook_scb_t& record) {
  record.state = 1;
  record.sub_id = -1;
}

// Records in state 1 are skipped; they hold -1 and would otherwise match a search for -1.
dm_hook_scb_t* hook_record_of_sub(int32_t sub_id) {
  for (dm_hook_scb_t& record : dm_hook_scbs)
    if (record.sub_id == sub_id && record.state != 1) return &record;
  return nullptr;
}

void hook_entity(uint16_t line, char (&entity)[64]) {
  char name[128];
  config_get_line_string(CFGID_LINE_Name, name, line, sizeof(name));
  int32_t nat = 0;
  config_get_value(CFGID_natEnable, &nat, sizeof(nat));
  zpr_ip_addr_t address = {};
  // With NAT enabled the entity names the NAT address, otherwise the address of the device itself.
  if (nat) sip_config_get_nat_ipaddr(&address);
  else sip_config_get_net_device_ipaddr(&address);
  char dotted[64] = "";
  ipaddr2dotted(dotted, &address);
  // snprintf returns the length it needed, not the length written. A name of 50 characters and an
  // address of 9 need 4 + 50 + 1 + 9 = 64, which reaches the array size, so 63 are kept and the
  // cut is logged.
  if (snprintf(entity, sizeof(entity), "sip:%s@%s", name, dotted) >= static_cast<int>(sizeof(entity)))
    err_msg("SIP : %d : %s : hook-state entity cut to %zu characters\n", line, "hook_entity", sizeof(entity) - 1);
}

/// Lends the identifiers of a record: the From tag is ours unless we received the call. Without a
/// record every identifier is cleared, the miss is logged and the answer is FALSE.
boolean lend_ids(const dm_dialog_t* record, const char** call_id, const char** from_tag, const char** to_tag,
                 uint16_t gsm_id, const char* what, const char* fname) {
  if (!record) {
    buginf("SIP : %d/%d : %s : Unable to find the %s\n", 0, gsm_id, fname, what);
    if (call_id) *call_id = nullptr;
    if (from_tag) *from_tag = nullptr;
    if (to_tag) *to_tag = nullptr;
    return FALSE;
  }
  // For a received call the remote side chose the From tag, so remote_tag goes out as the From tag
  // and local_tag as the To tag. A caller may pass null for an output it does not need.
  bool recipient = record->direction == 1;
  if (call_id) *call_id = record->sip_call_id;
  if (from_tag) *from_tag = recipient ? record->remote_tag : record->local_tag;
  if (to_tag) *to_tag = recipient ? record->local_tag : record->remote_tag;
  return TRUE;
}

// ---- barge and select ----

/// The Call-ID and tags of the device's own call, chosen by the call's direction.
void ids_of_ccb(const sip_ccb_rec_t* ccb, sip_dialog_ids_t* ids) {
  // The caller's tag is the From tag, so on an incoming call our own tag is the one in To.
  bool incoming = (ccb->flags & INCOMING) != 0;
  copy_text(ids->callid, ccb->sip_call_id);
  copy_text(ids->localtag, incoming ? ccb->to_tag : ccb->from_tag);
  copy_text(ids->remotetag, incoming ? ccb->from_tag : ccb->to_tag);
}

// Records store their tags by side, local and remote, so no look at the direction is needed here.
void ids_of_record(const dm_dialog_t* record, sip_dialog_ids_t* ids) {
  copy_text(ids->callid, record->sip_call_id);
  copy_text(ids->localtag, record->local_tag);
  copy_text(ids->remotetag, record->remote_tag);
}

// Serves a request for which neither a dialog record nor a CCB exists. It fails when no Call-ID is
// set aside for the line.
bool ids_preallocated(uint16_t line, sip_dialog_ids_t* ids) {
  const char* call_id = getPreallocatedSipCallID(line);
  const char* local_tag = getPreallocatedSipLocalTag(line);
  if (!call_id || !*call_id) return false;
  copy_text(ids->callid, call_id);
  copy_text(ids->localtag, local_tag);
  // The other side has not answered yet, so there is no remote tag to give.
  ids->remotetag[0] = '\0';
  return true;
}

/// Hands over the out-of-dialog REFER; the body is the subscription manager's once sent.
void send_refer(const cc_feature_t* message, sip_event_body_rec_t* body, int32_t request_id, const char* fname) {
  sub_request_msg_t subscribe = {};
  sub_subscribe_req_t& request = subscribe.subscribe;
  // -1 makes this a request of its own, apart from the line's shared-line subscription.
  request.sub_id = -1;
  request.event_package = CC_SUBSCRIPTIONS_REMOTECC_EXT;
  request.request_id = static_cast<uint32_t>(request_id);
  request.duration = 60;
  config_get_line_string(CFGID_LINE_Name, request.subscriber, message->h.line, sizeof(request.subscriber));
  request.line = message->h.line;
  request.call_id = message->h.call_id;
  request.auto_resubscribe = 0;
  // Asks the server not to set up the subscription a REFER normally creates, so the final answer
  // is the end of it; see dm_refer_resp_ind.
  request.norefersub = 1;
  request.event_data = body;  // the subscription manager's in every case
  request.callback_task = -1;
  request.subs_result_cb = dm_refer_resp_ind;
  // A failure is logged and not returned, so the callers report the message as dealt with either
  // way.
  if (subsmanager_handle_ev_app_subscribe(&subscribe) != 0) {
    err_msg("SIP : %d/%d : %s : Fail sending REFER\n", message->h.line, message->h.call_id, fname);
  }
}

// The caller fills in the dialog identifiers, and must release the body with free_event_data if it
// gives up before send_refer. Null means the allocation failed, which is logged here.
sip_event_body_rec_t* new_softkey_body(const cc_feature_t* message, const char* name, const char* fname) {
  auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  if (!body) {
    err_msg("SIP : %d/%d : %s : Unable to allocate memory\n", message->h.line, message->h.call_id, fname);
    return nullptr;
  }
  body->type = EVT_BODY_REMOTECC_REQUEST;
  body->u.rcc_request.rcc_request_type = RCC_SOFTKEY_EVENT_MSG_SENT;
  rcc_softkeyeventmsg_t& softkey = body->u.rcc_request.softkeyeventmsg;
  copy_text(softkey.softkeyevent, name);
  softkey.linenumber = static_cast<int16_t>(sip_config_get_line_from_button(message->h.line));
  return body;
}

}  // namespace

// ---- life cycle (called by the subscription machine's init and shut) ----

void dm_dialogs_init() {
  // Records left from an earlier start go without word to the call plane. The update timer is kept
  // and reused.
  free_list(dialog_list);
  if (!update_timer) {
    update_timer = zprCreateTimer("DM-shr-wait-dialog-update-Tmr", SIP_DM_UPDATE_TIMER, SIP_TMR_EXPIRED, sip_msgq);
    if (!update_timer) err_msg("SIP : %s : Unable to create generic timer\n", "sip_dm_init");
  }
}

int dm_hook_init() {
  for (int i = 0; i < DM_MAX_LINES; ++i) dm_hook_scbs[i] = {-1, 0, 1, 0, 0};
  free_list(hook_dialog_list);
  sub_request_msg_t message = {};
  sub_register_req_t& registration = message.subnot_register;
  registration.event_package = CC_SUBSCRIPTIONS_DIALOG_EXT;
  // From here on the server's subscriptions to the dialog package arrive at dm_subscribe_ind, and
  // their end at dm_subscribe_expires_ind.
  registration.subs_ind_cb = dm_subscribe_ind;
  registration.callback_task = -1;
  registration.term_cb = dm_subscribe_expires_ind;
  // Kept with the registration; the subscription manager bounds nothing with them.
  registration.min_duration = 30;
  registration.max_duration = 60;
  return subsmanager_handle_ev_app_subscribe_register(&message);
}

// The call plane is not told about the dropped dialogs. Clearing the timer pointer makes a later
// dm_dialogs_init create a new one.
void dm_dialogs_shut() {
  free_list(dialog_list);
  free_list(hook_dialog_list);
  if (update_timer) {
    zprCancelTimer(update_timer);
    zprDestroyTimer(update_timer);
    update_timer = nullptr;
  }
}

const dm_dialog_t* dm_dialog_list() { return dialog_list; }
const dm_dialog_t* dm_hook_dialog_list() { return hook_dialog_list; }

// ---- dialogs ----

void dm_process_dialog_info(uint16_t line, const sip_event_body_rec_t* body) {
  if (!body || body->type != EVT_BODY_DIALOG_INFO) return;
  const sip_dialog_info_t& info = body->u.dialog_info;
  // A body has room for two dialogs, so the count is held between 0 and 2: -3 is taken as 0 and 5
  // as 2.
  int count = info.dialog_count < 0 ? 0 : info.dialog_count > 2 ? 2 : info.dialog_count;
  if (count == 0) {
    if (info.state == 0) return;  // a partial body without dialogs says nothing
    // A full state without dialogs: what we hold for the entity ends unless re-reported.
    bool waiting = false;
    // Goes by entity and not by line, so a match on any line starts to wait. A later report stops
    // the countdown in update_record; without one, the timer ends the dialog.
    for (dm_dialog_t* d = dialog_list; d; d = d->next) {
      if (strcasecmp(d->entity, info.entity) != 0) continue;
      d->wait_countdown = DM_UPDATE_WAIT_S;
      waiting = true;
      buginf("SIP : %d/%d : %s : Start wait update timer for %d\n", d->line, d->call_id,
             "dm_start_waiting_dialog_update", d->call_id);
    }
    if (waiting) start_update_timer();
    return;
  }
  if (count == 2) process_dialog(line, info, info.second_dialog);
  process_dialog(line, info, info.first_dialog);
}

// Handles dialog-info that arrives outside a subscription. There is no subscription record to
// compare with, so CSeq and version are not checked as in notify_hdlr. The body is taken out of
// the NOTIFY and freed at the end, whichever branch ran.
void dm_unsolicited_notify_ind(subs_app_msg_t* notify) {
  static const char fname[] = "dm_unsolicited_notify_ind";
  if (!notify) return;
  sip_event_body_rec_t* data = notify->u.notify_ind.event_data;
  notify->u.notify_ind.event_data = nullptr;
  if (notify->line < 1 || notify->line > DM_MAX_LINES) {
    err_msg("SIP : %d/%d : %s : %x: Invalid line from unsolicited notify\n", notify->line, 0, fname,
            static_cast<unsigned>(notify->sub_id));
  } else if (!data || data->type != EVT_BODY_DIALOG_INFO) {
    err_msg("SIP : %d/%d : %s : %x: Event data is not Dialog Info.\n", notify->line, 0, fname,
            static_cast<unsigned>(notify->sub_id));
  } else {
    // Only the first body's type was tested above; dm_process_dialog_info skips later ones of
    // another type.
    for (const sip_event_body_rec_t* body = data; body; body = body->next) dm_process_dialog_info(notify->line, body);
  }
  if (data) free_event_data(data);
}

void dm_extract_remote_user_from_uri(const char* uri, char* buffer) {
  buffer[0] = '\0';
  if (!uri || !*uri) return;
  // The URI is lent as const, so the parser works on a copy, which is freed after the URL parsed
  // from it.
  char* copy = zpr_strdup(uri);
  if (!copy) return;
  sip_url_rec_t* url = sippmh_parse_url(copy, TRUE);
  // Another scheme or a URL without a user part leaves the buffer empty.
  if (url && url->schema == URL_TYPE_SIP && url->u.sip.user) {
    char* user = sippmh_parse_user(url->u.sip.user);
    if (user) {
      // 65 counts the terminator, which leaves 64 characters of user part.
      sstrncpy(buffer, user, 65);
      zpr_free(user);
    }
  }
  if (url) sippmh_genurl_free(url);
  zpr_free(copy);
}

// One tick takes 5 seconds off each running countdown: 25, 20, 15, 10, 5, 0, so the dialog ends on
// the fifth tick. If the timer was already running for another dialog, the first tick comes early
// and the wait lasts between 20 and 25 seconds.
void sip_dm_shr_dm_upd_timer_expires() {
  bool waiting = false;
  dm_dialog_t* d = dialog_list;
  while (d) {
    // Read in advance because end_dialog frees the current record.
    dm_dialog_t* next = d->next;
    if (d->wait_countdown > 0) {
      d->wait_countdown -= DM_UPDATE_TICK_MS / 1000;
      if (d->wait_countdown > 0) {
        waiting = true;
      } else {
        buginf("SIP : %d/%d : %s : Wait update timer expires\n", d->line, d->call_id,
               "sip_dm_shr_dm_upd_timer_expires");
        end_dialog(d);
      }
    }
    d = next;
  }
  // The timer is started again only while a dialog still waits, so it stops by itself when nothing
  // is left to count.
  if (waiting) start_update_timer();
}

// end_dialog unlinks the head, which is what moves the loop forward.
void sip_dm_terminate_all_dialogs() {
  while (dialog_list) end_dialog(dialog_list);
}

// Ends at most one dialog, the first remote one on the line; the device's own calls are passed
// over. Returning at once also avoids stepping on from a freed record.
void dm_terminate_dialog_by_line(int line) {
  for (dm_dialog_t* d = dialog_list; d; d = d->next) {
    if (d->line == line && !(d->flags & DM_FLAG_LOCAL)) {
      end_dialog(d);
      return;
    }
  }
}

void dm_clear_line_dialogs(uint16_t line) {
  // The first pass compares with 0 and picks the records without DM_FLAG_LOCAL, the second picks
  // those with it.
  for (uint32_t local : {0u, static_cast<uint32_t>(DM_FLAG_LOCAL)}) {
    dm_dialog_t* d = dialog_list;
    while (d) {
      dm_dialog_t* next = d->next;
      if (d->line == line && (d->flags & DM_FLAG_LOCAL) == local) end_dialog(d);
      d = next;
    }
  }
}

void sip_dm_remove_local_dialog(const sip_ccb_rec_t* ccb) {
  if (!ccb || ccb->index > 50 || ccb->gsm_id == 0) return;
  // Only unlinks and frees; going through end_dialog would send the call plane a FEATURE NOTIFY.
  if (dm_dialog_t* record = find_by_call_id(dialog_list, ccb->gsm_id)) {
    unlink(dialog_list, record);
    free_record(record);
  }
}

// ---- hook state ----

void dm_subscribe_ind(subs_app_msg_t* request) {
  static const char fname[] = "dm_subscribe_ind";
  if (!request) return;
  int32_t sub_id = static_cast<int32_t>(request->sub_id);
  int32_t duration = request->u.subs_ind.duration;
  // The hook-state subscription carries no body; one that came with one is not ours to keep.
  free_event_data(request->u.subs_ind.event_data);
  request->u.subs_ind.event_data = nullptr;
  if (sip_regmgr_get_cc_mode() != 0) {
    answer_subscribe(request, 489, 0);
    hook_terminate(sub_id);
    err_msg("SIP : %d/%d : %s : %x: Dialog SUBSCRIBE refused outside server mode\n", request->line, 0, fname,
            request->sub_id);
    return;
  }
  if (request->line < 1 || request->line > DM_MAX_LINES) {
    answer_subscribe(request, 404, 0);
    hook_terminate(sub_id);
    err_msg("SIP : %d/%d : %s : %x: Invalid line\n", request->line, 0, fname, request->sub_id);
    return;
  }
  dm_hook_scb_t& record = dm_hook_scbs[request->line - 1];
  // The same id is a refresh and keeps its place. A different id displaces the old subscription,
  // which gets its last NOTIFY while its id is still in the record.
  if (record.state != 1 && record.sub_id != sub_id) {
    hook_last_notify(record.sub_id);
    hook_terminate(record.sub_id);
    hook_clear(record);
    buginf("SIP : %d/%d : %s : Terminated previous subscription for this line\n", request->line, 0, fname);
  }
  record.line = request->line;
  record.sub_id = sub_id;
  record.expires = static_cast<uint32_t>(duration);
  record.state = 4;
  record.version = 0;
  buginf("SIP : %d/%d : %s : New or refresh subscription with duration=%d\n", request->line, 0, fname, duration);
  // The 200 goes out before any last NOTIFY and grants the duration as asked.
  answer_subscribe(request, 200, static_cast<uint32_t>(duration));
  // A duration of 0 is how SIP unsubscribes. The record is filled in and cleared again at once,
  // and the NOTIFY in between carries no body.
  if (duration == 0) {
    hook_last_notify(record.sub_id);
    hook_terminate(record.sub_id);
    hook_clear(record);
    buginf("SIP : %d/%d : %s : Terminated subscription because expires=0\n", request->line, 0, fname);
  }
}

void dm_subscribe_expires_ind(subs_app_msg_t* indication) {
  if (!indication || indication->line < 1 || indication->line > DM_MAX_LINES) return;
  dm_hook_scb_t& record = dm_hook_scbs[indication->line - 1];
  // The id is compared so that the late end of a displaced subscription does not clear its
  // successor.
  if (record.state == 1 || record.sub_id != static_cast<int32_t>(indication->sub_id)) return;
  // After shutdown, fail-over or a server reset the subscription is already gone: no last NOTIFY.
  uint32_t reason = indication->u.subs_term.reason;
  bool gone = reason == SUB_TERM_SHUTDOWN || reason == SUB_TERM_ROLLOVER || reason == SUB_TERM_SERVER_RESET;
  if (!gone) {
    hook_last_notify(record.sub_id);
    hook_terminate(record.sub_id);
  }
  hook_clear(record);
}

// Statuses below 300, apart from the two failure codes, return early and keep the subscription.
// The others terminate it and clear the record.
void dm_hook_state_notify_resp(subs_app_msg_t* response) {
  static const char fname[] = "dm_hook_state_notify_resp";
  if (!response) return;
  uint32_t status = response->u.notify_result.status;
  int32_t sub_id = static_cast<int32_t>(response->sub_id);
  buginf("SIP : %d/%d : %s : Notify response, status_code=%d\n", response->line, 0, fname, static_cast<int>(status));
  // Without a valid line in the response, the record is searched for by subscription id and may be
  // null.
  dm_hook_scb_t* record = (response->line >= 1 && response->line <= DM_MAX_LINES) ? &dm_hook_scbs[response->line - 1]
                                                                                  : hook_record_of_sub(sub_id);
  // Tested ahead of the plain status codes, so that a NOTIFY that failed or timed out is not
  // followed by another one.
  if (status == SUB_STATUS_NOTIFY_FAILED || status == SUB_STATUS_TIMED_OUT) {
    err_msg("SIP : %d/%d : %s : %x: Error in sending NOTIFY\n", response->line, 0, fname, response->sub_id);
    hook_terminate(sub_id);
  } else if (status >= 300) {
    if (record && record->state != 1) hook_last_notify(record->sub_id);
    hook_terminate(sub_id);
  } else {
    return;
  }
  if (record) hook_clear(*record);
}

// Off-hook creates a hook dialog and reports it as trying; on-hook reports it as terminated and
// frees it. Call-ID and local tag are stored at creation, so on later calls those two arguments
// are not read.
void dm_send_hook_state_notify(uint16_t line, uint16_t call_id, int hook_event, const char* primary_callid,
                               const char* primary_local_tag, const char* primary_remote_tag,
                               const char* sip_call_id, const char* sip_local_tag, const char* global_call_id,
                               int primary_type, int cfwd) {
  static const char fname[] = "dm_send_hook_state_notify";
  if (line < 1 || line > DM_MAX_LINES) {
    err_msg("SIP : %d/%d : %s : Invalid line\n", line, call_id, fname);
    return;
  }
  dm_dialog_t* hook = find_by_call_id(hook_dialog_list, call_id);
  if (!hook) {
    // No dialog was opened for this call, so there is none to report as ended.
    if (hook_event == DM_HOOK_ONHOOK) {
      buginf("SIP : %d/%d : %s : No dialog and onhook\n", line, call_id, fname);
      return;
    }
    buginf("SIP : %d/%d : %s : No dialog. so creating one\n", line, call_id, fname);
    hook = static_cast<dm_dialog_t*>(zpr_calloc(1, sizeof(dm_dialog_t)));
    if (!hook) {
      err_msg("SIP : %d/%d : %s : Unable to allocate new dialog\n", line, call_id, fname);
      return;
    }
    hook->line = line;
    hook->state = 1;
    hook->call_id = call_id;
    hook_entity(line, hook->entity);
    copy_text(hook->sip_call_id, sip_call_id);
    copy_text(hook->local_tag, sip_local_tag);
    append(hook_dialog_list, hook);
  }

  dm_hook_scb_t& record = dm_hook_scbs[line - 1];
  bool active = record.state == 4;
  if (!active && !sip_bulk_reg_info.unot_hook_status) {
    // An off-hook record stays in the list although nobody is told, so sip_dm_get_hook_dialog and
    // the later on-hook can still find it.
    if (hook_event == DM_HOOK_ONHOOK) {
      unlink(hook_dialog_list, hook);
      free_record(hook);
    }
    buginf("SIP : %d/%d : %s : No subscription on this line\n", line, call_id, fname);
    return;
  }

  auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  if (!body) {
    err_msg("SIP : %d/%d : %s : Unable to allocate event data\n", line, call_id, fname);
    return;
  }
  body->type = EVT_BODY_DIALOG_INFO;
  sip_dialog_info_t& info = body->u.dialog_info;
  // The value is taken before the increment, so the NOTIFYs after a new subscription carry 0, 1, 2
  // and so on.
  info.version = static_cast<int32_t>(record.version++);
  info.state = 0;  // partial
  copy_text(info.entity, hook->entity);
  info.dialog_count = 1;
  dialog_rec_t& dialog = info.first_dialog;
  // The call id in decimal, so the off-hook and on-hook reports name the same dialog.
  snprintf(dialog.dialog_id, sizeof(dialog.dialog_id), "%u", call_id);
  copy_text(dialog.call_id, hook->sip_call_id);
  copy_text(dialog.local_tag, hook->local_tag);
  bool offhook = hook_event == DM_HOOK_OFFHOOK;
  dialog.state = offhook ? 0 : 4;  // trying, or terminated
  if (global_call_id) copy_text(dialog.gci, global_call_id);
  // The primary call's tags and hold reason are filled in only together with its Call-ID. Types
  // other than 1, 2 and 6 give a hold reason of 0.
  if (primary_callid && *primary_callid) {
    copy_text(dialog.primary_call_id, primary_callid);
    copy_text(dialog.primary_local_tag, primary_local_tag);
    copy_text(dialog.primary_remote_tag, primary_remote_tag);
    dialog.hold_reason = (primary_type == 1 || primary_type == 2 || primary_type == 6) ? primary_type : 0;
  }
  if (cfwd == 1) copy_text(dialog.cfwdall_set, "1");
  if (!offhook) {
    // The body holds copies of the texts, so the record can go before the NOTIFY is sent.
    unlink(hook_dialog_list, hook);
    free_record(hook);
  }

  // The body is the subscription manager's from here, whatever the outcome.
  int result;
  if (active) {
    result = hook_notify(record.sub_id, body);
    // A NOTIFY queued behind an outstanding one still goes out, so it counts as sent.
    if (result == -2) result = 0;
  } else {
    // Reached only when unot_hook_status is set: the NOTIFY goes out without a subscription, hence
    // the id of -1.
    sub_notify_req_t notify = {};
    notify.sub_id = -1;
    notify.event_package = CC_SUBSCRIPTIONS_DIALOG_EXT;
    notify.event_data = body;
    result = subsmanager_handle_ev_app_unsolicited_notify(&notify, line);
  }
  if (result != 0) err_msg("SIP : %d/%d : %s : Fail sending NOTIFY\n", line, call_id, fname);
}

// ---- barge and select ----

int sip_dm_shrl_handle_cc_b2bjoin(const cc_feature_t* message) {
  static const char fname[] = "sip_dm_shrl_handle_cc_b2bjoin";
  // A message without valid data counts as dealt with, so the call machine does not handle it
  // either.
  if (!message || !message->data_valid) return 1;
  uint16_t call_id = message->h.call_id;
  uint16_t line = message->h.line;
  sip_event_body_rec_t* body = new_softkey_body(message, "Join", fname);
  if (!body) return 1;
  rcc_softkeyeventmsg_t& softkey = body->u.rcc_request.softkeyeventmsg;
  if (const dm_dialog_t* record = find_by_call_id(dialog_list, call_id)) {
    ids_of_record(record, &softkey.dialogid);
  } else if (sip_ccb_rec_t* ccb = sip_sm_get_ccb_by_gsm_id(call_id)) {
    ids_of_ccb(ccb, &softkey.dialogid);
    ccb->pending_feature = CC_FEATURE_JOIN;
  } else if (!ids_preallocated(line, &softkey.dialogid)) {
    free_event_data(body);
    return 1;
  }
  uint16_t target = message->data.b2bjoin.join_target_call_id;
  // For the target the order is the other way round: the device's own calls come first.
  if (const sip_ccb_rec_t* ccb = sip_sm_get_ccb_by_gsm_id(target)) {
    ids_of_ccb(ccb, &softkey.joindialogid);
  } else if (const dm_dialog_t* record = find_by_call_id(dialog_list, target)) {
    ids_of_record(record, &softkey.joindialogid);
  } else {
    // The target is unknown, so no REFER is sent. The body is still ours and is released, and 0
    // leaves the message to the call machine.
    free_event_data(body);
    return 0;
  }
  send_refer(message, body, ++join_request_id, fname);
  return 1;
}

int sip_dm_shrl_handle_cc_select(const cc_feature_t* message) {
  static const char fname[] = "sip_dm_shrl_handle_cc_select";
  if (!message || !message->data_valid) return 1;
  uint16_t call_id = message->h.call_id;
  if (sip_sm_get_ccb_by_gsm_id(call_id)) return 0;  // our own call: the call machine selects it
  sip_event_body_rec_t* body =
      new_softkey_body(message, message->data.select.select ? "Select" : "Unselect", fname);
  if (!body) return 1;
  rcc_softkeyeventmsg_t& softkey = body->u.rcc_request.softkeyeventmsg;
  if (const dm_dialog_t* record = find_by_call_id(dialog_list, call_id)) {
    // Without a record for the call, the identifiers set aside for the line are used; if there are
    // none either, nothing is sent.
    ids_of_record(record, &softkey.dialogid);
  } else if (!ids_preallocated(message->h.line, &softkey.dialogid)) {
    free_event_data(body);
    return 1;
  }
  send_refer(message, body, ++select_request_id, fname);
  return 1;
}

void dm_refer_resp_ind(subs_app_msg_t* response) {
  if (!response) return;
  uint32_t status = response->u.subs_result.status;
  if (status < 200) return;  // the final answer ends it
  if (status != 200 && status != 202) {
    err_msg("SIP : %d/%d : %s : %x: REFER error response, code=%d\n", response->line, response->call_id,
            "dm_refer_resp_ind", response->sub_id, static_cast<int>(status));
  }
  // Runs after a final error as well as after success, since the request was made as a
  // subscription and has to be ended by its id.
  dm_subs_terminate(static_cast<int32_t>(response->sub_id));
}

// ---- lookups ----

boolean sip_dm_get_remote_dialog(uint16_t call_id, const char** call_id_text, const char** from_tag,
                                 const char** to_tag) {
  return lend_ids(find_by_call_id(dialog_list, call_id), call_id_text, from_tag, to_tag, call_id, "dialog",
                  "sip_dm_get_remote_dialog");
}

boolean sip_dm_get_hook_dialog(uint16_t call_id, const char** call_id_text, const char** from_tag,
                               const char** to_tag) {
  return lend_ids(find_by_call_id(hook_dialog_list, call_id), call_id_text, from_tag, to_tag, call_id,
                  "hook dialog", "sip_dm_get_hook_dialog");
}

// On success the caller owns the string. On failure the output is null, so an old pointer is not
// mistaken for a result.
boolean sip_dm_get_remote_dialog_string(uint16_t call_id, char** text) {
  if (!text) return FALSE;
  *text = nullptr;
  const char* sip_call_id = nullptr;
  const char* from_tag = nullptr;
  const char* to_tag = nullptr;
  if (!sip_dm_get_remote_dialog(call_id, &sip_call_id, &from_tag, &to_tag)) return FALSE;
  // 32 covers ";to-tag=" (8), ";from-tag=" (10) and the terminator, 19 in all.
  size_t size = strlen(sip_call_id) + strlen(from_tag) + strlen(to_tag) + 32;
  char* out = static_cast<char*>(zpr_malloc(size));
  if (!out) return FALSE;
  snprintf(out, size, "%s;to-tag=%s;from-tag=%s", sip_call_id, to_tag, from_tag);
  *text = out;
  return TRUE;
}

// Both outputs are set to 0 before the search, so a miss leaves defined values. The Call-ID has to
// match exactly, case included.
boolean dm_find_dialog_by_call_id(const char* sip_call_id, uint16_t* call_id, uint16_t* line) {
  if (call_id) *call_id = 0;
  if (line) *line = 0;
  if (!sip_call_id) return FALSE;
  // Hook dialogs are searched first, so a Call-ID held in both lists gives the hook record's call
  // id and line.
  for (dm_dialog_t* list : {hook_dialog_list, dialog_list}) {
    for (dm_dialog_t* d = list; d; d = d->next) {
      if (strcmp(d->sip_call_id, sip_call_id) == 0) {
        if (call_id) *call_id = d->call_id;
        if (line) *line = d->line;
        return TRUE;
      }
    }
  }
  return FALSE;
}
