/*
 * Zeroed allocations that all draw on one shared budget counter, so that one setting can make any
 * creation step fail.
 */
#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace kz30 {
namespace {

std::atomic<int> g_budget{-1};

bool takeFromBudget() {
    int budget = g_budget.load(std::memory_order_relaxed);
    while (budget >= 0) {
        if (budget == 0) {
            return false;
        }
        // A failed exchange reloads budget and the loop tests it again, so two threads cannot take
        // the same last unit.
        if (g_budget.compare_exchange_weak(budget, budget - 1, std::memory_order_relaxed)) {
            return true;
        }
    }
    return true;
}

}  // namespace

void setAllocationBudget(int n) { g_budget.store(n, std::memory_order_relaxed); }

void* alignedCalloc(std::size_t bytes) {
    if (!takeFromBudget()) {
        return nullptr;
    }
    // aligned_alloc is given a multiple of the alignment: 65 bytes become 128, and 0 bytes still
    // get 64.
    std::size_t rounded = (bytes + kAlign - 1) / kAlign * kAlign;
    void* p = std::aligned_alloc(kAlign, rounded == 0 ? kAlign : rounded);
    if (p != nullptr) {
        std::memset(p, 0, rounded == 0 ? kAlign : rounded);
    }
    return p;
}

void alignedFree(void* p) { std::free(p); }

void* plainCalloc(std::size_t bytes) {
    if (!takeFromBudget()) {
        return nullptr;
    }
    return std::calloc(1, bytes == 0 ? 1 : bytes);
}

void plainFree(void* p) { std::free(p); }

}  // namespace kz30
