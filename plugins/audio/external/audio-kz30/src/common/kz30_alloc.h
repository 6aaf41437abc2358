// Allocation helpers of the voice-processing library.
//
// Every module allocates once, at creation; processing never allocates. The hot records
// and per-block buffers are 64-byte aligned so that vector loads never split a cache line.
#pragma once

#include <cstddef>

namespace kz30 {

constexpr std::size_t kAlign = 64;

// Zeroed, 64-byte aligned memory of `bytes` bytes, or null. Free with alignedFree.
void* alignedCalloc(std::size_t bytes);
void alignedFree(void* p);

template <typename T>
T* alignedNew(std::size_t count) {
    return static_cast<T*>(alignedCalloc(count * sizeof(T)));
}

// Test hook: when set, the next `n` allocations of the library succeed and every later one
// fails, so tests can walk through each creation failure path. -1 (the default) never fails.
void setAllocationBudget(int n);
// Plain zeroed allocation that honours the same budget (the records the modules `malloc`).
void* plainCalloc(std::size_t bytes);
void plainFree(void* p);

}  // namespace kz30
