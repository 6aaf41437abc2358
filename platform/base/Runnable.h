#pragma once
// Something a nuv::Thread runs once.

namespace nuv {

/// The body of a thread. The runnable must outlive the thread that runs it.
class Runnable {
 public:
  virtual ~Runnable() = default;
  virtual void run() = 0;
};

}  // namespace nuv
