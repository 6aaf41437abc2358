/*
 * Formats messages for one shared hook and hands out zeroed, aligned memory that a countdown can
 * make fail on purpose.
 */
#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_print.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Guards the hook and its user pointer together, so a reader never pairs one hook with another's
// pointer.
std::mutex hookLock;
rateconv_print_hook hookFn = nullptr;
void* hookUser = nullptr;
std::atomic<int> budget{-1};

bool allocationAllowed() {
  int left = budget.load();
  // A failed exchange reloads left and tries again. A budget of 2 goes 2, 1, 0 and then stays at
  // 0, refusing; a negative one is never decremented.
  while (left >= 0) {
    if (left == 0) return false;
    if (budget.compare_exchange_weak(left, left - 1)) return true;
  }
  return true;
}

}  // namespace

void rateconv_set_print_hook(rateconv_print_hook hook, void* user) {
  std::lock_guard<std::mutex> guard(hookLock);
  hookFn = hook;
  hookUser = user;
}

rateconv_print_hook rateconv_get_print_hook() {
  std::lock_guard<std::mutex> guard(hookLock);
  return hookFn;
}

void rateconv_print(rateconv_stream stream, const char* format, ...) {
  rateconv_print_hook hook;
  void* user;
  {
    // The pair is copied and the lock released before the call, so a hook may itself print or
    // install another hook without deadlock.
    std::lock_guard<std::mutex> guard(hookLock);
    hook = hookFn;
    user = hookUser;
  }
  if (!hook) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  hook(stream, text, user);
}

void* rateconv_aligned_alloc(std::size_t bytes) {
  if (!allocationAllowed()) return nullptr;
  // aligned_alloc wants a multiple of the alignment: 100 bytes become 128, and a request for 0
  // still gets 64.
  const std::size_t rounded = (bytes + 63) / 64 * 64;
  void* p = std::aligned_alloc(64, rounded == 0 ? 64 : rounded);
  if (p) std::memset(p, 0, rounded == 0 ? 64 : rounded);
  return p;
}

void rateconv_aligned_free(void* p) { std::free(p); }

void rateconv_set_allocation_budget(int n) { budget.store(n); }
