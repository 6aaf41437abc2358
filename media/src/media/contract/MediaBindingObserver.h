#pragma once
// Told by a service's media binding about the streams the signalling stack opens and the
// requests it makes. call is the stack's call handle.

#include "media/src/media/contract/StreamType.h"

namespace nuv {
namespace ecc {

class MediaBindingObserver {
 public:
  virtual ~MediaBindingObserver() {}
  /// A stream of the given kind was allocated for the call on the local port.
  virtual void onMediaBindingAddStream(void* call, int callId, int streamId, StreamType type,
                                       int port) = 0;
  virtual void onMediaBindingRemoveStream(void* call, int callId, int streamId) = 0;
  /// The values of the stack's DTMF burst request.
  virtual void onMediaBindingDtmfBurst(int digit, int direction, int duration) = 0;
  virtual void onMediaBindingRingStart(bool once) = 0;
  virtual void onMediaBindingRingStop() = 0;
  virtual void onMediaBindingSendKeyFrame(void* call) = 0;
};

}  // namespace ecc
}  // namespace nuv
