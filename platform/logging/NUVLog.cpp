/*
 * Filters log messages by a level per logger and appends the accepted ones to a text file. The
 * free functions check the level first, without a lock, and then hand over to the single Registry,
 * whose mutex guards the loggers, the configured levels, the observer and the file. Levels are
 * read from the environment or a properties file when the Registry is created, and later changes
 * are pushed into the existing loggers. The file is opened by the first write or path query, not
 * at start.
 */
#include "platform/logging/NUVLog.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/base/Utf8Decoder.h"

// The level is atomic because callers test it without the registry's mutex while a level change
// may be storing a new one. The name is set once, at creation.
struct NUVLogger {
  std::string name;
  std::atomic<int> level{NUVLogLevel_Info};
};

namespace {

const char* levelName(int level) {
  static const char* const names[] = {"NONE", "FATAL", "ERROR", "WARN", "INFO", "DEBUG", "TRACE"};
  return level >= 0 && level <= NUVLogLevel_Trace ? names[level] : "LEVEL?";
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Accepts a whole decimal number from 0 to NUVLogLevel_Trace and leaves level untouched otherwise.
// Empty text needs its own test, since strtol would stop right at the terminator and look
// successful.
bool parseLevel(const std::string& text, int& level) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < 0 || v > NUVLogLevel_Trace) return false;
  level = static_cast<int>(v);
  return true;
}

// An empty HOME counts as unset; otherwise the paths built on it would start at the root folder.
std::string homeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : "/tmp";
}

std::string defaultLogFolder() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
    return std::string(state) + "/sprocall";
  return homeFolder() + "/.local/state/sprocall";
}

std::string configuredLogFolder() {
  if (const char* dir = std::getenv("SPROCALL_LOG_DIR"); dir && *dir) return dir;
  return defaultLogFolder();
}

const char kLogFileName[] = "/sprocall.log";

// The message as it goes into the file: valid UTF-8 unchanged, every other byte as \xNN.
std::string readable(const std::string& message) {
  // The usual case: valid text skips the escaping loop.
  if (nuv::isValidUtf8(message)) return message;
  std::string out;
  out.reserve(message.size() + 16);
  nuv::Utf8Decoder decoder(message);
  size_t from = 0;
  char32_t cp;
  for (nuv::Utf8Decoder::Result r; (r = decoder.next(cp)) != nuv::Utf8Decoder::kEnd;) {
    if (r == nuv::Utf8Decoder::kCodePoint) {
      out.append(message, from, decoder.offset() - from);
    } else {
      char escape[5];
      // A refusal consumes one byte, so from is the index of that byte. An FF byte becomes the
      // four characters \xFF, which with the terminator fill the buffer of five.
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(message[from]));
      out += escape;
    }
    from = decoder.offset();
  }
  return out;
}

std::string configFile() {
  if (const char* cfg = std::getenv("XDG_CONFIG_HOME"); cfg && *cfg)
    return std::string(cfg) + "/sprocall/logging.properties";
  return homeFolder() + "/.config/sprocall/logging.properties";
}

