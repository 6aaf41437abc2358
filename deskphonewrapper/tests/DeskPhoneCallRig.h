#pragma once
// What the desk-phone call tests share: an observer that records call events with the call's
// state at the time, a service logged in to a simulator with one phone, and helpers that make
// the simulator announce and move calls on the phone's first line.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/callcontrol/CC_Observer.h"
#include "callcontrol/src/callcontrol/ConnectionStatusObserver.h"
#include "callcontrol/src/callcontrol/Phone_Observer.h"
#include "config/CredentialsHelperImpl.h"
#include "cti/quozpdu/CallStateEvents.h"
#include "cti/tests/sim/ProviderTestKit.h"
#include "deskphonewrapper/DPService.h"

namespace dptest {

using nuv::ecc::CC_CallEventEnum;
using nuv::ecc::CC_CallStateEnum;
using Service = nuv::ecc::deskphone::CC_DPService;
using DPCall = nuv::ecc::deskphone::CC_DPCall;

struct CallEventRecord {
  CC_CallEventEnum::CC_CallEvent event;
  std::shared_ptr<nuv::ecc::CC_Call> call;
  std::shared_ptr<nuv::ecc::CC_CallInfo> info;
};

/// Records call events (with the snapshot that came with each) and connection statuses.
class CallObserver : public nuv::ecc::CC_Observer, public nuv::ecc::ConnectionStatusObserver {
 public:
  void onDeviceEvent(nuv::ecc::CC_DeviceEventEnum::CC_DeviceEvent, std::shared_ptr<nuv::ecc::CC_Device>,
                     std::shared_ptr<nuv::ecc::CC_DeviceInfo>) override {}
  void onFeatureEvent(nuv::ecc::CC_DeviceEventEnum::CC_DeviceEvent, std::shared_ptr<nuv::ecc::CC_Device>,
                      std::shared_ptr<nuv::ecc::CC_FeatureInfo>) override {}
  void onLineEvent(nuv::ecc::CC_LineEventEnum::CC_LineEvent, std::shared_ptr<nuv::ecc::CC_Line>,
                   std::shared_ptr<nuv::ecc::CC_LineInfo>) override {}
  void onCallEvent(CC_CallEventEnum::CC_CallEvent e, std::shared_ptr<nuv::ecc::CC_Call> call,
                   std::shared_ptr<nuv::ecc::CC_CallInfo> info) override {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back({e, call, info});
    changed_.notify_all();
  }
  void onConnectionStatusChange(nuv::ecc::ConnectionStatusEnum::ConnectionStatus s) override {
    std::lock_guard<std::mutex> lock(mutex_);
    statuses_.push_back(s);
    changed_.notify_all();
  }

  std::vector<CallEventRecord> calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  int count(CC_CallEventEnum::CC_CallEvent e) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const CallEventRecord& r) { return r.event == e; }));
  }
  /// Waits until n events of that kind arrived.
  bool waitFor(CC_CallEventEnum::CC_CallEvent e, int n = 1, int ms = 10000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      return std::count_if(calls_.begin(), calls_.end(), [&](const CallEventRecord& r) { return r.event == e; }) >= n;
    });
  }
  /// Waits until a state change to that call state arrived.
  bool waitForState(CC_CallStateEnum::CC_CallState s, int ms = 10000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      return std::any_of(calls_.begin(), calls_.end(), [&](const CallEventRecord& r) {
        return r.event == CC_CallEventEnum::evStateChanged && r.info && r.info->getCallState() == s;
      });
    });
  }
  bool waitForStatus(nuv::ecc::ConnectionStatusEnum::ConnectionStatus s, int n, int ms = 10000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return std::count(statuses_.begin(), statuses_.end(), s) >= n; });
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<CallEventRecord> calls_;
  std::vector<nuv::ecc::ConnectionStatusEnum::ConnectionStatus> statuses_;
};

