// The GSM task: start-up, the queue loop with its command dispatch, timer expiries, and the
// CC-message entry into the call machines.

#include "sipstack/gsm/gsm_task.h"

#include <atomic>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/gsm/dcsm.h"
#include "sipstack/gsm/fim.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsm_cac.h"
#include "sipstack/gsm/fsmb2bcnf.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmshr.h"
#include "sipstack/gsm/fsmutil.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_apps.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/src-common/ccinit.h"

namespace {

// Set by the application task once the configuration is in place, cleared at shutdown; read
// by every task.
std::atomic<bool> gsm_initialized{false};
// Stays null until gsm_set_media_callback stores a function; a media timer that expires before
// then is dropped. It is atomic because the setter may run on a task other than the one that
// handles the expiry.
std::atomic<gsm_media_timer_callback_t> media_timer_callback{nullptr};

// The timers carry the call id in the user-data pointer itself, so nothing is dereferenced here.
// Only the low 16 bits count: 0x10005 gives call 5.
uint16_t call_id_of(const void* data) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(data) & 0xFFFF); }

// The calls' own subscriptions name the call (or the conference's reference) as request id.
uint16_t requester_of(const subs_app_msg_t* msg) { return static_cast<uint16_t>(msg->request_id); }

// A SUBSCRIBE that succeeded needs no action. The limit of 300 catches SIP failures as well as the
// manager's own statuses, so 202 passes silently while 486 and SUB_STATUS_SUBSCRIBE_FAILED (1060)
// both send the call a FEATURE_ACK of feature NONE.
void handle_feature_response(subs_app_msg_t* msg) {
  if (msg->u.subs_result.status >= 300) sub_send_feature_ack_none(requester_of(msg), msg->line);
}

// The request id is a conference reference here, not a call id, so it is first looked up to get
// the two calls. The command then decides which member of the record's union may be read.
void handle_b2bcnf(uint32_t command, subs_app_msg_t* msg) {
  static const char fname[] = "GSMTask";
  uint16_t call_id = 0;
  uint16_t other = 0;
  if (!fsmb2bcnf_get_sub_call_id_from_ccb(requester_of(msg), &call_id, &other)) {
    // The reference names no conference (gone, or never ours): nothing to tell.
    if (command == B2BCNF_SUB_NOTIFY && msg->u.notify_ind.event_data) {
      // The NOTIFY is still answered with 200 although no call wants it. The body belongs to the
      // receiver, so it is freed here, and the field is cleared so that the record does not keep a
      // pointer to freed memory.
      sub_int_notify_ack(static_cast<int32_t>(msg->sub_id), 200, msg->u.notify_ind.cseq);
      free_event_data(msg->u.notify_ind.event_data);
      msg->u.notify_ind.event_data = nullptr;
    }
    return;
  }
  switch (command) {
    case B2BCNF_SUB_RESPONSE: {
      if (GSMDebug) buginf("TOVAK-%s: %s: B2BCNF subs response\n", "GSM", fname);
      // Exactly these two codes count as success. Another 2xx such as 204, or a manager status
      // such as 1061, reaches the call as CC_CAUSE_ERROR.
      bool ok = msg->u.subs_result.status == 200 || msg->u.subs_result.status == 202;
      if (GSMDebug) {
        buginf(ok ? "TOVAK-%s: %s: B2BCNF subs response  = OK\n" : "TOVAK-%s: %s: B2BCNF subs response  = ERROR\n", "GSM",
               fname);
      }
      cc_int_feature_ack(CC_SRC_GSM, CC_SRC_GSM, call_id, msg->line, CC_FEATURE_B2BCONF, nullptr,
                         ok ? CC_CAUSE_OK : CC_CAUSE_ERROR);
      break;
    }
    case B2BCNF_SUB_NOTIFY:
      if (GSMDebug) buginf("TOVAK-%s: %s: B2BCNF subs notify\n", "GSM", fname);
      sub_process_feature_notify(call_id, msg, other, TRUE);
      break;
    // The caller passes three commands, so this branch is B2BCNF_SUB_TERMINATE. The end of the
    // subscription is presented to the call as a failed NOTIFY feature; the second call is not
    // told from here.
    default: {
      if (GSMDebug) buginf("TOVAK-%s: %s: B2BCNF subs terminate\n", "GSM", fname);
      cc_feature_data_t data = {};
      data.notify.subscription = CC_SUBSCRIPTIONS_REMOTECC;
      data.notify.method = 4;
      data.notify.failed = 1;
      data.notify.notified_feature = CC_FEATURE_B2BCONF;
      cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, 0, CC_FEATURE_NOTIFY, &data);
      break;
    }
  }
}

