#pragma once
// Makes the call-control services and the default media provider for the manager. The manager
// reaches the softphone and desk-phone services and the media provider only through this
// factory and their abstract interfaces, so call control depends on no service or provider
// implementation: the program's start-up installs the factory of what it is built with, before
// it creates the manager.
//
// The two operations take the services' constructor arguments. A factory must be
// thread-safe; the manager calls it on the thread that connects.

#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/cc_stack_types.h"
#include "callcontrol/src/callcontrol/enums/VideoPolicyEnum.h"

class EventQueue;

namespace nuv {
namespace ecc {

class BfcpManager;
class CC_DPService;
class DefaultMediaProvider;
class CC_TOVAKService;
class MediaProvider;

class CallControlServiceFactory {
 public:
  virtual ~CallControlServiceFactory() {}

  /// A new softphone service; `mediaProvider` (not owned) may be null. Empty when the
  /// service cannot be made.
  virtual std::shared_ptr<CC_TOVAKService> createTOVAKService(
      MediaProvider* mediaProvider, std::shared_ptr<BfcpManager> bfcpManager,
      cc_sdp_direction_t defaultVideoPreference, VideoPolicyEnum::VideoPolicy videoPolicy,
      bool flowGridEnabled, const std::string& flowGridClientName,
      const std::string& flowGridClientVersion, const std::string& macAddress) = 0;
  /// A new desk-phone service; empty when it cannot be made.
  virtual std::shared_ptr<CC_DPService> createDPService(
      MediaProvider* mediaProvider, cc_sdp_direction_t defaultVideoPreference,
      VideoPolicyEnum::VideoPolicy videoPolicy) = 0;
  /// The media provider of a manager that was given none, posting its events into the
  /// manager's queue; empty (the default) when the program has no media.
  virtual std::shared_ptr<DefaultMediaProvider> createDefaultMediaProvider(std::shared_ptr<EventQueue> eventQueue) {
    (void)eventQueue;
    return nullptr;
  }

  /// Installs the factory of every later connect (null: none, connects then fail).
  static void install(std::shared_ptr<CallControlServiceFactory> factory);
  /// The installed factory; empty when none was installed.
  static std::shared_ptr<CallControlServiceFactory> installed();
};

}  // namespace ecc
}  // namespace nuv
