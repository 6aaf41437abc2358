#pragma once
// Waiting for something another thread does, with a generous guard against hanging: the tests
// assert what happened, never how fast.

#include <chrono>
#include <functional>
#include <thread>

namespace bfcptest {

inline bool waitUntil(const std::function<bool()>& done, int guardMs = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace bfcptest
