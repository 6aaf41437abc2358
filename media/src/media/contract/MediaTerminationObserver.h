#pragma once
// Stream state, bandwidth and statistics events of a termination, called synchronously on the
// provider's thread from a snapshot of the registered observers. Bandwidths in kbit/s, -1 for
// none.

#include "media/src/media/contract/BandwidthReasonEnum.h"
#include "media/src/media/contract/CC_CallStreamStatistics.h"
#include "media/src/media/contract/MediaError.h"
#include "media/src/media/contract/MediaState.h"

namespace nuv {
namespace ecc {

class MediaTerminationObserver {
 public:
  virtual ~MediaTerminationObserver() {}
  virtual void onTxState(int callId, int streamId, MediaState::MediaStateType state,
                         MediaError::MediaErrorCode error) = 0;
  virtual void onRxState(int callId, int streamId, MediaState::MediaStateType state,
                         MediaError::MediaErrorCode error) = 0;
  virtual void onTxBandwidthChange(int callId, int bandwidthKbps,
                                   BandwidthReasonEnum::BandwidthReason reason) = 0;
  virtual void onRxBandwidthChange(int callId, int bandwidthKbps) = 0;
  /// A new statistics sample of the stream.
  virtual void onMediaStatisticsUpdated(int callId, int streamId,
                                        CC_CallStreamStatistics statistics) = 0;
};

}  // namespace ecc
}  // namespace nuv
