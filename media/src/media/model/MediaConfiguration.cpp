/*
 * Holds the client-wide media settings (client identity, port ranges, network adaptation, aspect
 * ratio, codec and resolution whitelists, H.264 limits) and answers questions about them. Setters
 * store values, and the query methods combine what is stored with the codecs or H.264 parameters
 * handed in. Send resolutions come from an application whitelist if one is set, otherwise from
 * fixed tables chosen by the far end's max-fs and level. H.264 limits are kept per direction and
 * per kind of video, and getLimitedH264Codec merges the matching one with an offer into a new
 * object, leaving both inputs unchanged.
 */
#include "media/src/media/model/MediaConfiguration.h"

#include <algorithm>

#include "callcontrol/src/utilities/MediaListPrinters.h"
#include "media/src/media/contract/H264VideoParametersImpl.h"
#include "media/src/media/model/ModelLog.h"

namespace nuv {
namespace ecc {

using modellog::ecc;

namespace {

// Send resolutions assumed for a far end that names no list of its own, by what its H.264
// level says about it.
const ResolutionData kLowEnd[] = {{176, 144}, {352, 288}};
// All entries are 4:3. The largest, 704x528, is 44 by 33 macroblocks, so 1452, which fits the
// 1620-macroblock frame limit of H.264 levels 2.2 and 3.
const ResolutionData kMidRangeFirst[] = {{160, 120}, {320, 240}, {640, 480}, {704, 528}};
// Differs from the first mid-range table only in its smallest entry, 128x96 instead of 160x120.
const ResolutionData kMidRangeSecond[] = {{128, 96}, {320, 240}, {640, 480}, {704, 528}};
const ResolutionData kHighEnd[] = {{1280, 720}, {1024, 576}, {640, 360},
                                   {512, 288},  {320, 180},  {256, 144}};
// The largest entry, 1024x768, is 64 by 48 macroblocks, so 3072, within level 3.1's limit of 3600.
const ResolutionData kPresentationLevel31[] = {{1024, 768}, {1024, 576}, {800, 600}, {640, 480}};
// The top entry, 1920x1080, needs 120 by 68 macroblocks, so 8160, which is beyond level 3.1; that
// is why such far ends get the shorter table above.
const ResolutionData kPresentationFull[] = {
    {1920, 1080}, {1680, 1050}, {1600, 900}, {1440, 900}, {1280, 1024}, {1280, 800},
    {1280, 720},  {1152, 864},  {1024, 768}, {1024, 600}, {800, 600},   {640, 480}};

// Builds a fresh vector from one of the tables, keeping its order. The array is taken by reference
// so that its length is deduced and std::begin and std::end work on it.
template <std::size_t N>
std::vector<Resolution> listOf(const ResolutionData (&table)[N]) {
  return std::vector<Resolution>(std::begin(table), std::end(table));
}

// The largest frame the level table knows (level 5.1); a larger max-fs is no level's mark.
constexpr unsigned kLargestMaxFs = 36864;

}  // namespace

void MediaConfiguration::setFlowGridClient(const std::string& model, const std::string& version) {
  flowGridClientModel_ = model;
  flowGridClientVersion_ = version;
}

bool MediaConfiguration::setAudioCallPortRange(unsigned short start, unsigned short end) {
  audioCallPorts_ = PortRange(start, end);
  return true;
}

// A video call has an audio range of its own, so the range from setAudioCallPortRange is left as
// it is.
bool MediaConfiguration::setVideoCallPortRange(unsigned short videoStart, unsigned short videoEnd,
                                               unsigned short audioStart,
                                               unsigned short audioEnd) {
  videoCallVideoPorts_ = PortRange(videoStart, videoEnd);
  videoCallAudioPorts_ = PortRange(audioStart, audioEnd);
  return true;
}

// The bandwidth is stored whether or not the policy is enabled; -1 is the Units value for none.
void MediaConfiguration::setFastNetworkAdaptationPolicy(bool enabled, Units<int, -1> bandwidth) {
  fastNetworkAdaptation_ = enabled;
  fastNetworkAdaptationBandwidth_ = bandwidth;
}

bool MediaConfiguration::setPreferredAspectRatio(unsigned x, unsigned y) {
  aspectRatio_ = std::make_pair(x, y);
  return true;
}

// --- codecs ----------------------------------------------------------------------------------

void MediaConfiguration::setMediaCodecWhitelist(
    const std::vector<MediaCodec::MediaCodecType>& codecs) {
  codecWhitelist_ = codecs;
}

std::vector<MediaCodec::MediaCodecType> MediaConfiguration::getMediaCodecWhitelist() const {
  return codecWhitelist_;
}

// An empty whitelist matches nothing, so it blocks every codec instead of allowing all.
bool MediaConfiguration::isInWhitelist(MediaCodec::MediaCodecType codec) const {
  return std::find(codecWhitelist_.begin(), codecWhitelist_.end(), codec) != codecWhitelist_.end();
}

// The result keeps the order and any duplicates of the input; the order of the whitelist has no
// influence. With input A, B, C and whitelist C, A the result is A, C.
std::vector<MediaCodec::MediaCodecType> MediaConfiguration::getFilteredCodecs(
    const std::vector<MediaCodec::MediaCodecType>& codecs) const {
  MODEL_LOG(ecc(), NUVLogLevel_Info,
            "getFilteredCodecs: codecs=" << codecs << " with whitelist=" << codecWhitelist_);
  std::vector<MediaCodec::MediaCodecType> filtered;
  for (MediaCodec::MediaCodecType codec : codecs) {
    if (isInWhitelist(codec)) {
      filtered.push_back(codec);
      MODEL_LOG(ecc(), NUVLogLevel_Debug,
                "Supporting whitelisted Codec: " << MediaCodec::toString(codec));
    } else {
      MODEL_LOG(ecc(), NUVLogLevel_Debug,
                "Dropping non-whitelisted Codec " << MediaCodec::toString(codec));
    }
  }
  return filtered;
}

// --- send resolutions ------------------------------------------------------------------------

void MediaConfiguration::setTxResolutionWhitelistMain(const std::vector<Resolution>& resolutions) {
  // Holding the list through a pointer separates "not set" (null) from "set but empty". An empty
  // list set here still overrides the tables until clearTxResolutionWhitelistMain resets the
  // pointer.
  mainWhitelist_ = std::make_shared<std::vector<Resolution> >(resolutions);
}

void MediaConfiguration::setTxResolutionWhitelistPresentation(
    const std::vector<Resolution>& resolutions) {
  presentationWhitelist_ = std::make_shared<std::vector<Resolution> >(resolutions);
}

void MediaConfiguration::clearTxResolutionWhitelistMain() { mainWhitelist_.reset(); }

void MediaConfiguration::clearTxResolutionWhitelistPresentation() {
  presentationWhitelist_.reset();
}

// Returns an empty list both when no whitelist is set and when an empty one is, so callers cannot
// tell the two apart from this result.
std::vector<Resolution> MediaConfiguration::getTxResolutionWhitelistMain() const {
  return mainWhitelist_ ? *mainWhitelist_ : std::vector<Resolution>();
}

std::vector<Resolution> MediaConfiguration::getTxResolutionWhitelistPresentation() const {
  return presentationWhitelist_ ? *presentationWhitelist_ : std::vector<Resolution>();
}

// Picks the main video list in a fixed order: the application's whitelist, then the far end's
// max-fs, then its level. A max-fs of 0 or above 36864 counts as not signalled and leaves the
// choice to the level. For example, level 2.2 with max-fs 1620 gives an empty list, while the same
// level with max-fs 0 gives the first mid-range table.
std::vector<Resolution> MediaConfiguration::getTxResolutionWhitelistMain(
    const H264VideoParameters& remote) const {
  if (mainWhitelist_) return *mainWhitelist_;
  const H264::LevelType level = remote.getLevel();
  const unsigned maxFs = remote.getMaxFs();
  if (maxFs != 0 && maxFs <= kLargestMaxFs) {
    // An empty result here means no restriction by resolution list, not that nothing may be sent.
    if (remote.isRemoteEndpointMavoBased() || level < H264::Level_3_1) {
      MODEL_LOG(ecc(), NUVLogLevel_Info,
                "Far end signals its own frame size (max-fs=" << maxFs
                    << "): no main video resolution whitelist");
      return {};
    }
    MODEL_LOG(ecc(), NUVLogLevel_Info,
              "Far end signals a large frame size (max-fs=" << maxFs
                  << "): using the high-end main video resolution whitelist");
    // Reached only with a usable max-fs from a far end at level 3.1 or higher that is not Mavo
    // based.
    return listOf(kHighEnd);
  }
  if (level <= H264::Level_2_1) {
    MODEL_LOG(ecc(), NUVLogLevel_Info,
              "Far end at level " << static_cast<int>(level)
                            << ": using the low-end main video resolution whitelist");
    return listOf(kLowEnd);
  }
  if (level == H264::Level_2_2) {
    MODEL_LOG(ecc(), NUVLogLevel_Info,
              "Far end at level " << static_cast<int>(level)
                            << ": using the first mid-range main video resolution whitelist");
    return listOf(kMidRangeFirst);
  }
  // The checks run from low to high, so only levels above 2.2 and up to 3.0 arrive here;
  // reordering them would change which table a level gets.
  if (level <= H264::Level_3_0) {
    MODEL_LOG(ecc(), NUVLogLevel_Info,
              "Far end at level " << static_cast<int>(level)
                            << ": using the second mid-range main video resolution whitelist");
    return listOf(kMidRangeSecond);
  }
  MODEL_LOG(ecc(), NUVLogLevel_Info,
            "Far end at level " << static_cast<int>(level)
                                << ": using the high-end main video resolution whitelist");
  return listOf(kHighEnd);
}

// Unlike the main video variant, this takes the Mavo verdict from the caller as well as reading
// the parity of max-fs. A max-fs of 0 is even, so it does not count as the mark.
std::vector<Resolution> MediaConfiguration::getTxResolutionWhitelistPresentation(
    const H264VideoParameters& remote, bool remoteIsMavoBased) const {
  if (presentationWhitelist_) return *presentationWhitelist_;
  // Endpoints on the same media engine mark themselves with an odd max-fs.
  if (remoteIsMavoBased || remote.getMaxFs() % 2 == 1) {
    MODEL_LOG(ecc(), NUVLogLevel_Info,
              "Far end taken to run the same media engine: no presentation resolution "
              "whitelist");
    return {};
  }
  if (remote.getLevel() == H264::Level_3_1) {
    MODEL_LOG(ecc(), NUVLogLevel_Info,
              "Far end taken to support level 3.1: using its presentation resolution whitelist");
    return listOf(kPresentationLevel31);
  }
  MODEL_LOG(ecc(), NUVLogLevel_Info,
            "Far end taken to be neither on the same media engine nor a level 3.1 endpoint: "
            "using the full presentation resolution whitelist");
  return listOf(kPresentationFull);
}

// --- H.264 limits ----------------------------------------------------------------------------

std::shared_ptr<H264VideoParameters> MediaConfiguration::getLimitedH264Codec(
    bool receive, VideoStreamTypeEnum::VideoStreamType type,
    const H264VideoParameters& offered) const {
  // Starts from a new object, so the caller may change the result without touching the stored
  // limit or the offer.
  auto result = std::make_shared<H264VideoParametersImpl>();
  // Every type other than Video shares the presentation limit, matching the key built in
  // setMaxH264Codec.
  auto found = h264Limits_.find(LimitKey(receive, type != VideoStreamTypeEnum::Video));
  // The level goes first: each limit setter normalises against the level already set.
  if (found == h264Limits_.end()) {
    result->setLevel(offered.getLevel());
    result->setMaxFs(offered.getMaxFs());
    result->setMaxMbps(offered.getMaxMbps());
    result->setMaxBr(offered.getMaxBr());
    result->setPacketizationMode(offered.getPacketizationMode());
    result->setMaxRcmdNaluSize(offered.getMaxRcmdNaluSize());
  } else {
    const H264VideoParameters& limit = *found->second;
    result->setLevel(std::min(offered.getLevel(), limit.getLevel()));
    // The minimum is taken over the raw values, and the setter then normalises it against the
    // lower of the two levels, set just before. With an offer at level 4.0 and a limit at 3.1, the
    // smaller max-fs is therefore judged by level 3.1.
    result->setMaxFs(std::min(offered.getMaxFsUnnormalisedValue(),
                              limit.getMaxFsUnnormalisedValue()));
    result->setMaxMbps(std::min(offered.getMaxMbpsUnnormalisedValue(),
                                limit.getMaxMbpsUnnormalisedValue()));
    result->setMaxBr(std::min(offered.getMaxBrUnnormalisedValue(),
                              limit.getMaxBrUnnormalisedValue()));
    // A limit of -1 means no restriction, so it must be tested first: as the smaller number it
    // would otherwise win the minimum. Offered 1 with limit 0 gives 0; offered 1 with limit -1
    // stays 1.
    result->setPacketizationMode(limit.getPacketizationMode() == -1
                                     ? offered.getPacketizationMode()
                                     : std::min(offered.getPacketizationMode(),
                                                limit.getPacketizationMode()));
    // Zero and negative limits both mean no restriction here, whereas for the packetization mode 0
    // is a real limit.
    result->setMaxRcmdNaluSize(limit.getMaxRcmdNaluSize() <= 0
                                   ? offered.getMaxRcmdNaluSize()
                                   : std::min(offered.getMaxRcmdNaluSize(),
                                              limit.getMaxRcmdNaluSize()));
  }
  // These values are never limited; they pass from the offer to the result whether or not a limit
  // was found.
  result->setBw(offered.getBw());
  result->setDscpTos(offered.getDscpTos());
  result->setDscpEnabled(offered.getDscpEnabled());
  result->setPayloadType(offered.getPayloadType());
  result->setCodecType(offered.getCodecType());
  result->setResolutionWhitelist(offered.getResolutionWhitelist());
  return result;
}

bool MediaConfiguration::setRxMaxH264Codec(VideoStreamTypeEnum::VideoStreamType type,
                                           H264::LevelType level, unsigned maxFs,
                                           unsigned maxMbps, unsigned maxBr,
                                           int packetizationMode, int maxRcmdNaluSize) {
  return setMaxH264Codec(true, type, level, maxFs, maxMbps, maxBr, packetizationMode,
                         maxRcmdNaluSize);
}

bool MediaConfiguration::setTxMaxH264Codec(VideoStreamTypeEnum::VideoStreamType type,
                                           H264::LevelType level, unsigned maxFs,
                                           unsigned maxMbps, unsigned maxBr,
                                           int packetizationMode, int maxRcmdNaluSize) {
  return setMaxH264Codec(false, type, level, maxFs, maxMbps, maxBr, packetizationMode,
                         maxRcmdNaluSize);
}

// Stores, replaces or erases the limit for one direction and kind of video. Level 0 erases and
// returns true even if nothing was stored. Otherwise the values are accepted only if the parameter
// object keeps them unchanged.
bool MediaConfiguration::setMaxH264Codec(bool receive, VideoStreamTypeEnum::VideoStreamType type,
                                         H264::LevelType level, unsigned maxFs, unsigned maxMbps,
                                         unsigned maxBr, int packetizationMode,
                                         int maxRcmdNaluSize) {
  const bool presentation = type != VideoStreamTypeEnum::Video;
  const LimitKey key(receive, presentation);
  if (level == 0) {
    MODEL_LOG(ecc(), NUVLogLevel_Info,
              (receive ? "Erasing limit for Rx codec for " : "Erasing limit for Tx codec for ")
                  << VideoStreamTypeEnum::toString(presentation ? VideoStreamTypeEnum::Presentation
                                                                : VideoStreamTypeEnum::Video));
    h264Limits_.erase(key);
    return true;
  }
  auto limit = std::make_shared<H264VideoParametersImpl>();
  // The level must come first here too, because the setters below normalise against it.
  limit->setLevel(level);
  limit->setMaxFs(maxFs);
  limit->setMaxMbps(maxMbps);
  limit->setMaxBr(maxBr);
  limit->setPacketizationMode(packetizationMode);
  limit->setMaxRcmdNaluSize(maxRcmdNaluSize);
  // Reading the values back is the validity test: a setter that had to adjust a value leaves a
  // different one behind. The packetization mode and NAL unit size are not part of this test.
  if (limit->getLevel() != level || limit->getMaxFs() != maxFs ||
      limit->getMaxMbps() != maxMbps || limit->getMaxBr() != maxBr) {
    MODEL_LOG(ecc(), NUVLogLevel_Error,
              "Invalid Codec: level = " << H264::toString(level) << " max_fs=" << maxFs
                                        << " max_mbps=" << maxMbps << " max_br=" << maxBr);
    // Returning before the map is touched leaves any earlier limit for this key in force.
    return false;
  }
  h264Limits_[key] = limit;
  return true;
}

}  // namespace ecc
}  // namespace nuv
