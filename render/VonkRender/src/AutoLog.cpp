/*
 * Sends trace lines to one named logger and ties an entry line and an exit line to the lifetime of
 * an object.
 */
#include "render/VonkRender/src/AutoLog.h"

#include <cstdarg>

NUVLoggerHandle VonkRenderLogger::getLogger() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("rivez.vonkrender");
  return logger;
}

void MyAfxTrace(const char* file, const char* function, int line, const char* format, ...) {
  NUVLoggerHandle logger = VonkRenderLogger::getLogger();
  // Checked before the arguments are touched, so a disabled level costs no formatting.
  if (!NUVLog_isEnabled(logger, NUVLogLevel_Info)) return;
  va_list args;
  va_start(args, format);
  NUVLogv(logger, NUVLogLevel_Info, file, line, function, format, args);
  va_end(args);
}

AutoLog::AutoLog(const char* method) : method_(method ? method : "") {
  VONK_TRACE("Method entered: %s", method_.c_str());
}

AutoLog::~AutoLog() { VONK_TRACE("Method exited: %s", method_.c_str()); }
