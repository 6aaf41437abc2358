// The media policy of call control and the host's media handles: every value is kept in the
// manager's own media configuration (so the next service starts from it) and, where the
// policy applies at once, written into the running service's configuration too.
//
// Bandwidths cross this interface in kbit/s and are kept in bit/s, -1 meaning unset. Port
// range bounds of 0 mean "the device configuration's range".

#include <algorithm>
#include <sstream>

#include "callcontrol/src/callcontrol/CC_DPService.h"
#include "callcontrol/src/callcontrol/CC_TOVAKService.h"
#include "callcontrol/src/callcontrol/CallControlManagerImpl.h"
#include "callcontrol/src/callcontrol/ManagerLog.h"
#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "callcontrol/src/utilities/MediaListPrinters.h"
#include "media/src/media/contract/AudioControlWrap.h"
#include "media/src/media/contract/AudioTermination.h"
#include "media/src/media/contract/DefaultMediaProvider.h"
#include "media/src/media/contract/VideoTermination.h"
#include "media/src/media/model/PresentationControlWrapper.h"
#include "media/src/media/model/RingerWrapper.h"
#include "media/src/media/model/VideoControlWrapper.h"

namespace nuv {
namespace ecc {

using namespace managerlog;

namespace {

constexpr int kMinBandwidthKbps = 32;
constexpr int kMaxBandwidthKbps = 32256;
// Longest Flowgrid client model or version the network accepts.
constexpr size_t kMaxFlowgridClientLength = 18;

template <typename T>
std::string printed(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string directionName(cc_sdp_direction_t direction) {
  const char* name = sdp_direction_getname(direction);
  return name != nullptr ? name : "";
}

// A port range in the order low, high, with an even low bound (RTP on even ports, RTCP on the
// odd one above); 16-bit arithmetic, so 65535 becomes 0.
std::pair<unsigned short, unsigned short> normalisedRange(unsigned short start, unsigned short end) {
  const unsigned short high = std::max(start, end);
  unsigned short low = std::min(start, end);
  if (low & 1u) low = static_cast<unsigned short>(low + 1);
  return std::make_pair(low, high);
}

// Both bounds set but room for one port pair at most (a low bound above the high one too).
bool tooSmall(const std::pair<unsigned short, unsigned short>& range) {
  return range.first != 0 && range.second != 0 &&
         static_cast<int>(range.second) - static_cast<int>(range.first) <= 1;
}

}  // namespace

// ---- Media handles ----

std::shared_ptr<Ringer> CallControlManagerImpl::getRinger() {
  NUV_LOG(api(), NUVLogLevel_Info, "getRinger()");
  std::lock_guard<std::mutex> lock(stateMutex_);
  return ringer_;
}

std::shared_ptr<AudioControl> CallControlManagerImpl::getAudioControl() {
  NUV_LOG(api(), NUVLogLevel_Info, "getAudioControl()");
  std::lock_guard<std::mutex> lock(stateMutex_);
  return audioControl_;
}

std::shared_ptr<VideoControl> CallControlManagerImpl::getVideoControl() {
  NUV_LOG(api(), NUVLogLevel_Info, "getVideoControl()");
  std::lock_guard<std::mutex> lock(stateMutex_);
  return videoControl_;
}

std::shared_ptr<PresentationControl> CallControlManagerImpl::getPresentationControl() {
  NUV_LOG(api(), NUVLogLevel_Info, "getPresentationControl()");
  std::lock_guard<std::mutex> lock(stateMutex_);
  return presentationControl_;
}

std::vector<MediaCodec::MediaCodecType> CallControlManagerImpl::getSupportedMediaCodecs() {
  NUV_LOG(api(), NUVLogLevel_Info, "getSupportedMediaCodecs");
  MediaProvider* provider;
  std::shared_ptr<DefaultMediaProvider> keepAlive;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    provider = mediaProvider_;
    keepAlive = defaultMediaProvider_;
  }
  std::vector<MediaCodec::MediaCodecType> supported;
  if (provider != nullptr) {
    if (AudioTermination* audio = provider->getAudioTermination()) {
      const std::vector<MediaCodec::MediaCodecType> codecs = audio->getCodecList();
      supported.insert(supported.end(), codecs.begin(), codecs.end());
    }
    if (VideoTermination* video = provider->getVideoTermination()) {
      const std::vector<MediaCodec::MediaCodecType> codecs = video->getCodecList();
      supported.insert(supported.end(), codecs.begin(), codecs.end());
    }
  }
  NUV_LOG(api(), NUVLogLevel_Info, "getSupportedMediaCodecs: supported=" + printed(supported));
  return supported;
}

bool CallControlManagerImpl::setDefaultVolume(int volume) {
  MediaProvider* provider;
  std::shared_ptr<DefaultMediaProvider> keepAlive;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    provider = mediaProvider_;
    keepAlive = defaultMediaProvider_;
  }
  AudioTermination* audio = provider != nullptr ? provider->getAudioTermination() : nullptr;
  return audio != nullptr ? audio->setDefaultVolume(volume) : false;
}

int CallControlManagerImpl::getDefaultVolume() {
  MediaProvider* provider;
  std::shared_ptr<DefaultMediaProvider> keepAlive;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    provider = mediaProvider_;
    keepAlive = defaultMediaProvider_;
  }
  AudioTermination* audio = provider != nullptr ? provider->getAudioTermination() : nullptr;
  return audio != nullptr ? audio->getDefaultVolume() : 0;
}

