#include "callcontrol/standins/StandInServiceFactory.h"

#include "callcontrol/standins/StandInDPService.h"
#include "callcontrol/standins/StandInTOVAKService.h"

namespace nuv {
namespace ecc {

std::shared_ptr<CC_TOVAKService> StandInServiceFactory::createTOVAKService(
    MediaProvider*, std::shared_ptr<BfcpManager>, cc_sdp_direction_t, VideoPolicyEnum::VideoPolicy, bool,
    const std::string&, const std::string&, const std::string&) {
  return std::make_shared<StandInTOVAKService>();
}

std::shared_ptr<CC_DPService> StandInServiceFactory::createDPService(MediaProvider*, cc_sdp_direction_t,
                                                                     VideoPolicyEnum::VideoPolicy) {
  return std::make_shared<StandInDPService>();
}

}  // namespace ecc
}  // namespace nuv
