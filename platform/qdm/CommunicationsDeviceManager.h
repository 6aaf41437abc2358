#pragma once
// The device manager: the device monitor and the PCM player of this computer.

#include <functional>
#include <memory>

#include "platform/qdm/DeviceMonitor.h"
#include "platform/qdm/PcmPlayer.h"

namespace nuv {
namespace qdm {

class CommunicationsDeviceManager {
 public:
  using Maker = std::function<std::shared_ptr<CommunicationsDeviceManager>()>;

  /// A new device manager from the installed maker; empty when there is no device support
  /// (no maker installed, or the maker failed).
  static std::shared_ptr<CommunicationsDeviceManager> create();
  /// Installs the maker create() uses (the program installs the GStreamer one; tests a fake).
  /// An empty maker means no device support.
  static void setMaker(Maker maker);

  virtual ~CommunicationsDeviceManager() {}
  /// May be empty.
  virtual std::shared_ptr<DeviceMonitor> getDeviceMonitor() = 0;
  /// May be empty.
  virtual std::shared_ptr<PcmPlayer> getPcmPlayer() = 0;
};

}  // namespace qdm
}  // namespace nuv
