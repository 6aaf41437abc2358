#pragma once
// The media settings that the application gives call control, and the four decisions taken
// from them when media opens: which codecs may be offered, which send resolutions a far end
// gets for main video and for presentation, and the H.264 parameters of a far end limited by
// the configured maxima. The call-control manager keeps one and copies each setting into the
// active service, whose media binding is itself a MediaConfiguration.
//
// No lock: owners set it on the application's thread before media opens; the binding reads it
// afterwards. Bandwidths are bit/s, -1 for none. Port ranges of 0, 0 mean that the device
// configuration's ranges apply.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/src/media/contract/H264.h"
#include "media/src/media/contract/H264VideoParameters.h"
#include "media/src/media/contract/MediaCodec.h"
#include "media/src/media/contract/Resolution.h"
#include "media/src/media/contract/Units.h"
#include "media/src/media/contract/VideoStreamTypeEnum.h"

namespace nuv {
namespace ecc {

class MediaConfiguration {
 public:
  typedef std::pair<unsigned short, unsigned short> PortRange;  // start, end

  MediaConfiguration() = default;
  MediaConfiguration(const MediaConfiguration&) = default;
  MediaConfiguration& operator=(const MediaConfiguration&) = default;
  virtual ~MediaConfiguration() {}

  void setFlowGridEnabled(bool enabled) { flowGridEnabled_ = enabled; }
  bool getFlowGridEnabled() const { return flowGridEnabled_; }
  /// How the client names itself to the FlowGrid network.
  void setFlowGridClient(const std::string& model, const std::string& version);
  const std::string& getFlowGridClientModel() const { return flowGridClientModel_; }
  const std::string& getFlowGridClientVersion() const { return flowGridClientVersion_; }

  /// RTP ports of audio-only calls; returns true.
  bool setAudioCallPortRange(unsigned short start, unsigned short end);
  /// RTP ports of video calls, for video and for their audio; returns true.
  bool setVideoCallPortRange(unsigned short videoStart, unsigned short videoEnd,
                             unsigned short audioStart, unsigned short audioEnd);
  PortRange getAudioCallPortRange() const { return audioCallPorts_; }
  PortRange getVideoCallVideoPortRange() const { return videoCallVideoPorts_; }
  PortRange getVideoCallAudioPortRange() const { return videoCallAudioPorts_; }

  void setFastNetworkAdaptationPolicy(bool enabled, Units<int, -1> bandwidth);
  bool getFastNetworkAdaptationPolicy() const { return fastNetworkAdaptation_; }
  Units<int, -1> getFastNetworkAdaptationBandwidth() const {
    return fastNetworkAdaptationBandwidth_;
  }
  /// Whether a call that gains video moves its audio into the video-call range.
  void setMoveAudioPortOnVideoCallPolicy(bool move) { moveAudioPortOnVideoCall_ = move; }
  bool getMoveAudioPortOnVideoCallPolicy() const { return moveAudioPortOnVideoCall_; }
  /// Returns true.
  bool setPreferredAspectRatio(unsigned x, unsigned y);
  std::pair<unsigned, unsigned> getPreferredAspectRatio() const { return aspectRatio_; }
  void setDefaultRxMaxBandwidth(Units<int, -1> bandwidth) { defaultRxMaxBandwidth_ = bandwidth; }
  void setDefaultTxMaxBandwidth(Units<int, -1> bandwidth) { defaultTxMaxBandwidth_ = bandwidth; }
  Units<int, -1> getDefaultRxMaxBandwidth() const { return defaultRxMaxBandwidth_; }
  Units<int, -1> getDefaultTxMaxBandwidth() const { return defaultTxMaxBandwidth_; }
  void setDscpEnabled(bool enabled) { dscpEnabled_ = enabled; }
  bool getDscpEnabled() const { return dscpEnabled_; }

