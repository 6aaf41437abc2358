#pragma once
// One-shot timers. Timers do not call back: one tick thread, waking every 10 ms, walks a
// delta list of running timers and turns each expiry into a message on the queue the timer
// was created for, so that every expiry is handled on its owner task's thread. The expiry
// message's payload is a zpr_timer_expiry_msg_rec_t; its header carries the timer's expiry
// command, the payload length and the payload itself as user pointer. An expiry already
// queued is not withdrawn by a later cancel or restart.
//
// Durations are counted in 10 ms ticks (milliseconds / 10, rounded down); a timer of n >= 1
// ticks expires on the n-th tick after its start, one of 0 ticks on the next tick. Results:
// 0 success, 1 failure.

#include <atomic>
#include <cstdint>

#include "sipstack/common/zpr_msgq.h"

typedef struct zpr_timer_node_s zpr_timer_node_t;

typedef struct {
  const char* name;        // the caller's string
  uint32_t id;             // unique, identifies the timer on the list
  zprMsgQueue_t queue;     // receives the expiry
  uint16_t application_timer_id;
  uint16_t expiry_command;
  void* user_data;         // set by each start, cleared when the timer leaves the list
  zpr_timer_node_t* node;
} zpr_timer_handle_rec_t;

typedef zpr_timer_handle_rec_t* zprTimer_t;

/// Payload of a timer expiry message.
typedef struct {
  const char* timer_name;
  uint16_t application_timer_id;
  void* user_data;
} zpr_timer_expiry_msg_rec_t;

zprTimer_t zprCreateTimer(const char* name, uint16_t application_timer_id, uint16_t expiry_command,
                          zprMsgQueue_t queue);
int zprStartTimer(zprTimer_t timer, uint32_t duration_ms, void* user_data);
int zprCancelTimer(zprTimer_t timer);
boolean zprIsTimerRunning(zprTimer_t timer);
int zprUpdateTimer(zprTimer_t timer, uint32_t duration_ms);
int zprDestroyTimer(zprTimer_t timer);

/// Test clock: with the manual clock on, the tick thread stops ticking by itself and each
/// zprTimerStepTick call performs one tick on the caller's thread.
void zprTimerUseManualClock(boolean manual);
void zprTimerStepTick();
/// Ticks until the next running timer expires (at least 1), -1 when none runs: lets a test on
/// the manual clock step through time in which nothing is due at once.
int32_t zprTimerTicksToNextExpiry();
