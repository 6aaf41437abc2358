// The rtnetlink system monitor's address questions on this machine (the events are tested in a
// network namespace of their own by the wrapper's peer tests).

#include "platform/sysmon/NetlinkSystemMonitor.h"

#include <gtest/gtest.h>

namespace NUVSystemMonitor {
namespace {

TEST(NetlinkSystemMonitorTest, LoopbackIsReachedFromLoopback) {
  NetlinkSystemMonitor monitor;
  monitor.setRemoteAddress("127.0.0.1", 5060);
  EXPECT_EQ(monitor.getLocalAddressFor("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(monitor.getLocalAddressFor("127.0.0.1:6970"), "127.0.0.1") << "a port is not part of the host";
  EXPECT_EQ(monitor.getLocalAddressFor(""), "");
  EXPECT_EQ(monitor.getLocalAddressFor("no-such-host.invalid"), "");
}

TEST(NetlinkSystemMonitorTest, StartsStopsAndStartsAgain) {
  NetlinkSystemMonitor monitor;
  ASSERT_TRUE(monitor.start());
  monitor.stop(true);
  EXPECT_TRUE(monitor.start());
  monitor.stop(true);
}

TEST(NetlinkSystemMonitorTest, GatewayIsEmptyOrAnAddress) {
  NetlinkSystemMonitor monitor;
  std::string gateway, interfaceName;
  const int result = monitor.getGateway(gateway, interfaceName);
  if (result == 0) {
    EXPECT_FALSE(gateway.empty());
  } else {
    EXPECT_TRUE(gateway.empty());
  }
}

}  // namespace
}  // namespace NUVSystemMonitor
