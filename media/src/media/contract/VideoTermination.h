#pragma once
// The video streams of calls: MediaTermination plus allocation, windows, key frames and the
// H.264 capabilities. Windows are opaque native pointers, each paired with an observer told
// of picture-size changes.

#include <memory>
#include <string>

#include "media/src/media/contract/VideoStreamTypeEnum.h"
#include "media/src/media/contract/MediaTermination.h"

namespace nuv {
namespace ecc {

class H264VideoParameters;
class VideoRenderObserver;

class VideoTermination : public virtual MediaTermination {
 public:
  /// As the audio alloc, for a main-video or presentation stream.
  virtual bool alloc(int callId, int streamId, int portLow, int portHigh,
                     const std::string& localAddress, int requestedPort, int& port,
                     VideoStreamTypeEnum::VideoStreamType type) = 0;
  virtual bool addRemoteWindow(int callId, int streamId, void* window,
                               VideoRenderObserver* observer) = 0;
  virtual bool removeRemoteWindow(int callId, int streamId, void* window) = 0;
  /// Self view.
  virtual bool addLocalWindow(void* window, VideoRenderObserver* observer) = 0;
  virtual bool removeLocalWindow(void* window) = 0;
  /// Asks the encoder for a key frame.
  virtual bool sendIFrame(int callId, int streamId) = 0;
  /// The most this side can send.
  virtual std::shared_ptr<H264VideoParameters> getTxMaxH264Capabilities(
      VideoStreamTypeEnum::VideoStreamType type) = 0;
  /// The most this side can receive.
  virtual std::shared_ptr<H264VideoParameters> getRxMaxH264Capabilities(
      VideoStreamTypeEnum::VideoStreamType type) = 0;
  virtual bool isCameraAvailable() = 0;
};

}  // namespace ecc
}  // namespace nuv
