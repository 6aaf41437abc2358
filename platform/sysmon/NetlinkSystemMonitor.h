#pragma once
// The system monitor over rtnetlink: a thread (named "sysmon-netlink") reads link, address and
// route notifications and reports them as network events 1, 2 and 3. Local addresses come from
// a connected UDP socket (no packet is sent); the gateway from the main routing table's default
// route (RTM_GETROUTE). Sleep and wake come from logind's PrepareForSleep when the system
// bus answers (power events 1 and 2); the setting SPROCALL_POWER_BUS_ADDRESS names another
// bus for tests.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sysmon/LogindPowerWatch.h"
#include "platform/sysmon/SystemMonitor.h"

namespace NUVSystemMonitor {

class NetlinkSystemMonitor : public SystemMonitor {
 public:
  NetlinkSystemMonitor();
  ~NetlinkSystemMonitor() override;

  /// Opens the netlink socket and starts the thread (again after a stop); false when the socket
  /// cannot be opened (the address questions still work).
  bool start();

  void addNetworkEventObserver(std::weak_ptr<NetworkEventObserver> observer) override;
  void addPowerEventObserver(std::weak_ptr<PowerEventObserver> observer) override;
  void stop(bool wait) override;
  void setRemoteAddress(const std::string& remoteAddress, int port) override;
  std::string getLocalAddressFor(const std::string& remoteAddress) override;
  int getGateway(std::string& gateway, std::string& interfaceName) override;

 private:
  void run();
  void closeDescriptors();
  void dispatch(NetworkEventTypeEnum::NetworkEventType type);
  void dispatchPower(int type);

  std::mutex lifeMutex_;  // start and stop
  std::mutex mutex_;     // observers and port
  std::vector<std::weak_ptr<NetworkEventObserver>> networkObservers_;
  std::vector<std::weak_ptr<PowerEventObserver>> powerObservers_;
  int port_ = 5060;
  int socket_ = -1;
  int wakePipe_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::unique_ptr<LogindPowerWatch> power_;
};

}  // namespace NUVSystemMonitor
