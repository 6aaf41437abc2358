/*
 * Pairs a softphone service that cannot start with the working desk-phone service and media
 * provider, so the rest of the program can run against the normal factory interface. No state is
 * kept between calls, and the caller receives what is made.
 */
#include "host/services/StandInServiceFactory.h"

#include "callcontrol/standins/StandInTOVAKService.h"
#include "deskphonewrapper/DPService.h"
#include "media/src/media/contract/DefaultMediaProvider.h"

namespace nuv {
namespace ecc {

std::shared_ptr<CC_TOVAKService> StandInServiceFactory::createTOVAKService(
    MediaProvider*, std::shared_ptr<BfcpManager>, cc_sdp_direction_t, VideoPolicyEnum::VideoPolicy, bool,
    const std::string&, const std::string&, const std::string&) {
  // The parameters are unnamed because none is used; the BfcpManager share passed by value is
  // simply released on return.
  return std::make_shared<StandInTOVAKService>();
}

std::shared_ptr<CC_DPService> StandInServiceFactory::createDPService(MediaProvider* mediaProvider,
                                                                     cc_sdp_direction_t defaultVideoPreference,
                                                                     VideoPolicyEnum::VideoPolicy videoPolicy) {
  return std::make_shared<deskphone::CC_DPService>(mediaProvider, defaultVideoPreference, videoPolicy);
}

std::shared_ptr<DefaultMediaProvider> StandInServiceFactory::createDefaultMediaProvider(
    std::shared_ptr<EventQueue> eventQueue) {
  return DefaultMediaProvider::create(std::move(eventQueue));
}

}  // namespace ecc
}  // namespace nuv
