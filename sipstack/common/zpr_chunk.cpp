// Chunk pools.

#include "sipstack/common/zpr_chunk.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_mutex.h"

// Hands out equal-sized elements from preallocated chunks. make_chunk lays out a control block, a
// stack of free addresses and the elements; chunk_malloc_caller pops an address and writes the
// owning chunk into the hidden word before the element, which lets chunk_free_caller find the
// owner again. A dynamic pool that runs dry gains a sibling, linked after its root, and a sibling
// whose elements are all free again is released unless the pool keeps siblings. The root's
// total_free covers the whole pool, and chunk_mutex guards the counts, stacks and lists.
struct chunk_s {
  char name[15];
  uint32_t size;        // element size the caller asked for
  uint32_t stride;      // distance between elements, hidden word included
  uint32_t count;       // elements in this chunk
  uint32_t free_count;  // free elements in this chunk
  void** free_stack;    // addresses of the free elements
  // Elements of this chunk now handed out; inuse plus free_count equals count.
  uint32_t inuse;
  uint32_t max_inuse;
  int32_t total_free;   // free elements of the root and all its siblings (root only)
  uint32_t flags;
  uint32_t alignment;
  chunk_t* root;
  chunk_t* next;        // siblings follow the root
  chunk_t* prev;
  uint8_t* data;        // first element's hidden word
  uint8_t* end;         // one past the last element
  void* data_block;     // separate data allocation (aligned pools)
};

