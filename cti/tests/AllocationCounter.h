#pragma once
// Counts what the calling thread allocates through operator new while a scope is open, for
// tests that bound what decoding a hostile message may allocate. The test executable that
// links AllocationCounter.cpp replaces the global operator new and delete.

#include <cstddef>

namespace ctitest {

class AllocationScope {
 public:
  AllocationScope();
  ~AllocationScope();
  AllocationScope(const AllocationScope&) = delete;
  AllocationScope& operator=(const AllocationScope&) = delete;

  /// Bytes requested since the scope opened, and the largest single request.
  size_t totalBytes() const;
  size_t largestBlock() const;
};

}  // namespace ctitest