// A buffer that the loop releases after its command, unless the command kept it.
void release_buffer(void* buffer) {
  if (buffer) zprReleaseBuffer(buffer);
}

}  // namespace

void gsm_set_initialized() { gsm_initialized.store(true); }
boolean gsm_get_initialize_state() { return gsm_initialized.load(); }
void gsm_set_media_callback(gsm_media_timer_callback_t callback) { media_timer_callback.store(callback); }

boolean gsm_is_idle() { return lsm_is_phone_idle() && fsm_all_shrfcb_idle(); }

int gsm_send_msg(uint32_t command, void* buffer, uint16_t length) {
  return zprSendCommand(gsm_msgq, command, buffer, length, nullptr);
}

void* gsm_get_buffer(uint16_t length) { return zprGetBuffer(length); }

// Runs when the loop receives GSM_FAIL_FALLBACK_RSP. Unlike gsm_shutdown it leaves the initialized
// flag set, so CC messages are still accepted afterwards.
void gsm_reset() {
  dp_reset();
  lsm_reset();
  fsmutil_free_all_shown_calls_ci_map();
}

void gsm_shutdown() {
  // Cleared before any module stops, so that gsm_process_msg turns away CC messages while the
  // machines are being taken down.
  gsm_initialized.store(false);
  dp_shutdown();
  lsm_shutdown();
  fsm_shutdown();
  fim_shutdown();
  dcsm_shutdown();
}

int gsm_process_msg(uint32_t command, cc_msg_t* msg) {
  static const char fname[] = "gsm_process_msg";
  if (GSMDebug) buginf("TOVAK-%s: %s: cmd= 0x%x\n", "GSM", fname, command);
  if (command != CC_MSG && command != CC_MSG_INTERNAL) {
    if (GSMDebug) buginf("TOVAK-%s: %s: Unknown Cmd received: 0x%x\n", "GSM", fname, command);
    return 1;
  }
  if (!msg) return 1;
  // Before start-up completes and after shutdown the message is dropped. fim_free_event deals with
  // the message first, and the 1 returned makes the caller release the buffer; the other paths
  // that finish with a message follow the same two steps.
  if (!gsm_initialized.load()) {
    fim_free_event(msg);
    return 1;
  }
  // The message id is tested first because the feature member is meaningful only for a FEATURE
  // message. The two bandwidth results go straight to the admission code and never enter
  // fim_process_event.
  if (msg->h.msg_id == CC_MSG_FEATURE &&
      (msg->feature.feature_id == CC_FEATURE_CAC_FAILED || msg->feature.feature_id == CC_FEATURE_CAC_PASSED)) {
    if (msg->feature.feature_id == CC_FEATURE_CAC_FAILED) {
      fsm_cac_process_bw_failed_resp();
    } else {
      fsm_cac_process_bw_avail_resp();
    }
    if (GSMDebug) buginf("TOVAK-%s: %s: CAC Message Processed: 0x%x\n", "GSM", fname, command);
    fim_free_event(msg);
    return 1;
  }
  boolean done = fim_process_event(msg, FALSE);
  if (GSMDebug) buginf("TOVAK-%s: %s: Message Processed: 0x%x\n", "GSM", fname, command);
  // The message has been kept for later, so neither it nor its buffer may be freed here; the 0
  // tells the loop to leave the buffer alone.
  if (!done) return 0;
  fim_free_event(msg);
  return 1;
}

