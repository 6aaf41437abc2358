#pragma once
// The stack's memory manager.
//
// Every block of the stack comes from zpr_malloc, zpr_calloc or zpr_realloc and goes back
// through zpr_free. Each block carries a two-word header (pointer-wide words: the size, or
// the block's tracking node while tracking is on; the allocating caller's code position,
// 0xDEADC0DE once freed) and a four-byte red zone after the data. The allocator keeps
// usage statistics, a high-memory condition, detects double frees and red-zone overruns,
// poisons freed memory and, when switched on from the debug console, tracks every live
// block. No call aborts: refusals are logged with err_msg and return none (errno ENOMEM).
//
// Thread-safe: the statistics are atomic counters; the tracking list is guarded by
// mem_tracking_mutex. Allocation works before zpr_memory_mgmt_pre_init, untracked.

#include <cstddef>
#include <cstdint>

#include "sipstack/common/zpr_types.h"

void* zpr_malloc(size_t size);
void* zpr_calloc(size_t count, size_t size);
void* zpr_realloc(void* pointer, size_t size);
void zpr_free(void* pointer);

/// Chunk pools, counters zeroed, tracking off, mem_tracking_mutex; false when the mutex
/// cannot be made.
boolean zpr_memory_mgmt_pre_init();
boolean zpr_memory_mgmt_post_init();
/// Turns tracking off, ends the chunk pools and destroys mem_tracking_mutex.
void zpr_memory_mgmt_destroy();
int zpr_linux_sbrk(int increment);
/// True while the in-use size is high (set at 4,587,521 bytes, cleared at 3,932,159).
boolean zpr_mem_high_water_mark();

#define ZPR_MEM_HIGH_SET_SIZE 0x460001u
#define ZPR_MEM_HIGH_CLEAR_SIZE 0x3BFFFFu
#define ZPR_MEM_TRACKING_SIZE 1024
#define ZPR_MEM_POISON_SIZE 16
#define ZPR_MEM_REDZONE_WORD 0xBEEF00EEu
#define ZPR_MEM_FREED_WORD 0xDEADC0DEu

/// A snapshot of the allocator's statistics.
typedef struct {
  uint32_t total_allocated;
  uint32_t max_allocated;
  uint32_t allocations;
  uint32_t buckets[6];  // 1-63, 64-255, 256-1023, 1024-4095, 4096-32767, 32768+
  uint32_t malloc_calls;
  uint32_t calloc_calls;
  uint32_t realloc_calls;
  uint32_t free_calls;
  uint32_t in_use_count;
  uint32_t in_use_size;
  uint32_t redzone_violations;
  uint32_t last_violation_size;
  uintptr_t last_violation_pc;
  uint8_t last_violation_bytes[16];
} zpr_mem_stats_t;

void zpr_get_memory_stats(zpr_mem_stats_t* stats);
/// Whether allocation tracking is on, and the number of tracked blocks.
boolean zpr_mem_tracking_enabled();
uint32_t zpr_mem_tracked_count();

// Debug console commands (see the debug tables).
void debugZprMem(int category, int flag);
void debugShowZprMem(int option);
void debugClearZprMem(int category);
int zpr_show_memory(int argc, const char* argv[]);
int zpr_clear_memory(int argc, const char* argv[]);
