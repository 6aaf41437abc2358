#pragma once
// Video events of the media provider, called synchronously on the provider's threads.

namespace nuv {
namespace ecc {

class MediaProviderObserver {
 public:
  virtual ~MediaProviderObserver() {}
  /// The far end asked for a video key frame on this stream.
  virtual void onKeyFrameRequested(int callId, int streamId) = 0;
  virtual void onCameraAvailableChange(bool available) = 0;
  /// The received picture size of the stream changed.
  virtual void onRemoteResolutionChange(int callId, int streamId, unsigned width,
                                        unsigned height) = 0;
  /// The captured (self-view) picture size changed.
  virtual void onLocalResolutionChange(unsigned width, unsigned height) = 0;
};

}  // namespace ecc
}  // namespace nuv
