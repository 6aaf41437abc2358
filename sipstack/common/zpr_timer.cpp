// One-shot timers on a delta list, driven by one 10 ms tick thread.

#include "sipstack/common/zpr_timer.h"

#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_mutex.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/common/zpr_timer_internal.h"

struct zpr_timer_node_s {
  int32_t ticks;  // relative to the previous node's expiry (the head's: to now)
  std::atomic<bool> active;
  zpr_timer_handle_rec_t* timer;
  zpr_timer_node_s* previous;
  zpr_timer_node_s* next;
};

namespace {

constexpr uint32_t kTickMs = 10;

zprMutex_t timerMutex = nullptr;  // guards the list, every node and the timers' user data
zpr_timer_node_t* timerListHead = nullptr;
pthread_t linuxTimerThreadId;
bool tick_thread_started = false;
std::atomic<bool> tick_running{false};
std::atomic<bool> manual_clock{false};
std::atomic<uint32_t> timer_id_counter{0};

void reset_node(zpr_timer_node_t* node) {
  node->ticks = -1;
  node->active.store(false);
  node->previous = node->next = nullptr;
}

// Removes the timer from the list; timerMutex is held.
int remove_timer(zprTimer_t timer) {
  static const char fname[] = "zprRemoveTimer";
  zpr_timer_node_t* node = timer->node;
  if (!node) {
    err_msg("%s - Timer not initialized.\n", fname);
    errno = EINVAL;
    return 1;
  }
  zpr_timer_node_t* cursor = timerListHead;
  while (cursor && cursor->timer->id != timer->id) cursor = cursor->next;
  if (!cursor) {
    if (node->previous || node->next) {
      err_msg("%s - Timer %s marked as active, but was not found on the timer list.\n", fname,
              timer->name ? timer->name : "");
    }
    reset_node(node);
    timer->user_data = nullptr;
    return 0;
  }
  if (node->next) node->next->ticks += node->ticks;  // later timers keep their absolute time
  if (node->previous) node->previous->next = node->next; else timerListHead = node->next;
  if (node->next) node->next->previous = node->previous;
  reset_node(node);
  timer->user_data = nullptr;
  return 0;
}

// Sends the expiry of the head timer; timerMutex is held.
void send_expiry(zprTimer_t timer) {
  static const char fname[] = "linuxTimerTick";
  auto* payload = static_cast<zpr_timer_expiry_msg_rec_t*>(zprGetBuffer(sizeof(zpr_timer_expiry_msg_rec_t)));
  if (!payload) {
    err_msg("%s - Call to zprGetBuffer failed\n", fname);
    err_msg("%s - Unable to send timer %s expiration msg\n", fname, timer->name ? timer->name : "");
    return;
  }
  payload->timer_name = timer->name;
  payload->application_timer_id = timer->application_timer_id;
  payload->user_data = timer->user_data;
  zpr_msg_header_rec_t* header = zprGetSysHeader(payload);
  if (!header) {
    err_msg("%s - Call to zprGetSysHeader failed\n", fname);
    err_msg("%s - Unable to send timer %s expiration msg\n", fname, timer->name ? timer->name : "");
    zprReleaseBuffer(payload);
    return;
  }
  fillInSysHeader(header, timer->expiry_command, sizeof(zpr_timer_expiry_msg_rec_t), payload);
  if (zprSendMessage(timer->queue, payload, &header) != 0) {
    err_msg("%s - Call to zprSendMessage failed\n", fname);
    err_msg("%s - Unable to send timer %s expiration msg\n", fname, timer->name ? timer->name : "");
    zprReleaseSysHeader(header);
    zprReleaseBuffer(payload);
  }
}

void tick_once() {
  if (!timerMutex) return;
  zprGetMutex(timerMutex);
  if (timerListHead) timerListHead->ticks -= 1;
  while (timerListHead && timerListHead->ticks < 1) {
    zprTimer_t timer = timerListHead->timer;
    send_expiry(timer);
    remove_timer(timer);
  }
  zprReleaseMutex(timerMutex);
}

void* linuxTimerTick(void*) {
  pthread_setname_np(pthread_self(), "zpr timer tick");
  zprAdjustRelativeThreadPriority(3);
  while (tick_running.load()) {
    struct timespec pause = {0, static_cast<long>(kTickMs) * 1000000L};
    clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);
    if (!tick_running.load()) break;
    if (!manual_clock.load()) tick_once();
  }
  return nullptr;
}

bool check_timer(zprTimer_t timer, const char* fname) {
  if (!timer) {
    err_msg("%s - NULL pointer passed in.\n", fname);
    errno = EINVAL;
    return false;
  }
  if (!timer->node) {
    err_msg("%s - Timer %s not initialized.\n", fname, timer->name ? timer->name : "");
    errno = EINVAL;
    return false;
  }
  if (!timerMutex) {
    err_msg("%s - Timer service not running for timer %s.\n", fname, timer->name ? timer->name : "");
    errno = EINVAL;
    return false;
  }
  return true;
}

}  // namespace

int zpr_timer_pre_init() {
  static const char fname[] = "zpr_timer_pre_init";
  if (!timerMutex) {
    timerMutex = zprCreateMutex("timerMutex");
    if (!timerMutex) {
      err_msg("%s: Timer Mutex init failure %d\n", fname, errno);
      return 1;
    }
  }
  if (!tick_thread_started) {
    tick_running.store(true);
    int rc = pthread_create(&linuxTimerThreadId, nullptr, linuxTimerTick, nullptr);
    if (rc != 0) {
      tick_running.store(false);
      err_msg("%s: Failed to create Timer Tick Thread: %d\n", fname, rc);
      return 1;
    }
    tick_thread_started = true;
  }
  return 0;
}

