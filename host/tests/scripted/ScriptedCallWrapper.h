#pragma once
// A call-control wrapper for the test build of the program: it answers like the recording fake,
// and carries calls as a phone would. originate makes a call that rings out and then connects;
// hold, resume and endCall change its state; each change reaches the call-state observer as the
// real wrapper brings it, from a thread of its own, one event after the other, each with its own
// snapshot of the call. Operations on a call it does not have answer eInvalidCallId.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "callcontrol/tests/fakes/FakeCallSnapshots.h"
#include "host/tests/fakes/FakeCallControlWrapper.h"

namespace rivez {
namespace testing {

using namespace nuv::ecc;
using fakes::FakeCallInfo;

class ScriptedCallWrapper : public FakeCallControlWrapper {
 public:
  ScriptedCallWrapper() {
    connectionStatus = "eReady";
    events_ = std::thread([this] { deliverEvents(); });
  }
  ~ScriptedCallWrapper() override {
    {
      std::lock_guard<std::mutex> lock(queueMutex_);
      stopping_ = true;
    }
    queued_.notify_all();
    events_.join();
  }

  Code originate(const std::string& number, int& callId, cc_sdp_direction_t direction,
                 void* window) override {
    const Code code = FakeCallControlWrapper::originate(number, callId, direction, window);
    if (code != ApiReturnCodeEnum::eNoError) return code;
    auto info = std::make_shared<FakeCallInfo>();
    info->calledPartyNumber = number;
    info->type = CC_CALL_TYPE_OUTGOING;
    info->videoDirection = direction;
    std::lock_guard<std::mutex> lock(callsMutex_);
    live_[callId] = info;
    change(callId, CC_CallEventEnum::evCreated, CC_CallStateEnum::RingOut);
    change(callId, CC_CallEventEnum::evStateChanged, CC_CallStateEnum::Connected);
    return code;
  }
  Code hold(int callId) override { return act("hold", callId, CC_CallStateEnum::Hold); }
  Code resume(int callId) override { return act("resume", callId, CC_CallStateEnum::Connected); }
  Code endCall(int callId) override {
    const Code code = act("endCall", callId, CC_CallStateEnum::OnHook);
    if (code == ApiReturnCodeEnum::eNoError) {
      std::lock_guard<std::mutex> lock(callsMutex_);
      live_.erase(callId);
      post(CC_CallEventEnum::evDestroyed, nullptr, callId);
    }
    return code;
  }

  std::shared_ptr<CC_CallInfo> getCall(int callId) override {
    std::lock_guard<std::mutex> lock(callsMutex_);
    auto it = live_.find(callId);
    return it == live_.end() ? nullptr : std::make_shared<FakeCallInfo>(*it->second);
  }
  std::vector<int> getCallIds() override {
    std::lock_guard<std::mutex> lock(callsMutex_);
    std::vector<int> ids;
    for (const auto& c : live_) ids.push_back(c.first);
    return ids;
  }

  void addCallStateObserver(CallStateObserver* o) override {
    std::lock_guard<std::mutex> lock(observerMutex_);
    FakeCallControlWrapper::addCallStateObserver(o);
  }
  void removeCallStateObserver(CallStateObserver* o) override {
    std::lock_guard<std::mutex> lock(observerMutex_);
    FakeCallControlWrapper::removeCallStateObserver(o);
  }

 private:
  struct Event {
    CC_CallEventEnum::CC_CallEvent event;
    std::shared_ptr<CC_CallInfo> info;
    int callId;
  };

  Code act(const char* op, int callId, CC_CallStateEnum::CC_CallState state) {
    {
      std::lock_guard<std::mutex> lock(callsMutex_);
      if (!live_.count(callId)) return ApiReturnCodeEnum::eInvalidCallId;
    }
    const Code code = op == std::string("hold")     ? FakeCallControlWrapper::hold(callId)
                      : op == std::string("resume") ? FakeCallControlWrapper::resume(callId)
                                                    : FakeCallControlWrapper::endCall(callId);
    if (code != ApiReturnCodeEnum::eNoError) return code;
    std::lock_guard<std::mutex> lock(callsMutex_);
    change(callId, CC_CallEventEnum::evStateChanged, state);
    return code;
  }

  // Under callsMutex_: the call's new state, announced with a snapshot.
  void change(int callId, CC_CallEventEnum::CC_CallEvent event, CC_CallStateEnum::CC_CallState state) {
    std::shared_ptr<FakeCallInfo>& info = live_[callId];
    info->state = state;
    post(event, std::make_shared<FakeCallInfo>(*info), callId);
  }

  void post(CC_CallEventEnum::CC_CallEvent event, std::shared_ptr<CC_CallInfo> info, int callId) {
    {
      std::lock_guard<std::mutex> lock(queueMutex_);
      queue_.push_back({event, std::move(info), callId});
    }
    queued_.notify_all();
  }

  void deliverEvents() {
    for (;;) {
      Event e;
      {
        std::unique_lock<std::mutex> lock(queueMutex_);
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        e = queue_.front();
        queue_.pop_front();
      }
      std::lock_guard<std::mutex> lock(observerMutex_);
      if (callStateObserver) callStateObserver->onCallStateChange(e.event, e.info, e.callId);
    }
  }

  std::mutex callsMutex_;
  std::map<int, std::shared_ptr<FakeCallInfo>> live_;
  std::mutex observerMutex_;
  std::mutex queueMutex_;
  std::condition_variable queued_;
  std::deque<Event> queue_;
  bool stopping_ = false;
  std::thread events_;
};

}  // namespace testing
}  // namespace rivez
