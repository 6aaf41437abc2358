#pragma once
// The external video window's controller: decides which call the window follows, feeds the
// window's render sinks, answers its status questions, carries out its button commands through
// the wrapper's call operations and reports every change as an ExternalWindowState. Its lock is
// re-entrant and never held while the observer is called. Commands may arrive on any thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "callcontrol/src/callcontrol/CC_Call.h"
#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/callcontrol/enums/CC_CallEventEnum.h"
#include "callcontrol/src/common/thread/Mutex.h"
#include "media/src/media/contract/VideoControl.h"
#include "platform/logging/NUVLog.h"
#include "render/IBufferRenderSinkFactoryClient.h"
#include "render/IMediaCommandSink.h"
#include "render/IMediaStatusSource.h"
#include "render/IVideoAPI.h"

namespace rivez {

class CallControlWrapper;
class VonkMediaImplObserver;

class VonkMediaImpl : public std::enable_shared_from_this<VonkMediaImpl>,
                      public IMediaStatusSource,
                      public IMediaCommandSink,
                      public IBufferRenderSinkFactoryClient {
 public:
  VonkMediaImpl(CallControlWrapper* wrapper, VonkMediaImplObserver* observer,
                std::shared_ptr<nuv::ecc::VideoControl> videoControl, NUVLoggerHandle logger);

  // IMediaStatusSource.
  bool IsAudioMuted() override;
  bool IsVideoMuted() override;
  bool IsCallSelected() override;
  bool IsOnHook() override;
  bool IsSelfViewPipEnabled() override;
  bool IsSelfViewOnTop() override;
  bool IsAlwaysOnTop() override;
  std::string GetWindowTitle() override;

  virtual void Init();
  virtual void Term();

  // IMediaCommandSink.
  void MuteAudio(bool mute) override;
  void MuteVideo(bool mute) override;
  void Disconnect() override;
  void SendDTMFDigit(const char* digit) override;
  void InitLocalRenderSink(nuv::ecc::RenderSink* sink) override;
  void InitRemoteRenderSink(nuv::ecc::RenderSink* sink) override;
  virtual void* GetLocalRenderSentinel();
  void HideWindow() override;
  void UpdateWindowShowingStatus(bool showing) override;

  // IBufferRenderSinkFactoryClient.
  nuv::ecc::RenderSink* GetSinkForWindow(void* window) override;

  // Wrapper side.
  void SwitchToCall(int callId, std::shared_ptr<nuv::ecc::CC_Call> call,
                    std::shared_ptr<nuv::ecc::CC_CallInfo> info);
  void ShowSelfView();
  void NotifyEvent();
  void SetShowPipSelfView(bool enable);
  void SetAlwaysOnTop(bool enable);
  void SetWindowTitle(const char* title);
  void onCallEvent(int callId, nuv::ecc::CC_CallEventEnum::CC_CallEvent event,
                   std::shared_ptr<nuv::ecc::CC_Call> call,
                   std::shared_ptr<nuv::ecc::CC_CallInfo> info);

  /// Frames arriving at the controller's sinks (the tear-offs call these).
  void renderLocal(std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data, unsigned size);
  void renderRemote(std::shared_ptr<nuv::ecc::VideoFormat> format, const void* data, unsigned size);

 private:
  class RenderSinkTearOff;
  class LocalRenderSinkTearOff;
  class RemoteRenderSinkTearOff;

  void ProcessCurrentCallInfo(const std::shared_ptr<nuv::ecc::CC_Call>& call,
                              const std::shared_ptr<nuv::ecc::CC_CallInfo>& info);
  void detachFromCurrentCall();
  void say(const std::string& text);

  CallControlWrapper* m_pWrapper;
  std::atomic<nuv::ecc::RenderSink*> m_pLocalRenderSink{nullptr};
  std::atomic<nuv::ecc::RenderSink*> m_pRemoteRenderSink{nullptr};
  std::shared_ptr<IVideoAPI> m_spVideoAPI;
  std::atomic<bool> m_bAudioMuted{true};
  std::atomic<bool> m_bVideoMuted{true};
  std::atomic<bool> m_bLocalVideoOff{true};
  bool m_bPreviewAdded = false;
  Mutex m_mutex;
  std::atomic<int> m_nCurrentCallId{-1};
  std::atomic<int> m_nWaitingToEndId{-1};
  NUVLoggerHandle m_pLogger;
  int m_localRenderSentinel = 0;
  std::atomic<bool> m_bSelfViewOnTop{false};
  std::atomic<bool> m_bAlwaysOnTop{true};
  std::atomic<bool> m_bSelfViewPip{true};
  std::atomic<bool> m_bWindowShowing{false};
  std::string m_strTitle = "Kestrava Voxtrel";
  std::atomic<nuv::ecc::CC_CallStateEnum::CC_CallState> m_nCallState{nuv::ecc::CC_CallStateEnum::OnHook};
  VonkMediaImplObserver* m_pObserver;
  // Serialises the observer's reports in the order their states were taken.
  std::recursive_mutex m_notifyMutex;
  uint64_t m_nNotifySequence = 0;    // under m_mutex
  uint64_t m_nDeliveredSequence = 0; // under m_notifyMutex
  std::shared_ptr<nuv::ecc::VideoControl> m_spVideoControl;
  std::atomic<cc_sdp_direction_t> m_nVideoDirection{CC_SDP_DIRECTION_INACTIVE};
};

}  // namespace rivez
