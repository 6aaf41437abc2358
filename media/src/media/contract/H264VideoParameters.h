#pragma once
// Parameters of an H.264 stream (RFC 6184 fmtp values), beyond the common ones.
//
// After normalisation a non-zero max-mbps, max-fs or max-br means more than the level allows
// and 0 means what the level allows; the "unnormalised" getters give the limit in force.

#include <cstdint>
#include <vector>

#include "media/src/media/contract/H264.h"
#include "media/src/media/contract/MediaParameters.h"
#include "media/src/media/contract/Resolution.h"

namespace nuv {
namespace ecc {

class H264VideoParameters : public virtual MediaParameters {
 public:
  virtual int getPacketizationMode() const = 0;
  virtual H264::LevelType getLevel() const = 0;
  virtual uint32_t getMaxMbps() const = 0;
  virtual uint32_t getMaxFs() const = 0;
  /// In 1000 bit/s.
  virtual uint32_t getMaxBr() const = 0;
  virtual uint32_t getBw() const = 0;
  /// True when the far end runs the same media engine: such endpoints signal max-fs one above
  /// their level's value. False when the level has no table row.
  virtual bool isRemoteEndpointMavoBased() const = 0;
  virtual uint32_t getMaxMbpsUnnormalisedValue() const = 0;
  virtual uint32_t getMaxFsUnnormalisedValue() const = 0;
  virtual uint32_t getMaxBrUnnormalisedValue() const = 0;
  /// Send sizes allowed towards the far end.
  virtual std::vector<Resolution> getResolutionWhitelist() const = 0;
  /// -1 when not given.
  virtual int getMaxRcmdNaluSize() const = 0;
};

}  // namespace ecc
}  // namespace nuv
