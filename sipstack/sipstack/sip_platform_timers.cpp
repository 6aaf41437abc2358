// The SIP layer's timer tables, the retransmission store and the expiry callbacks.

#include "sipstack/sipstack/sip_platform_timers.h"

#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/ccinit.h"

// The tables below are indexed by the same numbers callers pass to the start and stop functions,
// and hold timer handles together with what an expiry needs: the destination and, for message
// timers, a copy of the text to send again. sip_platform_timers_init fills in the handles, the
// start and stop functions arm and cancel them, and sip_platform_timers_shutdown sets them back to
// null. With a null handle a start returns -1, while a stop with a valid index returns 0.
sip_msg_timer_rec_t sipPlatformUISMTimers[MAX_CCBS];
sip_msg_timer_rec_t sipPlatformUISMSubNotTimers[MAX_SCBS];
sip_expires_timer_rec_t sipPlatformUISMExpiresTimers[MAX_CCBS];
sip_expires_timer_rec_t sipPlatformUISMRegExpiresTimers[MAX_CCBS];
sip_expires_timer_rec_t sipPlatformUISMLocalExpiresTimers[MAX_CCBS];
// Indexed up to MAX_SUPERVISION_TIMERS, not MAX_CCBS, so its start and stop functions check
// against a different limit from their neighbours.
sip_supervision_timer_rec_t sipPlatformSupervisionTimers[MAX_SUPERVISION_TIMERS];

// Both pointers lead to functions that only post a command to the SIP task; the work itself is
// done when the task takes that command from its queue.
sip_timer_callback_fn callbackFunctionSubNot = sip_platform_subnot_msg_timer_callback;
sip_timer_callback_fn callbackFunctionPeriodic = sip_platform_subnot_periodic_timer_callback;

namespace {

zprTimer_t sipPlatformSubNotPeriodicTimer;
// 1 from a successful start until a stop, init or shutdown. Expiry does not clear it, so it means
// "started and not stopped since" rather than "still running".
uint8_t periodic_armed;
zprTimer_t sipPlatformRegAllFailedTimer;
zprTimer_t sipPlatformStandbyKeepaliveTimer;
zprTimer_t sipPlatformUnRegistrationTimer;
zprTimer_t sipPlatformNotifyTimer;
zprTimer_t sipPassThroughTimer;
// False until sip_platform_msg_timers_init has run once, which makes that first run skip the
// cancels. Shutdown sets it back, so the next run counts as a first one again.
bool msg_timers_initialised = false;

// The value of sip_msgq is handed over here, at creation, so the queue has to be stored there
// before sip_platform_timers_init runs.
zprTimer_t create(const char* name, uint16_t id) { return zprCreateTimer(name, id, SIP_TMR_EXPIRED, sip_msgq); }

// Packs the index into the pointer value itself: index 3 becomes the address 3, with no memory
// behind it, so the receiver must convert it back and never dereference it. Timers of one table
// share name and id, and this value is what tells their entries apart.
void* index_data(int index) { return reinterpret_cast<void*>(static_cast<intptr_t>(index)); }

// The limit is exclusive: with a limit of 4, indexes 0 to 3 pass, while -1 and 4 are logged and
// refused.
bool index_ok(int index, int limit, const char* fname) {
  if (index >= 0 && index < limit) return true;
  err_msg("TOVAK-LINE_NUM: %s: Error: Line number (%d) is invalid\n", fname, index);
  return false;
}

// A timer that was never created or is already destroyed counts as cancelled, so stop functions
// can be called before init and after shutdown.
int cancel(zprTimer_t timer, const char* fname) {
  if (!timer) return 0;
  if (zprCancelTimer(timer) != 0) {
    err_msg("SIP : %s : zprCancelTimer failed\n", fname);
    return -1;
  }
  return 0;
}

// Starts one of the single timers, cancelling it first.
int start_single(zprTimer_t timer, uint32_t ms, void* data, const char* fname) {
  // Unlike cancel, a missing timer is an error here, because the caller would otherwise wait for
  // an expiry that cannot come.
  if (!timer) return -1;
  if (cancel(timer, fname) != 0) return -1;
  if (zprStartTimer(timer, ms, data) != 0) {
    err_msg("SIP : %s : %s failed\n", fname, "zprStartTimer");
    return -1;
  }
  return 0;
}

// Takes the handle by reference so that the table entry itself becomes null. A second shutdown
// then skips it, and so does a shutdown after an init that stopped half way. The result of the
// cancel is ignored since the timer goes away anyway.
void destroy(zprTimer_t& timer) {
  if (!timer) return;
  zprCancelTimer(timer);
  zprDestroyTimer(timer);
  timer = nullptr;
}

// Keeps a copy of message in the record, unless message already is the kept copy.
bool store_copy(sip_msg_timer_rec_t& record, const char* message, int length) {
  // On a restart with the kept copy, freeing first would destroy the text about to be copied. The
  // buffer and its stored length stay as they are. Only the exact start of the buffer is
  // recognised, so message must otherwise lie outside it.
  if (message == record.message_buffer) return true;
  zpr_free(record.message_buffer);
  // One byte more than length for the NUL: a message of 5 bytes takes 6, with the NUL at offset 5.
  // message_buffer_len keeps the 5.
  record.message_buffer = static_cast<char*>(zpr_malloc(static_cast<size_t>(length) + 1));
  if (!record.message_buffer) {
    // The old copy is already gone at this point, so the length is cleared to match the null
    // buffer.
    record.message_buffer_len = 0;
    return false;
  }
  memcpy(record.message_buffer, message, static_cast<size_t>(length));
  record.message_buffer[length] = '\0';
  record.message_buffer_len = length;
  return true;
}

// Sends the pointer's value, not what it points to. If data is a record's address, that record
// must therefore still exist when the SIP task handles the command.
void post_word(uint32_t command, void* data, const char* fname) {
  // The data word may be a record's address: it travels at full pointer width.
  void* buffer = SIPTaskGetBuffer(sizeof(uintptr_t));
  if (!buffer) {
    err_msg("TOVAK-SYS_BUF: %s: Error: IRXLstGet() failed\n", fname);
    return;
  }
  uintptr_t word = reinterpret_cast<uintptr_t>(data);
  memcpy(buffer, &word, sizeof(word));
  if (SIPTaskSendMsg(command, buffer, sizeof(uintptr_t), nullptr) != 0) {
    // A message that was not sent still belongs to this function; after a successful send the
    // buffer is no longer touched here.
    zprReleaseBuffer(buffer);
    err_msg("SIP : %s : Send msg failed.\n", fname);
  }
}

}  // namespace