bool CallControlManagerImpl::setPcmPlayer(std::shared_ptr<nuv::qdm::PcmPlayer> player) {
  NUV_LOG(module(), NUVLogLevel_Info, "setPcmPlayer(" + pointerText(player.get()) + ")");
  if (connectionStatus_ != ConnectionStatusEnum::eIdle) {
    NUV_LOG(module(), NUVLogLevel_Error, "Cannot set PcmPlayer - connection status not idle, so player may be in use!");
    return false;
  }
  MediaProvider* provider;
  std::shared_ptr<DefaultMediaProvider> defaultProvider;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    provider = mediaProvider_;
    defaultProvider = defaultMediaProvider_;
  }
  if (provider != nullptr && provider != defaultProvider.get()) {
    NUV_LOG(module(), NUVLogLevel_Error, "Cannot set pcmPlayer - custom media provider is used.");
    return false;
  }
  if (!defaultProvider) return false;
  defaultProvider->setPcmPlayer(player);
  return true;
}

// ---- Codecs, resolutions, aspect ratio, H.264 ----

void CallControlManagerImpl::setMediaCodecWhitelist(const std::vector<MediaCodec::MediaCodecType>& list) {
  NUV_LOG(api(), NUVLogLevel_Info, "setMediaCodecWhitelist (" + printed(list) + ")");
  std::shared_ptr<CC_TOVAKService> soft;
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    MediaConfiguration::setMediaCodecWhitelist(list);
    soft = tovakService_;
    desk = dpService_;
  }
  if (soft) soft->getMediaConfiguration().setMediaCodecWhitelist(list);
  if (desk) desk->getMediaConfiguration().setMediaCodecWhitelist(list);
}

std::vector<MediaCodec::MediaCodecType> CallControlManagerImpl::getMediaCodecWhitelist() {
  NUV_LOG(api(), NUVLogLevel_Info, "getMediaCodecWhitelist");
  std::vector<MediaCodec::MediaCodecType> list;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    list = MediaConfiguration::getMediaCodecWhitelist();
  }
  NUV_LOG(api(), NUVLogLevel_Info, "getMediaCodecWhitelist: whitelist=" + printed(list));
  return list;
}