// Creates each missing level in turn: "/a/b" makes "/a/" and then "/a/b/". Folders that exist are
// accepted as they are, and new ones are open to the owner only.
bool makeFolders(const std::string& path) {
  std::string partial;
  std::istringstream parts(path);
  std::string part;
  if (!path.empty() && path[0] == '/') partial = "/";
  while (std::getline(parts, part, '/')) {
    if (part.empty()) continue;
    partial += part + "/";
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// All loggers, the configured levels and the open file. Created on first use and never
// destroyed, so logging keeps working during static initialisation and teardown.
class Registry {
 public:
  static Registry& instance() {
    static Registry* registry = new Registry;
    return *registry;
  }

  NUVLogger* logger(const char* name) {
    std::lock_guard<std::mutex> hold(mutex_);
    // A null name shares the logger of the empty name. Loggers are held by pointer and never
    // erased, so a returned handle stays valid for the life of the process.
    auto& slot = loggers_[name ? name : ""];
    if (!slot) {
      slot = std::make_unique<NUVLogger>();
      slot->name = name ? name : "";
      slot->level = effectiveLevel(slot->name);
    }
    return slot.get();
  }

  void setLevel(const std::string& name, int level) {
    std::lock_guard<std::mutex> hold(mutex_);
    configured_[name] = level;
    // Loggers cache their level, so a change shows only once it is recomputed for the existing
    // ones.
    refreshLevels();
  }

  void setDefaultLevel(int level) {
    std::lock_guard<std::mutex> hold(mutex_);
    defaultLevel_ = level;
    refreshLevels();
  }

  void setObserver(std::function<void(const nuvlog::Record&)> observer) {
    std::lock_guard<std::mutex> hold(mutex_);
    observer_ = std::move(observer);
  }

  void write(const NUVLogger& logger, int level, const char* file, int line, const char* function,
             const std::string& message) {
    char stamp[64];
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const size_t n = strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // Milliseconds are cut, not rounded: 999,999,999 ns prints as .999 and never spills into the
    // next second.
    snprintf(stamp + n, sizeof stamp - n, ".%03ld", now.tv_nsec / 1000000);
    // Keeps only the last path component for the file line; the observer gets the full path.
    const char* base = file ? std::strrchr(file, '/') : nullptr;
    base = base ? base + 1 : (file ? file : "?");
    const long tid = static_cast<long>(::syscall(SYS_gettid));

    // Escaped before the lock is taken, to keep the time under the mutex short.
    const std::string shown = readable(message);
    const char* caller = function && *function ? function : "?";

    std::lock_guard<std::mutex> hold(mutex_);
    // Runs under the mutex, which is not re-entrant, so an observer must not log or call back into
    // the registry. It comes before the file is opened and so receives records even when the file
    // log is off.
    if (observer_)
      observer_(nuvlog::Record{logger.name, level, shown, file ? file : "", line, caller});
    if (!openFile()) return;
    std::fprintf(file_, "%s %-5s [%ld] %s %s:%d %s: %s\n", stamp, levelName(level), tid,
                 logger.name.c_str(), base, line, caller, shown.c_str());
    // Flushed per line, so that lines already written survive if the process dies abruptly.
    std::fflush(file_);
  }

  void flush() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (file_) std::fflush(file_);
  }

  std::string path() {
    std::lock_guard<std::mutex> hold(mutex_);
    // May create the folder and the file. If neither folder works, the result is the path in the
    // configured folder, although no file is open there.
    openFile();
    return path_.empty() ? configuredLogFolder() + kLogFileName : path_;
  }

 private:
  Registry() { loadConfiguration(); }

  void loadConfiguration() {
    // A non-empty variable replaces the properties file entirely; the two are not merged.
    // "4,nuv.ecc=5" sets the default to 4 and nuv.ecc to 5.
    if (const char* env = std::getenv("SPROCALL_LOG_LEVEL"); env && *env) {
      std::istringstream items(env);
      std::string item;
      while (std::getline(items, item, ',')) applySetting(item, '=');
      return;
    }
    std::ifstream in(configFile());
    std::string line;
    while (std::getline(in, line)) {
      // A comment must have its # in the first column.
      if (line.empty() || line[0] == '#') continue;
      applySetting(line, '=');
    }
  }

  void applySetting(const std::string& item, char separator) {
    int level = 0;
    const auto eq = item.find(separator);
    // A bare number sets the default level.
    if (eq == std::string::npos) {
      if (parseLevel(trim(item), level)) defaultLevel_ = level;
      return;
    }
    const std::string name = trim(item.substr(0, eq));
    // An unreadable level drops the entry and leaves earlier settings in force.
    if (!parseLevel(trim(item.substr(eq + 1)), level)) return;
    if (name == "*" || name == "default")
      defaultLevel_ = level;
    else
      configured_[name] = level;
  }

  // The level of the longest configured dotted prefix of the name ("nuv.ecc" covers
  // "nuv.ecc.api"), else the default.
  int effectiveLevel(const std::string& name) const {
    // With only "nuv" configured, "nuv.ecc.api" tries itself, then "nuv.ecc", then "nuv", which
    // matches. Cutting at dots keeps "nuv" from covering "nuvlog".
    std::string candidate = name;
    for (;;) {
      auto it = configured_.find(candidate);
      if (it != configured_.end()) return it->second;
      const auto dot = candidate.rfind('.');
      if (dot == std::string::npos) return defaultLevel_;
      candidate.erase(dot);
    }
  }

  // The caller must hold mutex_, since this walks the logger map.
  void refreshLevels() {
    for (auto& entry : loggers_) entry.second->level = effectiveLevel(entry.first);
  }

  // Opens the log file once: in the configured folder, else in the default one. Each folder
  // that fails is reported on standard error, once, since there is no log to say it in.
  bool openFile() {
    if (file_) return true;
    // A failure is final for the process: later messages neither retry the folders nor repeat the
    // report.
    if (openFailed_) return false;
    const std::string configured = configuredLogFolder();
    const std::string fallback = defaultLogFolder();
    std::string reason;
    if (tryFolder(configured, reason)) return true;
    if (configured != fallback) {
      std::fprintf(stderr, "Log folder %s cannot be used (%s); writing the log to %s instead\n",
                   configured.c_str(), reason.c_str(), fallback.c_str());
      if (tryFolder(fallback, reason)) return true;
    }
    std::fprintf(stderr, "Log folder %s cannot be used (%s); the program log is off\n",
                 fallback.c_str(), reason.c_str());
    openFailed_ = true;
    return false;
  }

  bool tryFolder(const std::string& folder, std::string& reason) {
    const std::string path = folder + kLogFileName;
    // Cleared so that the reason cannot come from an earlier, unrelated failure.
    errno = 0;
    if (makeFolders(folder) && (file_ = std::fopen(path.c_str(), "a"))) {
      path_ = path;
      return true;
    }
    reason = errno ? std::strerror(errno) : "unknown error";
    return false;
  }

  std::mutex mutex_;
  // Owns every logger handed out; entries are only added.
  std::map<std::string, std::unique_ptr<NUVLogger>> loggers_;
  // Levels by logger name or dotted prefix, kept apart from the loggers so that a setting also
  // reaches loggers created later.
  std::map<std::string, int> configured_;
  int defaultLevel_ = NUVLogLevel_Info;
  std::function<void(const nuvlog::Record&)> observer_;
  std::FILE* file_ = nullptr;
  std::string path_;  // of the open file
  bool openFailed_ = false;
};

}  // namespace

