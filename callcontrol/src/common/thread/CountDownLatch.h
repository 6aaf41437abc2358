#pragma once
// A latch that opens when its count reaches zero (or goes below). Meant for one waiting thread.

class CountDownLatch {
 public:
  explicit CountDownLatch(int count);
  virtual ~CountDownLatch();
  CountDownLatch(const CountDownLatch&) = delete;
  CountDownLatch& operator=(const CountDownLatch&) = delete;

  /// Decrements the count; at zero or below the waiter is released.
  void countDown();
  /// Returns once the count is zero or below.
  void wait();
  /// Waits up to ms milliseconds; true when the count is (or reaches) zero or below, false when
  /// the time ran out.
  bool await(int ms);

 private:
  struct Data;

  int count_;  // under the data's mutex
  Data* data_;
};
