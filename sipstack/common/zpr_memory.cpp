// The stack's memory manager: headers, red zones, statistics, poisoning and tracking.

#include "sipstack/common/zpr_memory.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_chunk.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_mutex.h"
#include "sipstack/common/zpr_string.h"

namespace {

// Both header words are pointer-wide: word 1 may hold the address of a tracking node.
struct block_header_t {
  // The lowest bit tells the two forms apart: a 100-byte untracked block holds 201, while a node's
  // address is even because of its alignment.
  uintptr_t word1;  // size * 2 + 1 (untracked) or the tracking node's address (even)
  uintptr_t word2;  // the allocating caller's code position; ZPR_MEM_FREED_WORD once freed
};
static_assert(sizeof(block_header_t) % 16 == 0, "data keeps the system heap's alignment");

constexpr size_t kRedZoneSize = 4;
constexpr uint8_t kRedZone[kRedZoneSize] = {0xEE, 0x00, 0xEF, 0xBE};
// The system heap keeps its own links in the first 32 bytes of a freed block; the header
// sits behind them so that a freed block still reads as freed (double-free detection is
// best effort: a block whose memory was handed out again cannot be recognised).
constexpr size_t kHeapScratch = 32;
// With 8-byte words this is 32 + 16 + 4 = 52 bytes. The data starts 48 bytes into the system
// block, a multiple of 16, and the red zone follows the data.
constexpr size_t kOverhead = kHeapScratch + sizeof(block_header_t) + kRedZoneSize;
// Marks a node that is in the list; unlink_node clears it, so node_is_valid then rejects the node.
constexpr uint32_t kNodeMagic = 0xABCDC0DEu;

// One record per tracked block, in a doubly linked list ordered by when nodes were attached. The
// block's word1 and the node's header point at each other and must change together under
// mem_tracking_mutex.
struct tracking_node_t {
  tracking_node_t* next;  // newer
  tracking_node_t* prev;  // older
  block_header_t* header;
  uintptr_t pc;
  size_t size;
  uint32_t magic;
  int64_t time;
};

// The in-use pair and the maximum describe live memory; the other counters add up events since the
// last clear_statistics.
struct mem_counters_t {
  std::atomic<uint32_t> total_allocated{0};
  std::atomic<uint32_t> max_allocated{0};
  std::atomic<uint32_t> allocations{0};
  std::atomic<uint32_t> buckets[6] = {};
  std::atomic<uint32_t> malloc_calls{0};
  std::atomic<uint32_t> calloc_calls{0};
  std::atomic<uint32_t> realloc_calls{0};
  std::atomic<uint32_t> free_calls{0};
  std::atomic<uint32_t> in_use_count{0};
  std::atomic<uint32_t> in_use_size{0};
  std::atomic<uint32_t> redzone_violations{0};
};

mem_counters_t stats;
std::atomic<bool> high_mem_use_condition{false};

// The last red-zone violation; written under mem_tracking_mutex when it exists.
struct {
  uint32_t size;
  uintptr_t pc;
  uint8_t bytes[16];
} last_violation;

// Tracking state: guarded by mem_tracking_mutex.
zprMutex_t mem_tracking_mutex = nullptr;
// Atomic because allocate tests it without the lock; attach_node tests it again under the lock
// before it takes a node.
std::atomic<bool> tracking_on{false};
chunk_t* tracking_pool = nullptr;
tracking_node_t* oldest_node = nullptr;
tracking_node_t* newest_node = nullptr;
// The next node show_tracking will print. It lives here rather than in that function so that
// unlink_node can move it on when that node's block is freed between two lines.
tracking_node_t* display_cursor = nullptr;
uint32_t tracked_count = 0;
// Counts blocks that got no node while tracking was on; tracking_disable resets it.
uint32_t missed_allocations = 0;
bool out_of_nodes_warned = false;
bool tracking_broken = false;

// Last valid debug console choices (none before the first).
int last_zpr_mem_category = -1;

// Does nothing while the mutex does not exist, so blocks can be allocated and freed before
// zpr_memory_mgmt_pre_init and after zpr_memory_mgmt_destroy.
void lock_tracking() {
  if (mem_tracking_mutex) zprGetMutex(mem_tracking_mutex);
}
void unlock_tracking() {
  if (mem_tracking_mutex) zprReleaseMutex(mem_tracking_mutex);
}

// The acquire load pairs with the release store in store_word1: a thread that sees a node's
// address also sees the fields filled in before it was stored.
uintptr_t load_word1(block_header_t* header) { return __atomic_load_n(&header->word1, __ATOMIC_ACQUIRE); }
void store_word1(block_header_t* header, uintptr_t value) {
  __atomic_store_n(&header->word1, value, __ATOMIC_RELEASE);
}
uintptr_t load_word2(block_header_t* header) { return __atomic_load_n(&header->word2, __ATOMIC_ACQUIRE); }
void store_word2(block_header_t* header, uintptr_t value) {
  __atomic_store_n(&header->word2, value, __ATOMIC_RELEASE);
}

// Plain pointer arithmetic without a check: the pointer must be one that allocate or zpr_realloc
// returned.
block_header_t* header_of(void* data) {
  return reinterpret_cast<block_header_t*>(static_cast<uint8_t*>(data) - sizeof(block_header_t));
}
uint8_t* data_of(block_header_t* header) { return reinterpret_cast<uint8_t*>(header + 1); }
void* system_block(block_header_t* header) { return reinterpret_cast<uint8_t*>(header) - kHeapScratch; }
block_header_t* header_in(void* block) {
  return reinterpret_cast<block_header_t*>(static_cast<uint8_t*>(block) + kHeapScratch);
}
// The four-byte minimum leaves room for the one whole word that poison writes even into a one-byte
// block.
size_t data_size(size_t size) { return size < 4 ? 4 : size; }

int64_t now_seconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec;
}

