#pragma once
// The host-facing audio device control. The empty device name is the system default. Its
// destructor stands last, after the operations.

#include <string>
#include <vector>

namespace nuv {
namespace ecc {

class AudioControlObserver;

class AudioControl {
 public:
  virtual void addAudioControlObserver(AudioControlObserver* observer) = 0;
  virtual void removeAudioControlObserver(AudioControlObserver* observer) = 0;
  virtual std::vector<std::string> getRecordingDevices() = 0;
  virtual std::vector<std::string> getPlayoutDevices() = 0;
  /// The active devices.
  virtual std::string getRecordingDevice() = 0;
  virtual std::string getPlayoutDevice() = 0;
  virtual std::string getDefaultRecordingDevice() = 0;
  virtual std::string getDefaultPlayoutDevice() = 0;
  virtual bool setRecordingDevice(const std::string& device) = 0;
  virtual bool setPlayoutDevice(const std::string& device) = 0;
  /// The call playout device and the device on which tones are played.
  virtual bool setPlayoutDevice(const std::string& playoutDevice,
                                const std::string& toneDevice) = 0;
  virtual bool setRingerDevice(const std::string& device) = 0;
  /// The ringer plays on every listed device.
  virtual bool setRingerDevices(const std::vector<std::string>& devices) = 0;
  virtual std::vector<std::string> getRingerDevices() = 0;
  virtual ~AudioControl() {}
};

}  // namespace ecc
}  // namespace nuv
