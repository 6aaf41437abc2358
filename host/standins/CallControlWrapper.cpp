#include "host/standins/CallControlWrapper.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/logging/NUVLog.h"

namespace rivez {

ICallControlWrapper* CallControlWrapper::create() { return new CallControlWrapper(); }

void CallControlWrapper::logInfo(const char* format, ...) const {
  static NUVLoggerHandle logger = NUVLogger_getLogger("rivez");
  char line[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  NUVLogf(logger, NUVLogLevel_Info, __FILE__, __LINE__, __func__, "[%d] %s",
          static_cast<int>(getpid()), line);
}

std::string CallControlWrapper::getECCVersion() const {
  // The call-control library's version record: major.minor.very-minor.build (revision).
  return "3.5.8.4 (184720)";
}

}  // namespace rivez