  void setMediaCodecWhitelist(const std::vector<MediaCodec::MediaCodecType>& codecs);
  std::vector<MediaCodec::MediaCodecType> getMediaCodecWhitelist() const;
  /// An empty whitelist admits no codec.
  bool isInWhitelist(MediaCodec::MediaCodecType codec) const;
  /// The given codecs that the whitelist admits, in the given order.
  std::vector<MediaCodec::MediaCodecType> getFilteredCodecs(
      const std::vector<MediaCodec::MediaCodecType>& codecs) const;

  /// A configured list, even an empty one, replaces the far end's own choice.
  void setTxResolutionWhitelistMain(const std::vector<Resolution>& resolutions);
  void setTxResolutionWhitelistPresentation(const std::vector<Resolution>& resolutions);
  /// Back to "not configured": the far end decides again.
  void clearTxResolutionWhitelistMain();
  void clearTxResolutionWhitelistPresentation();
  /// The configured lists, empty when not configured.
  std::vector<Resolution> getTxResolutionWhitelistMain() const;
  std::vector<Resolution> getTxResolutionWhitelistPresentation() const;
  /// Send resolutions of main video towards a far end with these parameters (empty: no
  /// restriction).
  std::vector<Resolution> getTxResolutionWhitelistMain(const H264VideoParameters& remote) const;
  /// The same for presentation; remoteIsMavoBased: the far end is known to run the same media
  /// engine.
  std::vector<Resolution> getTxResolutionWhitelistPresentation(const H264VideoParameters& remote,
                                                               bool remoteIsMavoBased) const;

  /// The offered parameters limited by the configured maximum of that direction and stream
  /// type (all of them when none is configured).
  std::shared_ptr<H264VideoParameters> getLimitedH264Codec(
      bool receive, VideoStreamTypeEnum::VideoStreamType type,
      const H264VideoParameters& offered) const;
  /// Level 0 erases the limit; otherwise the limit is stored when the level table keeps
  /// max-fs, max-mbps and max-br as given (each 0 or above the level's own value), else it is
  /// refused with an error line and the old limit stays.
  bool setRxMaxH264Codec(VideoStreamTypeEnum::VideoStreamType type, H264::LevelType level,
                         unsigned maxFs, unsigned maxMbps, unsigned maxBr, int packetizationMode,
                         int maxRcmdNaluSize);
  bool setTxMaxH264Codec(VideoStreamTypeEnum::VideoStreamType type, H264::LevelType level,
                         unsigned maxFs, unsigned maxMbps, unsigned maxBr, int packetizationMode,
                         int maxRcmdNaluSize);

 private:
  // (receive, presentation): every non-zero stream type counts as presentation.
  typedef std::pair<bool, bool> LimitKey;

  bool setMaxH264Codec(bool receive, VideoStreamTypeEnum::VideoStreamType type,
                       H264::LevelType level, unsigned maxFs, unsigned maxMbps, unsigned maxBr,
                       int packetizationMode, int maxRcmdNaluSize);

  std::string flowGridClientModel_;
  std::string flowGridClientVersion_;
  bool flowGridEnabled_ = true;
  PortRange videoCallAudioPorts_{0, 0};
  PortRange videoCallVideoPorts_{0, 0};
  PortRange audioCallPorts_{0, 0};
  bool fastNetworkAdaptation_ = false;
  Units<int, -1> fastNetworkAdaptationBandwidth_;
  bool moveAudioPortOnVideoCall_ = true;
  std::map<LimitKey, std::shared_ptr<H264VideoParameters> > h264Limits_;
  std::pair<unsigned, unsigned> aspectRatio_{16, 9};
  std::shared_ptr<std::vector<Resolution> > mainWhitelist_;          // null: not configured
  std::shared_ptr<std::vector<Resolution> > presentationWhitelist_;  // null: not configured
  std::vector<MediaCodec::MediaCodecType> codecWhitelist_;
  Units<int, -1> defaultRxMaxBandwidth_;
  Units<int, -1> defaultTxMaxBandwidth_;
  bool dscpEnabled_ = true;
};

}  // namespace ecc
}  // namespace nuv
