#pragma once
// What a media binding asks its owning service about a call's media policy, keyed by the
// stack's call handle. Bandwidths in bit/s, -1 (unset) when the call is unknown.

#include "media/src/media/contract/Units.h"

namespace nuv {
namespace ecc {

class MediaBindingHelper {
 public:
  virtual ~MediaBindingHelper() {}
  /// False when the call is unknown.
  virtual bool getMediaBindingTxFastAdaptationPolicy(void* call) = 0;
  virtual Units<int, -1> getMediaBindingTxBandwidth(void* call) = 0;
  virtual Units<int, -1> getMediaBindingRxBandwidth(void* call) = 0;
  /// The binding reports a new transmit maximum for the call.
  virtual void onMediaBindingTxMaxBandwidth(void* call, Units<int, -1> bandwidth) = 0;
  virtual Units<int, -1> getMediaBindingTxMaxBandwidth(void* call) = 0;
  /// The SDP direction offered for video; 0 when the call is unknown.
  virtual int getMediaBindingOfferedVideoDirection(void* call) = 0;
  /// Whether media may be opened for the call.
  virtual bool isMediaBindingStreamAllowed(void* call) = 0;
};

}  // namespace ecc
}  // namespace nuv