/// A service started against a simulator whose phone "SEP0001" (model 503) has the lines
/// "1001" (voicemail pilot "8000") and "1002".
struct CallRig {
  CallRig()
      : script(sim),
        service(std::make_shared<Service>(nullptr, CC_SDP_DIRECTION_SENDRECV,
                                          nuv::ecc::VideoPolicyEnum::usePhoneConfigSetting)) {
    ctisim::DeviceSpec d;
    d.name = "SEP0001";
    d.model = 503;
    d.lines = {ctisim::LineSpec{"1001", 4, "8000"}, ctisim::LineSpec{"1002", 2, ""}};
    script.scenario().devices = {d};
    nuv::ecc::DeskPhoneConnectionContext::Timeouts t;
    t.openResponseMs = t.devicesMs = t.openDeviceMs = t.openLineMs = t.activateRdMs = t.lineInServiceMs = 1500;
    t.retrySpacerMs = 50;
    service->setTimeouts(t);
    service->setServers({sim.address()});
    service->setCredentials(std::make_shared<nuv::ecc::CredentialsHelperImpl>("user1", "secret1"));
    service->setNetworkAvailable(true);
    service->addCC_Observer(&observer);
    service->addConnectionStatusObserver(&observer);
  }
  ~CallRig() {
    service->destroy();
    service->removeCC_Observer(&observer);
    service->removeConnectionStatusObserver(&observer);
    service.reset();
    sim.shutdown();
  }
  bool start() { return service->start() == 0; }

  /// Sends a heartbeat and waits for its echo: everything sent before has been handled.
  bool sync() {
    size_t beats = sim.receivedOf(quoz::HEARTBEAT).size();
    sim.sendRaw(ctisim::PhoneServerScript::rawMessage(quoz::HEARTBEAT, 0x80000, {}));
    return sim.waitForPdu(quoz::HEARTBEAT, beats + 1);
  }
  /// The server announces a call on line "1001" in a server call state (3 ringing in).
  void newCall(int callId, int state, const std::string& calling, const std::string& called = "1001") {
    NewCallEvent ev(ctisim::lineHandleOf(0, 0));
    ev.callHandle = CallHandle(3, callId);
    ev.globalCallHandle = GlobalCallHandle(4, 100 + callId);
    ev.state = state;
    ev.origin = 1;
    ev.callingPartyNumber = calling;
    ev.calledPartyNumber = called;
    ev.callingPartyName = "Caller " + calling;
    ev.calledPartyName = "Callee " + called;
    ev.callingNamePi = ev.callingNumberPi = ev.calledNamePi = ev.calledNumberPi = true;
    ev.callingNameSelector = 1;
    ev.calledNameSelector = 2;
    ev.takeUpCall = true;
    script.send(ev);
  }
  /// The server moves a call (8 connected, 10 held, 1 ended).
  void callState(int callId, int state, int cause = 0) {
    CallStateChangedEvent ev;
    ev.lineHandle = ctisim::lineHandleOf(0, 0);
    ev.callHandle = CallHandle(3, callId);
    ev.state = state;
    ev.cause = cause;
    script.send(ev);
  }
  /// The wrapper of the first call announced with evCreated.
  std::shared_ptr<DPCall> firstCall() {
    for (auto& r : observer.calls())
      if (r.event == CC_CallEventEnum::evCreated) return std::dynamic_pointer_cast<DPCall>(r.call);
    return nullptr;
  }
  /// A ringing incoming call from "5000", announced and reported; null when it never came.
  std::shared_ptr<DPCall> ringingCall(int callId = 7) {
    newCall(callId, 3, "5000");
    if (!observer.waitForState(CC_CallStateEnum::RingIn)) return nullptr;
    return firstCall();
  }

  ctisim::CtiServerSimulator sim;
  ctisim::PhoneServerScript script;
  CallObserver observer;
  std::shared_ptr<Service> service;
};

}  // namespace dptest
