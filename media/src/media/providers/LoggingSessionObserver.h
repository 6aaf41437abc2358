#pragma once
// The session-group and session callbacks that the stream group and the streams only log: a
// common base, so that each class implements just the callbacks it acts on.

#include "media/mavo/src/main/SessionGroup.h"

namespace nuv {
namespace ecc {

class LoggingSessionObserver : public NUV::media::rtp::SessionGroupObserver {
 public:
  void onSessionCreated(NUV::media::rtp::SharedPtr<NUV::media::rtp::SessionGroup> group,
                        NUV::media::rtp::SharedPtr<NUV::media::rtp::Session> session) override;
  void onSessionDestroyed(NUV::media::rtp::SharedPtr<NUV::media::rtp::SessionGroup> group,
                          NUV::media::rtp::SharedPtr<NUV::media::rtp::Session> session) override;
  void onKeyFrameRequest(NUV::media::rtp::SharedPtr<NUV::media::rtp::SessionGroup> group) override;
  void onBitrateAdaptationChange(NUV::media::rtp::SharedPtr<NUV::media::rtp::SessionGroup> group,
                                 NUV::media::rtp::BitrateChange change) override;
  // Per-session state callbacks.
  virtual void onReceiveStateChanged(NUV::media::rtp::SharedPtr<NUV::media::rtp::Session> session, bool on);
  virtual void onTransmitStateChanged(NUV::media::rtp::SharedPtr<NUV::media::rtp::Session> session, bool on);
  virtual void onConnectionStateChanged(NUV::media::rtp::SharedPtr<NUV::media::rtp::Session> session, bool on);
  virtual void onMuteStateChanged(NUV::media::rtp::SharedPtr<NUV::media::rtp::Session> session, bool on);
};

}  // namespace ecc
}  // namespace nuv
