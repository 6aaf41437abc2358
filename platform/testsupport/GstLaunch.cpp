/*
 * Turns a pipeline description into an argument list, puts timeout in front and gathers the exit
 * status and both output streams; if either program is missing, the default result comes back and
 * nothing runs.
 */
#include "platform/testsupport/GstLaunch.h"

#include <iterator>
#include <sstream>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/UninstrumentedTool.h"

namespace peers {

std::string gstLaunchMissing() {
  if (findProgram("gst-launch-1.0").empty()) return "gst-launch-1.0 is not installed";
  if (findProgram("timeout").empty()) return "timeout (coreutils) is not installed";
  return "";
}

GstLaunchResult gstLaunch(const std::string& description, int limitSeconds) {
  GstLaunchResult r;
  if (!gstLaunchMissing().empty()) return r;
  std::vector<std::string> argv = {findProgram("gst-launch-1.0")};
  std::istringstream words(description);
  // Runs of blanks count as one separator: "fakesrc ! fakesink" adds three arguments, an empty
  // description none.
  argv.insert(argv.end(), std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
  // At the limit timeout sends TERM, then KILL five seconds later, so a pipeline that ignores TERM
  // still ends.
  std::vector<std::string> limited = {findProgram("timeout"), "-k", "5", std::to_string(limitSeconds)};
  for (const std::string& a : uninstrumentedTool(argv)) limited.push_back(a);
  std::string errors;
  r.status = runTool(limited, "", r.output, &errors);
  r.output += errors;
  return r;
}

}  // namespace peers
