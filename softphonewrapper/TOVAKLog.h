#pragma once
// Loggers of the softphone service (private to this folder): "nuv.ecc" for the service's own
// steps and failures, "nuv.ecc.api" for the trace of every call-model operation, "nuv.ecc.vcm"
// and "nuv.ecc.vcm.api" for the media binding, and a macro
// that builds a line from stream insertions only when the logger records that level.

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {
namespace softphone {

inline NUVLoggerHandle svcLog() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.ecc");
  return logger;
}

inline NUVLoggerHandle apiLog() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.ecc.api");
  return logger;
}

/// The media binding's own messages.
inline NUVLoggerHandle vcmLog() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.ecc.vcm");
  return logger;
}

/// The argument trace of each of the stack's media requests.
inline NUVLoggerHandle vcmApiLog() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.ecc.vcm.api");
  return logger;
}

/// A handle as the call model prints it: "0x" and at least five lower-case hexadecimal digits.
inline std::string handleText(uint32_t handle) {
  char text[16];
  snprintf(text, sizeof(text), "0x%05x", handle);
  return text;
}

/// A pointer as bare hexadecimal digits, for texts that put their own "0x" before it.
struct Hex {
  explicit Hex(const void* p) : value(reinterpret_cast<uintptr_t>(p)) {}
  uintptr_t value;
};

inline std::ostream& operator<<(std::ostream& out, Hex hex) {
  const std::ios_base::fmtflags flags = out.flags();
  out << std::hex << hex.value;
  out.flags(flags);
  return out;
}

inline const char* bit(bool value) { return value ? "1" : "0"; }

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv

// SP_LOG(logger, level, "text " << value << ...): one line with the caller's location.
#define SP_LOG(logger, level, insertions)                                              \
  do {                                                                                 \
    NUVLoggerHandle spLogHandle_ = (logger);                                           \
    if (NUVLog_isEnabled(spLogHandle_, (level))) {                                     \
      std::ostringstream spLogText_;                                                   \
      spLogText_ << insertions;                                                        \
      NUVLog(spLogHandle_, (level), __FILE__, __LINE__, __func__, spLogText_.str());   \
    }                                                                                  \
  } while (0)
