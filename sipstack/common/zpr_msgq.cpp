// Inter-task messages and named queues.

#include "sipstack/common/zpr_msgq.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_mutex.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/common/zpr_timer_internal.h"

namespace {

// One queued message. The nodes form a doubly linked list: older points towards the queue's oldest
// message, newer towards its newest. The node owns neither buffer nor header while a send can
// still fail; both are handed over once it is linked.
struct msg_node_t {
  msg_node_t* older;
  msg_node_t* newer;
  void* buffer;
  zpr_msg_header_rec_t* header;
};

// Written into the prefix by zprGetBuffer and checked by zprReleaseBuffer, which refuses a block
// holding another value.
constexpr uint32_t kBufferInUse = 2;
// The hidden word sits in a 16-byte prefix so that the payload keeps its alignment.
constexpr size_t kBufferPrefix = 16;
// 25 microseconds, the longest timed wait a single poll asks for.
constexpr long kPollNanoseconds = 25000;

}  // namespace

struct zpr_queue_handle_rec_s {
  zpr_queue_handle_rec_t* link;
  const char* name;
  // Meaningful only once has_owner is true; written and compared under mutex.
  pthread_t owner;
  std::atomic<bool> has_owner;
  std::atomic<uint16_t> max_depth;
  uint16_t depth;
  std::atomic<uint32_t> total;
  std::atomic<uint32_t> send_errors;
  uint32_t retries;
  uint32_t high_attempts;
  uint32_t extended_depth;
  std::atomic<uint32_t> self_queue_errors;
  // Readers blocked in a waiting zprGetMessage on an empty queue; guarded by mutex.
  uint16_t idle_readers;
  pthread_mutex_t mutex;
  pthread_cond_t cond;
  // Both ends are null when the queue is empty. Sends append at newest and reads take from oldest,
  // so messages leave in the order they arrived.
  msg_node_t* newest;
  msg_node_t* oldest;
};

namespace {

// Guards msgQueueList; also held across a send so that a queue cannot be destroyed while a
// message is being appended to it.
zprMutex_t msgQueueListMutex = nullptr;
zpr_queue_handle_rec_t* msgQueueList = nullptr;
bool zpr_pre_initialized = false;

// The caller holds msgQueueListMutex. Only the pointer value is compared, so a handle that has
// already been destroyed can be looked up without touching its memory.
bool queue_is_listed(zprMsgQueue_t queue) {
  for (zpr_queue_handle_rec_t* q = msgQueueList; q; q = q->link) {
    if (q == queue) return true;
  }
  return false;
}

// Builds an absolute deadline on the clock that the queues' condition variables are set to use.
// The carry is needed because a timed wait rejects a tv_nsec of a full second or more: 999,990,000
// + 25,000 gives 1,000,015,000, which becomes 15,000 and one more second.
void monotonic_deadline(struct timespec* deadline, long nanoseconds) {
  clock_gettime(CLOCK_MONOTONIC, deadline);
  deadline->tv_nsec += nanoseconds;
  while (deadline->tv_nsec >= 1000000000L) {
    deadline->tv_nsec -= 1000000000L;
    deadline->tv_sec += 1;
  }
}

}  // namespace

int zprPreInit() {
  static const char fname[] = "zprPreInit";
  if (zpr_pre_initialized) return 0;
  msgQueueListMutex = zprCreateMutex("msgQueueListMutex");
  if (!msgQueueListMutex) {
    err_msg("%s: MsgQueue Mutex init failure %d\n", fname, errno);
    return 1;
  }
  if (zpr_timer_pre_init() != 0) {
    err_msg("%s: timer pre init failed %d\n", fname, errno);
    return 1;
  }
  // Set last, so that a start that failed halfway is not taken for a finished one by the next
  // call.
  zpr_pre_initialized = true;
  return 0;
}

int zprPostInit() {
  debug_bind_keyword();
  return 0;
}

// The timers stop before the list mutex goes. The pointer is cleared because the other functions
// test it and work without the list lock when it is null. Queues still listed are not destroyed
// here.
int zprExit() {
  zpr_timer_de_init();
  if (msgQueueListMutex) {
    zprDestroyMutex(msgQueueListMutex);
    msgQueueListMutex = nullptr;
  }
  zpr_pre_initialized = false;
  return 0;
}

