#pragma once
// The wrapper's logger "rivez" and its one-line helpers (private to the wrapper's sources).

#include <sstream>
#include <string>

#include "platform/logging/NUVLog.h"

namespace rivez {
namespace wrapperlog {

inline NUVLoggerHandle log() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("rivez");
  return logger;
}

/// The source the wrapper's lines name (its own, whatever file of the wrapper writes them).
constexpr const char* kSource = "src/callcontrol/CallControlWrapper";

/// One line at level on "rivez", under the caller's function name.
#define RIVEZ_LOG(level, text)                                                            \
  do {                                                                                    \
    if (NUVLog_isEnabled(::rivez::wrapperlog::log(), (level)))                            \
      NUVLog(::rivez::wrapperlog::log(), (level), ::rivez::wrapperlog::kSource, __LINE__, \
             __func__, (text));                                                           \
  } while (0)
#define RIVEZ_SAY(text) RIVEZ_LOG(NUVLogLevel_Info, (text))

inline std::string pointerText(const void* p) {
  std::ostringstream out;
  out << p;
  return out.str();
}

}  // namespace wrapperlog
}  // namespace rivez
