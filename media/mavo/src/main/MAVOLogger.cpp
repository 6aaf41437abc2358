/*
 * Joins two logging systems: the engine's own "mavo" logger and the media layer's ZEL logger,
 * whose records an appender feeds into the first. Engine messages end in mavoLog, which drops them
 * while the handle is null or the level is disabled. ScopedLog writes the entry and exit lines of
 * a call and sets up logging on first use, while reportFailure fills the caller's error and logs
 * it. Levels run from 1 (fatal) to 6 (trace) on the engine side and from 100 to 600 on the ZEL
 * side, with conversions both ways.
 */
#include "media/mavo/src/main/MAVOLogger.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#include "media/mavo/src/main/VersionInfo.h"

namespace NUV {
namespace media {
namespace rtp {

// Null until InitializeMAVOLogger has run; UninitializeMAVOLogger leaves it set, so engine
// messages continue after the ZEL side is shut down.
NUVLoggerHandle gMAVOLogger = nullptr;

namespace {
const char* kFile = "mavo/src/main/MAVOLogger";
std::mutex gInitMutex;
// The level that filters ZEL records, on the 1 to 6 scale; 0 means the engine logger had no level
// enabled. It is atomic because the appender reads it without a lock.
std::atomic<int> gCfgLvl{0};
// Guards gZelLogger and gAppender, which are set up and torn down together.
std::mutex gZelMutex;
RefPtr<Zel::Logger> gZelLogger;
RefPtr<Zel::LogAppender> gAppender;

int loggerLevel(NUVLoggerHandle logger) {
  // Probes from the most detailed level down, so the first hit is the most verbose one enabled.
  for (int level = 6; level >= 1; --level)
    if (NUVLog_isEnabled(logger, level)) return level;
  return 0;
}

std::string vformat(const char* format, va_list args) {
  if (!format) return std::string();
  char buffer[512];
  // vsnprintf cuts long text to the buffer instead of overrunning it, so long messages lose their
  // end.
  vsnprintf(buffer, sizeof buffer, format, args);
  buffer[510] = '\0';  // at most 510 characters are kept
  return buffer;
}
}  // namespace

void mavoLog(const char* file, int line, const char* function, int level, const std::string& text) {
  NUVLoggerHandle logger = gMAVOLogger;
  if (logger && NUVLog_isEnabled(logger, level)) NUVLog(logger, level, file, line, function, text);
}

void InitializeMAVOLogger() {
  if (!gMAVOLogger) {
    std::lock_guard<std::mutex> lock(gInitMutex);
    // Checked again under the lock, since another thread may have finished the set-up while this
    // one waited.
    if (!gMAVOLogger) {
      NUVLoggerHandle logger = NUVLogger_getLogger("mavo");
      gCfgLvl = loggerLevel(logger);
      // The handle must be set before the messages below, because mavoLog drops everything while
      // it is null.
      gMAVOLogger = logger;
      mavoLog(kFile, __LINE__, "InitializeMAVOLogger", 4, "InitializeMAVOLogger()");
      mavoLog(kFile, __LINE__, "InitializeMAVOLogger", 4,
              ScopedLog::formatString("Default log level of %d", gCfgLvl.load()));
      VersionInfo version;
      mavoLog(kFile, __LINE__, "InitializeMAVOLogger", 4,
              ScopedLog::formatString("MAVO Version %d.%d.%d.%d", VersionInfo::kMajor, VersionInfo::kMinor,
                                      VersionInfo::kPatch, VersionInfo::kBuild));
      mavoLog(kFile, __LINE__, "InitializeMAVOLogger", 4,
              ScopedLog::formatString("ZEL Version %d.%d.%d.%d", version.zelMajor(), version.zelMinor(),
                                      version.zelPatch(), version.zelBuild()));
    }
  }
  // Runs on every call, even when the engine logger exists, so the ZEL side can be set up again
  // after UninitializeMAVOLogger.
  InitializeZelLogger();
}

void InitializeZelLogger() {
  const char* fn = "InitializeZelLogger";
  bool firstSetUp = false;
  RefPtr<Zel::Logger> zel;
  {
    std::lock_guard<std::mutex> lock(gZelMutex);
    if (!gZelLogger) {
      Zel::Logger::initialize();
      gZelLogger = Zel::Logger::the_logger();
      mavoLog(kFile, __LINE__, fn, 4, "InitializeZelLogger()");
      gAppender = RefPtr<Zel::LogAppender>(new MAVOLogAppender());
      // The appender is attached once per set-up; repeating this on later calls would write each
      // record more than once.
      if (gZelLogger) gZelLogger->add_appender(gAppender);
      firstSetUp = true;
    }
    // A local reference is taken under the lock, so the configuration below can run unlocked even
    // if the global is reset meanwhile.
    zel = gZelLogger;
  }
  if (!zel) return;
  mavoLog(kFile, __LINE__, fn, 4, "Setting up ZEL logger");
  if (const char* level = getenv("ZEL_DEFAULT_LOG_LEVEL")) {
    // The environment overrides the level taken from the engine logger, and it is read again on
    // each call.
    gCfgLvl = getNuvLogLevel(level);
    mavoLog(kFile, __LINE__, fn, 4,
            ScopedLog::formatString("Found ZEL_DEFAULT_LOG_LEVEL env set to %s, which is log level %d.", level,
                                    gCfgLvl.load()));
  }
  // Level 5 becomes 500. Level 0 falls to the default of 400, but the appender then still drops
  // every record, as the lowest record level is 1.
  zel->set_default_interest(getZelLogLevel(gCfgLvl));
  if (const char* dir = getenv("ZEL_AUDIOIO_DUMP_DIR")) {
    zel->set_audio_dump_dir_path(dir);
    zel->set_interest("Audio", 600);
  }
  // GStreamer's interest and pattern are set only on the first set-up, so later calls leave them
  // alone. Without GST_DEBUG they are 300 and "*:2"; with it, interest rises to 600 and the
  // variable's text becomes the pattern.
  if (firstSetUp) {
    int interest = 300;
    std::string pattern = "*:2";
    if (const char* gst = getenv("GST_DEBUG")) {
      interest = 600;
      pattern = gst;
      mavoLog(kFile, __LINE__, fn, 4, ScopedLog::formatString("Setting gstreamer log pattern: [%s]", gst));
    }
    zel->set_interest("GStreamer", interest);
    zel->set_gst_log_pattern(pattern);
  }
  Zel::Logger::on_gst_initialized();
}

void UninitializeMAVOLogger() {
  std::lock_guard<std::mutex> lock(gZelMutex);
  if (!gZelLogger) return;
  // The appender is detached while the logger still exists. Resetting both references afterwards
  // is what lets the next InitializeZelLogger start afresh.
  gZelLogger->remove_appender(gAppender);
  Zel::Logger::uninitialize();
  gAppender.reset();
  gZelLogger.reset();
}

void setMAVOLoggerLevel(NUVLogLevel level) {
  // Changes the engine logger only; gCfgLvl stays as it was, and with it the filter on ZEL
  // records.
  if (gMAVOLogger) nuvlog::setLevel("mavo", level);
}

bool ZelLoggerInitialized() {
  std::lock_guard<std::mutex> lock(gZelMutex);
  return !gZelLogger.is_null();
}

int MAVOConfiguredLevel() { return gCfgLvl; }

int getZelLogLevel(int nuvLevel) {
  switch (nuvLevel) {
    case 1: return 100;
    case 2: return 200;
    case 3: return 300;
    case 4: return 400;
    case 5: return 500;
    case 6: return 600;
    // Values outside 1 to 6, including 0, count as info.
    default: return 400;
  }
}

int getNuvLogLevel(int zelLevel) {
  switch (zelLevel) {
    case 100: return 1;
    case 200: return 2;
    case 300: return 3;
    case 400: return 4;
    case 500: return 5;
    // -1 is treated like 500. Only exact values match, so 250 falls to the default of 4.
    case -1: return 5;
    case 600: return 6;
    default: return 4;
  }
}

int getNuvLogLevel(const char* name) {
  static const char* const names[] = {"trace", "debug", "info", "warning", "error", "fatal"};
  static const int levels[] = {6, 5, 4, 3, 2, 1};
  size_t length = strlen(name);
  // Accepts a prefix in any letter case: "warn" matches "warning" and gives 3, "E" gives 2. The
  // six names start with different letters, so a prefix cannot fit two of them. Text longer than
  // the name, such as "debugging", does not match and gives 4.
  for (int i = 0; i < 6; ++i)
    if (length <= strlen(names[i]) && strncasecmp(name, names[i], length) == 0) return levels[i];
  return 4;
}

void MAVOLogAppender::write(RefPtr<Zel::LogRecord> record) {
  if (!gMAVOLogger || !record) return;
  int level = getNuvLogLevel(record->get_level());
  // Larger numbers are more detailed: with gCfgLvl at 4, a record of level 500 maps to 5 and is
  // dropped.
  if (level > gCfgLvl) return;
  std::stringstream ss;
  ss << "<" << "ctxt:" << record->get_context() << "," << "thread:" << record->get_thread() << ">";
  std::string word;
  ss >> word;  // one whitespace-delimited word: a context with a blank is cut there
  mavoLog("ZEL", 0, word.c_str(), level, record->get_message());
}

ScopedLog::ScopedLog(const char* function, const char* file, int line, int level, MAVOError* error,
                     const char* format, ...)
    : line_(line), level_(level) {
  // Logging is set up on first use. The initializers call mavoLog and formatString directly and
  // create no ScopedLog, so this does not recurse.
  if (!gMAVOLogger) InitializeMAVOLogger();
  if (!gMAVOLogger) return;
  // The caller's error is reset before the level check, so it happens even when tracing is off.
  // Any failure must therefore be reported after this object is constructed, or it would be wiped.
  if (error) *error = MAVOError::GET_MAVO_NO_ERROR();
  if (function) function_ = function;
  if (file) file_ = file;
  // The names are stored before this return because the destructor needs them for its own message.
  if (!NUVLog_isEnabled(gMAVOLogger, level)) return;
  std::string args;
  if (format) {
    va_list ap;
    va_start(ap, format);
    args = vformat(format, ap);
    va_end(ap);
  }
  mavoLog(file_.c_str(), line_, function_.c_str(), level_, "Entering [" + args + "].");
}

// mavoLog checks the level again, so no exit line appears while the level is disabled.
ScopedLog::~ScopedLog() { mavoLog(file_.c_str(), line_, function_.c_str(), level_, "Exiting"); }

// Shared body of the overloads below, which exist so that each value type meets its matching
// format specifier. The level is tested first to avoid formatting text that would be dropped.
#define LOG_RETURN_BODY(fmt, arg)                                           \
  if (!gMAVOLogger || !NUVLog_isEnabled(gMAVOLogger, level)) return;        \
  mavoLog(file, line, function, level, formatString(fmt, arg, message.c_str()))

void ScopedLog::logReturn(int level, const char* function, const char* file, int line, unsigned long value,
                          const std::string& message) {
  LOG_RETURN_BODY("Returning %lu : %s", value);
}
void ScopedLog::logReturn(int level, const char* function, const char* file, int line, long value,
                          const std::string& message) {
  LOG_RETURN_BODY("Returning %ld : %s", value);
}
void ScopedLog::logReturn(int level, const char* function, const char* file, int line, unsigned int value,
                          const std::string& message) {
  LOG_RETURN_BODY("Returning %u : %s", value);
}
void ScopedLog::logReturn(int level, const char* function, const char* file, int line, int value,
                          const std::string& message) {
  LOG_RETURN_BODY("Returning %d : %s", value);
}
void ScopedLog::logReturn(int level, const char* function, const char* file, int line, const std::string& value,
                          const std::string& message) {
  // Value and message share the one formatting buffer, so a long value can push the message out.
  LOG_RETURN_BODY("Returning %s : %s", value.c_str());
}
void ScopedLog::logReturn(int level, const char* function, const char* file, int line, const void* value,
                          const std::string& message) {
  // Pointers are printed whole (%p): they are 64 bits wide here.
  LOG_RETURN_BODY("Returning %p : %s", value);
}
void ScopedLog::logReturn(int level, const char* function, const char* file, int line, bool value,
                          const std::string& message) {
  LOG_RETURN_BODY("Returning %s : %s", value ? "true" : "false");
}
#undef LOG_RETURN_BODY

std::string ScopedLog::formatString(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string s = vformat(format, ap);
  va_end(ap);
  return s;
}

bool ScopedLog::isClosed(const char* function, const char* file, int line, bool closed) {
  // The log entry carries this function's position, so the caller's name, file and line go into
  // the text. The flag is returned unchanged, which lets the call stand directly in a condition.
  if (closed && gMAVOLogger)
    mavoLog("mavo/src/main/MAVOLogger", __LINE__, "isClosed", 3,
            formatString("%s: Error: isClosed() returned true. [%s][%d]", function, file, line));
  return closed;
}

void reportFailure(MAVOError* error, MAVOErrorCode code, int detailKey, const char* file, int line,
                   const char* function, const std::string& text) {
  if (!gMAVOLogger) return;
  const MAVOError& constant = MAVOError::MAVO_CONST_ERRORS(code);
  if (error) {
    *error = constant;
    // The detail must follow the assignment, which replaces the whole map with the constant's
    // empty one. That also means the key is free and the insert is not ignored. Key 0 adds no
    // detail.
    if (detailKey) error->addDetail(static_cast<MAVOErrorDetailKey>(detailKey), text);
  }
  // The log line joins the literal, the number and the text, for example "Error:
  // MAVO_INVALID_PORT(4), ..." at level 2.
  mavoLog(file, line, function, 2,
          ScopedLog::formatString("Error: %s(%d), %s", constant.getErrorLiteral().c_str(), constant.getCode(),
                                  text.c_str()));
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
