// Singly linked list of caller-owned elements.

#include "sipstack/common/sll.h"

#include "sipstack/common/zpr_memory.h"

sll_handle_t sll_create(sll_match_fn match) {
  // Only match is set afterwards, so the empty state (null ends, count 0) rests on this memory
  // being zeroed.
  sll_handle_t list = static_cast<sll_handle_t>(zpr_calloc(1, sizeof(slist_handle_rec_t)));
  if (!list) return nullptr;
  list->match = match;
  return list;
}

int sll_append(sll_handle_t list, void* element) {
  if (!list || !element) return SLL_RET_INVALID_ARGS;
  sll_node_t* node = static_cast<sll_node_t*>(zpr_calloc(1, sizeof(sll_node_t)));
  if (!node) return SLL_RET_MALLOC_FAILURE;
  node->element = element;
  // An empty list has no tail, so its first node becomes the head as well.
  if (list->tail) list->tail->next = node; else list->head = node;
  list->tail = node;
  list->count++;
  return SLL_RET_SUCCESS;
}

void* sll_find(sll_handle_t list, void* key) {
  if (!list || !key || !list->match) return nullptr;
  for (sll_node_t* node = list->head; node; node = node->next) {
    if (list->match(key, node->element) == 0) return node->element;
  }
  return nullptr;
}

// Walks by element pointer: null asks for the first element, and a null result means the end or an
// element that is not on the list. Each step searches again from the head and stops at the first
// occurrence, so a walk needs distinct elements, and the next one must be fetched before the
// current one is removed.
void* sll_next(sll_handle_t list, void* element) {
  if (!list) return nullptr;
  if (!element) return list->head ? list->head->element : nullptr;
  for (sll_node_t* node = list->head; node; node = node->next) {
    if (node->element == element) return node->next ? node->next->element : nullptr;
  }
  return nullptr;
}

int sll_count(sll_handle_t list) { return list ? list->count : 0; }

int sll_remove(sll_handle_t list, void* element) {
  if (!list || !element) return SLL_RET_INVALID_ARGS;
  sll_node_t* previous = nullptr;
  for (sll_node_t* node = list->head; node; previous = node, node = node->next) {
    if (node->element != element) continue;
    if (previous) previous->next = node->next; else list->head = node->next;
    // When the sole node goes, previous is null and both ends become null.
    if (list->tail == node) list->tail = previous;
    list->count--;
    zpr_free(node);
    return SLL_RET_SUCCESS;
  }
  return SLL_RET_NOT_FOUND;
}

int sll_destroy(sll_handle_t list) {
  if (!list) return SLL_RET_INVALID_ARGS;
  // A refused list is left as it was; remove the elements first, then call again.
  if (list->count > 0 || list->head) return SLL_RET_LIST_NOT_EMPTY;
  zpr_free(list);
  return SLL_RET_SUCCESS;
}