bool CallControlManagerImpl::setTxResolutionWhitelistMain(const std::vector<Resolution>& whitelist) {
  NUV_LOG(api(), NUVLogLevel_Info, "setTxResolutionWhitelistMain whitelist=" + printed(whitelist));
  std::shared_ptr<CC_TOVAKService> soft;
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    MediaConfiguration::setTxResolutionWhitelistMain(whitelist);
    soft = tovakService_;
    desk = dpService_;
  }
  if (soft) soft->getMediaConfiguration().setTxResolutionWhitelistMain(whitelist);
  if (desk) desk->getMediaConfiguration().setTxResolutionWhitelistMain(whitelist);
  return true;
}

void CallControlManagerImpl::setTxResolutionWhitelistMain(const Resolution& resolution) {
  setTxResolutionWhitelistMain(std::vector<Resolution>{resolution});
}

void CallControlManagerImpl::clearTxResolutionWhitelistMain() {
  NUV_LOG(api(), NUVLogLevel_Info, "clearTxResolutionWhitelistMain");
  std::shared_ptr<CC_TOVAKService> soft;
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    MediaConfiguration::clearTxResolutionWhitelistMain();
    soft = tovakService_;
    desk = dpService_;
  }
  if (soft) soft->getMediaConfiguration().clearTxResolutionWhitelistMain();
  if (desk) desk->getMediaConfiguration().clearTxResolutionWhitelistMain();
}

bool CallControlManagerImpl::setTxResolutionWhitelistPresentation(const std::vector<Resolution>& whitelist) {
  NUV_LOG(api(), NUVLogLevel_Info, "setTxResolutionWhitelistPresentation whitelist=" + printed(whitelist));
  std::shared_ptr<CC_TOVAKService> soft;
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    MediaConfiguration::setTxResolutionWhitelistPresentation(whitelist);
    soft = tovakService_;
    desk = dpService_;
  }
  if (soft) soft->getMediaConfiguration().setTxResolutionWhitelistPresentation(whitelist);
  if (desk) desk->getMediaConfiguration().setTxResolutionWhitelistPresentation(whitelist);
  return true;
}

void CallControlManagerImpl::setTxResolutionWhitelistPresentation(const Resolution& resolution) {
  setTxResolutionWhitelistPresentation(std::vector<Resolution>{resolution});
}

void CallControlManagerImpl::clearTxResolutionWhitelistPresentation() {
  NUV_LOG(api(), NUVLogLevel_Info, "clearTxResolutionWhitelistPresentation");
  std::shared_ptr<CC_TOVAKService> soft;
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    MediaConfiguration::clearTxResolutionWhitelistPresentation();
    soft = tovakService_;
    desk = dpService_;
  }
  if (soft) soft->getMediaConfiguration().clearTxResolutionWhitelistPresentation();
  if (desk) desk->getMediaConfiguration().clearTxResolutionWhitelistPresentation();
}

bool CallControlManagerImpl::setPreferredAspectRatio(unsigned width, unsigned height) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "setPreferredAspectRatio aspectX=" + std::to_string(width) + " aspectY=" + std::to_string(height));
  std::shared_ptr<CC_TOVAKService> soft;
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    MediaConfiguration::setPreferredAspectRatio(width, height);
    soft = tovakService_;
    desk = dpService_;
  }
  if (soft)
    soft->getMediaConfiguration().setPreferredAspectRatio(width, height);
  else if (desk)
    desk->getMediaConfiguration().setPreferredAspectRatio(width, height);
  return true;
}