// Returns -1 at the first failure it checks for and leaves the timers created so far in place;
// sip_platform_timers_shutdown can release them, as it skips null handles. Existing handles are
// overwritten without being destroyed, so a repeated init needs a shutdown before it.
int sip_platform_timers_init() {
  static const char fname[] = "sip_platform_timers_init";
  for (int i = 0; i < MAX_CCBS; ++i) {
    sipPlatformUISMTimers[i].timer = create("sipMsg", SIP_MSG_TIMER);
    sipPlatformUISMTimers[i].reg_timer = create("sipRegTimeout", SIP_REG_TIMEOUT_TIMER);
    sipPlatformUISMExpiresTimers[i].timer = create("sipExp", SIP_EXPIRES_TIMER);
    sipPlatformUISMRegExpiresTimers[i].timer = create("sipRegExp", SIP_REG_EXPIRES_TIMER);
    sipPlatformUISMLocalExpiresTimers[i].timer = create("sipLocalExp", SIP_LOCAL_EXPIRES_TIMER);
    if (!sipPlatformUISMTimers[i].timer || !sipPlatformUISMTimers[i].reg_timer ||
        !sipPlatformUISMExpiresTimers[i].timer || !sipPlatformUISMRegExpiresTimers[i].timer ||
        !sipPlatformUISMLocalExpiresTimers[i].timer) {
      err_msg("SIP : %s : Failed to create one or more UISM timers: %d\n", fname, i);
      return -1;
    }
  }
  for (auto& record : sipPlatformSupervisionTimers) record.timer = create("sipSupervision", SIP_SUPERVISION_TIMER);
  for (int i = 0; i < MAX_SCBS; ++i) {
    sipPlatformUISMSubNotTimers[i].timer = create("sipSubNot", SIP_SUBNOT_TIMER);
    if (!sipPlatformUISMSubNotTimers[i].timer) {
      err_msg("SIP : %s : Failed to create Sub/Not UISM timers: %d\n", fname, i);
      return -1;
    }
  }
  struct {
    zprTimer_t* timer;
    const char* name;
    uint16_t id;
    // Format for err_msg, called with the function name and then the id: %s has to come first, and
    // %d may follow or be left out.
    const char* failure;
  } singles[] = {
      {&sipPlatformSubNotPeriodicTimer, "sipSubNotPeriodic", SIP_SUBNOT_PERIODIC_TIMER,
       "SIP : %s : Failed to create supervision timer: %d\n"},
      {&sipPlatformRegAllFailedTimer, "sipRegAllFailed", SIP_REG_ALL_FAIL_TIMER, "SIP : %s : Failed to create timer: %d\n"},
      {&sipPlatformStandbyKeepaliveTimer, "sipStandbyKeepalive", SIP_KEEPALIVE_TIMER,
       "SIP : %s : Failed to create timer: %d\n"},
      {&sipPlatformUnRegistrationTimer, "sipUnregistration", SIP_UNREGISTRATION_TIMER,
       "SIP : %s : Failed to create timer: %d\n"},
      {&sipPlatformNotifyTimer, "sipNotify", SIP_NOTIFY_TIMER, "SIP : %s : Failed to create timer: %d\n"},
      {&sipPassThroughTimer, "sipPassThrough", SIP_PASSTHROUGH_TIMER, "%s: failed to create sip PassThrough timer\n"},
  };
  for (auto& single : singles) {
    *single.timer = create(single.name, single.id);
    if (!*single.timer) {
      err_msg(single.failure, fname, single.id);
      return -1;
    }
  }
  periodic_armed = 0;
  return 0;
}