// A failed exchange reloads current, so the loop ends either when this value is stored or when
// another thread has stored one at least as large.
void raise_max(std::atomic<uint32_t>& maximum, uint32_t value) {
  uint32_t current = maximum.load(std::memory_order_relaxed);
  while (value > current && !maximum.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
  }
}

// Adds to the running totals, which do not fall on a free. Bucket limits are exclusive at the top:
// 63 bytes goes to bucket 0, 64 to bucket 1, 1024 to bucket 3 and 32768 to bucket 5. A successful
// resize is counted here too, with its full new size.
void count_allocation(size_t size) {
  uint32_t size32 = static_cast<uint32_t>(size);
  stats.allocations.fetch_add(1, std::memory_order_relaxed);
  stats.total_allocated.fetch_add(size32, std::memory_order_relaxed);
  int bucket = size < 64 ? 0 : size < 256 ? 1 : size < 1024 ? 2 : size < 4096 ? 3 : size < 32768 ? 4 : 5;
  stats.buckets[bucket].fetch_add(1, std::memory_order_relaxed);
}

// The statistics are counters only: nothing is published through them, so relaxed order is
// enough, and the high-use flag is written only when it changes (a fully ordered store on
// every block would cost more than the allocation it counts).
void grow_in_use(size_t size) {
  // fetch_add returns the value before the addition, so the size is added once more to get the new
  // total.
  uint32_t in_use = stats.in_use_size.fetch_add(static_cast<uint32_t>(size), std::memory_order_relaxed) +
                    static_cast<uint32_t>(size);
  raise_max(stats.max_allocated, in_use);
  // The flag goes up at the set mark and comes down at the clear mark in shrink_in_use; a total
  // that satisfies neither test leaves it as it was, which avoids flicker around one limit.
  if (in_use >= ZPR_MEM_HIGH_SET_SIZE && !high_mem_use_condition.load(std::memory_order_relaxed)) {
    high_mem_use_condition.store(true);
  }
}

void shrink_in_use(size_t size) {
  uint32_t in_use = stats.in_use_size.fetch_sub(static_cast<uint32_t>(size), std::memory_order_relaxed) -
                    static_cast<uint32_t>(size);
  if (in_use <= ZPR_MEM_HIGH_CLEAR_SIZE && high_mem_use_condition.load(std::memory_order_relaxed)) {
    high_mem_use_condition.store(false);
  }
}

// The zone starts right after the data, so a 10-byte block has it at offset 10. That address may
// be unaligned, hence memcpy instead of a word store.
void write_red_zone(block_header_t* header, size_t size) {
  memcpy(data_of(header) + data_size(size), kRedZone, kRedZoneSize);
}

// Unlinks a node; mem_tracking_mutex is held.
void unlink_node(tracking_node_t* node) {
  // show_tracking drops the lock between lines, so the node it would print next can be freed;
  // moving the cursor on keeps it from reading a released node.
  if (display_cursor == node) {
    buginf("%s: Correcting node being displayed\n", "zpr_free");
    display_cursor = node->next;
  }
  // A node without an older neighbour is the list's head and one without a newer neighbour its
  // tail, so those ends move instead.
  if (node->prev) node->prev->next = node->next; else oldest_node = node->next;
  if (node->next) node->next->prev = node->prev; else newest_node = node->prev;
  node->next = node->prev = nullptr;
  node->magic = 0;
  tracked_count--;
}

