/*
 * Prefixes a command with env and two assignments, unless the runtime variable is unset or empty,
 * or env is not found.
 */
#include "platform/testsupport/UninstrumentedTool.h"

#include <cstdlib>

#include "platform/testsupport/PeerProcess.h"

namespace peers {

std::vector<std::string> uninstrumentedTool(std::vector<std::string> argv) {
  const char* runtime = std::getenv("SPROCALL_SANITIZER_RUNTIME");
  if (!runtime || !*runtime) return argv;
  const std::string env = findProgram("env");
  if (env.empty()) return argv;
  // Set through env, so only the tool sees them; this ASAN_OPTIONS replaces an inherited value,
  // dropping its other options.
  argv.insert(argv.begin(), {env, std::string("LD_PRELOAD=") + runtime, "ASAN_OPTIONS=detect_leaks=0"});
  return argv;
}

}  // namespace peers
