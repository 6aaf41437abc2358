#pragma once
// The security library's loggers. Every line of the library goes to "nuv.ecc.tallow" with a
// level (2 error, 3 warning, 4 info, 5 debug) and its source location; only the allocation
// glue writes to "nuv.ecc". Message texts may end in "\n" as the library has always written
// them; the line feed is dropped, since the log writes one record per line anyway.

#include "platform/logging/NUVLog.h"

/// "nuv.ecc.tallow".
NUVLoggerHandle secTallowLog();
/// "nuv.ecc".
NUVLoggerHandle secEccLog();

/// Formats and records one line on `logger`; trailing line feeds are dropped.
void secLogf(NUVLoggerHandle logger, int level, const char* file, int line, const char* function,
             const char* format, ...) __attribute__((format(printf, 6, 7)));

#define SEC_LOG(level, ...)                                                        \
  do {                                                                             \
    NUVLoggerHandle secLogHandle_ = secTallowLog();                                \
    if (NUVLog_isEnabled(secLogHandle_, (level)))                                  \
      secLogf(secLogHandle_, (level), __FILE__, __LINE__, __func__, __VA_ARGS__);  \
  } while (0)

#define SEC_ERR(...) SEC_LOG(NUVLogLevel_Error, __VA_ARGS__)
#define SEC_WARN(...) SEC_LOG(NUVLogLevel_Warning, __VA_ARGS__)
#define SEC_INFO(...) SEC_LOG(NUVLogLevel_Info, __VA_ARGS__)
#define SEC_DEBUG(...) SEC_LOG(NUVLogLevel_Debug, __VA_ARGS__)