// Attaches a tracking node to a block, or marks it untracked; mem_tracking_mutex is held.
void attach_node(block_header_t* header, size_t size, uintptr_t pc) {
  tracking_node_t* node = nullptr;
  if (tracking_on.load() && tracking_pool) node = static_cast<tracking_node_t*>(chunk_malloc(tracking_pool));
  // When tracking is on but the pool has no node left, the allocation still succeeds: the block is
  // marked untracked and counted as missed. The warning appears once until tracking is switched
  // off.
  if (!node) {
    if (tracking_on.load()) {
      if (!out_of_nodes_warned) {
        err_msg("WARNING: Out-of-chunks for memory tracking!\n");
        out_of_nodes_warned = true;
      }
      missed_allocations++;
    }
    store_word1(header, size * 2 + 1);
    return;
  }
  node->header = header;
  node->pc = pc;
  node->size = size;
  node->magic = kNodeMagic;
  node->time = now_seconds();
  node->prev = newest_node;
  node->next = nullptr;
  if (newest_node) newest_node->next = node; else oldest_node = node;
  newest_node = node;
  tracked_count++;
  // Stored last, once the node is complete and linked, because other threads read word1 without
  // the lock.
  store_word1(header, reinterpret_cast<uintptr_t>(node));
}

// Rejects zero, which poison leaves behind, and odd values, which carry a size, before it follows
// the address.
bool node_is_valid(uintptr_t word1) {
  if (word1 == 0 || (word1 & 1)) return false;
  return reinterpret_cast<tracking_node_t*>(word1)->magic == kNodeMagic;
}

// Compares the bytes after the data with the pattern and records a mismatch; the caller carries on
// with the free. It takes the tracking lock itself, which is why free_block calls it after
// release_tracking has let go.
void check_red_zone(block_header_t* header, size_t size) {
  uint8_t* zone = data_of(header) + data_size(size);
  if (memcmp(zone, kRedZone, kRedZoneSize) == 0) return;
  uint32_t zone_word;
  memcpy(&zone_word, zone, sizeof(zone_word));
  stats.redzone_violations.fetch_add(1);
  lock_tracking();
  last_violation.size = static_cast<uint32_t>(size);
  last_violation.pc = load_word2(header);
  // 8 bytes before the red zone (never before the data) and 8 from it (zone and beyond it
  // stay inside the block only for its first 4 bytes, so copy what the block holds).
  memset(last_violation.bytes, 0, sizeof(last_violation.bytes));
  // For a 5-byte block before is 5, so the data fills positions 3 to 7 of the record and the zone
  // always starts at position 8. The last four positions stay zero.
  size_t before = data_size(size) < 8 ? data_size(size) : 8;
  memcpy(last_violation.bytes + (8 - before), zone - before, before);
  memcpy(last_violation.bytes + 8, zone, kRedZoneSize);
  unlock_tracking();
  err_msg("Red-zone failure: caller_pc = %p, size = %zu, rz = %x\n",
          reinterpret_cast<void*>(load_word2(header)), size, zone_word);
}

void poison(block_header_t* header, size_t size) {
  // Zero is neither an odd size word nor a node address, so the header no longer names a block
  // this allocator knows.
  store_word1(header, 0);
  store_word2(header, ZPR_MEM_FREED_WORD);
  size_t poison = size < ZPR_MEM_POISON_SIZE ? size : ZPR_MEM_POISON_SIZE;
  // Rounds up to whole words: 5 bytes become 8. The at most three extra bytes fall into the red
  // zone, which has already been checked and is still inside the block.
  poison = (poison + 3) / 4 * 4;
  const uint32_t freed = ZPR_MEM_FREED_WORD;
  for (size_t offset = 0; offset < poison; offset += 4) memcpy(data_of(header) + offset, &freed, 4);
}

// Reads the block's size and drops its tracking node; false for a block this allocator does
// not know (no size and no valid node).
bool release_tracking(block_header_t* header, size_t* size) {
  uintptr_t word1 = load_word1(header);
  // An untracked block carries its size in the word itself, so the common case needs no lock.
  if (word1 & 1) {
    *size = word1 >> 1;
    return true;
  }
  lock_tracking();
  // Read again under the lock, because tracking_disable may have replaced the node's address with
  // a plain size while this thread waited.
  word1 = load_word1(header);
  bool known = true;
  if (word1 & 1) {
    *size = word1 >> 1;
  } else if (node_is_valid(word1)) {
    tracking_node_t* node = reinterpret_cast<tracking_node_t*>(word1);
    *size = node->size;
    if (!tracking_on.load()) err_msg("Unexpected tracking node found while off, %p\n", static_cast<void*>(node));
    unlink_node(node);
    // If the node cannot go back to its pool, the block's size is already known and the free goes
    // on. The message is logged once, and show_tracking reports the trouble from then on.
    if (!tracking_pool || !chunk_free(tracking_pool, node)) {
      if (!tracking_broken) err_msg("Error: Memory tracking is broken\n");
      tracking_broken = true;
    }
  } else {
    known = false;
  }
  unlock_tracking();
  return known;
}

