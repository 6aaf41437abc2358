#pragma once
// The logger of the concurrency kit (private to callcontrol/src/common/thread).

#include "platform/logging/NUVLog.h"

namespace ecc_thread {

/// The call-control life-cycle logger "nuv.ecc".
inline NUVLoggerHandle logger() {
  static NUVLoggerHandle handle = NUVLogger_getLogger("nuv.ecc");
  return handle;
}

}  // namespace ecc_thread
