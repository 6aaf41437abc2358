#pragma once
// Flushes an event queue: once it has run, every item queued before it has run too.
// The manager's syncEvent queues one and waits on it (up to 3000 ms).

#include "callcontrol/src/common/thread/CountDownLatch.h"
#include "callcontrol/src/common/thread/WorkItem.h"

class SentinelWorkItem : public WorkItem {
 public:
  SentinelWorkItem() : latch_(1) {}
  void run() override;
  /// True once the item has run, waiting up to `ms`.
  bool await(int ms) { return latch_.await(ms); }

 private:
  CountDownLatch latch_;
};