// The order matters: the size comes from word1, and the red-zone report needs the caller in word2,
// so both are used before poison overwrites them. Poisoning must in turn precede free, after which
// the memory belongs to the system heap. A block refused as freed or unknown is left alone and
// changes no counter.
void free_block(void* pointer, bool count_free) {
  block_header_t* header = header_of(pointer);
  if (load_word2(header) == ZPR_MEM_FREED_WORD) {
    err_msg("ERROR: attempt to double free memory, %p\n", pointer);
    return;
  }
  size_t size = 0;
  if (!release_tracking(header, &size)) {
    err_msg("ERROR: attempt to free unknown memory, %p\n", pointer);
    return;
  }
  check_red_zone(header, size);
  poison(header, size);
  free(system_block(header));
  if (count_free) stats.free_calls.fetch_add(1, std::memory_order_relaxed);
  stats.in_use_count.fetch_sub(1, std::memory_order_relaxed);
  shrink_in_use(size);
}

// Builds a block as heap scratch, header, data and red zone, and returns the address of the data.
// pc is the caller's code position, passed in by the public functions and kept for later reports.
// Returns null without logging; the callers log and set errno.
void* allocate(size_t size, bool zero, uintptr_t pc) {
  // Keeps both size * 2 + 1 in word1 and the addition of the overhead from wrapping around.
  if (size > SIZE_MAX / 2 - kOverhead) return nullptr;
  void* block = zero ? calloc(1, data_size(size) + kOverhead) : malloc(data_size(size) + kOverhead);
  if (!block) return nullptr;
  block_header_t* header = header_in(block);
  write_red_zone(header, size);
  store_word2(header, pc);
  // The block is complete as an untracked one first, so it stays valid when tracking is off;
  // attach_node replaces the word when a node is available.
  store_word1(header, size * 2 + 1);
  if (tracking_on.load()) {
    lock_tracking();
    attach_node(header, size, pc);
    unlock_tracking();
  }
  count_allocation(size);
  stats.in_use_count.fetch_add(1, std::memory_order_relaxed);
  grow_in_use(size);
  return data_of(header);
}

// Needs the mutex from zpr_memory_mgmt_pre_init. Blocks that already exist stay untracked until
// zpr_realloc resizes them. Calling it while tracking is on keeps the present pool and nodes.
void tracking_enable() {
  if (!mem_tracking_mutex) {
    debugif_printf("Error: unable to initiate tracking of memory\n");
    return;
  }
  lock_tracking();
  if (tracking_pool && !tracking_on.load()) {
    debugif_printf("Warning: memory_tracking not enabled, but tracking chunk present\n");
  }
  if (!tracking_pool) {
    tracking_pool = chunk_create(sizeof(tracking_node_t), ZPR_MEM_TRACKING_SIZE, 0, 0, "ZPR Memory Tracking");
  }
  if (!tracking_pool) {
    unlock_tracking();
    debugif_printf("Error: unable to initiate tracking of memory\n");
    return;
  }
  // Set only once the pool exists, so attach_node does not count misses for a pool that was still
  // being created.
  tracking_on.store(true);
  unlock_tracking();
  debugif_printf("%s %s %s\n", "ZPR memory", "tracking", "enabled");
}

// Turning tracking off marks every live tracked block untracked before the node pool goes,
// so that no block keeps pointing into freed nodes.
void tracking_disable() {
  lock_tracking();
  // Switched off under the lock before the walk: a thread waiting in allocate then finds tracking
  // off and marks its block untracked instead of taking a node from the old pool.
  tracking_on.store(false);
  for (tracking_node_t* node = oldest_node; node; node = node->next) {
    store_word1(node->header, node->size * 2 + 1);
  }
  oldest_node = newest_node = display_cursor = nullptr;
  tracked_count = 0;
  missed_allocations = 0;
  out_of_nodes_warned = false;
  tracking_broken = false;
  // Detached under the lock and destroyed after it is released; by then no block header and no
  // list pointer refers to its nodes.
  chunk_t* pool = tracking_pool;
  tracking_pool = nullptr;
  unlock_tracking();
  if (pool && !chunk_destroy_forced(pool)) debugif_printf("Error: unable to release tracking chunk\n");
  debugif_printf("%s %s %s\n", "ZPR memory", "tracking", "disabled");
}

