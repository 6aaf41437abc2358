#pragma once
// Value implementation of H264VideoParameters. Defaults: packetization mode 0, level 3.1, all
// limits 0 (as the level says), bandwidth 0, empty whitelist, max-rcmd-nalu-size -1.
//
// setLevel, setMaxMbps, setMaxFs and setMaxBr normalise the limits at once (sanitize), so the
// order matters: a limit set before the level is compared with the previous level.

#include <ostream>
#include <string>

#include "media/src/media/contract/H264VideoParameters.h"
#include "media/src/media/contract/MediaParametersImpl.h"

namespace nuv {
namespace ecc {

class H264VideoParametersImpl : public MediaParametersImpl, public H264VideoParameters {
 public:
  H264VideoParametersImpl() = default;
  H264VideoParametersImpl(const H264VideoParametersImpl& other) = default;
  H264VideoParametersImpl& operator=(const H264VideoParametersImpl& other) = default;

  int getPacketizationMode() const override { return packetizationMode_; }
  H264::LevelType getLevel() const override { return level_; }
  uint32_t getMaxMbps() const override { return maxMbps_; }
  uint32_t getMaxFs() const override { return maxFs_; }
  uint32_t getMaxBr() const override { return maxBr_; }
  uint32_t getBw() const override { return bw_; }
  bool isRemoteEndpointMavoBased() const override;
  uint32_t getMaxMbpsUnnormalisedValue() const override;
  uint32_t getMaxFsUnnormalisedValue() const override;
  uint32_t getMaxBrUnnormalisedValue() const override;
  std::vector<Resolution> getResolutionWhitelist() const override { return resolutionWhitelist_; }
  int getMaxRcmdNaluSize() const override { return maxRcmdNaluSize_; }

  void setPacketizationMode(int mode) { packetizationMode_ = mode; }
  void setBw(uint32_t bw) { bw_ = bw; }
  void setMaxRcmdNaluSize(int size) { maxRcmdNaluSize_ = size; }
  void setResolutionWhitelist(const std::vector<Resolution>& list) { resolutionWhitelist_ = list; }
  void setLevel(H264::LevelType level);
  void setMaxMbps(uint32_t maxMbps);
  void setMaxFs(uint32_t maxFs);
  void setMaxBr(uint32_t maxBr);

  /// Keeps each limit only when it exceeds the level's table value, else sets it to 0; a level
  /// without a table row leaves the limits as they are.
  void sanitize();

  /// "H264VideoParameters: packetization-mode=0 level=Level_3_1 max-mbps=0 max-br=0 max-fs=0
  /// max-rcmd-nalu-size=-1" (one line).
  std::string toString() const;

 private:
  int packetizationMode_ = 0;
  H264::LevelType level_ = H264::Level_3_1;
  uint32_t maxMbps_ = 0;
  uint32_t maxFs_ = 0;
  uint32_t maxBr_ = 0;
  uint32_t bw_ = 0;
  std::vector<Resolution> resolutionWhitelist_;
  int maxRcmdNaluSize_ = -1;
};

std::ostream& operator<<(std::ostream& out, const H264VideoParametersImpl& parameters);

}  // namespace ecc
}  // namespace nuv
