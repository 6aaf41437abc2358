/*
 * Derives the system receive limit from the H.264 capabilities of the provider's video
 * termination. Where a step of that chain yields null, the answer is the unset bandwidth.
 */
#include "media/src/media/model/MediaBinding.h"

#include "media/src/media/contract/H264VideoParameters.h"
#include "media/src/media/contract/MediaProvider.h"
#include "media/src/media/contract/VideoTermination.h"

namespace nuv {
namespace ecc {

Units<int, -1> MediaBinding::getSystemMaxBandwidth() {
  if (provider_ == nullptr) return Units<int, -1>();
  VideoTermination* video = provider_->getVideoTermination();
  if (video == nullptr) return Units<int, -1>();
  std::shared_ptr<H264VideoParameters> capabilities =
      video->getRxMaxH264Capabilities(VideoStreamTypeEnum::Video);
  if (!capabilities) return Units<int, -1>();
  // kbit/s; an all-ones value is the -1 of "none".
  const int maxBrKbps = static_cast<int>(capabilities->getMaxBrUnnormalisedValue());
  if (maxBrKbps == -1) return Units<int, -1>();
  // Going back through unsigned makes figures above INT_MAX saturate instead of turning negative:
  // 3000000000 gives INT_MAX.
  return kbpsToBps(static_cast<unsigned>(maxBrKbps));
}

}  // namespace ecc
}  // namespace nuv