void clear_statistics() {
  stats.total_allocated = 0;
  stats.max_allocated = 0;
  stats.allocations = 0;
  for (auto& bucket : stats.buckets) bucket = 0;
  stats.malloc_calls = 0;
  stats.calloc_calls = 0;
  stats.realloc_calls = 0;
  stats.free_calls = 0;
  // The in-use count and size describe blocks that are still live; clearing them would make
  // later frees wrap below zero and raise the high-memory condition falsely.
  stats.redzone_violations = 0;
  lock_tracking();
  memset(&last_violation, 0, sizeof(last_violation));
  unlock_tracking();
}

// Skips the optional leading words ("show"/"clear" and "zpr-memory").
int skip_words(int argc, const char* argv[], const char* verb) {
  int index = 0;
  if (index < argc && argv[index] && zpr_strcasecmp(argv[index], verb) == 0) index++;
  if (index < argc && argv[index] && zpr_strcasecmp(argv[index], "zpr-memory") == 0) index++;
  return index;
}

void show_statistics() {
  debugif_printf("SIP memory statistics:\n");
  debugif_printf("\tTotal memory allocated  : %u\n", stats.total_allocated.load());
  debugif_printf("\tMaximum memory allocated: %u\n", stats.max_allocated.load());
  debugif_printf("\tTotal memory allocations: %u\n", stats.allocations.load());
  debugif_printf("\t 1 to 63 bytes   : %6u\n", stats.buckets[0].load());
  debugif_printf("\t 64 to 255 bytes : %6u\n", stats.buckets[1].load());
  debugif_printf("\t 256 to 1k bytes : %6u\n", stats.buckets[2].load());
  debugif_printf("\t 1k to 4k bytes  : %6u\n", stats.buckets[3].load());
  debugif_printf("\t 4k to 32k bytes : %6u\n", stats.buckets[4].load());
  debugif_printf("\t 32k plus bytes  : %6u\n", stats.buckets[5].load());
  debugif_printf("\t Malloc : %6u\n", stats.malloc_calls.load());
  debugif_printf("\t Calloc : %6u\n", stats.calloc_calls.load());
  debugif_printf("\t Realloc: %6u\n", stats.realloc_calls.load());
  debugif_printf("\t Free   : %6u\n", stats.free_calls.load());
  debugif_printf("\tIn-use count: %5u\n", stats.in_use_count.load());
  debugif_printf("\tIn-use size: %6u\n", stats.in_use_size.load());
  debugif_printf("\tRedzone violations: %u\n\n", stats.redzone_violations.load());
  if (stats.redzone_violations.load() == 0) return;
  lock_tracking();
  // Copied under the lock and printed afterwards, so the size, caller and bytes come from the same
  // violation and the lock is not held during output.
  auto violation = last_violation;
  unlock_tracking();
  debugif_printf("Last Redzone Violation:\n");
  debugif_printf("\tSize of memory = %u\n", violation.size);
  debugif_printf("\tAllocator PC = %p\n", reinterpret_cast<void*>(violation.pc));
  uint32_t words[4];
  memcpy(words, violation.bytes, sizeof(words));
  debugif_printf("\n\t%x: %08x  %08x  %08x  %08x  ", 0u, words[0], words[1], words[2], words[3]);
  debugif_printf("\n");
}

void show_configuration() {
  debugif_printf("SIP memory management configuration:\n");
  debugif_printf("\tMemory tracking %s\n", tracking_on.load() ? "on" : "off");
  debugif_printf("\tMemory tracking size: %d\n", ZPR_MEM_TRACKING_SIZE);
  debugif_printf("\tPoison memory size: %d\n", ZPR_MEM_POISON_SIZE);
  debugif_printf("\tZPR memory management is disabled\n");
  debugif_printf("\n");
}

