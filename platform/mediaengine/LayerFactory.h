#pragma once
// Where the program gets the layer's per-call objects. Tests replace the makers with scripted
// fakes (fixed adaptation answers, a chosen Flux overhead, FEC modes); the defaults make the
// real objects.
//
// Threading: set the makers before the objects are needed; reading them is thread-safe.

#include <functional>
#include <mutex>

#include "platform/mediaengine/Adaptation.h"
#include "platform/mediaengine/MediaSessionManager.h"

namespace Zel {

struct LayerMakers {
  std::function<RefPtr<MediaSessionManager>(RefPtr<MainPipeline>, RefPtr<ConferenceInterfaceTodo>,
                                            RefPtr<MainContextWrapper>, RefPtr<ConnectionManager>,
                                            RefPtr<MediaFlowListener>)>
      sessionManager;
  std::function<RefPtr<MediaResilienceControl>(RefPtr<ConferenceInterfaceTodo>, RefPtr<MainPipeline>)> resilience;
  std::function<RefPtr<Wub::SenderSideBitrateAdaption>(bool rapid)> senderAdaptation;
  std::function<RefPtr<Wub::ReceiverSideBitrateAdaption>()> receiverAdaptation;
};

class LayerFactory {
 public:
  /// The makers in use (defaults unless a test replaced them).
  static LayerMakers makers();
  /// Replaces the makers; members left empty keep the default.
  static void set(const LayerMakers& makers);
  static void reset();
};

}  // namespace Zel
