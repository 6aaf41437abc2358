#pragma once
// The tick of a BFCP session: a runnable that, while running, sleeps one tick period and then
// ticks its transaction handler, which does all retransmission work on its own thread.

#include <atomic>

#include "platform/base/Runnable.h"

namespace nuv {
namespace ecc {

class BfcpTransactionHandler;

class BfcpRetryTimerThread : public nuv::Runnable {
 public:
  BfcpRetryTimerThread() = default;
  ~BfcpRetryTimerThread() override = default;

  /// Binds the handler to tick and marks the timer running; call before starting the thread.
  void init(BfcpTransactionHandler* handler, int periodMs);
  /// Ends the loop after the current sleep; the owner then joins the thread.
  void halt() { running_ = false; }
  bool isRunning() const { return running_; }

  void run() override;

 private:
  BfcpTransactionHandler* handler_ = nullptr;
  int periodMs_ = 200;
  std::atomic<bool> running_{false};
};

}  // namespace ecc
}  // namespace nuv