// Prints the tracked blocks from oldest to newest. The lock is released after each line so that
// allocating threads are not held up for the whole listing; the output is therefore not a
// snapshot, and blocks may come and go while it runs.
void show_tracking() {
  if (!tracking_on.load()) {
    debugif_printf("ZPR memory tracking not enabled\n");
    return;
  }
  lock_tracking();
  uint32_t count = tracked_count;
  uint32_t missed = missed_allocations;
  bool broken = tracking_broken;
  display_cursor = oldest_node;
  unlock_tracking();
  debugif_printf("ZPR memory tracking size = %u, missed allocations = %u\n", count, missed);
  if (broken) debugif_printf("   problems occurred with freeing tracking nodes\n\n");
  debugif_printf("__Memory__ TimeDelta  __Size__ ____PC____\n");
  bool any = false;
  int64_t now = now_seconds();
  // One node per lock hold; a free of the displayed node moves the cursor on.
  while (tracking_on.load()) {
    lock_tracking();
    tracking_node_t* node = display_cursor;
    if (!node) {
      unlock_tracking();
      break;
    }
    // The data is shown as text, at most 16 printable characters.
    char text[17];
    size_t length = node->size < 16 ? node->size : 16;
    const uint8_t* data = data_of(node->header);
    // Bytes outside 0x20 to 0x7e are shown as dots, so binary data cannot upset the console.
    // Reading the data here relies on the lock, because a tracked block's node is unlinked under
    // it before the block is freed.
    for (size_t i = 0; i < length; ++i) text[i] = (data[i] >= 0x20 && data[i] < 0x7f) ? data[i] : '.';
    text[length] = '\0';
    debugif_printf("%p %10ld %8zu %p: %s:!!!\n", static_cast<void*>(node->header),
                   static_cast<long>(now - node->time), node->size, reinterpret_cast<void*>(node->pc), text);
    // Moved on before the lock is released, since the current node may be gone by the next pass.
    display_cursor = node->next;
    any = true;
    unlock_tracking();
  }
  if (!any) debugif_printf("Currently no memory allocation being tracked\n");
}

void show_usage() {
  debugif_printf("\nshow zpr-memory [options]:\n");
  debugif_printf("\tconfig    \t- ZPR memory configuration settings\n");
  debugif_printf("\tstatistics\t- ZPR memory statistics\n");
  debugif_printf("\ttracking  \t- ZPR memory tracked allocations\n\n");
}

void clear_usage() {
  debugif_printf("\nclear zpr-memory [options]:\n");
  debugif_printf("\tstatistics\t- clear zpr-memory statistics\n");
  debugif_printf("\ttracking  \t- clear zpr-memory tracking\n");
}

}  // namespace

// Kept out of line so that the return address is the position in the calling code, which is what
// the header and the log show. Size 0 is refused with ENOMEM instead of giving a unique pointer.
__attribute__((noinline)) void* zpr_malloc(size_t size) {
  uintptr_t pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  if (size == 0) {
    errno = ENOMEM;
    err_msg("ERROR: malloc %zu bytes are not supported, pc=%p\n", size, reinterpret_cast<void*>(pc));
    return nullptr;
  }
  void* data = allocate(size, false, pc);
  if (!data) {
    errno = ENOMEM;
    err_msg("ERROR: malloc %zu bytes failed, pc=%p\n", size, reinterpret_cast<void*>(pc));
    return nullptr;
  }
  stats.malloc_calls.fetch_add(1, std::memory_order_relaxed);
  return data;
}

__attribute__((noinline)) void* zpr_calloc(size_t count, size_t size) {
  uintptr_t pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  // Refusing zero here also protects the division by size in the overflow test below.
  if (count == 0 || size == 0) {
    errno = ENOMEM;
    err_msg("ERROR: calloc num %zu of size %zu bytes are not supported, pc=%p\n", count, size,
            reinterpret_cast<void*>(pc));
    return nullptr;
  }
  // count * size must not wrap around.
  void* data = count > SIZE_MAX / size ? nullptr : allocate(count * size, true, pc);
  if (!data) {
    errno = ENOMEM;
    err_msg("ERROR: calloc num %zu of size %zu bytes failed, pc=%p\n", count, size,
            reinterpret_cast<void*>(pc));
    return nullptr;
  }
  stats.calloc_calls.fetch_add(1, std::memory_order_relaxed);
  return data;
}

