#pragma once
// Recording fakes of the softphone and desk-phone services and of the factory that makes
// them. Every operation the manager calls is written, in order, to a shared CallLog as
// "tovak.<operation>(<arguments>)" or "dp.<operation>(<arguments>)"; the values set are kept
// for the test to read. start() answers the result the test chose, after running an optional
// hook (to report statuses, or to wait for a cancel). The test reports on the services'
// behalf through the observers the manager registered.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CC_DPService.h"
#include "callcontrol/src/callcontrol/CC_Observer.h"
#include "callcontrol/src/callcontrol/CC_TOVAKService.h"
#include "callcontrol/src/callcontrol/CallControlServiceFactory.h"
#include "callcontrol/src/callcontrol/ConnectionStatusObserver.h"
#include "callcontrol/src/callcontrol/Media_Observer.h"
#include "callcontrol/src/callcontrol/Phone_Observer.h"
#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "callcontrol/tests/fakes/RecordingObservers.h"
#include "callcontrol/src/utilities/EventQueue.h"
#include "media/src/media/contract/DefaultMediaProvider.h"
#include "media/src/media/model/MediaConfiguration.h"

namespace fakes {

using namespace nuv::ecc;

/// What both fakes share: the log, the observers the manager registered, the start result.
template <class Base>
class RecordingService : public Base {
 public:
  RecordingService(std::string prefix, CallLog* log) : prefix_(std::move(prefix)), log_(log) {}

  // CallControl and CC_Service.
  void addCC_Observer(CC_Observer* o) override {
    record("addCC_Observer");
    std::lock_guard<std::mutex> lock(mutex_);
    ccObservers_.insert(o);
  }
  void removeCC_Observer(CC_Observer* o) override {
    record("removeCC_Observer");
    std::lock_guard<std::mutex> lock(mutex_);
    ccObservers_.erase(o);
  }
  void addConnectionStatusObserver(ConnectionStatusObserver* o) override {
    record("addConnectionStatusObserver");
    std::lock_guard<std::mutex> lock(mutex_);
    statusObservers_.insert(o);
  }
  void removeConnectionStatusObserver(ConnectionStatusObserver* o) override {
    record("removeConnectionStatusObserver");
    std::lock_guard<std::mutex> lock(mutex_);
    statusObservers_.erase(o);
  }
  ConnectionStatusEnum::ConnectionStatus getConnectionStatus() override { return ConnectionStatusEnum::eIdle; }
  std::shared_ptr<CC_Device> getActiveDevice() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return activeDevice_;
  }
  void addMedia_Observer(Media_Observer* o) override {
    record("addMedia_Observer");
    std::lock_guard<std::mutex> lock(mutex_);
    mediaObservers_.insert(o);
  }
  void removeMedia_Observer(Media_Observer* o) override {
    record("removeMedia_Observer");
    std::lock_guard<std::mutex> lock(mutex_);
    mediaObservers_.erase(o);
  }
  void addPhone_Observer(Phone_Observer* o) override {
    record("addPhone_Observer");
    std::lock_guard<std::mutex> lock(mutex_);
    phoneObservers_.insert(o);
  }
  void removePhone_Observer(Phone_Observer* o) override {
    record("removePhone_Observer");
    std::lock_guard<std::mutex> lock(mutex_);
    phoneObservers_.erase(o);
  }
  bool init() override {
    record("init");
    return true;
  }
  void destroy() override { record("destroy"); }
  int start() override {
    record("start");
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      hook = startHook;
    }
    if (hook) hook();
    return startResult;
  }
  void stop() override {
    record("stop");
    if (stopHook) stopHook();
  }
  bool isStarted() override { return false; }
  std::shared_ptr<CC_Service::PhoneInfoList> getAllPhoneInfos() override {
    return std::make_shared<CC_Service::PhoneInfoList>();
  }
  std::shared_ptr<PhoneInfo> getPhoneInfo(const std::string&) override { return nullptr; }
  MediaConfiguration& getMediaConfiguration() override { return media; }

  // What the test does on the service's behalf.
  void reportConnectionStatus(ConnectionStatusEnum::ConnectionStatus status) {
    for (ConnectionStatusObserver* o : snapshot(statusObservers_)) o->onConnectionStatusChange(status);
  }
  void reportPhone(PhoneEventType::PhoneEvent event, std::shared_ptr<PhoneInfo> info) {
    for (Phone_Observer* o : snapshot(phoneObservers_)) o->onPhoneEvent(event, info);
  }
  void reportRing(bool start, bool once) {
    for (Media_Observer* o : snapshot(mediaObservers_)) {
      if (start)
        o->onRingStart(once);
      else
        o->onRingStop();
    }
  }
  void reportCall(CC_CallEventEnum::CC_CallEvent event, std::shared_ptr<CC_Call> call,
                  std::shared_ptr<CC_CallInfo> info) {
    for (CC_Observer* o : snapshot(ccObservers_)) o->onCallEvent(event, call, info);
  }
  void reportDevice(CC_DeviceEventEnum::CC_DeviceEvent event, std::shared_ptr<CC_Device> device,
                    std::shared_ptr<CC_DeviceInfo> info) {
    for (CC_Observer* o : snapshot(ccObservers_)) o->onDeviceEvent(event, device, info);
  }
  size_t observerCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ccObservers_.size() + statusObservers_.size() + mediaObservers_.size() + phoneObservers_.size();
  }
  void setActiveDevice(std::shared_ptr<CC_Device> device) {
    std::lock_guard<std::mutex> lock(mutex_);
    activeDevice_ = std::move(device);
  }
  void setStartHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    startHook = std::move(hook);
  }

  std::atomic<int> startResult{0};
  std::function<void()> stopHook;
  MediaConfiguration media;

 protected:
  void record(const std::string& what) { log_->add(prefix_ + "." + what); }

 private:
  template <class T>
  std::vector<T*> snapshot(const std::set<T*>& observers) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::vector<T*>(observers.begin(), observers.end());
  }

  std::string prefix_;
  CallLog* log_;
  std::mutex mutex_;
  std::function<void()> startHook;
  std::set<CC_Observer*> ccObservers_;
  std::set<ConnectionStatusObserver*> statusObservers_;
  std::set<Media_Observer*> mediaObservers_;
  std::set<Phone_Observer*> phoneObservers_;
  std::shared_ptr<CC_Device> activeDevice_;
};

