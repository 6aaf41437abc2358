/*
 * Controls one video window that shows either a call's remote picture or the user's self view.
 * Requests go out through the wrapper, call events bring the resulting mute, hold and direction
 * state back, and each change of the window ends in NotifyEvent, which adds or removes the preview
 * and reports a snapshot to the observer. Frames take another path: call control asks
 * GetSinkForWindow for a sink, which forwards them to the sinks set by the two Init...RenderSink
 * methods. Init must run on an object owned by a shared_ptr, and Term ends the reports. m_mutex
 * guards the state, while m_notifyMutex puts the deliveries in order.
 */
#include "host/callcontrol/VonkMediaImpl.h"

#include <sstream>

#include "host/callcontrol/CallControlWrapper.h"
#include "host/callcontrol/ExternalWindowState.h"
#include "host/callcontrol/VonkMediaImplObserver.h"

namespace rivez {

namespace {

std::string pointerText(const void* p) {
  std::ostringstream out;
  out << p;
  return out.str();
}

const char* flag(bool value) { return value ? "1" : "0"; }

// Logs "VonkMediaImpl::<name>()" on entry and the same with " exit" when the scope ends.
class Trace {
 public:
  // The text is built once and kept, so the exit line matches the entry line on every return path.
  Trace(NUVLoggerHandle logger, const char* name) : logger_(logger), text_(std::string("VonkMediaImpl::") + name + "()") {
    NUV_LOG(logger_, NUVLogLevel_Info, text_);
  }
  ~Trace() { NUV_LOG(logger_, NUVLogLevel_Info, text_ + " exit"); }

 private:
  NUVLoggerHandle logger_;
  std::string text_;
};

}  // namespace

// A render sink handed to call control for one of the window's two pictures. It holds the
// controller weakly, so a sink call control keeps after the controller has gone drops frames.
class VonkMediaImpl::RenderSinkTearOff : public nuv::ecc::RenderSink {
 public:
  explicit RenderSinkTearOff(std::weak_ptr<VonkMediaImpl> owner) : owner_(std::move(owner)) {}
  void render(std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data,
              unsigned size) override {
    // The locked pointer keeps the controller alive until this frame has been handed on, even if
    // its last other owner lets go meanwhile.
    if (std::shared_ptr<VonkMediaImpl> owner = owner_.lock())
      renderParticular(owner, std::move(format), data, size);
  }
  virtual void renderParticular(const std::shared_ptr<VonkMediaImpl>& owner,
                                std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data,
                                unsigned size) = 0;