bool CallControlManagerImpl::setRxMaxH264Codec(VideoStreamTypeEnum::VideoStreamType type,
                                               H264::LevelType level, unsigned maxFs,
                                               unsigned maxMbps, unsigned maxBr,
                                               int packetizationMode, int maxRcmdNaluSize) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "setRxMaxH264Codec type=" + VideoStreamTypeEnum::toString(type) + " level=" + H264::toString(level) +
              " max_fs=" + std::to_string(maxFs) + " max_mbps=" + std::to_string(maxMbps) +
              " max_br=" + std::to_string(maxBr) + " packetization_mode=" + std::to_string(packetizationMode) +
              " max_rcmd_nalu_size=" + std::to_string(maxRcmdNaluSize));
  std::shared_ptr<CC_TOVAKService> soft;
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    const std::pair<bool, bool> key(true, type != VideoStreamTypeEnum::Video);
    if (MediaConfiguration::setRxMaxH264Codec(type, level, maxFs, maxMbps, maxBr, packetizationMode,
                                              maxRcmdNaluSize)) {
      if (level == 0)
        h264Limits_.erase(key);
      else
        h264Limits_[key] = H264Limit{type, level, maxFs, maxMbps, maxBr, packetizationMode, maxRcmdNaluSize};
    }
    soft = tovakService_;
    desk = dpService_;
  }
  if (soft)
    return soft->getMediaConfiguration().setRxMaxH264Codec(type, level, maxFs, maxMbps, maxBr,
                                                           packetizationMode, maxRcmdNaluSize);
  if (desk)
    return desk->getMediaConfiguration().setRxMaxH264Codec(type, level, maxFs, maxMbps, maxBr,
                                                           packetizationMode, maxRcmdNaluSize);
  return true;
}

bool CallControlManagerImpl::setTxMaxH264Codec(VideoStreamTypeEnum::VideoStreamType type,
                                               H264::LevelType level, unsigned maxFs,
                                               unsigned maxMbps, unsigned maxBr,
                                               int packetizationMode, int maxRcmdNaluSize) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "setTxMaxH264Codec type=" + VideoStreamTypeEnum::toString(type) + " level=" + H264::toString(level) +
              " max_fs=" + std::to_string(maxFs) + " max_mbps=" + std::to_string(maxMbps) +
              " max_br=" + std::to_string(maxBr) + " packetization_mode=" + std::to_string(packetizationMode) +
              " max_rcmd_nalu_size=" + std::to_string(maxRcmdNaluSize));
  std::shared_ptr<CC_TOVAKService> soft;
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    const std::pair<bool, bool> key(false, type != VideoStreamTypeEnum::Video);
    if (MediaConfiguration::setTxMaxH264Codec(type, level, maxFs, maxMbps, maxBr, packetizationMode,
                                              maxRcmdNaluSize)) {
      if (level == 0)
        h264Limits_.erase(key);
      else
        h264Limits_[key] = H264Limit{type, level, maxFs, maxMbps, maxBr, packetizationMode, maxRcmdNaluSize};
    }
    soft = tovakService_;
    desk = dpService_;
  }
  if (soft)
    return soft->getMediaConfiguration().setTxMaxH264Codec(type, level, maxFs, maxMbps, maxBr,
                                                           packetizationMode, maxRcmdNaluSize);
  if (desk)
    return desk->getMediaConfiguration().setTxMaxH264Codec(type, level, maxFs, maxMbps, maxBr,
                                                           packetizationMode, maxRcmdNaluSize);
  return true;
}

// ---- Bandwidths ----

bool CallControlManagerImpl::setDefaultTxMaxBandwidthKbps(int kbps) {
  NUV_LOG(api(), NUVLogLevel_Info, "setDefaultTxMaxBandwidthKbps maxBandwidthInKbps=" + std::to_string(kbps));
  if (kbps != -1 && (kbps < kMinBandwidthKbps || kbps > kMaxBandwidthKbps)) {
    NUV_LOG(api(), NUVLogLevel_Error,
            "Bandwidh is out of valid range " + std::to_string(kMinBandwidthKbps) + ".." +
                std::to_string(kMaxBandwidthKbps) + ", or -1 to unset: maxBandwidthInKbps=" + std::to_string(kbps));
    return false;
  }
  const Units<int, -1> value = kbps == -1 ? Units<int, -1>() : Units<int, -1>(kbps * 1000);
  std::shared_ptr<CC_TOVAKService> soft;
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    MediaConfiguration::setDefaultTxMaxBandwidth(value);
    soft = tovakService_;
    desk = dpService_;
  }
  if (soft)
    soft->setDefaultTxMaxBandwidth(value);
  else if (desk)
    desk->getMediaConfiguration().setDefaultTxMaxBandwidth(value);
  return true;
}