// The name is kept as a pointer, not copied, so it must outlive the queue. The new queue becomes
// the head of msgQueueList.
zprMsgQueue_t zprCreateMessageQueue(const char* name) {
  static const char fname[] = "zprCreateMessageQueue";
  void* memory = zpr_calloc(1, sizeof(zpr_queue_handle_rec_t));
  if (!memory) {
    // Standard output is the browser pipe: the failure goes to the log.
    err_msg("%s: Malloc failed: %s\n", fname, name ? name : "unnamed");
    // Set after the log call, which could itself change errno.
    errno = ENOMEM;
    return nullptr;
  }
  // The empty parentheses value-initialise the record, so counters, depth and list pointers start
  // at zero and the atomics are properly constructed.
  zprMsgQueue_t queue = new (memory) zpr_queue_handle_rec_t();
  queue->name = name ? name : "unnamed";
  pthread_mutex_init(&queue->mutex, nullptr);
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  // Must match the clock in monotonic_deadline; it also keeps changes of the wall clock from
  // stretching or cutting a poll.
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&queue->cond, &attributes);
  pthread_condattr_destroy(&attributes);
  if (msgQueueListMutex) zprGetMutex(msgQueueListMutex);
  queue->link = msgQueueList;
  msgQueueList = queue;
  if (msgQueueListMutex) zprReleaseMutex(msgQueueListMutex);
  return queue;
}

int zprSetMessageQueueThread(zprMsgQueue_t queue, zprThread_t thread) {
  static const char fname[] = "zprSetMessageQueueThread";
  if (!queue || !thread) {
    err_msg("%s: Invalid input\n", fname);
    return 1;
  }
  if (queue->has_owner.load()) {
    buginf("%s: over-writing previously msgq thread name for %s", fname, queue->name);
  }
  pthread_mutex_lock(&queue->mutex);
  queue->owner = zprGetThreadId(thread);
  pthread_mutex_unlock(&queue->mutex);
  // Raised after owner is stored, so a sender that sees the flag also finds a valid thread id.
  queue->has_owner.store(true);
  return 0;
}

// On success the buffer and *header belong to the queue and then to the receiver. On a return of 1
// nothing was queued and the caller still owns both. Locks are taken in the order list mutex, then
// queue mutex; code that needs both must keep to it.
int zprSendMessage(zprMsgQueue_t queue, void* buffer, zpr_msg_header_rec_t** header) {
  static const char fname[] = "zprSendMessage";
  if (!queue) {
    err_msg("%s: Msg not sent to %s queue: %s\n", fname, "undefined", "invalid input");
    errno = EINVAL;
    return 1;
  }
  if (msgQueueListMutex) zprGetMutex(msgQueueListMutex);
  if (msgQueueListMutex && !queue_is_listed(queue)) {
    zprReleaseMutex(msgQueueListMutex);
    err_msg("%s: Msg not sent to %s queue: %s\n", fname, "undefined", "invalid input");
    errno = EINVAL;
    return 1;
  }
  msg_node_t* node = static_cast<msg_node_t*>(zpr_calloc(1, sizeof(msg_node_t)));
  if (!node) {
    errno = ENOMEM;
    err_msg("%s: Msg not sent to %s queue: %d\n", fname, queue->name, errno);
    queue->send_errors.fetch_add(1);
    pthread_mutex_lock(&queue->mutex);
    // Tells whether the queue's own thread is the sender, so that its failures are also counted
    // apart in self_queue_errors.
    bool own = queue->has_owner.load() && pthread_equal(queue->owner, pthread_self());
    pthread_mutex_unlock(&queue->mutex);
    if (own) queue->self_queue_errors.fetch_add(1);
    if (msgQueueListMutex) zprReleaseMutex(msgQueueListMutex);
    errno = ENOMEM;
    return 1;
  }
  node->buffer = buffer;
  node->header = header ? *header : nullptr;
  pthread_mutex_lock(&queue->mutex);
  node->older = queue->newest;
  if (queue->newest) queue->newest->newer = node; else queue->oldest = node;
  queue->newest = node;
  queue->depth++;
  // Copied under the lock, since a reader may lower the depth as soon as the mutex is released.
  uint16_t depth = queue->depth;
  pthread_cond_signal(&queue->cond);
  pthread_mutex_unlock(&queue->mutex);
  // Counted before the list lock goes: once it is released the receiver may take the
  // message and destroy the queue.
  queue->total.fetch_add(1);
  uint16_t maximum = queue->max_depth.load();
  // A failed exchange reloads maximum, so the peak only rises. With depth 5 and maximum 3, if
  // another sender stores 7 first, the exchange fails, maximum becomes 7 and the loop ends.
  while (depth > maximum && !queue->max_depth.compare_exchange_weak(maximum, depth)) {
  }
  if (msgQueueListMutex) zprReleaseMutex(msgQueueListMutex);
  return 0;
}

