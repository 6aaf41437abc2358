#include "cti/tests/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool tCounting = false;
thread_local size_t tTotal = 0;
thread_local size_t tLargest = 0;

void* allocate(size_t n) {
  if (tCounting) {
    tTotal += n;
    if (n > tLargest) tLargest = n;
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t n) { return allocate(n); }
void* operator new[](size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace ctitest {

AllocationScope::AllocationScope() {
  tTotal = 0;
  tLargest = 0;
  tCounting = true;
}

AllocationScope::~AllocationScope() { tCounting = false; }

size_t AllocationScope::totalBytes() const { return tTotal; }
size_t AllocationScope::largestBlock() const { return tLargest; }

}  // namespace ctitest
