/*
 * Runs the loop that paces a session's retransmissions; init must come first, since the loop
 * depends on the handler and flag it sets.
 */
#include "media/src/bfcp/BfcpRetryTimerThread.h"

#include "callcontrol/src/common/thread/Timer.h"
#include "media/src/bfcp/BfcpLog.h"
#include "media/src/bfcp/BfcpTransactionHandler.h"

namespace nuv {
namespace ecc {

void BfcpRetryTimerThread::init(BfcpTransactionHandler* handler, int periodMs) {
  handler_ = handler;
  periodMs_ = periodMs;
  running_ = true;
}

void BfcpRetryTimerThread::run() {
  BFCP_LOG(NUVLogLevel_Debug, "BfcpRetryTimerThread::run()");
  while (running_) {
    Timer::sleep(periodMs_);
    // A halt during the sleep ends the loop without another tick.
    if (!running_) break;
    handler_->onTimerExpired();
  }
  BFCP_LOG(NUVLogLevel_Debug, "BfcpRetryTimerThread::run() finished");
}

}  // namespace ecc
}  // namespace nuv
