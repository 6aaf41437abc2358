#pragma once
// The media layer's own log: records with a level, a context (area) name, the logging thread's
// number and a text, handed to every installed appender. GStreamer's debug output is routed into
// it under the context "GStreamer", so one bridge (the engine's appender) carries both into the
// program log.
//
// Levels: 100 fatal ... 600 trace; -1 marks a record of unknown level.
// Threading: every call is thread-safe; appenders are called on the thread that logged, never
// with the logger's lock held, so an appender may log again.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mediaengine/RefPtr.h"

namespace Zel {

enum LogRecordLevel {
  LOG_LEVEL_UNKNOWN = -1,
  LOG_LEVEL_FATAL = 100,
  LOG_LEVEL_ERROR = 200,
  LOG_LEVEL_WARNING = 300,
  LOG_LEVEL_INFO = 400,
  LOG_LEVEL_DEBUG = 500,
  LOG_LEVEL_TRACE = 600,
};

class LogRecord : public vry::ObjectBase {
 public:
  LogRecord(int level, std::string context, unsigned thread, std::string message)
      : level_(level), context_(std::move(context)), thread_(thread), message_(std::move(message)) {}
  int get_level() const { return level_; }
  const std::string& get_context() const { return context_; }
  unsigned get_thread() const { return thread_; }
  const std::string& get_message() const { return message_; }

 private:
  int level_;
  std::string context_;
  unsigned thread_;
  std::string message_;
};

class LogAppender : public virtual vry::ObjectBase {
 public:
  virtual void write(RefPtr<LogRecord> record) = 0;
};

class LogAppenderBase : public LogAppender {};

class Logger : public vry::ObjectBase {
 public:
  /// Sets up the process-wide logger (idempotent).
  static void initialize();
  /// Drops the process-wide logger and its appenders; GStreamer's output stops being routed.
  static void uninitialize();
  /// The process-wide logger, null before initialize() or after uninitialize().
  static RefPtr<Logger> the_logger();
  /// Routes GStreamer's debug log into this logger (GStreamer must be initialised).
  static void on_gst_initialized();

  void add_appender(RefPtr<LogAppender> appender);
  void remove_appender(RefPtr<LogAppender> appender);

  /// Records more verbose than the interest of their context (or the default) are dropped.
  void set_default_interest(int level);
  int get_default_interest() const;
  void set_interest(const std::string& context, int level);
  int get_interest(const std::string& context) const;
  /// GStreamer debug threshold pattern ("*:2", "rtpbin:5,*:2").
  void set_gst_log_pattern(const std::string& pattern);
  std::string get_gst_log_pattern() const;
  void set_audio_dump_dir_path(const std::string& path);
  std::string get_audio_dump_dir_path() const;

  /// Logs one record to every appender when the context's interest lets it through.
  void log(int level, const std::string& context, const std::string& message);
  bool wants(int level, const std::string& context) const;

 private:
  mutable std::mutex mutex_;
  std::vector<RefPtr<LogAppender>> appenders_;
  int defaultInterest_ = LOG_LEVEL_INFO;
  std::map<std::string, int> interest_;
  std::string gstPattern_ = "*:2";
  std::string audioDumpDir_;
};

/// Logs through the process-wide logger, when there is one.
void log(int level, const char* context, const char* format, ...) __attribute__((format(printf, 3, 4)));

class VersionInfo : public vry::ObjectBase {
 public:
  static RefPtr<VersionInfo> the_version_info();
  int major() const { return 1; }
  int minor() const { return 22; }
  int patch() const { return 0; }
  int build() const { return 1; }
};

}  // namespace Zel