void zpr_timer_de_init() {
  // The tick thread ends after its current sleep; the mutex goes only after it has ended.
  if (tick_thread_started) {
    tick_running.store(false);
    pthread_join(linuxTimerThreadId, nullptr);
    tick_thread_started = false;
  }
  if (timerMutex) {
    zprGetMutex(timerMutex);
    // Timers still running are stopped, so that they can start again once the service is back.
    while (timerListHead) {
      zpr_timer_node_t* node = timerListHead;
      timerListHead = node->next;
      node->timer->user_data = nullptr;
      reset_node(node);
    }
    zprReleaseMutex(timerMutex);
    zprDestroyMutex(timerMutex);
    timerMutex = nullptr;
  }
}

zprTimer_t zprCreateTimer(const char* name, uint16_t application_timer_id, uint16_t expiry_command,
                          zprMsgQueue_t queue) {
  static const char fname[] = "zprCreateTimer";
  if (!queue) {
    err_msg("%s - Callback msg queue for timer %s is NULL.\n", fname, name ? name : "");
    return nullptr;
  }
  zprTimer_t timer = static_cast<zprTimer_t>(zpr_calloc(1, sizeof(zpr_timer_handle_rec_t)));
  void* node_memory = zpr_calloc(1, sizeof(zpr_timer_node_t));
  if (!timer || !node_memory) {
    err_msg("%s - Malloc for timer %s failed.\n", fname, name ? name : "");
    zpr_free(timer);
    zpr_free(node_memory);
    errno = ENOMEM;
    return nullptr;
  }
  zpr_timer_node_t* node = new (node_memory) zpr_timer_node_t();
  reset_node(node);
  node->timer = timer;
  timer->name = name;
  timer->id = timer_id_counter.fetch_add(1) + 1;
  timer->queue = queue;
  timer->application_timer_id = application_timer_id;
  timer->expiry_command = expiry_command;
  timer->node = node;
  return timer;
}

int zprStartTimer(zprTimer_t timer, uint32_t duration_ms, void* user_data) {
  static const char fname[] = "zprStartTimer";
  if (!check_timer(timer, fname)) return 1;
  zprGetMutex(timerMutex);
  zpr_timer_node_t* node = timer->node;
  if (node->active.load()) {
    zprReleaseMutex(timerMutex);
    err_msg("%s - Timer %s is already active.\n", fname, timer->name ? timer->name : "");
    errno = EAGAIN;
    return 1;
  }
  int32_t ticks = static_cast<int32_t>(duration_ms / kTickMs);
  timer->user_data = user_data;
  zpr_timer_node_t* previous = nullptr;
  zpr_timer_node_t* cursor = timerListHead;
  while (cursor && ticks >= cursor->ticks) {
    ticks -= cursor->ticks;
    previous = cursor;
    cursor = cursor->next;
  }
  if (cursor) cursor->ticks -= ticks;
  node->ticks = ticks;
  node->previous = previous;
  node->next = cursor;
  if (previous) previous->next = node; else timerListHead = node;
  if (cursor) cursor->previous = node;
  node->active.store(true);
  zprReleaseMutex(timerMutex);
  return 0;
}

int zprCancelTimer(zprTimer_t timer) {
  static const char fname[] = "zprCancelTimer";
  if (!check_timer(timer, fname)) return 1;
  zprGetMutex(timerMutex);
  int result = 0;
  if (timer->node->active.load()) {
    if (zprInfo) buginf("%s: cancelling timer %s\n", fname, timer->name ? timer->name : "");
    result = remove_timer(timer);
  }
  zprReleaseMutex(timerMutex);
  return result;
}

boolean zprIsTimerRunning(zprTimer_t timer) {
  if (!timer || !timer->node) return FALSE;
  return timer->node->active.load();
}

int zprUpdateTimer(zprTimer_t timer, uint32_t duration_ms) {
  static const char fname[] = "zprUpdateTimer";
  if (!check_timer(timer, fname)) return 1;
  zprGetMutex(timerMutex);
  void* data = timer->user_data;
  zprReleaseMutex(timerMutex);
  if (zprCancelTimer(timer) != 0) {
    err_msg("%s - Failed to cancel timer %s\n", fname, timer->name ? timer->name : "");
    return 1;
  }
  if (zprStartTimer(timer, duration_ms, data) != 0) {
    err_msg("%s - Failed to start timer %s\n", fname, timer->name ? timer->name : "");
    return 1;
  }
  return 0;
}

int zprDestroyTimer(zprTimer_t timer) {
  static const char fname[] = "zprDestroyTimer";
  if (!timer) {
    err_msg("%s - NULL pointer passed in.\n", fname);
    errno = EINVAL;
    return 1;
  }
  if (timer->node && timerMutex && zprCancelTimer(timer) != 0) {
    err_msg("%s - Cancel of Timer %s failed.\n", fname, timer->name ? timer->name : "");
    return 1;
  }
  timer->id = 0;
  if (timer->node) {
    timer->node->~zpr_timer_node_t();
    zpr_free(timer->node);
  }
  zpr_free(timer);
  return 0;
}

void zprTimerUseManualClock(boolean manual) { manual_clock.store(manual); }

void zprTimerStepTick() { tick_once(); }

int32_t zprTimerTicksToNextExpiry() {
  if (!timerMutex) return -1;
  zprGetMutex(timerMutex);
  const int32_t ticks = timerListHead ? (timerListHead->ticks < 1 ? 1 : timerListHead->ticks) : -1;
  zprReleaseMutex(timerMutex);
  return ticks;
}