namespace {

constexpr size_t kHiddenWord = sizeof(void*);

std::mutex chunk_init_guard;
zprMutex_t chunk_mutex = nullptr;
std::atomic<uint32_t> chunks_created{0};
std::atomic<uint32_t> chunks_destroyed{0};
std::atomic<uint32_t> siblings_created{0};
std::atomic<uint32_t> siblings_trimmed{0};

// Takes no lock while chunk_mutex is null, that is before chunk_init and after chunk_exit.
void lock_pools() {
  if (chunk_mutex) zprGetMutex(chunk_mutex);
}
void unlock_pools() {
  if (chunk_mutex) zprReleaseMutex(chunk_mutex);
}

size_t round_up(size_t value, size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// The word lies directly before the address the caller holds, so element must be an address that
// make_chunk laid out.
chunk_t*& hidden_owner(void* element) {
  return *reinterpret_cast<chunk_t**>(static_cast<uint8_t*>(element) - kHiddenWord);
}

chunk_t* make_chunk(uint32_t size, uint32_t count, uint32_t flags, uint32_t alignment,
                    const char* name) {
  size_t stride;
  if (alignment) {
    // The added alignment holds the hidden word and keeps the next element aligned: size 20 with
    // alignment 16 gives 32 + 16 = 48.
    stride = round_up(size, alignment) + alignment;
  } else {
    // With 8-byte pointers, size 20 gives a stride of 24 + 8 = 32, and a count of 3 becomes 4.
    stride = round_up(size < 8 ? 8 : size, 8) + kHiddenWord;
    count = static_cast<uint32_t>(round_up(count, 2));
  }
  size_t control = round_up(sizeof(chunk_t) + count * sizeof(void*), 16);
  chunk_t* chunk;
  uint8_t* data;
  void* data_block = nullptr;
  if (alignment) {
    chunk = static_cast<chunk_t*>(calloc(1, control));
    if (!chunk) {
      err_msg("Out-of-memory for chunk\n");
      return nullptr;
    }
    data_block = malloc(stride * count + alignment);
    if (!data_block) {
      err_msg("Out-of-memory for chunk\n");
      free(chunk);
      return nullptr;
    }
    // The address after each element's hidden word is aligned.
    uintptr_t base = reinterpret_cast<uintptr_t>(data_block);
    // Leaves room for the first hidden word: with alignment 16 and 8-byte pointers, a base of 1008
    // gives first_user 1024 and data 1016. The extra alignment bytes in the malloc cover this
    // shift.
    uintptr_t first_user = round_up(base + kHiddenWord, alignment);
    data = reinterpret_cast<uint8_t*>(first_user - kHiddenWord);
    flags |= CHUNK_FLAGS_INDEPENDENT;
  } else {
    // Control block and elements share one allocation, so free(chunk) releases both and data_block
    // stays null.
    chunk = static_cast<chunk_t*>(calloc(1, control + stride * count));
    if (!chunk) {
      err_msg("Out-of-memory for chunk\n");
      return nullptr;
    }
    data = reinterpret_cast<uint8_t*>(chunk) + control;
  }
  // calloc zeroed the name, so a longer one is cut to 14 characters and still ends in a null.
  strncpy(chunk->name, name ? name : "", sizeof(chunk->name) - 1);
  chunk->size = size;
  chunk->stride = static_cast<uint32_t>(stride);
  chunk->count = count;
  chunk->free_count = count;
  chunk->free_stack = reinterpret_cast<void**>(reinterpret_cast<uint8_t*>(chunk) + sizeof(chunk_t));
  chunk->flags = flags;
  chunk->alignment = alignment;
  chunk->root = chunk;
  chunk->data = data;
  chunk->end = data + stride * count;
  chunk->data_block = data_block;
  chunk->total_free = static_cast<int32_t>(count);
  for (uint32_t i = 0; i < count; ++i) {
    // Pushed in reverse so that the first element is handed out first.
    chunk->free_stack[i] = data + stride * (count - 1 - i) + kHiddenWord;
  }
  chunks_created.fetch_add(1);
  return chunk;
}

void release_chunk_memory(chunk_t* chunk) {
  if (chunk->data_block) free(chunk->data_block);
  free(chunk);
  chunks_destroyed.fetch_add(1);
}

// Sibling list helpers; chunk_mutex is held.
void unlink_sibling(chunk_t* sibling) {
  if (sibling->prev) sibling->prev->next = sibling->next;
  if (sibling->next) sibling->next->prev = sibling->prev;
  sibling->next = sibling->prev = nullptr;
}

void link_after(chunk_t* position, chunk_t* sibling) {
  sibling->prev = position;
  sibling->next = position->next;
  if (position->next) position->next->prev = sibling;
  position->next = sibling;
}

// Full siblings go to the end so that the search in chunk_malloc_caller meets those with free
// elements first.
void move_to_back(chunk_t* sibling) {
  chunk_t* last = sibling->root;
  while (last->next) last = last->next;
  if (last == sibling) return;
  unlink_sibling(sibling);
  link_after(last, sibling);
}

// Overwrites at most the first 64 words, or 256 bytes. A 16-byte element gets the magic and three
// fill words, then an 8-byte caller address over bytes 8 to 15.
void mark_freed(void* element, uint32_t size, void* caller) {
  uint32_t* words = static_cast<uint32_t*>(element);
  size_t word_count = size / 4;
  if (word_count > 64) word_count = 64;
  if (word_count >= 1) words[0] = CHUNK_FREED_MAGIC;
  for (size_t i = 1; i < word_count; ++i) words[i] = CHUNK_FREED_FILL;
  if (size >= 16) memcpy(static_cast<uint8_t*>(element) + 8, &caller, sizeof(caller));
}

}  // namespace

void chunk_init() {
  // Keeps two threads from each creating a mutex. A repeated call returns early and leaves the
  // counters alone.
  std::lock_guard<std::mutex> guard(chunk_init_guard);
  if (chunk_mutex) return;
  chunk_mutex = zprCreateMutex("ZPR chunk mutex");
  if (!chunk_mutex) {
    err_msg("ERROR: Unable to create ZPR chunk mutex\n");
    return;
  }
  chunks_created = 0;
  chunks_destroyed = 0;
  siblings_created = 0;
  siblings_trimmed = 0;
}

void chunk_exit() {
  std::lock_guard<std::mutex> guard(chunk_init_guard);
  if (!chunk_mutex) return;
  zprDestroyMutex(chunk_mutex);
  chunk_mutex = nullptr;
}

// Returns null for a zero size or count and for an alignment that is not a power of two. A smaller
// alignment is raised to the pointer size, because the hidden word must fit before each element.
// The sibling flag is stripped, since it is set only when a pool grows.
chunk_t* chunk_create_caller(uint32_t size, uint32_t count, uint32_t flags, uint32_t alignment,
                             const char* name, void* caller) {
  if (!chunk_mutex) chunk_init();
  if ((flags & CHUNK_FLAGS_DYNAMIC) && size > 65536) {
    err_msg("Invalid chunk size = %u\n", size);
    return nullptr;
  }
  if (size == 0 || count == 0) return nullptr;
  if (alignment && (alignment & (alignment - 1)) != 0) return nullptr;
  if (alignment && alignment < kHiddenWord) alignment = kHiddenWord;
  if (flags & CHUNK_FLAGS_DYNAMIC) {
    size_t stride = alignment ? round_up(size, alignment) + alignment
                              : round_up(size < 8 ? 8 : size, 8) + kHiddenWord;
    // One stride plus four bytes per element must fit in 65456. Testing the count first keeps the
    // unsigned subtraction from wrapping. With 8-byte pointers, size 65440 has stride 65448: a
    // count of 2 leaves 65448 and passes, a count of 3 leaves 65444 and fails.
    if (65456 < 4 * static_cast<uint64_t>(count) ||
        65456 - 4 * static_cast<uint64_t>(count) < stride) {
      err_msg("ZPR Chunk pool size too large: %u", size);
      return nullptr;
    }
  }
  return make_chunk(size, count, flags & ~CHUNK_FLAGS_SIBLING, alignment, name);
}

chunk_t* chunk_create(uint32_t size, uint32_t count, uint32_t flags, uint32_t alignment,
                      const char* name) {
  return chunk_create_caller(size, count, flags, alignment, name, __builtin_return_address(0));
}

// Looks for a free element in the root, then in its siblings, and grows a dynamic pool when there
// is none. A sibling passed in is replaced by its root, so the tally and the flags used are the
// pool's.
void* chunk_malloc_caller(chunk_t* root, void* caller) {
  if (!root) return nullptr;
  if (root->root) root = root->root;
  lock_pools();
  if (root->total_free < 0) {
    unlock_pools();
    return nullptr;
  }
  chunk_t* chunk = nullptr;
  if (root->total_free > 0) {
    for (chunk_t* c = root; c; c = c->next) {
      if (c->free_count > 0) {
        chunk = c;
        break;
      }
    }
    if (!chunk) {
      err_msg("No more chunk siblings available for %s: free = %u, inuse = %u\n", root->name,
              static_cast<unsigned>(root->total_free), root->inuse);
    }
  }
  if (!chunk) {
    if (!(root->flags & CHUNK_FLAGS_DYNAMIC)) {
      root->flags |= CHUNK_FLAGS_MALLOC_FAILED;
      unlock_pools();
      return nullptr;
    }
    // The sibling repeats the root's shape. The independent flag is dropped because make_chunk
    // sets it itself for aligned chunks.
    chunk_t* sibling = make_chunk(root->size, root->count,
                                  (root->flags & ~CHUNK_FLAGS_INDEPENDENT) | CHUNK_FLAGS_SIBLING,
                                  root->alignment, root->name);
    if (!sibling) {
      root->flags |= CHUNK_FLAGS_MALLOC_FAILED;
      unlock_pools();
      return nullptr;
    }
    sibling->root = root;
    // make_chunk set this to the count, but only the root keeps the pool's tally, so the new
    // elements are added there instead.
    sibling->total_free = 0;
    link_after(root, sibling);
    root->total_free += static_cast<int32_t>(sibling->count);
    siblings_created.fetch_add(1);
    chunk = sibling;
  }
  void* element = chunk->free_stack[--chunk->free_count];
  root->total_free -= 1;
  chunk->inuse += 1;
  if (chunk->inuse > chunk->max_inuse) chunk->max_inuse = chunk->inuse;
  if (chunk != root && chunk->free_count == 0) move_to_back(chunk);
  hidden_owner(element) = chunk;
  // Copied under the lock, so that the clearing below can run outside it; the element already
  // belongs to this caller.
  uint32_t flags = chunk->flags;
  uint32_t size = chunk->size;
  unlock_pools();
  (void)caller;
  if (flags & CHUNK_FLAGS_NO_ZERO) {
    // Clears bytes 4 to 7 alone; the rest may still hold what mark_freed or the last user left.
    if (size >= 8) memset(static_cast<uint8_t*>(element) + 4, 0, 4);
  } else {
    memset(element, 0, size);
  }
  return element;
}

void* chunk_malloc(chunk_t* chunk) { return chunk_malloc_caller(chunk, __builtin_return_address(0)); }

// Returns 1 when the element is back on its stack and 0 when it is refused; a null element gives 0
// without a message. The hidden word outranks the chunk argument, which serves only when that word
// is null.
int chunk_free_caller(chunk_t* chunk, void* element, void* caller) {
  if (!element) return 0;
  chunk_t* owner = hidden_owner(element);
  if (!owner) owner = chunk;
  if (!owner) {
    err_msg("chunk_free: no root chunk\n");
    return 0;
  }
  uint8_t* slot = static_cast<uint8_t*>(element) - kHiddenWord;
  // The address must lie in the owner's data and on a stride boundary: with stride 32, an offset
  // of 64 passes and 70 is refused.
  if (slot < owner->data || slot >= owner->end || (slot - owner->data) % owner->stride != 0) {
    err_msg("chunk_free: data node not in chunk (%p, %s) data range, free=%d, max_free=%d\n",
            element, owner->name, owner->free_count, owner->count);
    return 0;
  }
  chunk_t* root = owner->root;
  chunk_t* trimmed = nullptr;
  lock_pools();
  // With all elements free, nothing is out that could come back, and another push would write past
  // the end of free_stack.
  if (owner->free_count == owner->count) {
    uint32_t free_count = owner->free_count;
    unlock_pools();
    err_msg("Attempt to free non-empty chunk (%p), %s: free = %u, max_free = %u\n",
            static_cast<void*>(owner), owner->name, free_count, owner->count);
    return 0;
  }
  mark_freed(element, owner->size, caller);
  if (owner != root && owner->free_count == 0) {
    // Chunks with free elements stay in front.
    unlink_sibling(owner);
    link_after(root, owner);
  }
  owner->free_stack[owner->free_count++] = element;
  owner->inuse -= 1;
  root->total_free += 1;
  // The last element out of a sibling has returned. With a full root of 4 and one sibling of 4,
  // total_free has just reached 4 and drops to 0 as the sibling leaves.
  if (owner != root && owner->free_count == owner->count &&
      (root->flags & CHUNK_FLAGS_DYNAMIC) && !(root->flags & CHUNK_FLAGS_KEEP_SIBLINGS)) {
    unlink_sibling(owner);
    root->total_free -= static_cast<int32_t>(owner->count);
    siblings_trimmed.fetch_add(1);
    trimmed = owner;
  }
  unlock_pools();
  // The chunk is already unlinked, so it can be released without the lock.
  if (trimmed) release_chunk_memory(trimmed);
  return 1;
}

int chunk_free(chunk_t* chunk, void* element) {
  return chunk_free_caller(chunk, element, __builtin_return_address(0));
}

// A kept sibling makes this FALSE even when its elements are all free, although chunk_destroy
// could release it along with the root.
boolean chunk_is_destroyable(chunk_t* chunk) {
  if (!chunk) return FALSE;
  return chunk->free_count == chunk->count && chunk->next == nullptr;
}

int chunk_destroy(chunk_t* chunk) {
  if (!chunk) return 0;
  lock_pools();
  // Kept siblings are released while they are entirely free. The loop stops at the first one with
  // an element in use, and the root then stays because of it.
  if (chunk->root == chunk && (chunk->flags & CHUNK_FLAGS_KEEP_SIBLINGS) && chunk->inuse == 0) {
    while (chunk->next && chunk->next->free_count == chunk->next->count) {
      chunk_t* sibling = chunk->next;
      unlink_sibling(sibling);
      chunk->total_free -= static_cast<int32_t>(sibling->count);
      release_chunk_memory(sibling);
    }
  }
  if (chunk->root == chunk && chunk->next) {
    unlock_pools();
    err_msg("Can not destroy chunk due to siblings, %p", static_cast<void*>(chunk));
    return 0;
  }
  if (chunk->free_count != chunk->count) {
    unlock_pools();
    return 0;
  }
  // A sibling destroyed directly takes its free elements out of the root's tally.
  if (chunk->root != chunk) {
    unlink_sibling(chunk);
    chunk->root->total_free -= static_cast<int32_t>(chunk->count);
  }
  unlock_pools();
  release_chunk_memory(chunk);
  return 1;
}

int chunk_destroy_forced(chunk_t* chunk) {
  if (!chunk) return 0;
  if (chunk->flags & CHUNK_FLAGS_SIBLING) {
    err_msg("Chunk is a sibling, %p, name = %s\n", static_cast<void*>(chunk), chunk->name);
    return 0;
  }
  lock_pools();
  // The list is detached under the lock and freed outside it. Elements still handed out become
  // invalid with their chunks.
  chunk_t* sibling = chunk->next;
  chunk->next = nullptr;
  unlock_pools();
  while (sibling) {
    chunk_t* next = sibling->next;
    release_chunk_memory(sibling);
    sibling = next;
  }
  release_chunk_memory(chunk);
  return 1;
}

uint32_t get_chunk_size(void* element) {
  if (!element) return 0;
  chunk_t* owner = hidden_owner(element);
  return owner ? owner->size : 0;
}

// Counts this chunk alone; free elements in siblings are not included.
uint32_t chunk_totalfree_count(chunk_t* chunk) { return chunk ? chunk->free_count : 0; }

// The flag is set on the root when a fixed pool is empty or growth fails, and nothing here clears
// it.
boolean chunk_did_malloc_fail(chunk_t* chunk) {
  return chunk && (chunk->flags & CHUNK_FLAGS_MALLOC_FAILED) != 0;
}

void chunk_get_counters(chunk_counters_t* counters) {
  if (!counters) return;
  counters->created = chunks_created.load();
  counters->destroyed = chunks_destroyed.load();
  counters->siblings_created = siblings_created.load();
  counters->siblings_trimmed = siblings_trimmed.load();
}