// Returns the message records to their empty state but keeps their timers, so it can be repeated
// between init and shutdown without creating timers again. A failed cancel is only logged and the
// record is cleared all the same.
void sip_platform_msg_timers_init() {
  for (auto& record : sipPlatformUISMTimers) {
    if (msg_timers_initialised) {
      if (record.timer && zprCancelTimer(record.timer) != 0) buginf("sip_platform_msg_timers_init: cancel failed\n");
      if (record.reg_timer && zprCancelTimer(record.reg_timer) != 0) buginf("sip_platform_msg_timers_init: cancel failed\n");
    }
    // Has to come before the memset, which wipes the only pointer to the copy.
    zpr_free(record.message_buffer);
    // The handles are carried across the memset; without this the timers would be lost and could
    // be neither started nor destroyed.
    zprTimer_t timer = record.timer;
    zprTimer_t reg_timer = record.reg_timer;
    memset(&record, 0, sizeof(record));
    record.timer = timer;
    record.reg_timer = reg_timer;
  }
  msg_timers_initialised = true;
}

// Releases the timers and the kept messages. Destinations and message types stay in the records,
// but the next start overwrites them.
void sip_platform_timers_shutdown() {
  notice_msg("SIP : %s : Destroying sip platform timers...\n", "sip_platform_timers_shutdown");
  for (int i = 0; i < MAX_CCBS; ++i) {
    sip_msg_timer_rec_t& record = sipPlatformUISMTimers[i];
    destroy(record.timer);
    destroy(record.reg_timer);
    zpr_free(record.message_buffer);
    record.message_buffer = nullptr;
    record.message_buffer_len = 0;
    record.outstanding = 0;
    destroy(sipPlatformUISMExpiresTimers[i].timer);
    destroy(sipPlatformUISMRegExpiresTimers[i].timer);
    destroy(sipPlatformUISMLocalExpiresTimers[i].timer);
  }
  for (auto& record : sipPlatformSupervisionTimers) destroy(record.timer);
  for (auto& record : sipPlatformUISMSubNotTimers) {
    zpr_free(record.message_buffer);
    record.message_buffer = nullptr;
    record.message_buffer_len = 0;
    destroy(record.timer);
  }
  destroy(sipPlatformSubNotPeriodicTimer);
  periodic_armed = 0;
  destroy(sipPlatformRegAllFailedTimer);
  destroy(sipPlatformStandbyKeepaliveTimer);
  destroy(sipPlatformUnRegistrationTimer);
  destroy(sipPlatformNotifyTimer);
  destroy(sipPassThroughTimer);
  msg_timers_initialised = false;
}

