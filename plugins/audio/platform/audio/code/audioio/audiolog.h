// The audio engine's log: one process-wide hook, a level and the folder for dump files.
//
// Callers ask GetLogLevel() first and format a message only when the level is at least the
// message's own; Log and printf_log_helper do not filter. Registration, level and folder are
// set before an engine runs (the plug-in does it at load); afterwards every thread only reads.
// Nothing here writes to standard output: with no hook the text is dropped.
#pragma once

#include <string>

enum AudioLogLevel {
  AUDIO_LOG_PROGRAMMING = 100,  // programming errors
  AUDIO_LOG_PLATFORM = 200,     // failed platform calls
  AUDIO_LOG_OPEN = 300,         // open failures
  AUDIO_LOG_CONFIG = 400,       // configuration summaries
  AUDIO_LOG_PROGRESS = 500,     // progress
  AUDIO_LOG_DUMP = 600,         // dumps; also switches the engine's dump files on
};

typedef void (*AudioLogFunction)(int level, const char* text, int user_data);

void AudioRegisterLogFunction(AudioLogFunction logger, int user_data);
void AudioNotifyLogLevel(int level);
int GetLogLevel();
void Log(AudioLogLevel level, const char* text);
// Formats into 2,048 bytes (longer text is cut at 2,047 characters) and calls the hook.
void printf_log_helper(AudioLogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string GetDumpDirPath();
void AudioSetDumpDirPath(const char* path);

// Formats a message only when the level is in force.
#define AUDIO_LOG(level, ...)                                         \
  do {                                                                \
    if (GetLogLevel() >= (level)) printf_log_helper((level), __VA_ARGS__); \
  } while (0)
