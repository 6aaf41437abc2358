#pragma once
// The call-control manager's loggers (private to the manager's sources): "nuv.ecc" for its
// life cycle and internal steps, "nuv.ecc.api" for one record per interface call, and
// "nuv.ecc.evt" for event delivery. And the small printers its log lines share.

#include <sstream>
#include <string>
#include <vector>

#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {
namespace managerlog {

inline NUVLoggerHandle module() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.ecc");
  return logger;
}

inline NUVLoggerHandle api() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.ecc.api");
  return logger;
}

inline NUVLoggerHandle evt() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.ecc.evt");
  return logger;
}

/// The strings joined with ", "; empty for an empty list.
inline std::string toString(const std::vector<std::string>& list) {
  std::string joined;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i != 0) joined += ", ";
    joined += list[i];
  }
  return joined;
}

/// "0x" + the pointer in hex ("0x0" for null).
inline std::string pointerText(const void* pointer) {
  std::ostringstream out;
  out << "0x" << std::hex << reinterpret_cast<uintptr_t>(pointer);
  return out.str();
}

inline const char* flag01(bool value) { return value ? "1" : "0"; }
inline const char* trueFalse(bool value) { return value ? "true" : "false"; }

}  // namespace managerlog
}  // namespace ecc
}  // namespace nuv