// Keeps a copy of the message with its destination and starts one of the record's two timers. A
// refused argument or a failed cancel returns before the stored message and destination change. If
// the timer cannot be started the copy is freed, so a caller that passed the kept copy itself must
// not use that pointer after -1.
int sip_platform_msg_timer_start(uint32_t ms, void* data, int index, const char* message, int length, int type,
                                 const zpr_ip_addr_t* ip, uint16_t port, boolean registration) {
  static const char fname[] = "sip_platform_msg_timer_start";
  if (!index_ok(index, MAX_CCBS, fname)) return -1;
  if (length > SIP_MSG_TIMER_MAX || length < 0 || !message) {
    err_msg("TOVAK-MSG_BUF: %s: Error: Args Check: message buffer length (%d) too big.\n", fname, length);
    return -1;
  }
  sip_msg_timer_rec_t& record = sipPlatformUISMTimers[index];
  // Both timers are cancelled whichever one is to start, because they share one message buffer and
  // one outstanding flag; the other must not expire against the new message.
  if (cancel(record.timer, fname) != 0 || cancel(record.reg_timer, fname) != 0) return -1;
  if (!store_copy(record, message, length)) return -1;
  record.message_type = type;
  // The address is copied, so the caller's may go out of scope. A null address is stored as
  // ip_addr_invalid.
  record.ipaddr = ip ? *ip : ip_addr_invalid;
  record.port = port;
  zprTimer_t timer = registration ? record.reg_timer : record.timer;
  if (!timer || zprStartTimer(timer, ms, data) != 0) {
    buginf("SIP : %s : zprStartTimer failed\n", fname);
    zpr_free(record.message_buffer);
    record.message_buffer = nullptr;
    record.message_buffer_len = 0;
    return -1;
  }
  // Set only once the timer runs, as sip_platform_msg_timer_messageType_get relies on it to decide
  // whether message_type counts.
  record.outstanding = 1;
  return 0;
}

// The kept text can be handed back to sip_platform_msg_timer_start, where store_copy recognises
// it. The outstanding flag drops only if both cancels succeed.
void sip_platform_msg_timer_stop(int index) {
  static const char fname[] = "sip_platform_msg_timer_stop";
  if (!index_ok(index, MAX_CCBS, fname)) return;
  sip_msg_timer_rec_t& record = sipPlatformUISMTimers[index];
  // The kept message stays for a later restart.
  if (cancel(record.timer, fname) == 0 && cancel(record.reg_timer, fname) == 0) record.outstanding = 0;
}

boolean sip_platform_msg_timer_outstanding_get(int index) {
  return index >= 0 && index < MAX_CCBS && sipPlatformUISMTimers[index].outstanding;
}

// Changes the flag alone: the timer keeps its state and the message is kept. An index out of range
// is ignored without a log line.
void sip_platform_msg_timer_outstanding_set(int index, boolean value) {
  if (index >= 0 && index < MAX_CCBS) sipPlatformUISMTimers[index].outstanding = value ? 1 : 0;
}

int sip_platform_msg_timer_messageType_get(int index) {
  // 116 is returned both for an index out of range and for a record with nothing outstanding, so
  // the caller cannot tell the two apart.
  if (index < 0 || index > MAX_CCBS - 1) return 116;
  const sip_msg_timer_rec_t& record = sipPlatformUISMTimers[index];
  return record.outstanding ? record.message_type : 116;
}

// Redirects the stored destination while the timer runs on undisturbed; neither the kept message
// nor the remaining time changes.
int sip_platform_msg_timer_update_destination(int index, const zpr_ip_addr_t* ip, uint16_t port) {
  if (!index_ok(index, MAX_CCBS, "sip_platform_msg_timer_update_destination")) return -1;
  sipPlatformUISMTimers[index].ipaddr = ip ? *ip : ip_addr_invalid;
  sipPlatformUISMTimers[index].port = port;
  return 0;
}

int sip_platform_expires_timer_start(uint32_t ms, int index, const zpr_ip_addr_t* ip, uint16_t port) {
  static const char fname[] = "sip_platform_expires_timer_start";
  if (!index_ok(index, MAX_CCBS, fname)) return -1;
  sip_expires_timer_rec_t& record = sipPlatformUISMExpiresTimers[index];
  // Stored before the start, so the new destination remains in the record even when start_single
  // returns -1.
  record.ipaddr = ip ? *ip : ip_addr_invalid;
  record.port = port;
  return start_single(record.timer, ms, index_data(index), fname);
}

int sip_platform_expires_timer_stop(int index) {
  static const char fname[] = "sip_platform_expires_timer_stop";
  if (!index_ok(index, MAX_CCBS, fname)) return -1;
  return cancel(sipPlatformUISMExpiresTimers[index].timer, fname);
}

