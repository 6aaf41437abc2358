/*
 * Looks up each logger once, on first use, and turns printf-style calls into single log records.
 */
#include "security/sec_log.h"

#include <cstdio>
#include <string>

NUVLoggerHandle secTallowLog() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.ecc.tallow");
  return logger;
}

NUVLoggerHandle secEccLog() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.ecc");
  return logger;
}

void secLogf(NUVLoggerHandle logger, int level, const char* file, int line, const char* function,
             const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  // A negative length means the formatting failed, and the line is dropped.
  if (length < 0) return;
  // vsnprintf returns the length the full text needs, so a 1,500-character message is cut to the
  // 1,023 that fit.
  std::string text(buffer, static_cast<size_t>(length) < sizeof(buffer) ? static_cast<size_t>(length)
                                                                        : sizeof(buffer) - 1);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  NUVLog(logger, level, file, line, function, text);
}