NUVLoggerHandle NUVLogger_getLogger(const char* name) { return Registry::instance().logger(name); }

const char* NUVLogger_name(NUVLoggerHandle logger) { return logger ? logger->name.c_str() : ""; }

// A lower number is more severe, so a message passes when its level is at or below the logger's. A
// null logger is disabled.
bool NUVLog_isEnabled(NUVLoggerHandle logger, int level) {
  return logger && level <= logger->level.load(std::memory_order_relaxed);
}

bool NUVLog_isDebugEnabled(NUVLoggerHandle logger) {
  return NUVLog_isEnabled(logger, NUVLogLevel_Debug);
}

void NUVLog(NUVLoggerHandle logger, int level, const char* file, int line, const char* function,
            const std::string& message) {
  // Filters before any formatting of the line or locking, which keeps disabled messages cheap. It
  // also keeps a null logger from being dereferenced below.
  if (!NUVLog_isEnabled(logger, level)) return;
  try {
    Registry::instance().write(*logger, level, file, line, function, message);
  } catch (...) {
    // Logging never fails its caller.
  }
}

void NUVLogv(NUVLoggerHandle logger, int level, const char* file, int line, const char* function,
             const char* format, va_list args) {
  if (!NUVLog_isEnabled(logger, level) || !format) return;
  char small[512];
  va_list copy;
  // The first vsnprintf uses up its argument list, and a long message needs a second pass over the
  // same arguments.
  va_copy(copy, args);
  const int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return;
  // The count leaves out the terminator: 511 characters fit the stack buffer, while 512 need the
  // heap.
  if (static_cast<size_t>(needed) < sizeof small) {
    NUVLog(logger, level, file, line, function, small);
    return;
  }
  // One extra byte takes the terminator, and the resize below drops it so that it does not end up
  // in the message.
  std::string text(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(&text[0], text.size(), format, args);
  text.resize(static_cast<size_t>(needed));
  NUVLog(logger, level, file, line, function, text);
}

void NUVLogf(NUVLoggerHandle logger, int level, const char* file, int line, const char* function,
             const char* format, ...) {
  va_list args;
  va_start(args, format);
  NUVLogv(logger, level, file, line, function, format, args);
  va_end(args);
}

std::string NUVLog_logFilePath() { return Registry::instance().path(); }

namespace nuvlog {

void setLevel(const std::string& loggerName, int level) {
  Registry::instance().setLevel(loggerName, level);
}

void setDefaultLevel(int level) { Registry::instance().setDefaultLevel(level); }

void setObserver(std::function<void(const Record&)> observer) {
  Registry::instance().setObserver(std::move(observer));
}

// Pushes out buffered text if the file is open; it does not open one.
void flush() { Registry::instance().flush(); }

}  // namespace nuvlog
