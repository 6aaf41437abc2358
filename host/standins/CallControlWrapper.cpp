/*
 * Writes log lines under one program logger, each prefixed with the process id, and reports a
 * fixed version string. Both logging calls end in the same helper, which caps the length.
 */
#include "host/standins/CallControlWrapper.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/logging/NUVLog.h"

namespace rivez {

ICallControlWrapper* CallControlWrapper::create() { return new CallControlWrapper(); }

namespace {

NUVLoggerHandle programLog() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("rivez");
  return logger;
}

// At most 4,095 characters of a line are kept, after "[" pid "] ".
void write(const LogSite& site, const char* text) {
  // The text is an argument, not the format, so percent signs in it are printed as they are.
  NUVLogf(programLog(), NUVLogLevel_Info, site.file, site.line, site.function, "[%d] %.4095s",
          static_cast<int>(getpid()), text);
}

}  // namespace

void CallControlWrapper::logInfo(const char* format, ...) const {
  char line[4096];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts at 4,095 characters plus the terminator, so a longer line is shortened, not
  // overrun.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // The site recorded is this function; logLine keeps the caller's.
  write(LogSite{__FILE__, __LINE__, __func__}, line);
}

void CallControlWrapper::logLine(const LogSite& site, const std::string& text) const {
  write(site, text.c_str());
}

std::string CallControlWrapper::getECCVersion() const {
  // The call-control library's version record: major.minor.very-minor.build (revision).
  return "3.5.8.4 (184720)";
}

}  // namespace rivez
