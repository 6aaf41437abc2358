#pragma once
// The host's logging interface. Every host object is handed a plain ILog pointer (the log
// shim of LogFactory); a null pointer means that nothing is logged.

#include <string>

namespace rivez {

class ILog {
 public:
  virtual ~ILog() = default;
  /// Writes one line. Thread-safe in every implementation the host hands out.
  virtual void logInfo(const std::string& text) const = 0;
};

}  // namespace rivez
