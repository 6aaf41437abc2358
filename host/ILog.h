#pragma once
// The host's logging interface. Every host object is handed a plain ILog pointer (the log
// shim of LogFactory); a null pointer means that nothing is logged.
//
// Each line carries the place it was written from: the default argument of logInfo (and of
// say) is evaluated where the call is written, so the program log names the caller's file,
// line and function rather than those of the layers the line passes through. A helper that
// logs on behalf of its caller takes a LogSite of its own with the same default and passes it
// on.

#include <string>

namespace rivez {

struct LogSite {
  const char* file;
  int line;
  const char* function;

  /// The site of the call in whose default argument this stands.
  static constexpr LogSite here(const char* file = __builtin_FILE(), int line = __builtin_LINE(),
                                const char* function = __builtin_FUNCTION()) {
    return LogSite{file, line, function};
  }
};

class ILog {
 public:
  virtual ~ILog() = default;
  /// Writes one line. Thread-safe in every implementation the host hands out.
  virtual void logInfo(const std::string& text, const LogSite& site = LogSite::here()) const = 0;
};

/// Writes text to log when there is a log.
inline void say(const ILog* log, const std::string& text, const LogSite& site = LogSite::here()) {
  if (log) log->logInfo(text, site);
}

}  // namespace rivez
