/*
 * Merges one process-wide set of replacement makers, member by member, over the built-in ones each
 * time the makers are asked for. The caller gets a copy, so it runs a maker without gMutex held,
 * and a later set() or reset() leaves copies already handed out unchanged.
 */
#include "platform/mediaengine/LayerFactory.h"

namespace Zel {
namespace {
std::mutex gMutex;
LayerMakers gOverrides;

LayerMakers defaults() {
  LayerMakers m;
  m.sessionManager = [](RefPtr<MainPipeline> p, RefPtr<ConferenceInterfaceTodo> c, RefPtr<MainContextWrapper> x,
                        RefPtr<ConnectionManager> cm, RefPtr<MediaFlowListener> f) {
    return RefPtr<MediaSessionManager>(new MediaSessionManager(p, c, x, cm, f));
  };
  m.resilience = [](RefPtr<ConferenceInterfaceTodo> c, RefPtr<MainPipeline> p) {
    return RefPtr<MediaResilienceControl>(new MediaResilienceControl(c, p));
  };
  m.senderAdaptation = [](bool rapid) {
    return rapid ? RefPtr<Wub::SenderSideBitrateAdaption>(new Wub::RapidSenderSideBitrateAdaption())
                 : RefPtr<Wub::SenderSideBitrateAdaption>(new Wub::SenderSideBitrateAdaption());
  };
  m.receiverAdaptation = [] { return RefPtr<Wub::ReceiverSideBitrateAdaption>(new Wub::ReceiverSideBitrateAdaption()); };
  return m;
}
}  // namespace

LayerMakers LayerFactory::makers() {
  LayerMakers m = defaults();
  std::lock_guard<std::mutex> lock(gMutex);
  // An empty std::function tests false, so a set with just resilience filled in changes that one
  // maker and leaves the other three at their defaults.
  if (gOverrides.sessionManager) m.sessionManager = gOverrides.sessionManager;
  if (gOverrides.resilience) m.resilience = gOverrides.resilience;
  if (gOverrides.senderAdaptation) m.senderAdaptation = gOverrides.senderAdaptation;
  if (gOverrides.receiverAdaptation) m.receiverAdaptation = gOverrides.receiverAdaptation;
  return m;
}

void LayerFactory::set(const LayerMakers& makers) {
  std::lock_guard<std::mutex> lock(gMutex);
  // The whole set is replaced: a maker given in an earlier call and left empty in this one goes
  // back to its default.
  gOverrides = makers;
}

void LayerFactory::reset() {
  std::lock_guard<std::mutex> lock(gMutex);
  gOverrides = LayerMakers();
}

}  // namespace Zel
