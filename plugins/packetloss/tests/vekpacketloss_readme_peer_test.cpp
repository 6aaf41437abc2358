// The lines of the vekpacketloss plug-in's reference page (docs/plugins-packetloss.md), run as
// written from the checkout: each runs without an error and writes a WAV file in which the tone
// never falls silent for 10 ms.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/UdpPort.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The shell blocks of the plug-in's reference page (docs/plugins-packetloss.md), in order.
std::vector<std::string> readmeBlocks() {
  const std::string readme = readFile(SPROCALL_SOURCE_DIR "/docs/plugins-packetloss.md");
  const size_t section = readme.find("# The `vekpacketloss` plug-in");
  std::vector<std::string> blocks;
  if (section == std::string::npos) return blocks;
  size_t end = readme.find("\n## ", section + 1);
  if (end == std::string::npos) end = readme.size();
  size_t at = section;
  while ((at = readme.find("```sh\n", at)) != std::string::npos && at < end) {
    const size_t close = readme.find("\n```", at);
    blocks.push_back(readme.substr(at + 6, close - at - 6));
    at = close + 4;
  }
  return blocks;
}

std::string fileNamed(const std::string& block) {
  const size_t at = block.find("location=");
  return at == std::string::npos ? "" : block.substr(at + 9, block.find_first_of(" \\\n", at) - at - 9);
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

// The 16-bit mono samples of a WAV file's data chunk.
std::vector<int16_t> wavSamples(const std::string& path) {
  const std::string bytes = readFile(path);
  std::vector<int16_t> samples;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0) return samples;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (bytes.compare(at, 4, "data") == 0) {
      samples.resize(std::min<size_t>(size, bytes.size() - at - 8) / 2);
      std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
      break;
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

// 10 ms windows (after the first 20 ms) whose RMS is below a tenth of the tone's.
int silentWindows(const std::vector<int16_t>& s) {
  int silent = 0;
  for (size_t at = 960; at + 480 <= s.size(); at += 480) {
    double power = 0;
    for (size_t i = at; i < at + 480; ++i) power += double(s[i]) * s[i];
    if (std::sqrt(power / 480) < 0.1 * 0.8 * 32767 / std::sqrt(2.0)) ++silent;
  }
  return silent;
}

}  // namespace

TEST(PacketLossReadme, PipelinesWorkAsWritten) {
  if (std::string(SPROCALL_BINARY_DIR) != std::string(SPROCALL_SOURCE_DIR) + "/build")
    GTEST_SKIP() << "the reference page's lines use the default build folder, this is " << SPROCALL_BINARY_DIR;
  if (peers::findProgram("gst-launch-1.0").empty()) GTEST_SKIP() << "gst-launch-1.0 is not installed";
  const std::vector<std::string> blocks = readmeBlocks();
  ASSERT_EQ(3u, blocks.size()) << "the tone, the RTP receiver, the RTP sender";
  unsetenv("GST_PLUGIN_PATH");
  ASSERT_EQ(0, chdir(SPROCALL_SOURCE_DIR));
  peers::TempDir dir;

  {  // The single pipeline: 3 s of tone, every dropped buffer concealed.
    const std::string wav = fileNamed(blocks[0]);
    ASSERT_FALSE(wav.empty());
    std::remove(wav.c_str());
    std::string out, errors;
    ASSERT_EQ(0, peers::runTool({"/bin/sh", "-c", blocks[0]}, "", out, &errors)) << out << errors;
    EXPECT_EQ(std::string::npos, (out + errors).find("ERROR")) << out << errors;
    const std::vector<int16_t> s = wavSamples(wav);
    EXPECT_EQ(300u * 480, s.size()) << "every dropped 10 ms is filled";
    EXPECT_EQ(0, silentWindows(s));
  }

  {  // Receiver and sender over RTP on 127.0.0.1.
    if (!portFree(5010)) GTEST_SKIP() << "UDP port 5010 of the reference page is in use by another program";
    const std::string wav = fileNamed(blocks[1]);
    ASSERT_FALSE(wav.empty());
    std::remove(wav.c_str());
    peers::ChildProcess receiver;
    const std::string log = dir.path() + "/receiver.log";
    ASSERT_TRUE(receiver.start({"/bin/sh", "-c", blocks[1]}, log));
    // Listening before the sender starts (bounded for a loaded machine).
    EXPECT_TRUE(peers::waitForUdpPort(5010, 30000)) << readFile(log);
    std::string out, errors;
    EXPECT_EQ(0, peers::runTool({"/bin/sh", "-c", blocks[2]}, "", out, &errors)) << out << errors;
    // The receiver writes what arrived in blocks, its last one at the end: once the file holds
    // the samples checked below, the rest is the tail.
    for (auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         readFile(wav).size() <= 400u * 480 * 2 + 4096 && std::chrono::steady_clock::now() < giveUp;)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(-receiver.pid(), SIGINT);  // Ctrl-C reaches the terminal's process group; -e finishes the file
    for (int i = 0; i < 100 && readFile(log).find("Execution ended") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    receiver.stop();
    const std::string received = readFile(log);
    EXPECT_EQ(std::string::npos, received.find("ERROR")) << received;
    const std::vector<int16_t> s = wavSamples(wav);
    EXPECT_GT(s.size(), 400u * 480) << received;
    // The receiver's last buffers may end with the tone itself: look at the sender's time.
    if (s.size() > 480u * 10) {
      EXPECT_EQ(0, silentWindows(std::vector<int16_t>(s.begin(), s.end() - 480 * 5)));
    }
  }
}
