#pragma once
// Capture and playback devices of the media layer, through GStreamer's device providers.
//
// A device provider of our own ("sprocalltestdevices") is registered with GStreamer so that
// every machine has devices, cards or not: "Test microphone", "Test speakers" and "Test camera"
// (a moving test picture). Real devices, when present, are listed first. The providers are
// started at the first lookup and kept started for the process; each lookup reads the lists
// they keep (no probe), so a device that a watching provider reports coming or going is seen
// by the next lookup.
//
// Microphones and loudspeakers are always opened through vekaudio's duplex elements
// (duplexaudiosrc, duplexaudiosink), which run echo cancellation, noise suppression and gain
// control between them; the test microphone and speakers are the duplex elements' software test
// device (an 800 Hz tone, or a raw float file; a silent loudspeaker).
//
// DeviceSelection is the process-wide choice of devices and the microphone mute state; the
// grabbers and the default renderer open what it names (the empty name: the first device).
//
// Threading: every call is thread-safe.

#include <gst/gst.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mediaengine/RefPtr.h"

namespace Zel {

class MediaDevice : public vry::ObjectBase {
 public:
  explicit MediaDevice(std::string name) : name_(std::move(name)) {}
  const std::string& get_name() const { return name_; }

 private:
  std::string name_;
};

class MediaDeviceList : public vry::ObjectBase {
 public:
  int size() const { return static_cast<int>(devices_.size()); }
  RefPtr<MediaDevice> get_at(int index) const {
    return index >= 0 && index < size() ? devices_[index] : RefPtr<MediaDevice>();
  }
  void append(RefPtr<MediaDevice> device) { devices_.push_back(device); }

 private:
  std::vector<RefPtr<MediaDevice>> devices_;
};

/// Device classes as GStreamer names them.
enum class DeviceClass { AudioSource, AudioSink, VideoSource };

namespace devices {
/// Registers the test device provider (idempotent; initialises GStreamer when needed).
void register_test_provider();
/// Names of the present devices of a class, in monitor order (real devices first).
std::vector<std::string> list(DeviceClass cls);
/// A new element for the named device (empty name: the first device); null when none matches.
GstElement* create_element(DeviceClass cls, const std::string& name);
/// A new element of the test device of a class.
GstElement* create_test_element(DeviceClass cls);
}  // namespace devices

/// Scripting of the test devices.
namespace TestDevices {
/// The raw 32-bit float, 48 kHz file the test microphone plays instead of its tone: a name in
/// the folder named by VEKAUDIO_TEST_DEVICE_DIR (empty: the tone).
void setMicrophoneFile(const std::string& name);
std::string microphoneFile();
/// Echo cancellation and gain control of the duplex microphones made from now on (both on at
/// start). With both off the microphone's signal is sent as captured.
void setEchoCancellation(bool on);
bool echoCancellation();
void setGainControl(bool on);
bool gainControl();
/// Caps of the test camera ("video/x-raw,width=640,height=480,framerate=30/1" at start).
void setCameraCaps(const std::string& caps);
std::string cameraCaps();
}  // namespace TestDevices

/// The process-wide device choice and microphone mute.
class DeviceSelection {
 public:
  static DeviceSelection& the();
  void set(DeviceClass cls, const std::string& name);
  std::string get(DeviceClass cls) const;
  void set_mic_muted(bool muted);
  bool mic_muted() const;
  /// Called with the new state whenever the mute changes (the pipelines' volume elements).
  void add_mute_listener(void* key, std::function<void(bool)> fn);
  void remove_mute_listener(void* key);

 private:
  mutable std::mutex mutex_;
  std::string names_[3];
  bool micMuted_ = false;
  std::vector<std::pair<void*, std::function<void(bool)>>> muteListeners_;
};

}  // namespace Zel
