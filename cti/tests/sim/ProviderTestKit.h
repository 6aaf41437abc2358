#pragma once
// What the provider-model tests share: a recorder of the provider's events, a log capture
// that may be written from several threads, and a provider started against a simulator.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config/CredentialsHelperImpl.h"
#include "cti/deskphoneprovider/CDPProvider.h"
#include "cti/deskphoneprovider/CtiConnection.h"
#include "cti/deskphoneprovider/IDPCall.h"
#include "cti/deskphoneprovider/IDPDevice.h"
#include "cti/deskphoneprovider/IDPLine.h"
#include "cti/deskphoneprovider/IDPProviderEvent.h"
#include "cti/tests/sim/CtiServerSimulator.h"
#include "cti/tests/sim/PhoneServerScript.h"
#include "platform/logging/NUVLog.h"

namespace ctisim {

struct RecordedEvent {
  int code = 0;
  void* object = nullptr;
};

class EventRecorder : public IDPProviderEvent {
 public:
  void OnProviderEventUpdated(IDPProvider* p, int code) override { add(code, p); }
  void OnDeviceEventUpdated(IDPDevice* d, int code) override { add(code, d); }
  void OnLineEventUpdated(IDPLine* l, int code) override { add(code, l); }
  void OnCallEventUpdated(IDPCall* c, int code) override { add(code, c); }
  void OnUnknownEventUpdated(int code) override { add(code, nullptr); }

  std::vector<int> codes() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> out;
    for (auto& e : events_) out.push_back(e.code);
    return out;
  }
  std::vector<RecordedEvent> events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  int count(int code) {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (auto& e : events_) n += e.code == code;
    return n;
  }
  bool waitFor(int code, int n = 1, int ms = 5000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      int c = 0;
      for (auto& e : events_) c += e.code == code;
      return c >= n;
    });
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
  }
  /// Runs on the delivering thread for every event, after it was recorded.
  std::function<void(int, void*)> onEvent;

 private:
  void add(int code, void* object) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back({code, object});
      changed_.notify_all();
    }
    if (onEvent) onEvent(code, object);
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RecordedEvent> events_;
};

/// The log lines written while it lives, from any thread.
class SharedLogCapture {
 public:
  explicit SharedLogCapture(int level = NUVLogLevel_Debug) {
    nuvlog::setLevel("nuv.ecc", level);
    nuvlog::setObserver([this](const nuvlog::Record& r) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(r.message);
    });
  }
  ~SharedLogCapture() {
    nuvlog::setObserver({});
    nuvlog::setLevel("nuv.ecc", NUVLogLevel_Info);
  }
  std::vector<std::string> containing(const std::string& part) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (auto& l : lines_)
      if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }
  std::vector<std::string> all() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

/// A provider over a real connection to a simulator with the standard script.
struct ProviderRig {
  ProviderRig()
      : script(sim),
        connection(std::make_shared<CtiConnection>()),
        provider(std::make_unique<CDPProvider>(connection)),
        credentials(std::make_shared<nuv::ecc::CredentialsHelperImpl>("user1", "secret1")) {
    provider->AddListener(&events);
  }
  ~ProviderRig() {
    if (provider) provider->RemoveListener(&events);
    provider.reset();
    sim.shutdown();  // the script goes before the simulator
  }
  int open() { return provider->Open(sim.address(), credentials, nullptr); }
  /// Opens and waits until logged in (1002).
  bool login() { return open() == 0 && events.waitFor(DP_EV_PROVIDER_OPENED); }

  CtiServerSimulator sim;
  PhoneServerScript script;
  EventRecorder events;
  std::shared_ptr<CtiConnection> connection;
  std::unique_ptr<CDPProvider> provider;
  std::shared_ptr<nuv::ecc::CredentialsHelperImpl> credentials;
};

}  // namespace ctisim

namespace ctisim {

/// Logs in with one device "SEP0001" (model 503) holding lines "1001" (voicemail pilot "8000")
/// and "1002", opens the device and the first line, and waits until the line is open.
struct PhoneRig : ProviderRig {
  PhoneRig(Discovery discovery = Discovery::kRegisteredEvents) {
    DeviceSpec d;
    d.name = "SEP0001";
    d.model = 503;
    d.lines = {LineSpec{"1001", 4, "8000"}, LineSpec{"1002", 2, ""}};
    script.scenario().devices = {d};
    script.scenario().discovery = discovery;
  }
  /// True when the device exists with its lines and the first line is open and in service.
  bool ready() {
    if (!login()) return false;
    if (!events.waitFor(DP_EV_DEVICE_IN_SERVICE)) return false;
    device = provider->GetDevice("SEP0001");
    if (device == nullptr) return false;
    device->Open();
    if (!events.waitFor(DP_EV_DEVICE_OPENED)) return false;
    line = device->GetLine("1001");
    if (line == nullptr || line->Open() != 0) return false;
    // The line information's forwarding state (3005) is the last thing the opening brings.
    return events.waitFor(DP_EV_LINE_OPENED) && events.waitFor(DP_EV_LINE_IN_SERVICE) &&
           events.waitFor(DP_EV_LINE_FORWARD_CHANGED);
  }
  IDPDevice* device = nullptr;
  IDPLine* line = nullptr;
};

}  // namespace ctisim
