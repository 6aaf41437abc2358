#pragma once
// Logging of the CTI layers: every line goes to the program logger "nuv.ecc" at one of four
// levels, and a hexadecimal dump for traces of raw bytes.
//
// Threading: every function may run on any thread at once; nothing here keeps state besides
// the logger handle, which is looked up once at program start.

#include <string>

/// Levels of dp_log. Other values are accepted and write nothing.
enum Log_Level : int {
  DP_LOG_ERROR = 0,    // logger level error (2)
  DP_LOG_WARNING = 3,  // warning (3)
  DP_LOG_INFO = 6,     // information (4)
  DP_LOG_DEBUG = 9,    // debug (5), and only while the logger's debug output is enabled
};

/// Writes one printf-style line to "nuv.ecc" at the mapped level. Reports nothing.
void dp_log(Log_Level level, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// True when a line at this level would be written now. Callers build trace text only then.
bool dp_log_enabled(Log_Level level);

/// Hexadecimal dump: a line break (CR LF) before every 16th byte from the first, an extra
/// space before every 4th, and each byte as two lower-case digits and a space. Reads exactly
/// `length` bytes; a length of 0 or less gives the empty text.
std::string dump_bytes(const void* data, int length);
