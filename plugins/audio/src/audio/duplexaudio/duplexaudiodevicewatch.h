// Tells the duplex device provider when the kernel's sound devices change: each uevent of the
// "sound" subsystem, with its action ("add", "remove", "change", ...) and the device's kernel
// name ("card1", "pcmC1D0p", "controlC1").
//
// The watch of a real machine is a udev client on a thread of its own, which runs the GLib
// main context the client reports on (nothing else in the process runs one for it). Reports
// come on that thread; destroying the watch stops it, and no report runs after the destructor
// returns. Tests install a maker of their own and drive the reports themselves.
#pragma once

#include <functional>
#include <memory>

class DuplexAudioDeviceWatch {
 public:
  using Report = std::function<void(const char* action, const char* name)>;
  using Maker = std::unique_ptr<DuplexAudioDeviceWatch> (*)(Report report);

  virtual ~DuplexAudioDeviceWatch() = default;

  /// A started watch that calls `report` for every change: the installed maker's, else udev's.
  static std::unique_ptr<DuplexAudioDeviceWatch> create(Report report);
  /// Installs `maker` (null restores the udev watch); for watches created after this call.
  static void setMaker(Maker maker);
};
