#pragma once
// One audio or video device as the device monitor reports it. Immutable.
//
// Per-kind identifier and name: the identifier (getRecordingDeviceIdentifier and its siblings)
// is the text the media controls (AudioControl, VideoControl) accept as a device name and
// report as the device in use; the name is the device's display name, which they accept too.
// Both are empty for a kind the device cannot serve.

#include <string>

namespace nuv {
namespace qdm {

/// Kinds of device, as bits.
enum DeviceType : int {
  DeviceTypeNone = 0,
  DeviceTypeRecording = 1,
  DeviceTypePlayout = 2,
  DeviceTypeCapture = 4,
};

class DeviceInfo {
 public:
  virtual ~DeviceInfo() {}
  virtual std::string getDeviceIdentifier() const = 0;
  virtual std::string getDeviceName() const = 0;
  virtual std::string getVendorId() const = 0;
  virtual std::string getProductId() const = 0;
  virtual std::string getHardwareIdentifier() const = 0;
  virtual bool canRecord() const = 0;
  virtual bool canPlayout() const = 0;
  virtual bool canCapture() const = 0;
  virtual DeviceType getDeviceType() const = 0;
  /// The system's default device of its kind.
  virtual bool isDefault() const = 0;
  virtual std::string getRecordingDeviceIdentifier() const = 0;
  virtual std::string getPlayoutDeviceIdentifier() const = 0;
  virtual std::string getCaptureDeviceIdentifier() const = 0;
  virtual std::string getRecordingDeviceName() const = 0;
  virtual std::string getPlayoutDeviceName() const = 0;
  virtual std::string getCaptureDeviceName() const = 0;
  virtual std::string deviceTypeToString(DeviceType type) const = 0;
};

}  // namespace qdm
}  // namespace nuv
