// Test helper, run in a network namespace of its own (unshare -n): watches the rtnetlink
// monitor while it adds a dummy (or veth) link, brings it up, gives it an address and takes it down, then
// prints the event types seen ("events 1 2 3"), the local address the monitor finds towards
// 10.77.0.1 ("local ...") and what `ip route get` says ("route ...").

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/sysmon/NetlinkSystemMonitor.h"
#include "platform/testsupport/PeerProcess.h"

namespace {

class Seen : public NUVSystemMonitor::NetworkEventObserver {
 public:
  void onNetworkEvent(NUVSystemMonitor::NetworkEventTypeEnum::NetworkEventType type) override {
    std::lock_guard<std::mutex> lock(mutex);
    types.insert(static_cast<int>(type));
    changed.notify_all();
  }
  bool waitFor(int type) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(5), [&] { return types.count(type) != 0; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::set<int> types;
};

int ip(std::vector<std::string> args, std::string* out = nullptr) {
  std::string ignored;
  args.insert(args.begin(), peers::findProgram("ip"));
  return peers::runTool(args, "", out ? *out : ignored);
}

}  // namespace

int main() {
  auto monitor = std::make_shared<NUVSystemMonitor::NetlinkSystemMonitor>();
  if (!monitor->start()) {
    std::printf("no netlink\n");
    return 2;
  }
  auto seen = std::make_shared<Seen>();
  monitor->addNetworkEventObserver(seen);
  // A dummy link where the kernel has the module, else one end of a veth pair.
  if (ip({"link", "add", "probe0", "type", "dummy"}) != 0 &&
      ip({"link", "add", "probe0", "type", "veth", "peer", "name", "probe1"}) != 0) {
    std::printf("no dummy link\n");
    return 3;
  }
  seen->waitFor(1);
  ip({"link", "set", "probe0", "up"});
  ip({"link", "set", "probe1", "up"});
  ip({"addr", "add", "10.77.0.2/24", "dev", "probe0"});
  seen->waitFor(2);
  seen->waitFor(3);
  const std::string local = monitor->getLocalAddressFor("10.77.0.1");
  std::string route;
  ip({"-o", "route", "get", "10.77.0.1"}, &route);
  const auto at = route.find(" src ");
  route = at == std::string::npos ? "" : route.substr(at + 5, route.find(' ', at + 5) - at - 5);
  ip({"link", "set", "probe0", "down"});
  monitor->stop(true);
  std::lock_guard<std::mutex> lock(seen->mutex);
  std::printf("events");
  for (int t : seen->types) std::printf(" %d", t);
  std::printf("\nlocal %s\nroute %s\n", local.c_str(), route.c_str());
  return 0;
}
