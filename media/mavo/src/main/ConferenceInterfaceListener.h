#pragma once
// The session group's call-back object for the media layer: forwards key-frame needs, receiver
// reports, FEC and adaptation changes to its group; ignores decryption failures and far-end mute.
//
// Threading: called on the layer's threads; adds no locking (the group's own locks apply).

#include "media/mavo/src/main/SessionGroupImpl.h"
#include "platform/mediaengine/Conference.h"

namespace NUV {
namespace media {
namespace rtp {

class ConferenceInterfaceListener : public Zel::ConferenceInterfaceTodoBase {
 public:
  explicit ConferenceInterfaceListener(SessionGroupImpl* group) : group_(group) {}
  ~ConferenceInterfaceListener() override { group_ = SharedPtr<SessionGroupImpl>(); }
  void send_fur() override { group_->send_fur(); }
  bool get_flux_enabled_without_locking() override { return group_->get_flux_enabled_without_locking(); }
  RefPtr<Zel::MediaResilienceControl> get_mrc() override { return group_->get_mrc(); }
  void on_media_session_decryption_failure(const std::string&, const std::string&) override {}
  void on_media_session_farend_mute(const std::string&, const std::string&, bool) override {}
  void dispatch_rr(RefPtr<Zel::AccumulatedSendStats> stats, RefPtr<Zel::MediaSessionType> type) override {
    group_->dispatch_rr(stats, type);
  }
  void fec_mode_changed() override { group_->fec_mode_changed(); }
  void flux_set_adaption_strategy(bool use_sender_side) override { group_->flux_set_adaption_strategy(use_sender_side); }

 private:
  SharedPtr<SessionGroupImpl> group_;
};

/// The group's two timer listeners; each holds the group until close drops it.
class KeyFrameTimerListener : public Zel::TimerListenerBase {
 public:
  explicit KeyFrameTimerListener(SessionGroupImpl* group) : group_(group) {}
  ~KeyFrameTimerListener() override { group_ = SharedPtr<SessionGroupImpl>(); }
  void on_timeout() override { group_->on_keyframe_timeout(); }

 private:
  SharedPtr<SessionGroupImpl> group_;
};

class LocalStatsTimerListener : public Zel::TimerListenerBase {
 public:
  explicit LocalStatsTimerListener(SessionGroupImpl* group) : group_(group) {}
  ~LocalStatsTimerListener() override { group_ = SharedPtr<SessionGroupImpl>(); }
  void on_timeout() override { static_cast<SessionGroupTest*>(group_.operator->())->updateLocalStats(nullptr); }

 private:
  SharedPtr<SessionGroupImpl> group_;
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