bool CallControlManagerImpl::setDefaultRxMaxBandwidthKbps(int kbps) {
  NUV_LOG(api(), NUVLogLevel_Info, "setDefaultRxMaxBandwidthKbps maxBandwidthInKbps=" + std::to_string(kbps));
  if (kbps != -1 && (kbps < kMinBandwidthKbps || kbps > kMaxBandwidthKbps)) {
    NUV_LOG(api(), NUVLogLevel_Error,
            "Bandwidh is out of valid range " + std::to_string(kMinBandwidthKbps) + ".." +
                std::to_string(kMaxBandwidthKbps) + ", or -1 to unset: maxBandwidthInKbps=" + std::to_string(kbps));
    return false;
  }
  const Units<int, -1> value = kbps == -1 ? Units<int, -1>() : Units<int, -1>(kbps * 1000);
  std::shared_ptr<CC_TOVAKService> soft;
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    MediaConfiguration::setDefaultRxMaxBandwidth(value);
    soft = tovakService_;
    desk = dpService_;
  }
  if (soft)
    soft->setDefaultRxMaxBandwidth(value);
  else if (desk)
    desk->getMediaConfiguration().setDefaultRxMaxBandwidth(value);
  return true;
}

int CallControlManagerImpl::getDefaultTxMaxBandwidthKbps() {
  std::lock_guard<std::mutex> lock(stateMutex_);
  const Units<int, -1> value = MediaConfiguration::getDefaultTxMaxBandwidth();
  return value.isSet() ? value.value() / 1000 : -1;
}

int CallControlManagerImpl::getDefaultRxMaxBandwidthKbps() {
  std::lock_guard<std::mutex> lock(stateMutex_);
  const Units<int, -1> value = MediaConfiguration::getDefaultRxMaxBandwidth();
  return value.isSet() ? value.value() / 1000 : -1;
}

// ---- Flowgrid, DSCP, adaptation ----

bool CallControlManagerImpl::setFlowgridEnabled(bool enabled) {
  NUV_LOG(api(), NUVLogLevel_Info, std::string("setFlowgridEnabled=\"") + flag01(enabled) + "\"");
  std::lock_guard<std::mutex> lock(stateMutex_);
  MediaConfiguration::setFlowGridEnabled(enabled);
  return true;
}

bool CallControlManagerImpl::setFlowgridClientVersion(const std::string& version) {
  NUV_LOG(api(), NUVLogLevel_Info, "setFlowgridClientVersion=\"" + version + "\"");
  if (version.empty() || version.size() > kMaxFlowgridClientLength) {
    NUV_LOG(module(), NUVLogLevel_Error,
            "Failed to set Flowgrid Client version to \"" + version + "\", invalid length");
    return false;
  }
  std::lock_guard<std::mutex> lock(stateMutex_);
  MediaConfiguration::setFlowGridClient(getFlowGridClientModel(), version);
  return true;
}

bool CallControlManagerImpl::setFlowgridClientModel(const std::string& model) {
  NUV_LOG(api(), NUVLogLevel_Info, "setFlowgridClientModel=\"" + model + "\"");
  if (model.empty() || model.size() > kMaxFlowgridClientLength) {
    NUV_LOG(module(), NUVLogLevel_Error,
            "Failed to set Flowgrid Client model to \"" + model + "\", invalid length");
    return false;
  }
  std::lock_guard<std::mutex> lock(stateMutex_);
  MediaConfiguration::setFlowGridClient(model, getFlowGridClientVersion());
  return true;
}

