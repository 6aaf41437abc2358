#pragma once
// The engine's log: one logger "mavo" in the program log, the bridge that carries the media
// layer's own records (and GStreamer's debug output) into it, and ScopedLog, the call trace
// every public engine operation opens first.
//
// Environment: ZEL_DEFAULT_LOG_LEVEL (a level name or prefix: trace, debug, info, warning,
// error, fatal) sets how verbose forwarded layer records may be; ZEL_AUDIOIO_DUMP_DIR names the
// layer's audio dump folder; GST_DEBUG is the GStreamer debug pattern (default "*:2").
//
// Levels: 1 fatal, 2 error, 3 warning, 4 info, 5 debug, 6 trace.
// Threading: every function is thread-safe; the first set-up is serialised.

#include <string>

#include "media/mavo/src/main/MAVOError.h"
#include "platform/logging/NUVLog.h"
#include "platform/mediaengine/Logger.h"

namespace NUV {
namespace media {
namespace rtp {

extern NUVLoggerHandle gMAVOLogger;

void InitializeMAVOLogger();
void InitializeZelLogger();
void UninitializeMAVOLogger();
void setMAVOLoggerLevel(NUVLogLevel level);
bool ZelLoggerInitialized();
/// The bridge's configured level (the most verbose forwarded level).
int MAVOConfiguredLevel();

int getZelLogLevel(int nuvLevel);
int getNuvLogLevel(int zelLevel);
int getNuvLogLevel(const char* name);

/// Receives the media layer's records and writes them to the "mavo" logger.
class MAVOLogAppender : public Zel::LogAppenderBase {
 public:
  void write(RefPtr<Zel::LogRecord> record) override;
};

class ScopedLog {
 public:
  ScopedLog(const char* function, const char* file, int line, int level, MAVOError* error, const char* format, ...)
      __attribute__((format(printf, 7, 8)));
  ~ScopedLog();
  ScopedLog(const ScopedLog&) = delete;
  ScopedLog& operator=(const ScopedLog&) = delete;

  void logReturn(int level, const char* function, const char* file, int line, unsigned long value, const std::string& message);
  void logReturn(int level, const char* function, const char* file, int line, long value, const std::string& message);
  void logReturn(int level, const char* function, const char* file, int line, unsigned int value, const std::string& message);
  void logReturn(int level, const char* function, const char* file, int line, int value, const std::string& message);
  void logReturn(int level, const char* function, const char* file, int line, const std::string& value, const std::string& message);
  void logReturn(int level, const char* function, const char* file, int line, const void* value, const std::string& message);
  void logReturn(int level, const char* function, const char* file, int line, bool value, const std::string& message);

  /// printf into a 512-byte buffer (at most 510 characters kept); null format gives "".
  static std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
  /// Returns `closed`; when true logs "%s: Error: isClosed() returned true. [%s][%d]" at warning.
  static bool isClosed(const char* function, const char* file, int line, bool closed);

 private:
  std::string function_;
  std::string file_;
  int line_;
  int level_;
};

/// Writes one line to the "mavo" logger when it exists.
void mavoLog(const char* file, int line, const char* function, int level, const std::string& text);

/// Reports a failure: assigns the code's constant to `error` (when given), adds `text` under
/// `detailKey` (0: no detail), and logs "Error: %s(%d), %s" at error level.
void reportFailure(MAVOError* error, MAVOErrorCode code, int detailKey, const char* file, int line,
                   const char* function, const std::string& text);

}  // namespace rtp
}  // namespace media
}  // namespace NUV

#define MAVO_LOG(file, function, level, ...)                                                            \
  ::NUV::media::rtp::mavoLog(file, __LINE__, function, level,                                           \
                             ::NUV::media::rtp::ScopedLog::formatString(__VA_ARGS__))
/// Opens the call trace of the current function (kFile names the source unit).
#define MAVO_TRACE(level, error, ...) \
  ::NUV::media::rtp::ScopedLog scopedLog_(__func__, kFile, __LINE__, level, error, __VA_ARGS__)
#define MAVO_TRACE_NOARGS(level, error) \
  ::NUV::media::rtp::ScopedLog scopedLog_(__func__, kFile, __LINE__, level, error, nullptr)
#define MAVO_RETURN_TRACE(level, value, message) scopedLog_.logReturn(level, __func__, kFile, __LINE__, value, message)
#define MAVO_FAIL(error, code, key, ...)                                           \
  ::NUV::media::rtp::reportFailure(error, ::NUV::media::rtp::code, key, kFile, __LINE__, __func__, \
                                   ::NUV::media::rtp::ScopedLog::formatString(__VA_ARGS__))
#define MAVO_IS_CLOSED(closed) ::NUV::media::rtp::ScopedLog::isClosed(__func__, kFile, __LINE__, closed)
#define MAVO_INFO(...) MAVO_LOG(kFile, __func__, 4, __VA_ARGS__)
#define MAVO_DEBUG(...) MAVO_LOG(kFile, __func__, 5, __VA_ARGS__)
#define MAVO_WARN(...) MAVO_LOG(kFile, __func__, 3, __VA_ARGS__)
#define MAVO_ERROR(...) MAVO_LOG(kFile, __func__, 2, __VA_ARGS__)
