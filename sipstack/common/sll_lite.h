#pragma once
// Intrusive singly linked list: the caller's record begins with the link word; the list
// allocates nothing. Results: 0 success, 1 missing argument, 2 node not on the list.

#include <cstdint>

typedef struct sll_lite_node_s {
  struct sll_lite_node_s* next_p;
} sll_lite_node_t;

typedef struct {
  uint16_t count;
  sll_lite_node_t* head_p;
  sll_lite_node_t* tail_p;
} slist_lite_rec_t;

typedef enum {
  SLL_LITE_RET_SUCCESS = 0,
  SLL_LITE_RET_INVALID_ARGS = 1,
  SLL_LITE_RET_NODE_NOT_FOUND = 2,
} sll_lite_return_e;

int sll_lite_init(slist_lite_rec_t* list);
int sll_lite_link_head(slist_lite_rec_t* list, sll_lite_node_t* node);
int sll_lite_link_tail(slist_lite_rec_t* list, sll_lite_node_t* node);
sll_lite_node_t* sll_lite_unlink_head(slist_lite_rec_t* list);
sll_lite_node_t* sll_lite_unlink_tail(slist_lite_rec_t* list);
int sll_lite_remove(slist_lite_rec_t* list, sll_lite_node_t* node);
