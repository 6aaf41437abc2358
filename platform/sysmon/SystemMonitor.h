#pragma once
// The system monitor: network changes and sleep/wake as events, and the address questions the
// call-control wrapper asks before it connects. One monitor per process
// (SystemMonitorFactory::getInstance); observers are held weakly and called on the monitor's
// own thread. Every operation is thread-safe.

#include <memory>
#include <string>

namespace NUVSystemMonitor {

namespace NetworkEventTypeEnum {
enum NetworkEventType : int {
  eLinkChanged = 1,     // an interface appeared, went away, or went up or down
  eAddressChanged = 2,  // an address was added to or removed from an interface
  eRouteChanged = 3,    // a route was added or removed
};
}  // namespace NetworkEventTypeEnum

namespace PowerEventTypeEnum {
enum PowerEventType : int {
  POWER_EVENT_SUSPEND = 1,
  POWER_EVENT_RESUME = 2,
  POWER_EVENT_POWERDOWN = 3,
  POWER_EVENT_STATUS_CHANGED = 4,
};
}  // namespace PowerEventTypeEnum

class NetworkEventObserver {
 public:
  virtual ~NetworkEventObserver() {}
  virtual void onNetworkEvent(NetworkEventTypeEnum::NetworkEventType type) = 0;
};

class PowerEventObserver {
 public:
  virtual ~PowerEventObserver() {}
  virtual void onPowerEvent(PowerEventTypeEnum::PowerEventType type) = 0;
};

class SystemMonitor {
 public:
  virtual ~SystemMonitor() {}
  /// Held weakly: an observer that has gone is skipped and forgotten.
  virtual void addNetworkEventObserver(std::weak_ptr<NetworkEventObserver> observer) = 0;
  virtual void addPowerEventObserver(std::weak_ptr<PowerEventObserver> observer) = 0;
  /// Stops watching; with wait, returns after the monitor's thread has ended. No event is
  /// delivered afterwards.
  virtual void stop(bool wait) = 0;
  /// The port the next getLocalAddressFor connects towards (5060 for SIP).
  virtual void setRemoteAddress(const std::string& remoteAddress, int port) = 0;
  /// The local IP address (text) the system would use to reach remoteAddress (an address or a
  /// host name); empty when it has none.
  virtual std::string getLocalAddressFor(const std::string& remoteAddress) = 0;
  /// The default gateway's address in gateway (empty when none) and the interface's name in
  /// interfaceName; 0 on success, -1 when there is no default route.
  virtual int getGateway(std::string& gateway, std::string& interfaceName) = 0;
};

class SystemMonitorFactory {
 public:
  /// The process's monitor, made and started at first use (the rtnetlink one unless a test
  /// installed another).
  static std::shared_ptr<SystemMonitor> getInstance();
  /// Replaces the process's monitor (tests); an empty pointer makes the next getInstance build
  /// the real one again.
  static void setInstance(std::shared_ptr<SystemMonitor> monitor);
};

}  // namespace NUVSystemMonitor
