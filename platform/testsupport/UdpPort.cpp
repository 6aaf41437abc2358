#include "platform/testsupport/UdpPort.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace peers {
namespace {

// Whether the socket table (the format of /proc/net/udp) lists a socket bound to `port`.
bool tableHasPort(const char* table, unsigned short port) {
  std::ifstream in(table);
  std::string line;
  std::getline(in, line);  // the column titles
  while (std::getline(in, line)) {
    // "  12: 0100007F:13C4 00000000:0000 07 ...": the local address is the second field.
    std::istringstream fields(line);
    std::string slot, local;
    if (!(fields >> slot >> local)) continue;
    const size_t colon = local.rfind(':');
    if (colon == std::string::npos) continue;
    const char* digits = local.c_str() + colon + 1;
    char* end = nullptr;
    const unsigned long bound = std::strtoul(digits, &end, 16);
    if (end != digits && bound == port) return true;
  }
  return false;
}

}  // namespace

bool waitForUdpPort(unsigned short port, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (tableHasPort("/proc/net/udp", port) || tableHasPort("/proc/net/udp6", port)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace peers
