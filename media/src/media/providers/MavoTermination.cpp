/*
 * Connects the terminations to the stream group of a call: settings go down to the group and
 * events come back up to the termination's observers. Each group setting looks up the group by id
 * for that one call, so nothing is cached that could outlive the call. Port ranges bypass the
 * groups and go to the engine itself. GroupRegistrations remembers through weak pointers which
 * groups were given the termination's plain pointer, so its owner must call removeAll before it
 * goes away.
 */
#include "media/src/media/providers/MavoTermination.h"

#include <algorithm>

#include "media/src/media/providers/MavoEngine.h"
#include "media/src/media/providers/MavoStreamGroup.h"
#include "media/src/media/providers/ProviderLog.h"

namespace nuv {
namespace ecc {
namespace termination {

using namespace providerlog;

namespace {

// A missing engine and an unknown id both give an empty pointer, so callers need a single test.
// The returned share keeps the group alive while the caller works on it.
std::shared_ptr<MavoStreamGroup> groupOf(const std::shared_ptr<MavoEngine>& engine, int groupId) {
  return engine ? engine->getStreamGroup(groupId) : nullptr;
}

// The id is appended directly to the text, so a text used with withId has to bring its own
// trailing space.
void logUnknown(const char* text, bool withId, int groupId) {
  if (withId)
    MODEL_LOG(ecc(), NUVLogLevel_Error, text << groupId);
  else
    MODEL_LOG(ecc(), NUVLogLevel_Error, text);
}

}  // namespace

void setTxMaxBandwidth(const std::shared_ptr<MavoEngine>& engine, int groupId, int kbps) {
  MODEL_LOG(term(), NUVLogLevel_Info, "setTxMaxBandwidth(" << groupId << ", " << kbps << ")");
  // Nothing is reported back to the caller: a refusal by the session group shows up in the group's
  // log message alone.
  if (std::shared_ptr<MavoStreamGroup> group = groupOf(engine, groupId)) group->setTxMaxBandwidth(kbpsToBps(kbps));
}

void setRxMaxBandwidth(const std::shared_ptr<MavoEngine>& engine, int groupId, int kbps) {
  MODEL_LOG(term(), NUVLogLevel_Info, "setRxMaxBandwidth(" << groupId << ", " << kbps << ")");
  if (std::shared_ptr<MavoStreamGroup> group = groupOf(engine, groupId)) group->setRxMaxBandwidth(kbpsToBps(kbps));
}

bool setStartingTxBandwidth(const std::shared_ptr<MavoEngine>& engine, int groupId, int kbps, const char* unknownCall,
                            bool withId) {
  MODEL_LOG(term(), NUVLogLevel_Debug, "setStartingTxBandwidth(" << groupId << ", " << kbps << ")");
  // False has two sources here: the group refused the value, or the call is unknown. Only the
  // second logs unknownCall; the group logs its own refusals.
  if (std::shared_ptr<MavoStreamGroup> group = groupOf(engine, groupId))
    return group->setStartingTxBandwidth(kbpsToBps(kbps));
  logUnknown(unknownCall, withId, groupId);
  return false;
}

bool setStartingRxBandwidth(const std::shared_ptr<MavoEngine>& engine, int groupId, int kbps, const char* unknownCall,
                            bool withId) {
  MODEL_LOG(term(), NUVLogLevel_Debug, "setStartingRxBandwidth(" << groupId << ", " << kbps << ")");
  // Runs like the transmit case, except that the group has no fast-adaptation fall-back for a
  // receive value of -1.
  if (std::shared_ptr<MavoStreamGroup> group = groupOf(engine, groupId))
    return group->setStartingRxBandwidth(kbpsToBps(kbps));
  logUnknown(unknownCall, withId, groupId);
  return false;
}

bool setFastNetworkAdaptationPolicy(const std::shared_ptr<MavoEngine>& engine, int groupId, bool enabled, int kbps) {
  MODEL_LOG(term(), NUVLogLevel_Debug,
            "setFastNetworkAdaptationPolicy(" << groupId << ", " << (enabled ? 1 : 0) << ", " << kbps << ")");
  // kbps becomes the transmit start that goes with the policy. With -1 the group picks it: 128
  // kbit/s when enabled, otherwise its stored maximum if a start was accepted before.
  if (std::shared_ptr<MavoStreamGroup> group = groupOf(engine, groupId))
    return group->setFastNetworkAdaptationPolicy(enabled, kbpsToBps(kbps));
  logUnknown("Unable to get MavoStreamGroup for groupid ", true, groupId);
  return false;
}

// The numbers reach the engine as given, without the even and odd adjustment that
// MavoStreamGroup::setPortRange makes. mediaType is cast unchecked, so it must already be a valid
// engine media type.
void setEnginePortRange(const std::shared_ptr<MavoEngine>& engine, int mediaType, int start, int end) {
  MODEL_LOG(term(), NUVLogLevel_Debug, "setPortRange(" << start << ", " << end << ")");
  NUV::media::rtp::SharedPtr<NUV::media::rtp::Engine> mediaEngine =
      engine ? engine->getEngine() : NUV::media::rtp::SharedPtr<NUV::media::rtp::Engine>();
  // Without an engine the range is dropped silently and not kept for later.
  if (mediaEngine == NUV::media::rtp::SharedPtr<NUV::media::rtp::Engine>()) return;
  NUV::media::rtp::MAVOError error(NUV::media::rtp::MAVO_NO_ERROR);
  mediaEngine->setPortRange(static_cast<NUV::media::rtp::MediaType>(mediaType), static_cast<unsigned>(start),
                            static_cast<unsigned>(end), &error);
  if (isSet(error)) MODEL_LOG(term(), NUVLogLevel_Error, "Can not setPortRange " << error.getString());
}

void relayTxBandwidthChange(ObserverManager<MediaTerminationObserver>& observers, int groupId, int kbps,
                            BandwidthReasonEnum::BandwidthReason reason) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onTxBandwidthChange to signaling stack observers");
  // The log lines around the delivery show whether an observer failed to return.
  deliverToObservers(observers, [&](MediaTerminationObserver* o) { o->onTxBandwidthChange(groupId, kbps, reason); });
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onTxBandwidthChange to signaling stack completed");
}

void relayRxBandwidthChange(ObserverManager<MediaTerminationObserver>& observers, int groupId, int kbps) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onRxBandwidthChange to signaling stack observers");
  deliverToObservers(observers, [&](MediaTerminationObserver* o) { o->onRxBandwidthChange(groupId, kbps); });
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onRxBandwidthChange to signaling stack completed");
}

void relayStatistics(ObserverManager<MediaTerminationObserver>& observers, int groupId, int streamId,
                     const CC_CallStreamStatistics& statistics) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onMediaStatisticsUpdated to signaling stack observers");
  // The statistics are captured by reference, which is enough because the delivery is finished
  // before this function returns.
  deliverToObservers(observers,
                     [&](MediaTerminationObserver* o) { o->onMediaStatisticsUpdated(groupId, streamId, statistics); });
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onMediaStatisticsUpdated to signaling stack completed");
}

