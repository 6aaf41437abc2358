#pragma once
// gst-launch-1.0 as the peer tests run it: a pipeline description of our elements beside stock
// ones, run to its end under a time limit, so that a pipeline that never ends fails its test
// instead of hanging it. The tool runs through uninstrumentedTool, so it loads sanitized
// plug-ins in sanitizer trees.

#include <string>

namespace peers {

struct GstLaunchResult {
  int status = -1;     // the tool's exit status; 124 when the limit stopped it, -1 when it cannot run
  std::string output;  // standard output, then standard error
};

/// Empty when gst-launch-1.0 (and timeout, which bounds it) can run, else why not.
std::string gstLaunchMissing();

/// Runs gst-launch-1.0 on the description, whose words are split at blanks (no quoting).
GstLaunchResult gstLaunch(const std::string& description, int limitSeconds = 120);

}  // namespace peers