void CallControlManagerImpl::setDscpEnabled(bool enabled) {
  NUV_LOG(api(), NUVLogLevel_Info, std::string("setDscpEnabled (enableDSCPMarking=") + trueFalse(enabled) + ")");
  std::shared_ptr<CC_TOVAKService> soft;
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    MediaConfiguration::setDscpEnabled(enabled);
    soft = tovakService_;
    desk = dpService_;
  }
  if (soft) soft->getMediaConfiguration().setDscpEnabled(enabled);
  if (desk) desk->getMediaConfiguration().setDscpEnabled(enabled);
}

void CallControlManagerImpl::setFastNetworkAdaptationPolicy(bool enabled, int bandwidthKbps) {
  NUV_LOG(api(), NUVLogLevel_Info,
          std::string("setFastNetworkAdaptationPolicy ") + flag01(enabled) + " kbps=" + std::to_string(bandwidthKbps));
  const Units<int, -1> bandwidth = kbpsToBps(bandwidthKbps);
  std::shared_ptr<CC_TOVAKService> soft;
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    MediaConfiguration::setFastNetworkAdaptationPolicy(enabled, bandwidth);
    soft = tovakService_;
    desk = dpService_;
  }
  if (soft) soft->getMediaConfiguration().setFastNetworkAdaptationPolicy(enabled, bandwidth);
  if (desk) desk->getMediaConfiguration().setFastNetworkAdaptationPolicy(enabled, bandwidth);
}

// ---- Port ranges ----

bool CallControlManagerImpl::setVideoCallPortRange(unsigned short first, unsigned short last) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "setVideoCallPortRange " + std::to_string(first) + " .. " + std::to_string(last));
  return setVideoCallPortRange(first, last, first, last);
}

bool CallControlManagerImpl::setVideoCallPortRange(unsigned short videoFirst, unsigned short videoLast,
                                                   unsigned short audioFirst, unsigned short audioLast) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "setVideoCallPortRange video = " + std::to_string(videoFirst) + " .. " + std::to_string(videoLast) +
              " audio = " + std::to_string(audioFirst) + " .. " + std::to_string(audioLast));
  std::pair<unsigned short, unsigned short> video = normalisedRange(videoFirst, videoLast);
  if (tooSmall(video)) {
    NUV_LOG(module(), NUVLogLevel_Error,
            "Video Call - Video Media Range not large enough " + std::to_string(videoFirst) + " .. " +
                std::to_string(videoLast));
    return false;
  }
  std::pair<unsigned short, unsigned short> audio = normalisedRange(audioFirst, audioLast);
  if (tooSmall(audio)) {
    NUV_LOG(module(), NUVLogLevel_Error,
            "Video Call - Audio Media Range not large enough " + std::to_string(audioFirst) + " .. " +
                std::to_string(audioLast));
    return false;
  }
  if (video.first == 0 || video.second == 0 || audio.first == 0 || audio.second == 0) {
    NUV_LOG(module(), NUVLogLevel_Info,
            "Resetting the Override values to 0 -> Using Video Call Port Range from the Phone config");
    video = audio = std::make_pair(0, 0);
  }
  std::shared_ptr<CC_TOVAKService> soft;
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    MediaConfiguration::setVideoCallPortRange(video.first, video.second, audio.first, audio.second);
    soft = tovakService_;
    desk = dpService_;
  }
  bool result = true;
  if (soft) result = soft->setVideoCallPortRange(video.first, video.second, audio.first, audio.second);
  if (desk)
    desk->getMediaConfiguration().setVideoCallPortRange(video.first, video.second, audio.first, audio.second);
  return result;
}

bool CallControlManagerImpl::setAudioCallPortRange(unsigned short first, unsigned short last) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "setAudioCallPortRange " + std::to_string(first) + " .. " + std::to_string(last));
  std::pair<unsigned short, unsigned short> range = normalisedRange(first, last);
  if (tooSmall(range)) {
    NUV_LOG(module(), NUVLogLevel_Error,
            "Range not large enough " + std::to_string(first) + " .. " + std::to_string(last));
    return false;
  }
  if (range.first == 0 || range.second == 0) {
    NUV_LOG(module(), NUVLogLevel_Info,
            "Resetting the Override values to 0 -> Using Audio Call Port Range from the Phone config");
    range = std::make_pair(0, 0);
  }
  std::shared_ptr<CC_TOVAKService> soft;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    MediaConfiguration::setAudioCallPortRange(range.first, range.second);
    soft = tovakService_;
  }
  return soft ? soft->setAudioCallPortRange(range.first, range.second) : true;
}

