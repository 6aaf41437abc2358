#pragma once
// The program's service factory: softphone connects get the softphone service over the SIP
// stack (softphonewrapper/), desk-phone connects the desk-phone service (deskphonewrapper/), and
// the manager the media provider over the media engine. The program's start-up installs it.

#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/CallControlServiceFactory.h"

namespace nuv {
namespace ecc {

class ServiceFactory : public CallControlServiceFactory {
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
