#pragma once
// The program's service factory: desk-phone connects get the real desk-phone service, the
// manager gets the real media provider; the softphone service it makes is still a stand-in that
// accepts every setting and fails to start, saying that the service is not built yet, so a
// softphone connect ends with eUnknownFailure. The program's start-up installs it.

#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/CallControlServiceFactory.h"

namespace nuv {
namespace ecc {

class StandInServiceFactory : public CallControlServiceFactory {
 public:
  std::shared_ptr<CC_TOVAKService> createTOVAKService(
      MediaProvider* mediaProvider, std::shared_ptr<BfcpManager> bfcpManager,
      cc_sdp_direction_t defaultVideoPreference, VideoPolicyEnum::VideoPolicy videoPolicy,
      bool flowGridEnabled, const std::string& flowGridClientName,
      const std::string& flowGridClientVersion, const std::string& macAddress) override;
  std::shared_ptr<CC_DPService> createDPService(MediaProvider* mediaProvider,
                                                cc_sdp_direction_t defaultVideoPreference,
                                                VideoPolicyEnum::VideoPolicy videoPolicy) override;
  std::shared_ptr<DefaultMediaProvider> createDefaultMediaProvider(std::shared_ptr<EventQueue> eventQueue) override;
};

}  // namespace ecc
}  // namespace nuv