// Takes the oldest message, and the caller then owns its buffer and header. Null means an empty
// queue after a poll, but also a message sent with a null buffer; a non-null *header tells the two
// apart.
void* zprGetMessage(zprMsgQueue_t queue, int wait, zpr_msg_header_rec_t** header) {
  static const char fname[] = "zprGetMessage";
  if (header) *header = nullptr;
  if (!queue) {
    err_msg("%s: Invalid input\n", fname);
    errno = EINVAL;
    return nullptr;
  }
  pthread_mutex_lock(&queue->mutex);
  if (wait) {
    // Rechecked after each wake-up, because a wait may end without a signal or another reader may
    // have taken the message first.
    while (!queue->oldest) {
      queue->idle_readers++;
      pthread_cond_wait(&queue->cond, &queue->mutex);
      queue->idle_readers--;
    }
  } else {
    // A poll waits once, also when a message is already queued, so every poll costs the same
    // short pause: it paces the SIP task's loop, which polls its queue beside its sockets.
    struct timespec deadline;
    monotonic_deadline(&deadline, kPollNanoseconds);
    // The result is not needed: whether signalled or timed out, the queue is looked at next.
    pthread_cond_timedwait(&queue->cond, &queue->mutex, &deadline);
  }
  void* buffer = nullptr;
  msg_node_t* node = queue->oldest;
  if (node) {
    queue->oldest = node->newer;
    if (queue->oldest) queue->oldest->older = nullptr; else queue->newest = nullptr;
    queue->depth--;
  }
  pthread_mutex_unlock(&queue->mutex);
  if (node) {
    if (header) *header = node->header;
    buffer = node->buffer;
    zpr_free(node);
  }
  return buffer;
}

int zprGetDepth(zprMsgQueue_t queue) {
  if (!queue) return 0;
  pthread_mutex_lock(&queue->mutex);
  int depth = queue->depth;
  pthread_mutex_unlock(&queue->mutex);
  return depth;
}

// No thread may still be reading or waiting on the queue, since its mutex, condition variable and
// memory all go. Messages left in it are released with their buffers and headers.
int zprDestroyMessageQueue(zprMsgQueue_t queue) {
  static const char fname[] = "zprDestroyMessageQueue";
  if (!queue) {
    err_msg("%s: Invalid input\n", fname);
    errno = EINVAL;
    return 1;
  }
  // Unlinked first: no send can reach the queue afterwards.
  if (msgQueueListMutex) zprGetMutex(msgQueueListMutex);
  // Walks the links themselves rather than the records, so removing the head needs no special
  // case.
  for (zpr_queue_handle_rec_t** link = &msgQueueList; *link; link = &(*link)->link) {
    if (*link == queue) {
      *link = queue->link;
      break;
    }
  }
  if (msgQueueListMutex) zprReleaseMutex(msgQueueListMutex);
  for (;;) {
    pthread_mutex_lock(&queue->mutex);
    msg_node_t* node = queue->oldest;
    if (node) {
      queue->oldest = node->newer;
      if (!queue->oldest) queue->newest = nullptr;
      queue->depth--;
    }
    pthread_mutex_unlock(&queue->mutex);
    if (!node) break;
    // Queued buffers must come from zprGetBuffer, because the release looks for the marker in the
    // prefix before the payload.
    if (node->buffer) zprReleaseBuffer(node->buffer);
    if (node->header) zprReleaseSysHeader(node->header);
    zpr_free(node);
  }
  pthread_mutex_destroy(&queue->mutex);
  pthread_cond_destroy(&queue->cond);
  // Pairs with the placement new in zprCreateMessageQueue; zpr_free only returns the memory.
  queue->~zpr_queue_handle_rec_t();
  zpr_free(queue);
  return 0;
}

// The list lock is held throughout so no queue can be unlinked and freed during the walk.
// zprGetDepth takes each queue's mutex inside it, the same order as a send.
int zprShowMessageQueueStats() {
  if (msgQueueListMutex) zprGetMutex(msgQueueListMutex);
  debugif_printf("ZPR Message Queues\n");
  for (zpr_queue_handle_rec_t* queue = msgQueueList; queue; queue = queue->link) {
    debugif_printf("Name: %.15s\n", queue->name ? queue->name : "undefined");
    debugif_printf("   extended depth: %d\n", static_cast<int>(queue->extended_depth));
    debugif_printf("   max: %d\n", queue->max_depth.load());
    debugif_printf("   active: %d\n", zprGetDepth(queue));
    debugif_printf("   total: %d\n", static_cast<int>(queue->total.load()));
    debugif_printf("   retries: %d\n", static_cast<int>(queue->retries));
    debugif_printf("   high attempts: %d\n", static_cast<int>(queue->high_attempts));
    debugif_printf("   send errors: %d\n", static_cast<int>(queue->send_errors.load()));
    debugif_printf("   self queue errors: %d\n\n", static_cast<int>(queue->self_queue_errors.load()));
  }
  if (msgQueueListMutex) zprReleaseMutex(msgQueueListMutex);
  return 0;
}

