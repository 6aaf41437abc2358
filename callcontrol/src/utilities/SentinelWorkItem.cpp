/*
 * Opens the one-count latch when run, which releases a waiting await().
 */
#include "callcontrol/src/utilities/SentinelWorkItem.h"

#include "platform/logging/NUVLog.h"

void SentinelWorkItem::run() {
  NUV_LOG(NUVLogger_getLogger("nuv.ecc"), NUVLogLevel_Debug, "run()");
  latch_.countDown();
}
