#pragma once
// The host's interface to call control, reduced to what the host core calls today.

#include <string>

#include "host/ILog.h"

namespace rivez {

class ICallControlWrapper {
 public:
  virtual ~ICallControlWrapper() = default;
  /// Formats the line (at most 4,095 characters kept), puts "[" pid "] " in front and writes
  /// it to the program log at level info.
  virtual void logInfo(const char* format, ...) const __attribute__((format(printf, 2, 3))) = 0;
  /// logInfo of a host line that names its own call site (file, line, function).
  virtual void logLine(const LogSite& site, const std::string& text) const = 0;
  /// Detaches from the system monitor before the wrapper is deleted.
  virtual void disconnect() = 0;
  /// The version text of the call-control library.
  virtual std::string getECCVersion() const = 0;
};

}  // namespace rivez
