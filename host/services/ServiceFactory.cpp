/*
 * Chooses the concrete softphone, desk-phone and media classes behind the call-control factory
 * interface, so that callers work with base-class pointers. The factory has no state of its own:
 * arguments are passed straight through, and the caller receives the result without a reference
 * being kept here. Building a service does not start it.
 */
#include "host/services/ServiceFactory.h"

#include <utility>

#include "deskphonewrapper/DPService.h"
#include "media/src/media/contract/DefaultMediaProvider.h"
#include "softphonewrapper/CC_TOVAKService.h"

namespace nuv {
namespace ecc {

std::shared_ptr<CC_TOVAKService> ServiceFactory::createTOVAKService(
    MediaProvider* mediaProvider, std::shared_ptr<BfcpManager> bfcpManager, cc_sdp_direction_t defaultVideoPreference,
    VideoPolicyEnum::VideoPolicy videoPolicy, bool flowGridEnabled, const std::string& flowGridClientName,
    const std::string& flowGridClientVersion, const std::string& macAddress) {
  // The softphone:: prefix picks the implementation; the unprefixed name in the return type is the
  // base it converts to. mediaProvider is passed on unchecked, so null reaches the constructor.
  return std::make_shared<softphone::CC_TOVAKService>(mediaProvider, std::move(bfcpManager), defaultVideoPreference,
                                                      videoPolicy, flowGridEnabled, flowGridClientName,
                                                      flowGridClientVersion, macAddress);
}

std::shared_ptr<CC_DPService> ServiceFactory::createDPService(MediaProvider* mediaProvider,
                                                              cc_sdp_direction_t defaultVideoPreference,
                                                              VideoPolicyEnum::VideoPolicy videoPolicy) {
  return std::make_shared<deskphone::CC_DPService>(mediaProvider, defaultVideoPreference, videoPolicy);
}

std::shared_ptr<DefaultMediaProvider> ServiceFactory::createDefaultMediaProvider(std::shared_ptr<EventQueue> eventQueue) {
  return DefaultMediaProvider::create(std::move(eventQueue));
}

}  // namespace ecc
}  // namespace nuv