// The payload stays the caller's and is released after the return. What user_data means depends on
// the timer: some carry a call id, decoded by call_id_of, and the others pass the pointer on
// unchanged to their module.
void gsm_process_timer_expiration(void* payload) {
  static const char fname[] = "gsm_process_timer_expiration";
  auto* expiry = static_cast<zpr_timer_expiry_msg_rec_t*>(payload);
  if (!expiry) return;
  if (TMRDebug) buginf("TOVAK-%s: %s: Timer %s expired\n", "GSM", fname, expiry->timer_name ? expiry->timer_name : "");
  void* data = expiry->user_data;
  switch (expiry->application_timer_id) {
    case GSM_ERROR_ONHOOK_TIMER: fsmdef_error_onhook_timeout(call_id_of(data)); break;
    case GSM_AUTOANSWER_TIMER: fsmdef_auto_answer_timeout(call_id_of(data)); break;
    case GSM_DIAL_TIMEOUT_TIMER: dp_dial_timeout(data); break;
    case GSM_KPML_INTER_DIGIT_TIMER: kpml_inter_digit_timer_callback(data); break;
    // These two expiries need no action; they are listed so that they are not logged as unknown
    // timers.
    case GSM_KPML_CRITICAL_DIGIT_TIMER:
    case GSM_KPML_EXTRA_DIGIT_TIMER: break;
    case GSM_KPML_SUBSCRIPTION_TIMER: kpml_subscription_timer_callback(data); break;
    case GSM_RCC_STATE_TIMER: rcc_state_timer_callback(data); break;
    case GSM_TONE_TIMER:
    case GSM_CONTINUOUS_TONE_TIMER: lsm_tmr_tones_callback(data); break;
    case GSM_REQ_PENDING_TIMER:
    // The expiry becomes a feature message that is run through the machines at once instead of
    // being queued. For example, GSM_REQ_PENDING_TIMER with user data 7 gives
    // CC_FEATURE_REQPENDTMREXP for call 7.
    case GSM_RINGBACK_DELAY_TIMER: {
      uint32_t feature = expiry->application_timer_id == GSM_REQ_PENDING_TIMER ? CC_FEATURE_REQPENDTMREXP
                                                                                : CC_FEATURE_RINGBACKDELAYTMREXP;
      cc_msg_t* msg = fsmdef_feature_timer_timeout(feature, call_id_of(data));
      // The deferral machine never keeps these two features.
      if (msg && gsm_process_msg(CC_MSG_INTERNAL, msg) != 0) cc_free_msg(msg);
      break;
    }
    case GSM_REVERSION_TIMER: fsmdef_reversion_timeout(call_id_of(data)); break;
    case GSM_MEDIA_TIMER:
      // Loaded once into a local, so the pointer tested is the one called even if another task
      // replaces the callback in between.
      if (gsm_media_timer_callback_t callback = media_timer_callback.load()) callback(expiry);
      break;
    case GSM_CAC_FAILURE_TIMER: fsm_cac_process_bw_fail_timer(call_id_of(data)); break;
    case GSM_TONE_DURATION_TIMER: lsm_tone_duration_tmr_callback(data); break;
    default:
      err_msg("GSM : %s : unknown timer %d\n", fname, expiry->application_timer_id);
      break;
  }
}

boolean gsm_task_start(zprMsgQueue_t queue) {
  if (!queue) {
    err_msg("GSM : %s : invalid input, exiting\n", "GSMTask");
    return FALSE;
  }
  // Stored before the modules start, so that anything posted through gsm_send_msg from here on
  // reaches the queue the loop reads.
  if (gsm_msgq != queue) gsm_msgq = queue;
  lsm_init();
  fsm_init();
  fim_init();
  dcsm_init();
  cc_init();
  dp_init(queue);
  // The request-pending back-off draws from the machines' own random source, not rand().
  gsmsdp_cache_crypto_keys();
  return TRUE;
}