// Works as sip_platform_expires_timer_start does but on its own table, so both timers can run for
// the same index at once.
int sip_platform_localexpires_timer_start(uint32_t ms, int index, const zpr_ip_addr_t* ip, uint16_t port) {
  static const char fname[] = "sip_platform_localexpires_timer_start";
  if (!index_ok(index, MAX_CCBS, fname)) return -1;
  sip_expires_timer_rec_t& record = sipPlatformUISMLocalExpiresTimers[index];
  record.ipaddr = ip ? *ip : ip_addr_invalid;
  record.port = port;
  return start_single(record.timer, ms, index_data(index), fname);
}

int sip_platform_localexpires_timer_stop(int index) {
  static const char fname[] = "sip_platform_localexpires_timer_stop";
  if (!index_ok(index, MAX_CCBS, fname)) return -1;
  return cancel(sipPlatformUISMLocalExpiresTimers[index].timer, fname);
}

// Only the index travels with this timer; no destination is stored, unlike for the other two
// expires timers.
int sip_platform_register_expires_timer_start(uint32_t ms, int index) {
  static const char fname[] = "sip_platform_register_expires_timer_start";
  if (!index_ok(index, MAX_CCBS, fname)) return -1;
  return start_single(sipPlatformUISMRegExpiresTimers[index].timer, ms, index_data(index), fname);
}

int sip_platform_register_expires_timer_stop(int index) {
  static const char fname[] = "sip_platform_register_expires_timer_stop";
  if (!index_ok(index, MAX_CCBS, fname)) return -1;
  return cancel(sipPlatformUISMRegExpiresTimers[index].timer, fname);
}

int sip_platform_supervision_disconnect_timer_start(uint32_t ms, int index) {
  static const char fname[] = "sip_platform_supervision_disconnect_timer_start";
  if (!index_ok(index, MAX_SUPERVISION_TIMERS, fname)) return -1;
  return start_single(sipPlatformSupervisionTimers[index].timer, ms, index_data(index), fname);
}

int sip_platform_supervision_disconnect_timer_stop(int index) {
  static const char fname[] = "sip_platform_supervision_disconnect_timer_stop";
  if (index < 0 || index >= MAX_SUPERVISION_TIMERS) {
    buginf("TOVAK-LINE_NUM: %s: Error: Line number (%d) is invalid\n", fname, index);
    return -1;
  }
  return cancel(sipPlatformSupervisionTimers[index].timer, fname);
}

// Works on a record the caller supplies, so there is no index to check, and it leaves the
// outstanding flag alone. A failed cancel is logged and the start goes on, where
// sip_platform_msg_timer_start would give up.
int sip_platform_msg_timer_subnot_start(uint32_t ms, sip_msg_timer_rec_t* record, void* data, const char* message,
                                        int length, int type, const zpr_ip_addr_t* ip, uint16_t port) {
  static const char fname[] = "sip_platform_msg_timer_subnot_start";
  if (!record || !message) return -1;
  if (record->timer && zprCancelTimer(record->timer) != 0) buginf("SIP : %s : cancel failed\n", fname);
  // The earlier timer has been cancelled by now, so a refused length still ends the previous run,
  // though its message stays in the record.
  if (length > SIP_SUBNOT_TIMER_MAX || length < 0) {
    err_msg("TOVAK-MSG_BUF: %s: Error: Args Check: message buffer length (%d) too big.\n", fname, length);
    return -1;
  }
  if (!store_copy(*record, message, length)) return -1;
  record->message_type = type;
  record->ipaddr = ip ? *ip : ip_addr_invalid;
  record->port = port;
  if (!record->timer || zprStartTimer(record->timer, ms, data) != 0) {
    err_msg("SIP : %s : %s failed\n", fname, "zprStartTimer");
    zpr_free(record->message_buffer);
    record->message_buffer = nullptr;
    record->message_buffer_len = 0;
    return -1;
  }
  return 0;
}

// Frees the kept message, unlike sip_platform_msg_timer_stop, so a later start needs the text from
// the caller again. The message goes even when the cancel fails and -1 is returned.
int sip_platform_msg_timer_subnot_stop(sip_msg_timer_rec_t* record) {
  if (!record) return -1;
  zpr_free(record->message_buffer);
  record->message_buffer = nullptr;
  record->message_buffer_len = 0;
  if (!record->timer) return 0;
  int result = zprCancelTimer(record->timer);
  if (result != 0) buginf("SIP : %s : cancel failed\n", "sip_platform_msg_timer_subnot_stop");
  return result == 0 ? 0 : -1;
}