// depth and idle_readers are read together under the mutex; the atomic counters are read one by
// one and may already include later sends.
int zprGetMessageQueueStats(zprMsgQueue_t queue, zpr_queue_stats_t* stats) {
  if (!queue || !stats) return 1;
  stats->max_depth = queue->max_depth.load();
  pthread_mutex_lock(&queue->mutex);
  stats->depth = queue->depth;
  stats->idle_readers = queue->idle_readers;
  pthread_mutex_unlock(&queue->mutex);
  stats->total = queue->total.load();
  stats->send_errors = queue->send_errors.load();
  stats->self_queue_errors = queue->self_queue_errors.load();
  return 0;
}

zprBuffer_t* zprGetBuffer(uint32_t length) {
  static const char fname[] = "zprGetBuffer";
  if (zprInfo) buginf("%s: Enter\n", fname);
  // Lengths are 16-bit in the message header's users; a larger one would be cut short.
  if (length > 0xFFFF) {
    err_msg("%s - Unable to malloc a buffer from the heap.\n", fname);
    errno = ENOMEM;
    return nullptr;
  }
  // A length of 0 still gets one payload byte, 17 in all with the prefix; the largest accepted
  // length, 65,535, asks for 65,551. The payload starts zeroed.
  uint8_t* block = static_cast<uint8_t*>(zpr_calloc(1, kBufferPrefix + (length ? length : 1)));
  if (!block) {
    err_msg("%s - Unable to malloc a buffer from the heap.\n", fname);
    errno = ENOMEM;
    return nullptr;
  }
  uint32_t marker = kBufferInUse;
  memcpy(block, &marker, sizeof(marker));
  return block + kBufferPrefix;
}

// Accepts only the exact pointer zprGetBuffer returned, as the marker is read 16 bytes before it.
int zprReleaseBuffer(zprBuffer_t* buffer) {
  static const char fname[] = "zprReleaseBuffer";
  if (!buffer) {
    err_msg("\n%s - Buffer pointer is NULL.\n", fname);
    return 1;
  }
  uint8_t* block = static_cast<uint8_t*>(buffer) - kBufferPrefix;
  uint32_t marker;
  memcpy(&marker, block, sizeof(marker));
  if (marker != kBufferInUse) {
    err_msg("%s: Buffer pointer %p: does not point to an in use buffer\n", fname, buffer);
    return 1;
  }
  marker = 0;
  memcpy(block, &marker, sizeof(marker));
  zpr_free(block);
  return 0;
}

zpr_msg_header_rec_t* zprGetSysHeader(void* buffer) {
  zpr_msg_header_rec_t* header =
      static_cast<zpr_msg_header_rec_t*>(zpr_calloc(1, sizeof(zpr_msg_header_rec_t)));
  if (!header) return nullptr;
  header->buffer = buffer;
  return header;
}

// The command is stored in 16 bits, so it must not exceed 65,535: 0x10005 would arrive as 5.
void fillInSysHeader(zpr_msg_header_rec_t* header, uint32_t command, int32_t data_len, void* usr_ptr) {
  if (!header) return;
  header->command = static_cast<uint16_t>(command);
  header->data_len = data_len;
  header->usr_ptr = usr_ptr;
}

// The header is made here and freed again if the send fails, but the buffer then stays with the
// caller. On success the receiver must release both.
int zprSendCommand(zprMsgQueue_t queue, uint32_t command, void* buffer, int32_t data_len, void* usr_ptr) {
  zpr_msg_header_rec_t* header = zprGetSysHeader(buffer);
  if (!header) return 1;
  fillInSysHeader(header, command, data_len, usr_ptr);
  if (zprSendMessage(queue, buffer, &header) != 0) {
    zprReleaseSysHeader(header);
    return 1;
  }
  return 0;
}

// Frees the header alone; the buffer it points to has to be released separately.
int zprReleaseSysHeader(zpr_msg_header_rec_t* header) {
  if (!header) {
    err_msg("zprReleaseSysHeader: Sys header pointer is NULL\n");
    return 1;
  }
  zpr_free(header);
  return 0;
}
