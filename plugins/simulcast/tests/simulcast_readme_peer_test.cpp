// The sender and receiver lines of the veksimulcast plug-in's reference page
// (docs/plugins-simulcast.md), run as written from the checkout (under a virtual display, for
// autovideosink): each runs without an error and both receivers' funnels pass the sender's
// pictures on.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/UdpPort.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The shell blocks of the plug-in's reference page (docs/plugins-simulcast.md), in order.
std::vector<std::string> readmeBlocks() {
  const std::string readme = readFile(SPROCALL_SOURCE_DIR "/docs/plugins-simulcast.md");
  const size_t section = readme.find("# The `veksimulcast` plug-in");
  std::vector<std::string> blocks;
  if (section == std::string::npos) return blocks;
  const size_t end = readme.find("\n## ", section + 1);
  size_t at = section;
  while ((at = readme.find("```sh\n", at)) != std::string::npos && at < end) {
    const size_t close = readme.find("\n```", at);
    blocks.push_back(readme.substr(at + 6, close - at - 6));
    at = close + 4;
  }
  return blocks;
}

bool portFree(int port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  const bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return free;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A shell running one block of the page, stopped with its whole process group.
struct Shell {
  peers::ChildProcess process;
  std::string log;
  Shell(const std::string& block, const std::string& logFile) : log(logFile) {
    process.start({"/bin/sh", "-c", block}, logFile);
  }
  ~Shell() { stop(); }
  void stop() {
    if (process.running()) kill(-process.pid(), SIGTERM);
    process.stop();
  }
};

}  // namespace

TEST(SimulcastReadme, SenderAndReceiverLinesWorkAsWritten) {
  if (std::string(SPROCALL_BINARY_DIR) != std::string(SPROCALL_SOURCE_DIR) + "/build")
    GTEST_SKIP() << "the reference page's lines use the default build folder, this is " << SPROCALL_BINARY_DIR;
  const std::string xvfb = peers::findProgram("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps)";
  const std::vector<std::string> blocks = readmeBlocks();
  ASSERT_EQ(3u, blocks.size()) << "sender, 1280x720 receiver, decoder-bin receiver";

  peers::TempDir dir;
  // Xvfb picks a free display and writes its number to its standard output once it accepts
  // clients; without -noreset it would start over whenever its last client leaves.
  peers::ChildProcess x;
  const std::string xlog = dir.path() + "/xvfb.log";
  ASSERT_TRUE(x.start({xvfb, "-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1280x720x24"}, xlog));
  std::string display;
  // Its complaints about displays already taken come first, in the same file.
  for (int i = 0; i < 300 && display.empty(); ++i) {
    std::istringstream lines(readFile(xlog));
    std::string line;
    while (display.empty() && std::getline(lines, line))
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) display = ":" + line;
    if (display.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(display.empty()) << readFile(xlog);
  setenv("DISPLAY", display.c_str(), 1);
  // A fresh server on a busy machine may still turn clients away: wait until one picture
  // reaches it (bounded).
  const std::string launch = peers::findProgram("gst-launch-1.0");
  bool shows = false;
  for (int i = 0; i < 30 && !shows; ++i) {
    std::string out, errors;
    shows = peers::runTool({launch, "-q", "videotestsrc", "num-buffers=1", "!", "ximagesink"}, "", out, &errors) == 0;
    if (!shows) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  ASSERT_TRUE(shows) << "the virtual display " << display << " takes no pictures";
  setenv("GST_DEBUG", "vek_h264temporalfunnel:6", 1);  // the funnels say what they pass on
  setenv("GST_DEBUG_NO_COLOR", "1", 1);
  unsetenv("GST_PLUGIN_PATH");
  ASSERT_EQ(0, chdir(SPROCALL_SOURCE_DIR));
  for (int port = 5000; port <= 5008; port += 2)
    if (!portFree(port)) GTEST_SKIP() << "UDP port " << port << " of the reference page is in use by another program";

  {
    std::vector<std::unique_ptr<Shell>> shells;
    shells.push_back(std::make_unique<Shell>(blocks[1], dir.path() + "/receiver-720p.log"));
    shells.push_back(std::make_unique<Shell>(blocks[2], dir.path() + "/receiver-bin.log"));
    // The receivers listen before the sender starts (bounded for a loaded machine).
    for (int port = 5000; port <= 5008; port += 2) EXPECT_TRUE(peers::waitForUdpPort(port, 30000)) << port;
    shells.push_back(std::make_unique<Shell>(blocks[0], dir.path() + "/sender.log"));
    // Until both receivers have passed two seconds' worth of units on (bounded; the first
    // start on a busy machine builds the plug-in registry, which takes a while).
    auto flowing = [&] {
      return count(readFile(shells[0]->log), "Pushing buffer") > 60 && count(readFile(shells[1]->log), "Pushing buffer") > 60;
    };
    for (int i = 0; i < 600 && !flowing(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (auto& s : shells) EXPECT_TRUE(s->process.running()) << readFile(s->log).substr(0, 2000);
    for (auto& s : shells) s->stop();
    for (auto& s : shells) {
      const std::string log = readFile(s->log);
      SCOPED_TRACE(s->log);
      EXPECT_EQ(0u, count(log, "ERROR: from element")) << log.substr(0, 2000);
      EXPECT_EQ(0u, count(log, "WARNING: erroneous pipeline")) << log.substr(0, 2000);
    }
    for (size_t r = 0; r < 2; ++r) {
      const std::string log = readFile(shells[r]->log);
      EXPECT_GT(count(log, "Pushing buffer"), 60u) << shells[r]->log;  // two seconds' worth and more
    }
  }
  x.stop();
}
