#pragma once
// Call-backs from the media layer to the program, per call: key-frame needs of our decoders,
// receiver reports, FEC and adaptation changes. The resilience control keeps the call's FEC and
// Flux state.
//
// Threading: the call-backs arrive on the layer's threads (GStreamer streaming threads and the
// connection thread); receivers guard their state themselves.

#include <mutex>
#include <string>

#include "platform/mediaengine/Stats.h"

namespace Zel {

class MediaResilienceControl;

class ConferenceInterfaceTodo : public virtual vry::ObjectBase {
 public:
  /// Our decoder lost data and wants a key frame from the far end.
  virtual void send_fur() = 0;
  virtual bool get_flux_enabled_without_locking() = 0;
  virtual RefPtr<MediaResilienceControl> get_mrc() = 0;
  virtual void on_media_session_decryption_failure(const std::string&, const std::string&) = 0;
  virtual void on_media_session_farend_mute(const std::string&, const std::string&, bool) = 0;
  virtual void dispatch_rr(RefPtr<AccumulatedSendStats> stats, RefPtr<MediaSessionType> type) = 0;
  virtual void fec_mode_changed() = 0;
  virtual void flux_set_adaption_strategy(bool use_sender_side) = 0;
};

class ConferenceInterfaceTodoBase : public ConferenceInterfaceTodo {};

class MediaFlowListener : public vry::ObjectBase {};

class MainPipeline;

/// FEC modes are per media type ("audio", "video"; presentation shares the video mode): -1 off,
/// n > 0 one repair packet per n media packets (the send pipelines' vekrtpfecencoder takes n as
/// its interval, at most 16). Mode 0 means off as well. Flux signalling costs nothing here.
///
/// Threading: every operation may be called from any thread.
class MediaResilienceControl : public vry::ObjectBase {
 public:
  MediaResilienceControl(RefPtr<ConferenceInterfaceTodo> todo, RefPtr<MainPipeline> pipeline);
  virtual ~MediaResilienceControl() = default;
  virtual int get_flux_signaling_bitrate_overhead();
  virtual int get_fec_mode_for_media_type(const std::string& mediaType);
  /// Chooses the FEC mode of a media type and tells the call (fec_mode_changed) when it changed.
  void set_fec_mode_for_media_type(const std::string& mediaType, int mode);
  /// Drops the call-back (the call is closing).
  void close();

 protected:
  MediaResilienceControl() = default;

 private:
  std::mutex mutex_;
  RefPtr<ConferenceInterfaceTodo> todo_;
  int audioMode_ = -1;
  int videoMode_ = -1;
};
}  // namespace Zel
