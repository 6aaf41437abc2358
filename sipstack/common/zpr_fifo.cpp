// Counted FIFO of intrusive nodes.

#include "sipstack/common/zpr_fifo.h"

#include "sipstack/common/zpr_debug.h"

namespace {

// Links caller-owned nodes into a singly linked queue through their own first word, so queueing
// allocates nothing. Both enqueue functions refuse a doubtful node and then append it at the tail,
// while both dequeue functions take the head, which gives first-in, first-out order. Callers must
// provide their own locking and keep a node alive while it is queued.
void append(fifo_queue_rec_t* queue, fifo_node_t* node) {
  node->next = nullptr;
  if (queue->tail) queue->tail->next = node; else queue->head = node;
  queue->tail = node;
  queue->count++;
}

void* take(fifo_queue_rec_t* queue) {
  if (!queue || !queue->head) return nullptr;
  fifo_node_t* node = queue->head;
  queue->head = node->next;
  // Without this, the tail would still point at the node just removed, and the next append would
  // link behind it.
  if (!queue->head) queue->tail = nullptr;
  node->next = nullptr;
  queue->count--;
  if (queue->check && queue->count < 0) {
    err_msg("Queue: Error, queue count under or over %d\n", queue->count);
    queue->count = 0;
  }
  return node;
}

}  // namespace

void queue_init(fifo_queue_rec_t* queue, boolean check) {
  if (!queue) return;
  queue->head = queue->tail = nullptr;
  queue->count = 0;
  queue->check = check;
}

void enqueue(fifo_queue_rec_t* queue, void* node_in) {
  if (!queue || !node_in) return;
  fifo_node_t* node = static_cast<fifo_node_t*>(node_in);
  if (queue->tail == node) {
    err_msg("Queue: Error, queue corrupted %p %p\n", static_cast<void*>(queue), node_in);
    return;
  }
  append(queue, node);
}

void enqueue_inline(fifo_queue_rec_t* queue, void* node_in) {
  if (!queue || !node_in) return;
  fifo_node_t* node = static_cast<fifo_node_t*>(node_in);
  // The tail's link is null as well, so the link test alone would not catch it.
  if (queue->tail == node || node->next != nullptr) {
    err_msg("Queue: Error, queue corrupted %p %p\n", static_cast<void*>(queue), node_in);
    return;
  }
  append(queue, node);
}

void* dequeue(fifo_queue_rec_t* queue) { return take(queue); }

void* dequeue_inline(fifo_queue_rec_t* queue) { return take(queue); }