// Differs from the standard realloc in that a null pointer gives null instead of a new block. Size
// 0 frees the block and returns null. On failure the old block stays valid and still belongs to
// the caller; bytes gained by growing are not cleared.
__attribute__((noinline)) void* zpr_realloc(void* pointer, size_t size) {
  uintptr_t pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  if (!pointer) return nullptr;
  if (size == 0) {
    stats.allocations.fetch_add(1, std::memory_order_relaxed);
    stats.realloc_calls.fetch_add(1, std::memory_order_relaxed);
    // Passing false keeps this out of the free counter, since it has been counted as a realloc;
    // the in-use figures still go down.
    free_block(pointer, false);
    return nullptr;
  }
  block_header_t* header = header_of(pointer);
  if (load_word2(header) == ZPR_MEM_FREED_WORD) {
    err_msg("ERROR: attempt to realloc free memory, %p\n", pointer);
    return nullptr;
  }
  if (size > SIZE_MAX / 2 - kOverhead) {
    errno = ENOMEM;
    err_msg("ERROR: realloc %zu bytes failed, pc=%p\n", size, reinterpret_cast<void*>(pc));
    return nullptr;
  }
  // A tracked block moves under the lock so that its node never names freed memory.
  lock_tracking();
  uintptr_t word1 = load_word1(header);
  tracking_node_t* node = node_is_valid(word1) ? reinterpret_cast<tracking_node_t*>(word1) : nullptr;
  // The old size comes from the node of a tracked block or from the odd word1 of an untracked one;
  // a block with neither is refused below.
  size_t old_size = node ? node->size : (word1 & 1) ? (word1 >> 1) : 0;
  if (!node && !(word1 & 1)) {
    unlock_tracking();
    err_msg("ERROR: attempt to realloc unknown memory, %p\n", pointer);
    return nullptr;
  }
  // Resizes from the start of the system block, so the header moves along with the data and word1
  // keeps its value in the new place.
  void* moved_block = realloc(system_block(header), data_size(size) + kOverhead);
  block_header_t* moved = moved_block ? header_in(moved_block) : nullptr;
  if (!moved) {
    unlock_tracking();
    errno = ENOMEM;
    err_msg("ERROR: realloc %zu bytes failed, pc=%p\n", size, reinterpret_cast<void*>(pc));
    return nullptr;
  }
  write_red_zone(moved, size);
  store_word2(moved, pc);
  // The moved word1 already holds this node's address, so only the node's fields need updating.
  // The node keeps its place in the list although its time is renewed.
  if (node && tracking_on.load()) {
    node->header = moved;
    node->pc = pc;
    node->size = size;
    node->time = now_seconds();
  } else if (tracking_on.load()) {
    // The block was allocated while tracking was off or out of nodes; resizing it gives it another
    // chance to be tracked.
    attach_node(moved, size, pc);
  } else {
    store_word1(moved, size * 2 + 1);
  }
  unlock_tracking();
  count_allocation(size);
  stats.realloc_calls.fetch_add(1, std::memory_order_relaxed);
  // Only the difference is booked: from 100 to 160 bytes adds 60, and back again subtracts 60. The
  // number of blocks in use does not change.
  if (size >= old_size) grow_in_use(size - old_size); else shrink_in_use(old_size - size);
  return data_of(moved);
}

void zpr_free(void* pointer) {
  if (!pointer) return;
  free_block(pointer, true);
}

// Can be called again: the statistics are cleared and an existing mutex is kept. If the mutex
// cannot be created it returns FALSE, and tracking_enable will refuse to start.
boolean zpr_memory_mgmt_pre_init() {
  chunk_init();
  clear_statistics();
  high_mem_use_condition = false;
  if (!mem_tracking_mutex) {
    mem_tracking_mutex = zprCreateMutex("Memory tracking");
    if (!mem_tracking_mutex) {
      err_msg("%s: init mem_tracking_mutex failure\n", "zpr_memory_mgmt_pre_init");
      return FALSE;
    }
  }
  return TRUE;
}

boolean zpr_memory_mgmt_post_init() { return TRUE; }

void zpr_memory_mgmt_destroy() {
  // Done first, while the mutex and the chunk module still exist, because live blocks must be
  // turned back into untracked ones before their nodes go.
  if (tracking_on.load() || tracking_pool) tracking_disable();
  chunk_exit();
  if (mem_tracking_mutex) {
    zprMutex_t mutex = mem_tracking_mutex;
    // Cleared before the mutex is destroyed, so later calls to lock_tracking skip it.
    mem_tracking_mutex = nullptr;
    zprDestroyMutex(mutex);
  }
}

int zpr_linux_sbrk(int) { return -1; }

boolean zpr_mem_high_water_mark() { return high_mem_use_condition.load(); }

// Each counter is read on its own, so the figures may be slightly out of step while other threads
// allocate. The details of the last violation are copied under the lock and belong together.
void zpr_get_memory_stats(zpr_mem_stats_t* out) {
  if (!out) return;
  out->total_allocated = stats.total_allocated.load();
  out->max_allocated = stats.max_allocated.load();
  out->allocations = stats.allocations.load();
  for (int i = 0; i < 6; ++i) out->buckets[i] = stats.buckets[i].load();
  out->malloc_calls = stats.malloc_calls.load();
  out->calloc_calls = stats.calloc_calls.load();
  out->realloc_calls = stats.realloc_calls.load();
  out->free_calls = stats.free_calls.load();
  out->in_use_count = stats.in_use_count.load();
  out->in_use_size = stats.in_use_size.load();
  out->redzone_violations = stats.redzone_violations.load();
  lock_tracking();
  out->last_violation_size = last_violation.size;
  out->last_violation_pc = last_violation.pc;
  memcpy(out->last_violation_bytes, last_violation.bytes, sizeof(out->last_violation_bytes));
  unlock_tracking();
}