void GroupRegistrations::add(const std::shared_ptr<MavoStreamGroup>& group) {
  // The base is named because the group has two ObservedByImpl bases, and a bare addObserver would
  // be ambiguous. Registering before taking the lock keeps the mutex away from the group's own
  // locking.
  group->ObservedByImpl<MediaTerminationObserver>::addObserver(termination_, "MediaTerminationObserver");
  Lock lock(&mutex_);
  // Groups that have died are swept out on each add, so a long-lived termination does not collect
  // one dead entry per past call.
  groups_.erase(std::remove_if(groups_.begin(), groups_.end(),
                               [](const std::weak_ptr<MavoStreamGroup>& g) { return g.expired(); }),
                groups_.end());
  groups_.push_back(group);
}

// The list is swapped out under the lock and worked through without it. That matters because the
// shared pointer taken below may turn out to be the last one, in which case the group's whole
// destructor runs inside this loop. Groups already gone are skipped, and a second call finds an
// empty list.
void GroupRegistrations::removeAll() {
  std::vector<std::weak_ptr<MavoStreamGroup>> groups;
  {
    Lock lock(&mutex_);
    groups.swap(groups_);
  }
  for (auto& weak : groups)
    if (std::shared_ptr<MavoStreamGroup> group = weak.lock())
      group->ObservedByImpl<MediaTerminationObserver>::removeObserver(termination_, "MediaTerminationObserver");
}

}  // namespace termination
}  // namespace ecc
}  // namespace nuv
