// The README's sender and receiver lines for the veksimulcast plug-in, run as written from
// the checkout (under a virtual display, for autovideosink): each runs without an error and
// both receivers' funnels pass the sender's pictures on.
#include <gtest/gtest.h>
#include <signal.h>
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

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The shell blocks of the README's section on the plug-in, in order.
std::vector<std::string> readmeBlocks() {
  const std::string readme = readFile(SPROCALL_SOURCE_DIR "/README.md");
  const size_t section = readme.find("## The `veksimulcast` plug-in");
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

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A shell running one README block, stopped with its whole process group.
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
    GTEST_SKIP() << "the README's lines use the default build folder, this is " << SPROCALL_BINARY_DIR;
  const std::string xvfb = peers::findProgram("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps)";
  const std::vector<std::string> blocks = readmeBlocks();
  ASSERT_EQ(3u, blocks.size()) << "sender, 1280x720 receiver, decoder-bin receiver";

  peers::TempDir dir;
  const std::string display = ":" + std::to_string(90 + getpid() % 100);
  peers::ChildProcess x;
  ASSERT_TRUE(x.start({xvfb, display, "-nolisten", "tcp", "-screen", "0", "1920x1080x24"}, dir.path() + "/xvfb.log"));
  const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
  for (int i = 0; i < 100 && access(socket.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(0, access(socket.c_str(), F_OK)) << readFile(dir.path() + "/xvfb.log");
  setenv("DISPLAY", display.c_str(), 1);
  setenv("GST_DEBUG", "vek_h264temporalfunnel:6", 1);  // the funnels say what they pass on
  setenv("GST_DEBUG_NO_COLOR", "1", 1);
  unsetenv("GST_PLUGIN_PATH");
  ASSERT_EQ(0, chdir(SPROCALL_SOURCE_DIR));

  {
    std::vector<std::unique_ptr<Shell>> shells;
    shells.push_back(std::make_unique<Shell>(blocks[1], dir.path() + "/receiver-720p.log"));
    shells.push_back(std::make_unique<Shell>(blocks[2], dir.path() + "/receiver-bin.log"));
    std::this_thread::sleep_for(std::chrono::seconds(1));  // receivers listen before the sender starts
    shells.push_back(std::make_unique<Shell>(blocks[0], dir.path() + "/sender.log"));
    std::this_thread::sleep_for(std::chrono::seconds(5));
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
