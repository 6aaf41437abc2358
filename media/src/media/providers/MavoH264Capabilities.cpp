// The H.264 limits this side can send and receive, by the machine's performance score, and the
// score itself (the engine's CPU score: -1 until the host stores one).

#include "media/mavo/src/main/Engine.h"
#include "media/src/media/contract/H264VideoParametersImpl.h"
#include "media/src/media/providers/MavoVideoProvider.h"
#include "media/src/media/providers/ProviderLog.h"

namespace nuv {
namespace ecc {

using namespace providerlog;
using namespace NUV::media::rtp;

namespace {

// A presentation's frames may be as large as its macroblock rate allows at this many frames per
// second, up to kPresentationMaxFs.
constexpr uint32_t kPresentationFps = 5;
constexpr uint32_t kPresentationMbpsThreshold = 20000;
constexpr uint32_t kPresentationMaxFs = 4000;

}  // namespace

std::shared_ptr<H264VideoParameters> MavoVideoProvider::getTxMaxH264Capabilities(VideoStreamTypeEnum::VideoStreamType type) {
  auto parameters = std::make_shared<H264VideoParametersImpl>();
  MAVOError error(MAVO_NO_ERROR);
  SharedPtr<H264AVCCodec> codec = H264AVCCodec::create(&error);
  if (codec == SharedPtr<H264AVCCodec>() || isSet(error)) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Failed to create H264 codec.");
    if (isSet(error)) MODEL_LOG(ecc(), NUVLogLevel_Error, "Error creating codec: " << error.getString());
    return nullptr;
  }
  parameters->setPacketizationMode(1);
  parameters->setMaxRcmdNaluSize(32000);
  parameters->setLevel(static_cast<H264::LevelType>(codec->getMaxLevel()));
  parameters->setMaxMbps(codec->getMaxMbps());
  parameters->setMaxFs(codec->getMaxFs());
  parameters->setMaxBr(codec->getMaxBr());
  if (type == VideoStreamTypeEnum::Presentation) {
    const uint32_t mbps = parameters->getMaxMbpsUnnormalisedValue();
    parameters->setMaxFs(mbps < kPresentationMbpsThreshold ? mbps / kPresentationFps : kPresentationMaxFs);
  }
  MODEL_LOG(ecc(), NUVLogLevel_Info,
            "Codec for " << VideoStreamTypeEnum::toString(type) << " is " << parameters->toString());
  return parameters;
}

std::shared_ptr<H264VideoParameters> MavoVideoProvider::getRxMaxH264Capabilities(VideoStreamTypeEnum::VideoStreamType type) {
  return getTxMaxH264Capabilities(type);
}

int MavoVideoProvider::getPerformanceScore() const { return Engine::getCPUScore(); }

void MavoVideoProvider::setPerformanceScore(int score) {
  if (score < -1) score = -1;
  MODEL_LOG(termVideo(), NUVLogLevel_Info, "Setting Score to" << score);
  MAVOError error(MAVO_NO_ERROR);
  Engine::setCPUScore(score, &error);
  if (isSet(error)) MODEL_LOG(ecc(), NUVLogLevel_Error, "Error setting performance score " << error.getString());
}

int MavoVideoProvider::calculatePerformanceScore() const { return Engine::benchmarkCPUScore(); }

}  // namespace ecc
}  // namespace nuv
