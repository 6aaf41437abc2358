#pragma once
// The program log: named loggers with levels, written to one log file.
//
// The log goes to "$SPROCALL_LOG_DIR/sprocall.log" (default "$XDG_STATE_HOME/sprocall",
// else "~/.local/state/sprocall"), never to standard output, which carries the browser
// pipe. A folder given in SPROCALL_LOG_DIR that cannot be created or written is reported once
// on standard error and the default folder is used instead. Bytes of a message that are not
// UTF-8 are written as \xNN, so the file stays readable text whatever a peer sent. Levels come from "SPROCALL_LOG_LEVEL" ("5", or "nuv.ecc=5,nuv.udp=6,*=3") and,
// when that is unset, from the properties file "$XDG_CONFIG_HOME/sprocall/logging.properties"
// (lines "nuv.ecc = 5", "default = 4"). A logger records a message when the message's
// level is at most the logger's level; the default level is info (4).
//
// Every call is thread-safe, never throws and reports nothing. Logger handles are created
// on first use, also during static initialisation, and are never released.

#include <cstdarg>
#include <functional>
#include <string>

enum NUVLogLevel {
  NUVLogLevel_Fatal = 1,
  NUVLogLevel_Error = 2,
  NUVLogLevel_Warning = 3,
  NUVLogLevel_Info = 4,
  NUVLogLevel_Debug = 5,
  NUVLogLevel_Trace = 6,
};

struct NUVLogger;
typedef NUVLogger* NUVLoggerHandle;

/// The handle of the named logger; the same handle for the same name.
NUVLoggerHandle NUVLogger_getLogger(const char* name);

/// True when the logger records messages of the given level.
bool NUVLog_isEnabled(NUVLoggerHandle logger, int level);

/// True when the logger records debug messages; build debug texts only then.
bool NUVLog_isDebugEnabled(NUVLoggerHandle logger);

/// Records one message with its source location.
void NUVLog(NUVLoggerHandle logger, int level, const char* file, int line, const char* function,
            const std::string& message);

/// Records one message built from a printf format.
void NUVLogf(NUVLoggerHandle logger, int level, const char* file, int line, const char* function,
             const char* format, ...) __attribute__((format(printf, 6, 7)));
void NUVLogv(NUVLoggerHandle logger, int level, const char* file, int line, const char* function,
             const char* format, va_list args);

/// Full path of the log file in use. Opens the file (falling back to the default folder as
/// above) when nothing has been logged yet; when no folder can be used, the configured path.
std::string NUVLog_logFilePath();

/// Logger name; for diagnostics and tests.
const char* NUVLogger_name(NUVLoggerHandle logger);

namespace nuvlog {

/// Sets one logger's level at run time (tests, debug switches).
void setLevel(const std::string& loggerName, int level);

/// Sets the level used by loggers that have none of their own.
void setDefaultLevel(int level);

/// A line as recorded: logger name, level, the message as written (non-UTF-8 bytes as \xNN)
/// and the source location the caller gave.
struct Record {
  std::string logger;
  int level;
  std::string message;
  std::string file;
  int line = 0;
  std::string function;
};

/// Installs an observer that sees every recorded message (in addition to the file); an empty
/// function removes it. Meant for tests that check what reaches the log.
void setObserver(std::function<void(const Record&)> observer);

/// Flushes the log file.
void flush();

}  // namespace nuvlog

#define NUV_LOG(logger, level, message)                                         \
  do {                                                                          \
    NUVLoggerHandle nuvLogHandle_ = (logger);                                   \
    if (NUVLog_isEnabled(nuvLogHandle_, (level)))                               \
      NUVLog(nuvLogHandle_, (level), __FILE__, __LINE__, __func__, (message));  \
  } while (0)

#define NUV_LOGF(logger, level, ...)                                            \
  do {                                                                          \
    NUVLoggerHandle nuvLogHandle_ = (logger);                                   \
    if (NUVLog_isEnabled(nuvLogHandle_, (level)))                               \
      NUVLogf(nuvLogHandle_, (level), __FILE__, __LINE__, __func__, __VA_ARGS__); \
  } while (0)
