#pragma once
// Chunk pools: equal-sized elements with a free stack per pool, optional growth by
// sibling pools of the same shape, optional alignment and marking of freed elements.
// The memory manager keeps its 1,024 tracking nodes in one fixed pool.
//
// chunk_mutex guards every pool's free stack, counts and sibling list, so any thread may
// take and return elements. Each element is preceded by a hidden pointer-wide word naming
// its owning pool.

#include <cstddef>
#include <cstdint>

#include "sipstack/common/zpr_types.h"

#define CHUNK_FLAGS_DYNAMIC 0x01
#define CHUNK_FLAGS_SIBLING 0x02
#define CHUNK_FLAGS_INDEPENDENT 0x04
#define CHUNK_FLAGS_KEEP_SIBLINGS 0x08
#define CHUNK_FLAGS_NO_ZERO 0x10
#define CHUNK_FLAGS_MALLOC_FAILED 0x80

#define CHUNK_FREED_MAGIC 0xEF4321CDu
#define CHUNK_FREED_FILL 0x0B0D0B0Du

typedef struct chunk_s chunk_t;

/// Creates chunk_mutex once and zeroes the counters.
void chunk_init();
void chunk_exit();

chunk_t* chunk_create(uint32_t size, uint32_t count, uint32_t flags, uint32_t alignment,
                      const char* name);
void* chunk_malloc(chunk_t* chunk);
/// Returns an element; 1 done, 0 refused (foreign element, or a pool with all elements free).
int chunk_free(chunk_t* chunk, void* element);
/// Destroys a pool whose elements are all free; 1 destroyed, 0 kept.
int chunk_destroy(chunk_t* chunk);
/// Destroys a root pool and its siblings whatever is in use; 1 destroyed, 0 refused.
int chunk_destroy_forced(chunk_t* chunk);
boolean chunk_is_destroyable(chunk_t* chunk);
uint32_t get_chunk_size(void* element);
uint32_t chunk_totalfree_count(chunk_t* chunk);
boolean chunk_did_malloc_fail(chunk_t* chunk);

chunk_t* chunk_create_caller(uint32_t size, uint32_t count, uint32_t flags, uint32_t alignment,
                             const char* name, void* caller);
void* chunk_malloc_caller(chunk_t* chunk, void* caller);
int chunk_free_caller(chunk_t* chunk, void* element, void* caller);

/// Process-wide counters: chunks created and destroyed, siblings created and trimmed.
typedef struct {
  uint32_t created;
  uint32_t destroyed;
  uint32_t siblings_created;
  uint32_t siblings_trimmed;
} chunk_counters_t;
void chunk_get_counters(chunk_counters_t* counters);
