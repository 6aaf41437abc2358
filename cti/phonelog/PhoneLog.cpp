#include "cti/phonelog/PhoneLog.h"

#include <cstdarg>
#include <cstdio>

#include "platform/logging/NUVLog.h"

namespace {

// Looked up once, at program start (or at the first line logged during static
// initialisation), and kept for the life of the process.
NUVLoggerHandle logger() {
  static const NUVLoggerHandle handle = NUVLogger_getLogger("nuv.ecc");
  return handle;
}
const NUVLoggerHandle kLookedUpAtStart = logger();

// Where the lines say they come from: one fixed call site per level.
const char kSourceFile[] = "src/deskphoneprovider/phonelog";
const char kFunction[] = "prepareFor2GLogger";

struct LevelMapping {
  int loggerLevel;
  int line;
};

// False for the values that write nothing.
bool mapLevel(Log_Level level, LevelMapping& out) {
  switch (level) {
    case DP_LOG_ERROR:
      out = {NUVLogLevel_Error, 36};
      return true;
    case DP_LOG_WARNING:
      out = {NUVLogLevel_Warning, 39};
      return true;
    case DP_LOG_INFO:
      out = {NUVLogLevel_Info, 42};
      return true;
    case DP_LOG_DEBUG:
      out = {NUVLogLevel_Debug, 45};
      return true;
  }
  return false;
}

}  // namespace

bool dp_log_enabled(Log_Level level) {
  LevelMapping mapping;
  if (!mapLevel(level, mapping)) return false;
  if (level == DP_LOG_DEBUG) return NUVLog_isDebugEnabled(logger());
  return NUVLog_isEnabled(logger(), mapping.loggerLevel);
}

void dp_log(Log_Level level, const char* format, ...) {
  LevelMapping mapping;
  if (!format || !mapLevel(level, mapping)) return;
  if (level == DP_LOG_DEBUG && !NUVLog_isDebugEnabled(logger())) return;
  va_list args;
  va_start(args, format);
  NUVLogv(logger(), mapping.loggerLevel, kSourceFile, mapping.line, kFunction, format, args);
  va_end(args);
}

std::string dump_bytes(const void* data, int length) {
  std::string out;
  if (length <= 0 || !data) return out;
  out.reserve(static_cast<size_t>(length) * 3 + static_cast<size_t>(length) / 4 +
              static_cast<size_t>(length) / 8 + 2);
  static const char kDigits[] = "0123456789abcdef";
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (int i = 0; i < length; ++i) {
    if (i % 16 == 0) out += "\r\n";
    if (i % 4 == 0) out += ' ';
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
    out += ' ';
  }
  return out;
}