int sip_platform_pass_through_timer_start(uint32_t seconds) {
  // Callers give seconds while the timer takes milliseconds: 30 becomes 30000. The product is 32
  // bits wide, so 4294967 seconds is the largest value that fits.
  return start_single(sipPassThroughTimer, seconds * 1000u, nullptr, "sip_platform_pass_through_timer_start");
}
int sip_platform_pass_through_timer_stop() { return cancel(sipPassThroughTimer, "sip_platform_pass_through_timer_stop"); }
int sip_platform_notify_timer_start(uint32_t ms) {
  return start_single(sipPlatformNotifyTimer, ms, nullptr, "sip_platform_notify_timer_start");
}
int sip_platform_notify_timer_stop() { return cancel(sipPlatformNotifyTimer, "sip_platform_notify_timer_stop"); }
int sip_platform_unregistration_timer_start(uint32_t ms, uint8_t data) {
  // The byte is widened into the pointer value, as index_data does for an index, so there is no
  // storage to keep alive until expiry.
  return start_single(sipPlatformUnRegistrationTimer, ms, reinterpret_cast<void*>(static_cast<uintptr_t>(data)),
                      "sip_platform_unregistration_timer_start");
}
int sip_platform_unregistration_timer_stop() {
  return cancel(sipPlatformUnRegistrationTimer, "sip_platform_unregistration_timer_stop");
}
int sip_platform_standby_keepalive_timer_start(uint32_t ms) {
  return start_single(sipPlatformStandbyKeepaliveTimer, ms, nullptr, "sip_platform_standby_keepalive_timer_start");
}
int sip_platform_standby_keepalive_timer_stop() {
  return cancel(sipPlatformStandbyKeepaliveTimer, "sip_platform_standby_keepalive_timer_stop");
}
int sip_platform_reg_all_fail_timer_start(uint32_t ms) {
  return start_single(sipPlatformRegAllFailedTimer, ms, nullptr, "sip_platform_reg_all_fail_timer_start");
}
int sip_platform_reg_all_fail_timer_stop() {
  return cancel(sipPlatformRegAllFailedTimer, "sip_platform_reg_all_fail_timer_stop");
}

int sip_platform_subnot_periodic_timer_start(uint32_t ms) {
  static const char fname[] = "sip_platform_subnot_periodic_timer_start";
  if (!sipPlatformSubNotPeriodicTimer) return -1;
  // Cancels only a timer that was started before. The flag may outlive an expiry, in which case
  // this cancel meets a timer that is no longer running.
  if (periodic_armed && cancel(sipPlatformSubNotPeriodicTimer, fname) != 0) return -1;
  if (zprStartTimer(sipPlatformSubNotPeriodicTimer, ms, nullptr) != 0) {
    err_msg("SIP : %s : %s failed\n", fname, "zprStartTimer");
    return -1;
  }
  periodic_armed = 1;
  return 0;
}

int sip_platform_subnot_periodic_timer_stop() {
  // Stopping a timer that was never started, or stopping it twice, succeeds without touching the
  // timer.
  if (!sipPlatformSubNotPeriodicTimer || !periodic_armed) return 0;
  // On a failed cancel the flag stays set, so a later stop or start tries the cancel again.
  if (cancel(sipPlatformSubNotPeriodicTimer, "sip_platform_subnot_periodic_timer_stop") != 0) return -1;
  periodic_armed = 0;
  return 0;
}

// Passes data on unchanged as the command's word; the second shutdown phase runs when the task
// handles the command, not inside this callback.
void sip_platform_unregistration_callback(void* data) {
  post_word(SIP_TMR_SHUTDOWN_PHASE2, data, "sip_platform_unregistration_callback");
}

void sip_platform_subnot_periodic_timer_callback(void* data) {
  post_word(SIP_TMR_SUB_PERIODIC, data, "sip_platform_subnot_periodic_timer_callback");
}

void sip_platform_subnot_msg_timer_callback(void* data) {
  post_word(SIP_TMR_SUB_RETRY, data, "sip_platform_subnot_msg_timer_callback");
}

// Opens post_word to other files, with the command chosen by the caller. Nothing is returned, so a
// lost post shows only in the log.
void sip_platform_post_timer(uint32_t command, void* data) { post_word(command, data, "sip_platform_post_timer"); }
