// Intrusive singly linked list.

#include "sipstack/common/sll_lite.h"

// The record is the caller's and may start with arbitrary contents, so this must run before the
// other calls.
int sll_lite_init(slist_lite_rec_t* list) {
  if (!list) return SLL_LITE_RET_INVALID_ARGS;
  list->count = 0;
  list->head_p = list->tail_p = nullptr;
  return SLL_LITE_RET_SUCCESS;
}

// The node must not be on a list already: its link is overwritten without a check.
int sll_lite_link_head(slist_lite_rec_t* list, sll_lite_node_t* node) {
  if (!list || !node) return SLL_LITE_RET_INVALID_ARGS;
  node->next_p = list->head_p;
  list->head_p = node;
  if (!list->tail_p) list->tail_p = node;
  list->count++;
  return SLL_LITE_RET_SUCCESS;
}

int sll_lite_link_tail(slist_lite_rec_t* list, sll_lite_node_t* node) {
  if (!list || !node) return SLL_LITE_RET_INVALID_ARGS;
  node->next_p = nullptr;
  if (list->tail_p) list->tail_p->next_p = node; else list->head_p = node;
  list->tail_p = node;
  list->count++;
  return SLL_LITE_RET_SUCCESS;
}

sll_lite_node_t* sll_lite_unlink_head(slist_lite_rec_t* list) {
  if (!list || !list->head_p) return nullptr;
  sll_lite_node_t* node = list->head_p;
  list->head_p = node->next_p;
  // A tail left behind here would make the next sll_lite_link_tail write into a node that has
  // already been handed back.
  if (!list->head_p) list->tail_p = nullptr;
  node->next_p = nullptr;
  list->count--;
  return node;
}

// Links run forwards only, so the new tail is found by walking from the head. With a, b, c the
// loop stops at c with previous at b; with a single node it does not run, and both ends become
// null.
sll_lite_node_t* sll_lite_unlink_tail(slist_lite_rec_t* list) {
  if (!list || !list->tail_p) return nullptr;
  sll_lite_node_t* previous = nullptr;
  sll_lite_node_t* node = list->head_p;
  while (node != list->tail_p) {
    previous = node;
    node = node->next_p;
  }
  if (previous) previous->next_p = nullptr; else list->head_p = nullptr;
  list->tail_p = previous;
  node->next_p = nullptr;
  list->count--;
  return node;
}

int sll_lite_remove(slist_lite_rec_t* list, sll_lite_node_t* node) {
  if (!list || !node) return SLL_LITE_RET_INVALID_ARGS;
  sll_lite_node_t* previous = nullptr;
  // The node's own link is used only once the node is found, so one that is not on this list stays
  // untouched.
  for (sll_lite_node_t* current = list->head_p; current; previous = current, current = current->next_p) {
    if (current != node) continue;
    if (previous) previous->next_p = node->next_p; else list->head_p = node->next_p;
    if (list->tail_p == node) list->tail_p = previous;
    node->next_p = nullptr;
    list->count--;
    return SLL_LITE_RET_SUCCESS;
  }
  return SLL_LITE_RET_NODE_NOT_FOUND;
}
