/*
 * Filters log messages by level and context and hands those that pass to the appenders as records.
 * Messages come from the layer's own log() function and from GStreamer, whose output enters
 * through gstLogFunction and takes the same path. gLoggerMutex guards the process-wide handle and
 * the routing flag, while each logger's mutex_ guards its settings and appender list. Where both
 * are needed, gLoggerMutex is taken first.
 */
#include "platform/mediaengine/Logger.h"

#include <gst/gst.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Zel {
namespace {

std::mutex gLoggerMutex;
RefPtr<Logger> gLogger;
bool gGstRouted = false;

int levelFromGst(GstDebugLevel level) {
  switch (level) {
    case GST_LEVEL_ERROR: return LOG_LEVEL_ERROR;
    case GST_LEVEL_WARNING:
    case GST_LEVEL_FIXME: return LOG_LEVEL_WARNING;
    case GST_LEVEL_INFO: return LOG_LEVEL_INFO;
    case GST_LEVEL_DEBUG: return LOG_LEVEL_DEBUG;
    case GST_LEVEL_LOG:
    case GST_LEVEL_TRACE:
    case GST_LEVEL_MEMDUMP: return LOG_LEVEL_TRACE;
    // An unknown level passes wants() whatever the interest, so a level not listed above is still
    // logged.
    default: return LOG_LEVEL_UNKNOWN;
  }
}

// GStreamer's debug output never goes to the terminal: standard output is the browser pipe.
void gstLogFunction(GstDebugCategory* category, GstDebugLevel level, const gchar* file,
                    const gchar* function, gint line, GObject* object, GstDebugMessage* message,
                    gpointer) {
  // This handle keeps the logger alive until the message is written, even if another thread calls
  // uninitialize() meanwhile.
  RefPtr<Logger> logger = Logger::the_logger();
  if (!logger) return;
  int zelLevel = levelFromGst(level);
  // Asked before the text is built, so a dropped message costs no formatting.
  if (!logger->wants(zelLevel, "GStreamer")) return;
  const gchar* text = gst_debug_message_get(message);
  char buffer[1024];
  // Text beyond 1023 bytes is cut; snprintf still ends it with a null.
  snprintf(buffer, sizeof buffer, "%s %s:%d:%s: %s", gst_debug_category_get_name(category), file,
           line, function, text ? text : "");
  logger->log(zelLevel, "GStreamer", buffer);
}

}  // namespace

void Logger::initialize() {
  std::lock_guard<std::mutex> lock(gLoggerMutex);
  if (!gLogger) gLogger = RefPtr<Logger>(new Logger());
}

void Logger::uninitialize() {
  // Declared outside the locked block so that the last reference goes after gLoggerMutex is
  // released. An appender destroyed with the logger could otherwise log and try to take the same
  // mutex again.
  RefPtr<Logger> old;
  {
    std::lock_guard<std::mutex> lock(gLoggerMutex);
    old = gLogger;
    gLogger.reset();
  }
}

RefPtr<Logger> Logger::the_logger() {
  std::lock_guard<std::mutex> lock(gLoggerMutex);
  return gLogger;
}

void Logger::on_gst_initialized() {
#if defined(__SANITIZE_ADDRESS__)
  // GStreamer never frees its list of log functions when one is added or removed (other threads
  // walk it without a lock), so the list gst_init made and the one we replace stay allocated for
  // good. That is GStreamer's design, done once per process: not a leak to report.
  __lsan::ScopedDisabler keepGstLogFunctionLists;
#endif
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  std::lock_guard<std::mutex> lock(gLoggerMutex);
  // The flag survives uninitialize(), so a second initialize() and call here do not add the
  // function again, which would log each GStreamer message twice.
  if (!gGstRouted) {
    gst_debug_remove_log_function(gst_debug_log_default);
    gst_debug_add_log_function(gstLogFunction, nullptr, nullptr);
    gGstRouted = true;
  }
  // TRUE clears the thresholds set earlier, so the pattern replaces them instead of adding to
  // them.
  if (gLogger) gst_debug_set_threshold_from_string(gLogger->get_gst_log_pattern().c_str(), TRUE);
}

void Logger::add_appender(RefPtr<LogAppender> appender) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An appender added twice is kept once, so it gets each record once.
  for (auto& a : appenders_)
    if (a == appender) return;
  appenders_.push_back(appender);
}

void Logger::remove_appender(RefPtr<LogAppender> appender) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = appenders_.begin(); it != appenders_.end(); ++it)
    if (*it == appender) {
      appenders_.erase(it);
      return;
    }
}

void Logger::set_default_interest(int level) {
  std::lock_guard<std::mutex> lock(mutex_);
  defaultInterest_ = level;
}
int Logger::get_default_interest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return defaultInterest_;
}
void Logger::set_interest(const std::string& context, int level) {
  std::lock_guard<std::mutex> lock(mutex_);
  interest_[context] = level;
}
int Logger::get_interest(const std::string& context) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = interest_.find(context);
  // The default is looked up on each call, so changing it also affects contexts without an
  // interest of their own.
  return it == interest_.end() ? defaultInterest_ : it->second;
}
void Logger::set_gst_log_pattern(const std::string& pattern) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    gstPattern_ = pattern;
  }
  // Called after mutex_ is released, because a message GStreamer logs here comes back through
  // gstLogFunction, which needs that mutex. Before GStreamer is initialised the pattern is just
  // stored, and on_gst_initialized() applies it.
  if (gst_is_initialized()) gst_debug_set_threshold_from_string(pattern.c_str(), TRUE);
}
std::string Logger::get_gst_log_pattern() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return gstPattern_;
}
void Logger::set_audio_dump_dir_path(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  audioDumpDir_ = path;
}
std::string Logger::get_audio_dump_dir_path() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return audioDumpDir_;
}

bool Logger::wants(int level, const std::string& context) const {
  int interest = get_interest(context);
  // Smaller numbers are more severe: with an interest of 400, a warning (300) passes and a debug
  // record (500) is dropped.
  return level == LOG_LEVEL_UNKNOWN || level <= interest;
}

void Logger::log(int level, const std::string& context, const std::string& message) {
  if (!wants(level, context)) return;
  std::vector<RefPtr<LogAppender>> appenders;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Writing from a copy lets an appender log or remove itself during write(). An appender
    // removed by another thread at this moment may still get this record.
    appenders = appenders_;
  }
  if (appenders.empty()) return;
  RefPtr<LogRecord> record(
      new LogRecord(level, context, static_cast<unsigned>(syscall(SYS_gettid)), message));
  for (auto& a : appenders) a->write(record);
}

void log(int level, const char* context, const char* format, ...) {
  RefPtr<Logger> logger = Logger::the_logger();
  if (!logger || !logger->wants(level, context)) return;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  logger->log(level, context, buffer);
}

RefPtr<VersionInfo> VersionInfo::the_version_info() {
  static RefPtr<VersionInfo> info(new VersionInfo());
  return info;
}

}  // namespace Zel