boolean zpr_mem_tracking_enabled() { return tracking_on.load(); }

// The count is a plain integer changed under the lock, so it is read under the lock too.
uint32_t zpr_mem_tracked_count() {
  lock_tracking();
  uint32_t count = tracked_count;
  unlock_tracking();
  return count;
}

void debugZprMem(int category, int flag) {
  if (flag != CC_DEBUG_ENABLE && flag != CC_DEBUG_DISABLE) {
    debugif_printf("Incorrect Arguments. The \"flag\" can be CC_DEBUG_DISABLE/ENABLE\n");
    return;
  }
  if (category != CC_DEBUG_ZPR_MEM_TRACKING && category != CC_DEBUG_ZPR_MEM_POISON) {
    debugif_printf("Incorrect Arguments. The \"category\" can be CC_DEBUG_ZPR_MEM_TRACKING/POISON\n");
    return;
  }
  // Reached only with a valid flag and category; refused calls change nothing.
  last_zpr_mem_category = category;
  if (category == CC_DEBUG_ZPR_MEM_TRACKING) {
    if (flag == CC_DEBUG_ENABLE) tracking_enable(); else tracking_disable();
    return;
  }
  if (flag == CC_DEBUG_ENABLE) {
    debugif_printf("%s %s set to %d\n", "ZPR memory", "poison size", ZPR_MEM_POISON_SIZE);
  } else {
    debugif_printf("%s %s reset to default of %d\n", "ZPR memory", "poison size", ZPR_MEM_POISON_SIZE);
  }
}

void debugShowZprMem(int option) {
  // Indexed by the option number, so the order must match cc_debug_show_zpr_e.
  static const char* const options[] = {"config", "heap-guard", "statistics", "tracking"};
  if (option < 0 || option > 3) {
    debugif_printf("Incorrect Arguments. The \"options\" can be one of show-zpr-options\n");
    return;
  }
  const char* words[] = {"show", "zpr-memory", options[option]};
  zpr_show_memory(3, words);
}

void debugClearZprMem(int category) {
  // The order must match cc_debug_clear_zpr_e, where tracking is 0 and statistics is 1.
  static const char* const options[] = {"tracking", "statistics"};
  if (category < 0 || category > 1) {
    debugif_printf("Incorrect Arguments. The \"category\" can be CC_DEBUG_CLEAR_ZPR_TRACKING/STATISTICS\n");
    return;
  }
  const char* words[] = {"clear", "zpr-memory", options[category]};
  zpr_clear_memory(3, words);
}

// Accepts the words with or without the leading "show" and "zpr-memory", ignoring case. A missing
// or unmatched option prints the usage text, and the result is 0 in each case.
int zpr_show_memory(int argc, const char* argv[]) {
  int index = skip_words(argc, argv, "show");
  const char* word = index < argc ? argv[index] : nullptr;
  if (word && (zpr_strcasecmp(word, "statistics") == 0 || zpr_strcasecmp(word, "stats") == 0)) {
    show_statistics();
  } else if (word && (zpr_strcasecmp(word, "config") == 0 || zpr_strcasecmp(word, "configuration") == 0)) {
    show_configuration();
  } else if (word && zpr_strcasecmp(word, "tracking") == 0) {
    show_tracking();
  } else {
    show_usage();
  }
  return 0;
}

int zpr_clear_memory(int argc, const char* argv[]) {
  int index = skip_words(argc, argv, "clear");
  const char* word = index < argc ? argv[index] : nullptr;
  if (!word) {
    clear_usage();
  } else if (zpr_strcasecmp(word, "statistics") == 0 || zpr_strcasecmp(word, "stats") == 0) {
    clear_statistics();
    debugif_printf("\ncleared zpr-memory statistics\n");
  } else if (zpr_strcasecmp(word, "tracking") == 0) {
    if (tracking_on.load()) {
      // Switching off and on again drops the nodes and starts with a new pool. Blocks that are
      // still live become untracked, so the listing then shows only blocks allocated or resized
      // after this point.
      tracking_disable();
      tracking_enable();
      debugif_printf("ZPR memory tracking cleared/reset\n");
    } else {
      debugif_printf("ZPR memory tracking is currently disabled\n");
    }
  } else {
    debugif_printf("\nNo match - no operation performed\n");
    clear_usage();
  }
  return 0;
}