void CallControlManagerImpl::setMoveAudioPortOnVideoCallPolicy(bool move) {
  NUV_LOG(api(), NUVLogLevel_Info, std::string("setMoveAudioPortOnVideoCallPolicy ") + flag01(move));
  std::shared_ptr<CC_TOVAKService> soft;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    MediaConfiguration::setMoveAudioPortOnVideoCallPolicy(move);
    soft = tovakService_;
  }
  if (soft) soft->getMediaConfiguration().setMoveAudioPortOnVideoCallPolicy(move);
}

// ---- Presentation, video direction, video policies ----

bool CallControlManagerImpl::setPresentationPreference(bool enabled) {
  NUV_LOG(api(), NUVLogLevel_Info,
          std::string("setPresentationPreference(supported=") + trueFalse(enabled) + ")");
  std::lock_guard<std::mutex> lock(stateMutex_);
  if (enabled && defaultVideoPreference_ == CC_SDP_DIRECTION_INACTIVE) {
    NUV_LOG(module(), NUVLogLevel_Error,
            "Enabling Presentation (BFCP) is not supported with a default video preference set to "
            "CC_SDP_DIRECTION_INACTIVE.");
    return false;
  }
  if (connectionStatus_ != ConnectionStatusEnum::eIdle) {
    NUV_LOG(module(), NUVLogLevel_Error, "Presentation preference can only be set when ConnectionStatus == eIdle.");
    return false;
  }
  presentationEnabled_ = enabled;
  return true;
}

bool CallControlManagerImpl::setDefaultVideoPreference(cc_sdp_direction_t direction) {
  const std::string name = directionName(direction);
  NUV_LOG(api(), NUVLogLevel_Info, "setDefaultVideoPreference(" + name + ")");
  if (direction == CC_SDP_DIRECTION_SENDONLY || direction == CC_SDP_DIRECTION_NO_PREFERENCE) {
    NUV_LOG(module(), NUVLogLevel_Error, "Setting default video preference to " + name + " is not supported.");
    return false;
  }
  std::shared_ptr<CC_TOVAKService> soft;
  std::shared_ptr<CC_DPService> desk;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (direction == CC_SDP_DIRECTION_INACTIVE && presentationEnabled_) {
      NUV_LOG(module(), NUVLogLevel_Error,
              "Setting default video preference to " + name + " is not supported with BFCP support enabled.");
      return false;
    }
    defaultVideoPreference_ = direction;
    soft = tovakService_;
    desk = dpService_;
  }
  if (soft)
    soft->setDefaultVideoPreference(direction);
  else if (desk)
    desk->setDefaultVideoPreference(direction);
  return true;
}

bool CallControlManagerImpl::setVideoPolicy(CallControlModeEnum::CallControlMode mode,
                                            VideoPolicyEnum::VideoPolicy policy) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "setVideoPolicy(mode = " + CallControlModeEnum::toString(mode) +
              ", policy=" + VideoPolicyEnum::toString(policy) + ")");
  std::lock_guard<std::mutex> lock(stateMutex_);
  if (mode == CallControlModeEnum::eNoMode) {
    videoPolicies_[CallControlModeEnum::eSoftPhone] = policy;
    videoPolicies_[CallControlModeEnum::eDeskPhone] = policy;
    videoPolicies_[CallControlModeEnum::eZarvo] = policy;
  } else {
    videoPolicies_[mode] = policy;
  }
  return true;
}

}  // namespace ecc
}  // namespace nuv
