#pragma once
// The AudioControl the media provider hands to call control and the host, one per request:
// forwards every operation to the provider until destroy(), after which each logs an "Attempt
// to" warning and answers empty. Observers added through it also reach the provider; destroy()
// (or the wrapper's end, whichever comes first) takes them off the provider again.
//
// Threading: any thread; the provider pointer is guarded by the wrapper's own mutex and read
// into a local copy, so a destroy() meanwhile lets a running call finish.

#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "callcontrol/src/utilities/ObservedByPassThruImpl.h"
#include "media/src/media/contract/AudioControlObserver.h"
#include "media/src/media/contract/AudioControlWrap.h"
#include "media/src/media/providers/ProviderLog.h"

namespace nuv {
namespace ecc {

template <class Provider>
class AudioControlWrapper : public AudioControlWrap, private ObservedByPassThruImpl<AudioControlObserver> {
 public:
  explicit AudioControlWrapper(std::shared_ptr<Provider> provider) : m_Provider(std::move(provider)) {
    if (m_Provider) addObservedBy(m_Provider->audioControlObservers());
  }
  ~AudioControlWrapper() override { destroy(); }

  void destroy() override {
    std::shared_ptr<Provider> provider;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      provider.swap(m_Provider);
    }
    if (provider) removeObservedBy(provider->audioControlObservers());
  }

  void addAudioControlObserver(AudioControlObserver* observer) override {
    ObservedByPassThruImpl<AudioControlObserver>::addObserver(observer, "AudioControlObserver");
  }
  void removeAudioControlObserver(AudioControlObserver* observer) override {
    ObservedByPassThruImpl<AudioControlObserver>::removeObserver(observer, "AudioControlObserver");
  }

  std::vector<std::string> getRecordingDevices() override {
    return call("getRecordingDevices()", "Attempt to getRecordingDevices for expired audio control",
                std::vector<std::string>(), [](Provider& p) { return p.getRecordingDevices(); });
  }
  std::vector<std::string> getPlayoutDevices() override {
    return call("getPlayoutDevices()", "Attempt to getPlayoutDevices for expired audio control",
                std::vector<std::string>(), [](Provider& p) { return p.getPlayoutDevices(); });
  }
  std::string getRecordingDevice() override {
    return call("getRecordingDevice()", "Attempt to getRecordingDevice for expired audio control", std::string(),
                [](Provider& p) { return p.getRecordingDevice(); });
  }
  std::string getPlayoutDevice() override {
    return call("getPlayoutDevice()", "Attempt to getPlayoutDevice for expired audio control", std::string(),
                [](Provider& p) { return p.getPlayoutDevice(); });
  }
  std::string getDefaultRecordingDevice() override {
    return call("getDefaultRecordingDevice()", "Attempt to getDefaultRecordingDevice for expired audio control",
                std::string(), [](Provider& p) { return p.getDefaultRecordingDevice(); });
  }
  std::string getDefaultPlayoutDevice() override {
    return call("getDefaultPlayoutDevice()", "Attempt to getDefaultPlayoutDevice for expired audio control",
                std::string(), [](Provider& p) { return p.getDefaultPlayoutDevice(); });
  }
  bool setRecordingDevice(const std::string& device) override {
    return call("setRecordingDevice(" + device + ")",
                "Attempt to setRecordingDevice to " + device + " for expired audio control", false,
                [&](Provider& p) { return p.setRecordingDevice(device); });
  }
  bool setPlayoutDevice(const std::string& device) override {
    return call("setPlayoutDevice(" + device + ")",
                "Attempt to setPlayoutDevice to " + device + " for expired audio control", false,
                [&](Provider& p) { return p.setPlayoutDevice(device); });
  }
  bool setPlayoutDevice(const std::string& device, const std::string& toneDevice) override {
    return call("setPlayoutDevice(" + device + ", " + toneDevice + ")",
                "Attempt to setPlayoutDevice to " + device + ", " + toneDevice + " for expired audio control",
                false, [&](Provider& p) { return p.setPlayoutDevice(device, toneDevice); });
  }
  bool setRingerDevice(const std::string& device) override {
    MODEL_LOG(providerlog::api(), NUVLogLevel_Info, "setRingerDevice(" << device << ")");
    return setRingerDevices(std::vector<std::string>{device});
  }
  bool setRingerDevices(const std::vector<std::string>& devices) override {
    MODEL_LOG(providerlog::api(), NUVLogLevel_Info, "setRingerDevices");
    for (const std::string& device : devices) MODEL_LOG(providerlog::api(), NUVLogLevel_Info, "(" << device << ")");
    return call("", "Attempt to setRingerDevices expired audio control", false,
                [&](Provider& p) { return p.setRingerDevices(devices); });
  }
  std::vector<std::string> getRingerDevices() override {
    return call("getRingerDevice()", "Attempt to getRingerDevice to for expired audio control",
                std::vector<std::string>(), [](Provider& p) { return p.getRingerDevices(); });
  }

 private:
  template <class Result, class Forward>
  Result call(const std::string& line, const std::string& expired, Result empty, Forward forward) {
    if (!line.empty()) MODEL_LOG(providerlog::api(), NUVLogLevel_Info, line);
    std::shared_ptr<Provider> provider;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      provider = m_Provider;
    }
    if (!provider) {
      MODEL_LOG(providerlog::api(), NUVLogLevel_Warning, expired);
      return empty;
    }
    return forward(*provider);
  }

  std::mutex mutex_;
  std::shared_ptr<Provider> m_Provider;
};

}  // namespace ecc
}  // namespace nuv
