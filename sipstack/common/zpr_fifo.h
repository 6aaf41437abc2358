#pragma once
// Counted FIFO of intrusive nodes (the first word of a node is its link). No lock.

#include <cstdint>

#include "sipstack/common/zpr_types.h"

typedef struct fifo_node_s {
  struct fifo_node_s* next;
} fifo_node_t;

typedef struct {
  fifo_node_t* head;
  fifo_node_t* tail;
  int32_t count;
  boolean check;
} fifo_queue_rec_t;

void queue_init(fifo_queue_rec_t* queue, boolean check);
/// Clears the node's link and appends it; refuses the node that already is the tail.
void enqueue(fifo_queue_rec_t* queue, void* node);
/// As enqueue, also refusing a node whose link is not clear.
void enqueue_inline(fifo_queue_rec_t* queue, void* node);
/// The oldest node with its link cleared; none when empty.
void* dequeue(fifo_queue_rec_t* queue);
void* dequeue_inline(fifo_queue_rec_t* queue);