boolean gsm_task_handle(zpr_msg_header_rec_t* header, void* buffer) {
  static const char fname[] = "GSMTask";
  // Without a header there is no command to act on, but a buffer is still released and the
  // deferral machine still gets its turn.
  if (!header) {
    release_buffer(buffer);
    dcsm_process_jobs();
    return FALSE;
  }
  // Copied out first, because the header must not be read once it is released on the next line.
  const uint32_t command = header->command;
  zprReleaseSysHeader(header);
  bool unload = false;
  if (!buffer) {
    // DCSM_EV_READY and any other bare command: the deferral machine gets its turn below.
  } else if (command == CC_MSG || command == CC_MSG_INTERNAL) {
    // This is the one branch where the buffer can outlive the call: a result of 0 means it was
    // kept.
    if (gsm_process_msg(command, static_cast<cc_msg_t*>(buffer)) != 0) release_buffer(buffer);
  } else {
    // This view is valid only for the subscription commands; the other cases read the same buffer
    // as their own type.
    auto* sub = static_cast<subs_app_msg_t*>(buffer);
    switch (command) {
      case GSM_TIMER_EXPIRY: gsm_process_timer_expiration(buffer); break;
      case GSM_FAIL_FALLBACK_RSP: gsm_reset(); break;
      case SUB_FEATURE_RESPONSE: handle_feature_response(sub); break;
      case SUB_FEATURE_NOTIFY: sub_process_feature_notify(requester_of(sub), sub, 0, FALSE); break;
      case SUB_FEATURE_TERMINATE: break;
      case B2BCNF_SUB_RESPONSE:
      case B2BCNF_SUB_NOTIFY:
      case B2BCNF_SUB_TERMINATE: handle_b2bcnf(command, sub); break;
      // Only noted here, so that the buffer is released and the deferred jobs run before the loop
      // is told to end.
      case THREAD_UNLOAD: unload = true; break;
      case GSM_PREEMPT_CALL: {
        const auto* preempt = static_cast<const gsm_preempt_msg_t*>(buffer);
        fsmutil_process_preemption(preempt->call_id, preempt->wait);
        break;
      }
      default:
        // The ranges include both ends. A command that fits none is logged, and its buffer is
        // released like the others.
        if ((command >= GSM_RCC_FIRST && command <= GSM_RCC_LAST) || command == GSM_RCC_YOXA_RESP) {
          rcc_process_msg(command, buffer);
        } else if (command >= GSM_KPML_FIRST && command <= GSM_KPML_LAST) {
          kpml_process_msg(command, buffer);
        } else if (command >= GSM_DP_FIRST && command <= GSM_DP_LAST) {
          dp_process_msg(command, buffer);
        } else {
          err_msg("GSM : %s : Unknown message\n", fname);
        }
        break;
    }
    // Every command of this branch ends here, so a handler must not hold on to the buffer after it
    // returns.
    release_buffer(buffer);
  }
  dcsm_process_jobs();
  return unload ? TRUE : FALSE;
}

void gsm_task_stop() {
  if (g_DEFDebug) buginf("TOVAK-%s: %s: Unloading GSM and destroying GSM thread\n", "SIP_CC_INIT", "destroy_gsm_thread");
  gsm_shutdown();
}

void* GSMTask(void* argument) {
  zprMsgQueue_t queue = static_cast<zprMsgQueue_t>(argument);
  if (!queue) {
    err_msg("GSM : %s : invalid input, exiting\n", "GSMTask");
    return nullptr;
  }
  if (platThreadInit() != 0) return nullptr;
  zprAdjustRelativeThreadPriority(-1);
  // The result can be ignored: start-up fails only for a null queue, which was ruled out above.
  gsm_task_start(queue);
  for (;;) {
    // Reset on each pass, so that a wait that yields no message is seen as a null header and not
    // as the previous one, already released.
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(queue, 1, &header);
    if (gsm_task_handle(header, buffer)) break;
  }
  // The modules stop while the queue still exists; it is destroyed only after that, and the thread
  // exits last.
  gsm_task_stop();
  platThreadExit();
  zprDestroyMessageQueue(queue);
  zprExitThread(gsm_thread);
  return nullptr;
}
