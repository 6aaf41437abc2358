// A counting allocator sees no allocation while the canceller and the gain control process
// 1,000 blocks after creation. Every C allocation of the library is wrapped at link time
// (--wrap), and the C++ operators are replaced, so nothing escapes the count.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/aec/Kz30AEC.h"
#include "plugins/audio/external/audio-kz30/src/agc/Kz30AGC.h"
#include "plugins/audio/external/audio-kz30/tests/support/kz30_test_support.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
void count() {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
}
}  // namespace

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t n, size_t size);
void* __real_realloc(void* p, size_t size);
void* __real_aligned_alloc(size_t alignment, size_t size);
int __real_posix_memalign(void** p, size_t alignment, size_t size);

void* __wrap_malloc(size_t size) {
    count();
    return __real_malloc(size);
}
void* __wrap_calloc(size_t n, size_t size) {
    count();
    return __real_calloc(n, size);
}
void* __wrap_realloc(void* p, size_t size) {
    count();
    return __real_realloc(p, size);
}
void* __wrap_aligned_alloc(size_t alignment, size_t size) {
    count();
    return __real_aligned_alloc(alignment, size);
}
int __wrap_posix_memalign(void** p, size_t alignment, size_t size) {
    count();
    return __real_posix_memalign(p, alignment, size);
}
}

void* operator new(std::size_t size) {
    count();
    void* p = __real_malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
// The replaced operators hand out malloc blocks, so free is their matching release; GCC cannot
// see that through the replacement and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

TEST(Allocation, ThousandBlocksAfterCreationAllocateNothing) {
    // Everything the loop needs exists before counting starts.
    std::vector<float> far = kz30test::randomFloats(480 * 1000, 1, 0.3f);
    std::vector<float> mic = kz30test::randomFloats(480 * 1000, 2, 0.3f);
    std::vector<float> spk(480), net(480);
    Kz30AEC aec;
    Kz30AGC agc;
    ASSERT_TRUE(aec.IsReady());
    ASSERT_TRUE(agc.IsReady());
    // The allocator counts for real: a creation is seen.
    g_counting = true;
    { Kz30AGC probe; }
    g_counting = false;
    ASSERT_GT(g_allocations.load(), 0);
    g_allocations = 0;

    g_counting = true;
    for (int b = 0; b < 1000; ++b) {
        aec.SetDelay(50.0f);
        int ok = aec.Process(&far[480 * b], &mic[480 * b], spk.data(), net.data(), 480);
        agc.Process(net.data(), 480);
        if (ok != 1) {
            break;
        }
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace
