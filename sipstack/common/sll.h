#pragma once
// Singly linked list of caller-owned elements with a match function. The list owns its
// nodes (from the stack's allocator); the elements stay the caller's. No lock: callers lock
// where a list is shared.

#include <cstdint>

typedef enum {
  SLL_RET_SUCCESS = 0,
  SLL_RET_INVALID_ARGS = 1,
  SLL_RET_MALLOC_FAILURE = 2,
  SLL_RET_NOT_FOUND = 3,
  SLL_RET_LIST_NOT_EMPTY = 4,
} sll_return_e;

/// Called with the key and an element; 0 when the element matches.
typedef int (*sll_match_fn)(void* key, void* element);

typedef struct sll_node_s {
  struct sll_node_s* next;
  void* element;
} sll_node_t;

typedef struct {
  sll_node_t* head;
  sll_node_t* tail;
  int32_t count;
  sll_match_fn match;
} slist_handle_rec_t;

typedef slist_handle_rec_t* sll_handle_t;

sll_handle_t sll_create(sll_match_fn match);
int sll_append(sll_handle_t list, void* element);
void* sll_find(sll_handle_t list, void* key);
void* sll_next(sll_handle_t list, void* element);
int sll_count(sll_handle_t list);
int sll_remove(sll_handle_t list, void* element);
int sll_destroy(sll_handle_t list);