class RecordingTOVAKService : public RecordingService<CC_TOVAKService> {
 public:
  explicit RecordingTOVAKService(CallLog* log) : RecordingService("tovak", log) {}

  void setConfig(const std::string& xml, PhoneConfigStatusEnum::PhoneConfigStatus status) override {
    record("setConfig(" + PhoneConfigStatusEnum::toString(status) + ")");
    std::lock_guard<std::mutex> lock(valuesMutex);
    config = xml;
    configStatus = status;
    ++configCount;
  }
  void setDeviceName(const std::string& name) override {
    record("setDeviceName(" + name + ")");
    deviceName = name;
  }
  void setApplicationDialRules(std::shared_ptr<DialRules> rules) override {
    record("setApplicationDialRules");
    appRules = rules;
  }
  void setDirectoryLookupRules(std::shared_ptr<DialRules> rules) override {
    record("setDirectoryLookupRules");
    dirRules = rules;
  }
  void setPresentationPreference(bool enabled) override {
    record(std::string("setPresentationPreference(") + (enabled ? "1" : "0") + ")");
  }
  void setLoggingCategories(const std::vector<cc_debug_category_e>& list) override {
    record("setLoggingCategories(" + std::to_string(list.size()) + ")");
    categories = list;
  }
  void setRegistrationType(cc_register_types_t type) override {
    record(std::string("setRegistrationType(") + register_types_getname(type) + ")");
  }
  void setMacAddress() override { record("setMacAddress"); }
  void setLocalAddressAndGateway(const std::string& ip, const std::string& gateway) override {
    record("setLocalAddressAndGateway(" + ip + ", " + gateway + ")");
  }
  void setDefaultTxMaxBandwidth(Units<int, -1> bps) override {
    record("setDefaultTxMaxBandwidth(" + std::to_string(bps.value()) + ")");
    media.setDefaultTxMaxBandwidth(bps);
  }
  void setDefaultRxMaxBandwidth(Units<int, -1> bps) override {
    record("setDefaultRxMaxBandwidth(" + std::to_string(bps.value()) + ")");
    media.setDefaultRxMaxBandwidth(bps);
  }
  bool setVideoCallPortRange(unsigned short a, unsigned short b, unsigned short c, unsigned short d) override {
    record("setVideoCallPortRange(" + std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(c) +
           ", " + std::to_string(d) + ")");
    return portRangeResult;
  }
  bool setAudioCallPortRange(unsigned short a, unsigned short b) override {
    record("setAudioCallPortRange(" + std::to_string(a) + ", " + std::to_string(b) + ")");
    return portRangeResult;
  }
  void setDefaultVideoPreference(cc_sdp_direction_t direction) override {
    record(std::string("setDefaultVideoPreference(") + sdp_direction_getname(direction) + ")");
  }
  void setBandwidthHelper(CC_BandwidthHelper* helper) override {
    record("setBandwidthHelper");
    bandwidthHelper = helper;
  }
  void setCapiLoadHelper(nuv::idm::CapiLoadHelper* helper) override {
    record("setCapiLoadHelper");
    capiLoadHelper = helper;
  }

