#pragma once
// An Xvfb for tests of desktop windows, on a display number it picks itself (-displayfd), so
// that tests running side by side never meet. It runs until stop() or destruction, or until the
// thread that started it ends (see ChildProcess): a test process whose display must outlive
// every other object (a GTK program's: GDK ends the process when it loses its display) keeps
// the server for good and lets it end with the process.

#include <sys/types.h>

#include <string>

#include "platform/testsupport/PeerProcess.h"

namespace peers {

class XvfbServer {
 public:
  /// Starts Xvfb with one screen of `screen` (width x height x depth) and waits until it takes
  /// connections. False, with reason(), when Xvfb is missing or does not come up.
  bool start(const std::string& screen = "1280x1024x24");
  void stop() { server_.stop(); }
  bool running() const { return server_.running(); }

  /// ":N", once started.
  const std::string& display() const { return display_; }
  const std::string& reason() const { return reason_; }
  pid_t pid() const { return server_.pid(); }

 private:
  ChildProcess server_;
  std::string display_;
  std::string reason_;
};

}  // namespace peers
