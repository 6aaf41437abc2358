#pragma once
// Logging of the call media model (private to this folder): the call-control logger
// "nuv.ecc", the public-operation logger "nuv.ecc.api", and a macro that builds a message
// from stream insertions only when the logger records that level.

#include <cstdint>
#include <ostream>
#include <sstream>

#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {
namespace modellog {

inline NUVLoggerHandle ecc() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.ecc");
  return logger;
}

inline NUVLoggerHandle api() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.ecc.api");
  return logger;
}

/// Writes a pointer as bare hexadecimal digits, for texts that put their own "0x" before it.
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

}  // namespace modellog
}  // namespace ecc
}  // namespace nuv

// MODEL_LOG(logger, level, "text " << value << ...): one log line with the caller's location.
#define MODEL_LOG(logger, level, insertions)                                              \
  do {                                                                                    \
    NUVLoggerHandle modelLogHandle_ = (logger);                                           \
    if (NUVLog_isEnabled(modelLogHandle_, (level))) {                                     \
      std::ostringstream modelLogText_;                                                   \
      modelLogText_ << insertions;                                                        \
      NUVLog(modelLogHandle_, (level), __FILE__, __LINE__, __func__, modelLogText_.str()); \
    }                                                                                     \
  } while (0)
