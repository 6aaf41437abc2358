#pragma once
// What the audio and the video termination share: the call-wide bandwidth settings passed to
// the call's stream group (kbit/s in, bit/s to the group, -1 kept), the registrations with the
// stream groups a termination made (taken back when the termination goes, so that a group the
// call's other lines still hold never calls it), and the relay of group events to the
// termination's own observers.

#include <memory>
#include <vector>

#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/utilities/ObserverManager.h"
#include "media/src/media/contract/MediaTerminationObserver.h"

namespace nuv {
namespace ecc {

class MavoEngine;
class MavoStreamGroup;

namespace termination {

/// The call's maxima; an unknown call is ignored without a message.
void setTxMaxBandwidth(const std::shared_ptr<MavoEngine>& engine, int groupId, int kbps);
void setRxMaxBandwidth(const std::shared_ptr<MavoEngine>& engine, int groupId, int kbps);
/// The group's answer; an unknown call logs `unknownCall` (with the id when `withId`).
bool setStartingTxBandwidth(const std::shared_ptr<MavoEngine>& engine, int groupId, int kbps, const char* unknownCall,
                            bool withId);
bool setStartingRxBandwidth(const std::shared_ptr<MavoEngine>& engine, int groupId, int kbps, const char* unknownCall,
                            bool withId);
bool setFastNetworkAdaptationPolicy(const std::shared_ptr<MavoEngine>& engine, int groupId, bool enabled, int kbps);
/// The engine's default port range of a media type (0 audio, 1 video); a refusal is logged.
void setEnginePortRange(const std::shared_ptr<MavoEngine>& engine, int mediaType, int start, int end);

/// A group event passed on unchanged to every observer of `observers`.
void relayTxBandwidthChange(ObserverManager<MediaTerminationObserver>& observers, int groupId, int kbps,
                            BandwidthReasonEnum::BandwidthReason reason);
void relayRxBandwidthChange(ObserverManager<MediaTerminationObserver>& observers, int groupId, int kbps);
void relayStatistics(ObserverManager<MediaTerminationObserver>& observers, int groupId, int streamId,
                     const CC_CallStreamStatistics& statistics);

/// The stream groups one termination registered with.
class GroupRegistrations {
 public:
  explicit GroupRegistrations(MediaTerminationObserver* termination) : termination_(termination) {}
  /// Registers the termination with a group it made.
  void add(const std::shared_ptr<MavoStreamGroup>& group);
  /// Takes the termination off every group still alive.
  void removeAll();

 private:
  MediaTerminationObserver* termination_;
  ::Mutex mutex_;
  std::vector<std::weak_ptr<MavoStreamGroup>> groups_;
};

}  // namespace termination
}  // namespace ecc
}  // namespace nuv
