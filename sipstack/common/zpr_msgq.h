#pragma once
// Inter-task messages and named queues.
//
// A message is a payload buffer (zprGetBuffer) plus a system header (zprGetSysHeader).
// Once zprSendMessage has accepted a message, buffer and header belong to the receiver,
// which releases both after handling it; when the send fails they stay with the sender.
// Queues are unbounded FIFOs; any thread may send, exactly one task reads each queue, either
// blocking (wait != 0) or polling (waits at most 25 us). Lock order: the timer mutex, then
// the queue list mutex, then a queue's own mutex.

#include <cstdint>

#include "sipstack/common/zpr_types.h"

/// The system header that travels with every message.
typedef struct {
  uint16_t command;   // message id the receiving task dispatches on
  uint16_t reserved;
  int32_t data_len;   // meaningful payload bytes (may be 0)
  void* buffer;       // the payload buffer the header was made for
  void* usr_ptr;      // free for the sender (application id, pointer, the payload itself)
  uintptr_t extra[2]; // further words that stay zero
} zpr_msg_header_rec_t;

typedef struct zpr_queue_handle_rec_s zpr_queue_handle_rec_t;
typedef zpr_queue_handle_rec_t* zprMsgQueue_t;
typedef void zprBuffer_t;

typedef struct zpr_thread_handle_rec_s zpr_thread_handle_rec_t;
typedef zpr_thread_handle_rec_t* zprThread_t;

/// Creates the queue-list mutex and the timer service (once); 0 or 1.
int zprPreInit();
int zprPostInit();
/// Destroys the queue-list mutex and stops the timer service; 0.
int zprExit();

zprMsgQueue_t zprCreateMessageQueue(const char* name);
int zprSetMessageQueueThread(zprMsgQueue_t queue, zprThread_t thread);
int zprSendMessage(zprMsgQueue_t queue, void* buffer, zpr_msg_header_rec_t** header);
void* zprGetMessage(zprMsgQueue_t queue, int wait, zpr_msg_header_rec_t** header);
int zprGetDepth(zprMsgQueue_t queue);
int zprDestroyMessageQueue(zprMsgQueue_t queue);
int zprShowMessageQueueStats();

/// Statistics of one queue, for diagnostics and tests.
typedef struct {
  uint16_t max_depth;
  uint16_t depth;
  uint32_t total;
  uint32_t send_errors;
  uint32_t self_queue_errors;
  /// Readers waiting on the empty queue: a task that has finished its work and sleeps.
  uint16_t idle_readers;
} zpr_queue_stats_t;
int zprGetMessageQueueStats(zprMsgQueue_t queue, zpr_queue_stats_t* stats);

/// A zeroed payload buffer of length bytes (at most 65,535), marked in use; none on failure.
zprBuffer_t* zprGetBuffer(uint32_t length);
int zprReleaseBuffer(zprBuffer_t* buffer);
zpr_msg_header_rec_t* zprGetSysHeader(void* buffer);
void fillInSysHeader(zpr_msg_header_rec_t* header, uint32_t command, int32_t data_len, void* usr_ptr);
int zprReleaseSysHeader(zpr_msg_header_rec_t* header);
/// Gives the buffer a header with the command and sends it: 0 sent (buffer and header are the
/// receiver's), 1 failed (the header is released, the buffer stays with the caller).
int zprSendCommand(zprMsgQueue_t queue, uint32_t command, void* buffer, int32_t data_len, void* usr_ptr);
