#pragma once
// The service factory of a program built without the softphone and desk-phone services: the
// services it makes accept every setting and fail to start, with a log line saying that the
// service is not built yet, so a connect ends with eUnknownFailure. The program's start-up
// installs it; the service issues replace this folder.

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
};

}  // namespace ecc
}  // namespace nuv
