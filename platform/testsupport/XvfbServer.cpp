#include "platform/testsupport/XvfbServer.h"

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

namespace peers {

bool XvfbServer::start(const std::string& screen) {
  const std::string xvfb = findProgram("Xvfb");
  if (xvfb.empty()) {
    reason_ = "Xvfb is not installed (scripts/install-deps installs it)";
    return false;
  }
  // The log is read only until the display number is in it; the server keeps writing into the
  // removed file.
  TempDir dir;
  const std::string log = dir.path() + "/xvfb.log";
  // -noreset: without it the server resets when its last client leaves and refuses the next
  // connection for a moment.
  if (!server_.start({xvfb, "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, log)) {
    reason_ = "Xvfb did not start";
    return false;
  }
  // -displayfd: Xvfb writes the display number it took on a line of its own once it accepts
  // connections.
  const std::regex number("^([0-9]+)$");
  for (int i = 0; i < 500 && display_.empty(); ++i) {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (std::regex_match(line, m, number)) display_ = ":" + m[1].str();
    }
    if (display_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (display_.empty()) {
    reason_ = "Xvfb gave no display number";
    server_.stop();
    return false;
  }
  return true;
}

}  // namespace peers