  std::string getConfig() {
    std::lock_guard<std::mutex> lock(valuesMutex);
    return config;
  }
  int getConfigCount() {
    std::lock_guard<std::mutex> lock(valuesMutex);
    return configCount;
  }

  std::mutex valuesMutex;  // config, configStatus, configCount: set on the stale thread too
  std::string config;
  PhoneConfigStatusEnum::PhoneConfigStatus configStatus = PhoneConfigStatusEnum::eNoConfig;
  int configCount = 0;
  std::string deviceName;
  std::shared_ptr<DialRules> appRules;
  std::shared_ptr<DialRules> dirRules;
  std::vector<cc_debug_category_e> categories;
  CC_BandwidthHelper* bandwidthHelper = nullptr;
  nuv::idm::CapiLoadHelper* capiLoadHelper = nullptr;
  bool portRangeResult = true;
};

class RecordingDPService : public RecordingService<CC_DPService> {
 public:
  explicit RecordingDPService(CallLog* log) : RecordingService("dp", log) {}

  void setHelper(CC_DPServiceConfigHelper* h) override {
    record("setHelper");
    helper = h;
  }
  void setServers(const std::vector<std::string>& list) override {
    std::string joined;
    for (size_t i = 0; i < list.size(); ++i) joined += (i ? "," : "") + list[i];
    record("setServers(" + joined + ")");
    servers = list;
  }
  void setCredentials(std::shared_ptr<CredentialsHelper> c) override {
    record("setCredentials");
    credentials = c;
  }
  void setHttpSsoHelper(std::shared_ptr<HttpSsoHelper> h) override {
    record(std::string("setHttpSsoHelper(") + (h ? "set" : "none") + ")");
  }
  void setMultiClusterMode(bool on) override { record(std::string("setMultiClusterMode(") + (on ? "1" : "0") + ")"); }
  void setPreferredDevice(const std::string& name) override { record("setPreferredDevice(" + name + ")"); }
  void setPreferredLine(const std::string& line) override { record("setPreferredLine(" + line + ")"); }
  void setZarvoMode(bool on) override { record(std::string("setZarvoMode(") + (on ? "1" : "0") + ")"); }
  void setActiveRemoteDestination(const std::string& name, const std::string& number) override {
    record("setActiveRemoteDestination(" + name + ", " + number + ")");
  }
  void setApplicationDialRules(std::shared_ptr<DialRules>) override { record("setApplicationDialRules"); }
  void setDirectoryLookupRules(std::shared_ptr<DialRules>) override { record("setDirectoryLookupRules"); }
  void setCancelRequested(bool cancel) override {
    record(std::string("setCancelRequested(") + (cancel ? "1" : "0") + ")");
    std::lock_guard<std::mutex> lock(cancelMutex_);
    cancelRequested_ = cancel;
    cancelChanged_.notify_all();
  }
  void setNetworkAvailable(bool available) override {
    record(std::string("setNetworkAvailable(") + (available ? "1" : "0") + ")");
  }
  std::string getLastSuccessfulServer() override { return lastSuccessfulServer; }
  std::string getActiveRemoteDestinationName() override { return activeDestinationName; }
  std::string getActiveRemoteDestinationNumber() override { return activeDestinationNumber; }
  bool deleteActiveRemoteDestination() override {
    record("deleteActiveRemoteDestination");
    return true;
  }
  void setDefaultVideoPreference(cc_sdp_direction_t direction) override {
    record(std::string("setDefaultVideoPreference(") + sdp_direction_getname(direction) + ")");
  }
  void setTavriConnectedDevice(const std::string& name) override { record("setTavriConnectedDevice(" + name + ")"); }
  void setBandwidthHelper(CC_BandwidthHelper*) override { record("setBandwidthHelper"); }

