#pragma once
// Resource-manager bitmaps: hand out small integer ids (the stack's call instance ids).
// Element e is bit e mod 32 of word e / 32; a set bit means the id is taken. No lock: each
// bitmap is used by one task.

#include <cstdint>

#include "sipstack/common/zpr_types.h"

typedef struct {
  int16_t max_element;
  int16_t max_map;  // number of 32-bit words
  uint32_t* table;
} resource_manager_t;

resource_manager_t* rm_create(int16_t max_element);
void rm_destroy(resource_manager_t* rm);
void rm_set_element(resource_manager_t* rm, int16_t element);
void rm_clear_element(resource_manager_t* rm, int16_t element);
boolean rm_is_element_set(resource_manager_t* rm, int16_t element);
void rm_clear_all_elements(resource_manager_t* rm);
/// The lowest free element, now taken; -1 when none is free.
int16_t rm_get_free_element(resource_manager_t* rm);
void rm_show(resource_manager_t* rm);
