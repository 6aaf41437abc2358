#pragma once
// The logger of the device-configuration classes.

#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {

inline NUVLoggerHandle configLogger() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.ecc");
  return logger;
}

}  // namespace ecc
}  // namespace nuv
