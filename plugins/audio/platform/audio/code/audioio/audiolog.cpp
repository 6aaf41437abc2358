#include "plugins/audio/platform/audio/code/audioio/audiolog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::atomic<AudioLogFunction> g_logger{nullptr};
std::atomic<int> g_user_data{0};
std::atomic<int> g_level{0};

std::mutex& dumpLock() {
  static std::mutex lock;
  return lock;
}
std::string& dumpDir() {
  static std::string dir;
  return dir;
}

}  // namespace

void AudioRegisterLogFunction(AudioLogFunction logger, int user_data) {
  g_user_data = user_data;
  g_logger = logger;
}

void AudioNotifyLogLevel(int level) { g_level = level; }

int GetLogLevel() { return g_level; }

void Log(AudioLogLevel level, const char* text) {
  AudioLogFunction logger = g_logger;
  if (logger) logger(level, text ? text : "", g_user_data);
}

void printf_log_helper(AudioLogLevel level, const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Log(level, text);
}

std::string GetDumpDirPath() {
  std::lock_guard<std::mutex> guard(dumpLock());
  return dumpDir();
}

void AudioSetDumpDirPath(const char* path) {
  std::lock_guard<std::mutex> guard(dumpLock());
  dumpDir() = path ? path : "";
}