  /// For a start hook: waits until the manager asks the running start to give up.
  bool waitForCancel(int ms) {
    std::unique_lock<std::mutex> lock(cancelMutex_);
    return cancelChanged_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return cancelRequested_; });
  }

  CC_DPServiceConfigHelper* helper = nullptr;
  std::vector<std::string> servers;
  std::shared_ptr<CredentialsHelper> credentials;
  std::string lastSuccessfulServer = "cti-a.example.net";
  std::string activeDestinationName;
  std::string activeDestinationNumber;

 private:
  std::mutex cancelMutex_;
  std::condition_variable cancelChanged_;
  bool cancelRequested_ = false;
};

/// Makes recording services; keeps the last of each and what they were made with.
class RecordingServiceFactory : public CallControlServiceFactory {
 public:
  explicit RecordingServiceFactory(CallLog* log) : log_(log) {}

  std::shared_ptr<CC_TOVAKService> createTOVAKService(MediaProvider* provider, std::shared_ptr<BfcpManager> bfcp,
                                                      cc_sdp_direction_t preference, VideoPolicyEnum::VideoPolicy policy,
                                                      bool flowGrid, const std::string& clientName,
                                                      const std::string& clientVersion,
                                                      const std::string& mac) override {
    log_->add("factory.createTOVAKService(" + std::string(sdp_direction_getname(preference)) + ", " +
              VideoPolicyEnum::toString(policy) + ", " + (flowGrid ? "1" : "0") + ", " + clientName + ", " +
              clientVersion + ", " + mac + ")");
    auto service = std::make_shared<RecordingTOVAKService>(log_);
    std::function<void(RecordingTOVAKService&)> prepare;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lastProvider = provider;
      lastBfcp = bfcp;
      tovak_ = service;
      prepare = prepareTovak;
    }
    if (prepare) prepare(*service);
    return service;
  }

  std::shared_ptr<CC_DPService> createDPService(MediaProvider* provider, cc_sdp_direction_t preference,
                                                VideoPolicyEnum::VideoPolicy policy) override {
    log_->add("factory.createDPService(" + std::string(sdp_direction_getname(preference)) + ", " +
              VideoPolicyEnum::toString(policy) + ")");
    auto service = std::make_shared<RecordingDPService>(log_);
    std::function<void(RecordingDPService&)> prepare;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lastProvider = provider;
      dp_ = service;
      prepare = prepareDp;
    }
    if (prepare) prepare(*service);
    return service;
  }

  std::shared_ptr<DefaultMediaProvider> createDefaultMediaProvider(std::shared_ptr<EventQueue> eventQueue) override {
    std::function<std::shared_ptr<DefaultMediaProvider>(std::shared_ptr<EventQueue>)> make;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      make = makeMediaProvider;
    }
    return make ? make(std::move(eventQueue)) : nullptr;
  }

  std::shared_ptr<RecordingTOVAKService> tovak() {
    std::lock_guard<std::mutex> lock(mutex_);
    return tovak_;
  }
  std::shared_ptr<RecordingDPService> dp() {
    std::lock_guard<std::mutex> lock(mutex_);
    return dp_;
  }

  /// Run on each new service before it is handed to the manager (set before connecting).
  std::function<void(RecordingTOVAKService&)> prepareTovak;
  std::function<void(RecordingDPService&)> prepareDp;
  /// What createDefaultMediaProvider hands out (unset: no provider, as a program without media).
  std::function<std::shared_ptr<DefaultMediaProvider>(std::shared_ptr<EventQueue>)> makeMediaProvider;
  MediaProvider* lastProvider = nullptr;
  std::shared_ptr<BfcpManager> lastBfcp;

 private:
  CallLog* log_;
  std::mutex mutex_;
  std::shared_ptr<RecordingTOVAKService> tovak_;
  std::shared_ptr<RecordingDPService> dp_;
};

}  // namespace fakes