 private:
  std::weak_ptr<VonkMediaImpl> owner_;
};

class VonkMediaImpl::LocalRenderSinkTearOff : public VonkMediaImpl::RenderSinkTearOff {
 public:
  using RenderSinkTearOff::RenderSinkTearOff;
  void renderParticular(const std::shared_ptr<VonkMediaImpl>& owner,
                        std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data,
                        unsigned size) override {
    owner->renderLocal(std::move(format), data, size);
  }
};

class VonkMediaImpl::RemoteRenderSinkTearOff : public VonkMediaImpl::RenderSinkTearOff {
 public:
  using RenderSinkTearOff::RenderSinkTearOff;
  void renderParticular(const std::shared_ptr<VonkMediaImpl>& owner,
                        std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data,
                        unsigned size) override {
    owner->renderRemote(std::move(format), data, size);
  }
};

VonkMediaImpl::VonkMediaImpl(CallControlWrapper* wrapper, VonkMediaImplObserver* observer,
                             std::shared_ptr<nuv::ecc::VideoControl> videoControl,
                             NUVLoggerHandle logger)
    : m_pWrapper(wrapper),
      m_pLogger(logger),
      m_pObserver(observer),
      m_spVideoControl(std::move(videoControl)) {}

void VonkMediaImpl::say(const std::string& text) { NUV_LOG(m_pLogger, NUVLogLevel_Info, text); }

// A held call counts as muted even when its own audio mute flag is off.
bool VonkMediaImpl::IsAudioMuted() {
  return m_bAudioMuted || m_nCallState == nuv::ecc::CC_CallStateEnum::Hold;
}
// Reports whether local video is being sent, not the bare mute flag: an unmuted call that only
// receives video also answers true.
bool VonkMediaImpl::IsVideoMuted() { return m_bLocalVideoOff; }
bool VonkMediaImpl::IsCallSelected() { return m_nCurrentCallId != -1; }
bool VonkMediaImpl::IsOnHook() { return m_nCallState == nuv::ecc::CC_CallStateEnum::OnHook; }
bool VonkMediaImpl::IsSelfViewPipEnabled() { return m_bSelfViewPip; }
bool VonkMediaImpl::IsSelfViewOnTop() { return m_bSelfViewOnTop; }
bool VonkMediaImpl::IsAlwaysOnTop() { return m_bAlwaysOnTop; }

std::string VonkMediaImpl::GetWindowTitle() {
  Trace trace(m_pLogger, "GetWindowTitle");
  Lock lock(&m_mutex);
  return m_strTitle;
}

void VonkMediaImpl::Init() {
  Lock lock(&m_mutex);
  // A second Init keeps the existing video API. If create returns null the controller still works,
  // because each later use checks the pointer.
  if (!m_spVideoAPI) {
    m_spVideoAPI = IVideoAPI::create();
    if (m_spVideoAPI) m_spVideoAPI->Init(shared_from_this(), shared_from_this(), nullptr);
  }
  say("VonkMediaImpl::Init() complete this = " + pointerText(this) +
      ", m_spVideoAPI = " + pointerText(m_spVideoAPI.get()));
}

// Hiding must also come before m_spVideoControl is reset, since the NotifyEvent inside HideWindow
// uses it to remove the preview. A second Term finds no video API and hides nothing. m_notifyMutex
// is recursive, so an observer that calls Term from its own callback does not block on itself.
void VonkMediaImpl::Term() {
  say("VonkMediaImpl::Term()");
  bool running;
  {
    Lock lock(&m_mutex);
    running = m_spVideoAPI != nullptr;
  }
  // Hidden before the lock is taken again: hiding reports the window's state to the observer,
  // which must never be called under our lock.
  if (running) HideWindow();
  {
    Lock lock(&m_mutex);
    if (m_spVideoAPI) {
      m_spVideoAPI->Term();
      m_spVideoAPI.reset();
      m_pObserver = nullptr;
      m_spVideoControl.reset();
    }
  }
  // A report already on its way finishes before Term returns; none starts after.
  { std::lock_guard<std::recursive_mutex> wait(m_notifyMutex); }
  say("VonkMediaImpl::Term() exit");
}

// Leaves m_nCurrentCallId unchanged, so callers must run this before they overwrite the id. A call
// the wrapper no longer knows is skipped.
void VonkMediaImpl::detachFromCurrentCall() {
  if (m_nCurrentCallId == -1) return;
  if (std::shared_ptr<nuv::ecc::CC_Call> previous = m_pWrapper->getCallPtrById(m_nCurrentCallId))
    previous->removeRemoteVideoWindow(this);
}

void VonkMediaImpl::SwitchToCall(int callId, std::shared_ptr<nuv::ecc::CC_Call> call,
                                 std::shared_ptr<nuv::ecc::CC_CallInfo> info) {
  Trace trace(m_pLogger, "SwitchToCall");
  {
  Lock lock(&m_mutex);
  say("VonkMediaImpl::SwitchToCall() for callid = " + std::to_string(callId));
  // Switching to the call already shown changes nothing and only repeats the report. Going from
  // call 5 to call 7 detaches from 5 while the id is still 5, then stores 7 and attaches to it.
  if (callId != m_nCurrentCallId) {
    detachFromCurrentCall();
    m_nCurrentCallId = callId;
    m_bSelfViewOnTop = true;
    if (call && info) {
      ProcessCurrentCallInfo(call, info);
      say("VonkMediaImpl::SwitchToCall() adding self as video window this " + pointerText(this));
      // The controller's own address serves as the window handle; GetSinkForWindow recognises the
      // same address and answers with the remote sink.
      call->addRemoteVideoWindow(this, nullptr);
    }
    m_bWindowShowing = true;
    if (m_spVideoAPI) {
      m_spVideoAPI->OnConnect();
      m_spVideoAPI->OnStartVideoReceive();
    }
  }
  }
  // Runs after the inner block has released m_mutex, because NotifyEvent calls the observer.
  NotifyEvent();
}

void VonkMediaImpl::ProcessCurrentCallInfo(const std::shared_ptr<nuv::ecc::CC_Call>&,
                                           const std::shared_ptr<nuv::ecc::CC_CallInfo>& info) {
  // Without info the last known state stays in place.
  if (!info) return;
  m_bAudioMuted = info->isAudioMuted();
  m_bVideoMuted = info->isVideoMuted();
  m_nCallState = info->getCallState();
  m_nVideoDirection = info->getVideoDirection();
  // Local video is off when it is muted or when the direction sends nothing. Unmuted with RECVONLY
  // gives true; unmuted with SENDRECV gives false.
  m_bLocalVideoOff = m_bVideoMuted || m_nVideoDirection == CC_SDP_DIRECTION_INACTIVE ||
                     m_nVideoDirection == CC_SDP_DIRECTION_RECVONLY;
}

void VonkMediaImpl::onCallEvent(int callId, nuv::ecc::CC_CallEventEnum::CC_CallEvent,
                                std::shared_ptr<nuv::ecc::CC_Call> call,
                                std::shared_ptr<nuv::ecc::CC_CallInfo> info) {
  Trace trace(m_pLogger, "onCallEvent");
  say("VonkMediaImpl::onCallEvent() for callid = " + std::to_string(callId));
  // -1 means "no call" in both m_nWaitingToEndId and m_nCurrentCallId, so an event with that id
  // would otherwise match them while they are idle.
  if (callId == -1) return;
  // Second half of ending a held call. After Disconnect on held call 7, each event for 7 that does
  // not show it on hook calls endCall(7) again, also when info is null. The on-hook event sets the
  // id back to -1 and stops this.
  if (callId == m_nWaitingToEndId) {
    say("VonkMediaImpl::onCallEvent() processing for m_nWaitingToEndId: " + std::to_string(callId));
    if (info && info->getCallState() == nuv::ecc::CC_CallStateEnum::OnHook) {
      say("VonkMediaImpl::onCallEvent() waiting call on hook, resetting m_nWaitingToEndId");
      m_nWaitingToEndId = -1;
    } else {
      say("VonkMediaImpl::onCallEvent() waiting to end call not yet ended calling endCall()");
      m_pWrapper->endCall(m_nWaitingToEndId);
    }
  }
  // No report follows, because none of the fields in the reported window state come from the call
  // info. Readers see the new values through IsAudioMuted, IsVideoMuted and IsOnHook.
  if (callId == m_nCurrentCallId) ProcessCurrentCallInfo(call, info);
}

void VonkMediaImpl::ShowSelfView() {
  Trace trace(m_pLogger, "ShowSelfView");
  if (m_nCurrentCallId != -1) {
    detachFromCurrentCall();
    m_nCurrentCallId = -1;
  }
  // Clears a Hold left from the previous call, which would otherwise keep IsAudioMuted true.
  m_nCallState = nuv::ecc::CC_CallStateEnum::OnHook;
  // False here, together with a showing window, is what NotifyEvent reports as preview and what
  // makes it add the preview window even with the self-view picture turned off.
  m_bSelfViewOnTop = false;
  if (m_spVideoAPI) {
    m_spVideoAPI->OnConnect();
    m_spVideoAPI->OnStartVideoReceive();
  }
  m_bWindowShowing = true;
  NotifyEvent();
}

// Also gives up the current call, so a later SwitchToCall with the same id counts as a change and
// attaches again. Callers must not hold m_mutex, since this ends in a report.
void VonkMediaImpl::HideWindow() {
  Trace trace(m_pLogger, "HideWindow");
  detachFromCurrentCall();
  m_nCallState = nuv::ecc::CC_CallStateEnum::OnHook;
  m_nCurrentCallId = -1;
  if (m_spVideoAPI) m_spVideoAPI->OnStopReceiveVideo();
  m_bWindowShowing = false;
  NotifyEvent();
}

// Records only whether the window is visible; unlike HideWindow it keeps the call attached. An
// unchanged value causes no report.
void VonkMediaImpl::UpdateWindowShowingStatus(bool showing) {
  if (showing == m_bWindowShowing) return;
  m_bWindowShowing = showing;
  NotifyEvent();
}

// The two flags passed on select audio and video. This only sends the request: m_bAudioMuted
// changes when the current call's info is next processed, so IsAudioMuted can still give the old
// answer right after.
void VonkMediaImpl::MuteAudio(bool mute) {
  Trace trace(m_pLogger, "MuteAudio");
  say(std::string("VonkMediaImpl::MuteAudio() request ") + flag(mute) + " Current State : vid: " +
      flag(m_bVideoMuted) + " aud: " + flag(m_bAudioMuted));
  if (mute)
    m_pWrapper->mute(m_nCurrentCallId, true, false);
  else
    m_pWrapper->unmute(m_nCurrentCallId, true, false);
}

void VonkMediaImpl::MuteVideo(bool mute) {
  Trace trace(m_pLogger, "MuteVideo");
  Lock lock(&m_mutex);
  say(std::string("VonkMediaImpl::MuteVideo() request ") + flag(mute) + " Current State : vid: " +
      flag(m_bVideoMuted) + " aud: " + flag(m_bAudioMuted) +
      " video direction: " + std::to_string(m_nVideoDirection.load()));
  // "Camera off" always mutes, also on a held call: turning the camera off must never turn it
  // on.
  if (mute) {
    m_pWrapper->mute(m_nCurrentCallId, false, true);
    return;
  }
  // Read once, so both comparisons judge the same value even if a call event changes the member in
  // between.
  const cc_sdp_direction_t direction = m_nVideoDirection;
  if (direction == CC_SDP_DIRECTION_RECVONLY || direction == CC_SDP_DIRECTION_INACTIVE) {
    say("VonkMediaImpl::MuteVideo() attempting to escalate to video");
    m_pWrapper->setVideoDirection(m_nCurrentCallId, CC_SDP_DIRECTION_SENDRECV);
  }
  // Independent of the direction step, since either can keep the camera off. RECVONLY and muted
  // needs both requests, SENDRECV and muted only this one, and SENDRECV and unmuted neither.
  if (m_bVideoMuted) {
    say("VonkMediaImpl::MuteVideo() attempting to unmute video");
    m_pWrapper->unmute(m_nCurrentCallId, false, true);
  }
}

void VonkMediaImpl::Disconnect() {
  Trace trace(m_pLogger, "Disconnect");
  const int callId = m_nCurrentCallId;
  if (m_nCallState == nuv::ecc::CC_CallStateEnum::Hold) {
    // A held call cannot be ended: resume it and end it at its next event.
    m_pWrapper->resume(callId);
    // onCallEvent picks this id up and calls endCall when the next event for the call arrives.
    m_nWaitingToEndId = callId;
  } else {
    m_pWrapper->endCall(callId);
  }
  NotifyEvent();
}

void VonkMediaImpl::SendDTMFDigit(const char* digit) {
  Trace trace(m_pLogger, "SendDTMFDigit");
  if (digit == nullptr) return;
  // Only the first character counts: "12" sends 1. An empty string yields the terminator, which
  // fails the test, so nothing is sent.
  const char c = digit[0];
  if ((c >= '0' && c <= '9') || c == '*' || c == '#')
    m_pWrapper->senddtmf(m_nCurrentCallId, static_cast<cc_digit_t>(c));
}

// The sink is stored as given and never deleted here, so it has to outlive its use or be replaced.
// Frames are dropped while it is null.
void VonkMediaImpl::InitLocalRenderSink(nuv::ecc::RenderSink* sink) { m_pLocalRenderSink = sink; }
void VonkMediaImpl::InitRemoteRenderSink(nuv::ecc::RenderSink* sink) { m_pRemoteRenderSink = sink; }
// Only the address is used: it stands for the self-view picture as a window handle, distinct from
// the controller's own address, which stands for the remote picture.
void* VonkMediaImpl::GetLocalRenderSentinel() { return &m_localRenderSentinel; }

// Each match makes a new sink, and the controller keeps no pointer to it. A handle that is neither
// of the two known addresses gets null.
nuv::ecc::RenderSink* VonkMediaImpl::GetSinkForWindow(void* window) {
  say("VonkMediaImpl::GetSinkForWindow() checking for window " + pointerText(window));
  if (window == static_cast<void*>(this)) {
    say("VonkMediaImpl::GetSinkForWindow() found remote sink = " + pointerText(window) +
        ", this = " + pointerText(this));
    return new RemoteRenderSinkTearOff(weak_from_this());
  }
  if (window == GetLocalRenderSentinel()) {
    say("VonkMediaImpl::GetSinkForWindow() found local sink = " + pointerText(window) +
        ", this = " + pointerText(this));
    return new LocalRenderSinkTearOff(weak_from_this());
  }
  return nullptr;
}

void VonkMediaImpl::renderLocal(std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data,
                                unsigned size) {
  if (nuv::ecc::RenderSink* sink = m_pLocalRenderSink) sink->render(std::move(format), data, size);
}

void VonkMediaImpl::renderRemote(std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data,
                                 unsigned size) {
  if (nuv::ecc::RenderSink* sink = m_pRemoteRenderSink) sink->render(std::move(format), data, size);
}

void VonkMediaImpl::SetShowPipSelfView(bool enable) {
  Trace trace(m_pLogger, "SetShowPipSelfView");
  m_bSelfViewPip = enable;
  NotifyEvent();
}

void VonkMediaImpl::SetAlwaysOnTop(bool enable) {
  Trace trace(m_pLogger, "SetAlwaysOnTop");
  // The video API hears only of a real change, while the report goes out either way.
  if (enable != m_bAlwaysOnTop) {
    m_bAlwaysOnTop = enable;
    if (m_spVideoAPI) m_spVideoAPI->SetAlwaysOnTop(enable);
  }
  NotifyEvent();
}

void VonkMediaImpl::SetWindowTitle(const char* title) {
  say(std::string("VonkMediaImpl::SetWindowTitle() ") + (title ? title : ""));
  {
    Lock lock(&m_mutex);
    // A null title is stored as an empty one. The string is written under the lock because
    // GetWindowTitle and NotifyEvent copy it from other threads.
    m_strTitle = title ? title : "";
    if (m_spVideoAPI) m_spVideoAPI->SetWindowTitle(m_strTitle.c_str());
  }
  NotifyEvent();
  say("VonkMediaImpl::SetWindowTitle() exit");
}

// The state is taken and the preview updated under our lock; the observer is called after
// the lock is released, because it logs and queues (taking the log's locks) while other threads
// that hold those locks call into us. Reports taken earlier than one already delivered are
// dropped, so the observer never sees an older state last.
void VonkMediaImpl::NotifyEvent() {
  Trace trace(m_pLogger, "NotifyEvent");
  ExternalWindowState state;
  uint64_t sequence;
  {
    Lock lock(&m_mutex);
    // Without an observer the preview is left alone as well, so nothing below runs once Term has
    // cleared the pointer.
    if (m_pObserver == nullptr) return;
    // Numbered under the same lock that guards the snapshot, so a higher number means a later
    // snapshot.
    sequence = ++m_nNotifySequence;
    state.callId = m_nCurrentCallId;
    state.showing = m_bWindowShowing;
    state.selfViewPip = m_bSelfViewPip;
    state.title = m_strTitle;
    state.alwaysOnTop = m_bAlwaysOnTop;
    state.preview = m_bWindowShowing && !m_bSelfViewOnTop;
    say("VonkMediaImpl::NotifyEvent() event.callId: " + std::to_string(state.callId) +
        " event.showing: " + flag(state.showing) + " event.selfViewPip: " + flag(state.selfViewPip) +
        " event.title: " + state.title + " event.alwaysOnTop: " + flag(state.alwaysOnTop) +
        " event.preview: " + flag(state.preview));
    if (m_spVideoControl) {
      void* sentinel = GetLocalRenderSentinel();
      // The preview is wanted when the window shows and either the self-view picture is enabled or
      // no call is on display. This test and the next are exact opposites of that rule, and
      // m_bPreviewAdded pairs each add with one remove. A call with the picture off has no
      // preview; turning the picture on adds it.
      if (m_bPreviewAdded && (!m_bWindowShowing || (m_bSelfViewOnTop && !m_bSelfViewPip))) {
        say("VonkMediaImpl::NotifyEvent() removing preview, self view window = " + pointerText(sentinel));
        m_spVideoControl->removePreviewWindow(sentinel);
        m_bPreviewAdded = false;
      } else if (!m_bPreviewAdded && m_bWindowShowing && (m_bSelfViewPip || !m_bSelfViewOnTop)) {
        say("VonkMediaImpl::NotifyEvent() adding preview, self view window = " + pointerText(sentinel));
        m_spVideoControl->addPreviewWindow(sentinel, nullptr);
        m_bPreviewAdded = true;
      }
    }
  }
  // m_mutex is taken again below while this mutex is held, so no caller may enter NotifyEvent
  // holding m_mutex; two threads could then wait for each other. Being recursive, it lets an
  // observer call a setter that reports again on the same thread.
  std::lock_guard<std::recursive_mutex> delivering(m_notifyMutex);
  // If snapshot 5 is delivered before snapshot 4 gets here, 4 is less than 5 and is dropped.
  if (sequence < m_nDeliveredSequence) {
    say("VonkMediaImpl::NotifyEvent() a newer state was reported already, dropping this one");
    return;
  }
  m_nDeliveredSequence = sequence;
  // Term clears the observer under our lock and then waits for m_notifyMutex.
  VonkMediaImplObserver* observer;
  {
    Lock lock(&m_mutex);
    observer = m_pObserver;
  }
  // The state lives on this stack frame, so an observer that needs it later must copy it.
  if (observer) observer->OnVonkMediaImplEvent(&state);
}

}  // namespace rivez
