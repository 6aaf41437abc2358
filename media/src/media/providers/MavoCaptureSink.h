#pragma once
// An engine capture sink as call control's CaptureSink, kept in the engine adapter's sink store
// (one object per engine sink). The adapter marks it capturing at the engine's begin and not
// capturing at its end, which is how each sink begins and ends at most once; the end also
// invalidates it, after which allocBuffer and pushCapture only log.
//
// Threading: the engine handle and the flag are guarded by the sink's mutex; the engine is
// called on a copy of the handle, without it.

#include <functional>
#include <memory>
#include <mutex>

#include "callcontrol/src/utilities/wrapper/WrapperStore.h"
#include "media/mavo/src/main/MAVOGrabberFactory.h"
#include "media/src/media/contract/CaptureSink.h"

namespace nuv {
namespace ecc {

class MavoEngine;

class MavoCaptureSink : public CaptureSink, public WrapperObject<MavoEngine> {
 public:
  using Handle = NUV::media::rtp::SharedPtr<NUV::media::rtp::CaptureSink>;
  /// The store's key order: the address of the engine sink.
  using HandleCompare = std::less<Handle>;

  explicit MavoCaptureSink(Handle sink) : sink_(sink) {}

  std::shared_ptr<CaptureBuffer> allocBuffer(VideoLayoutEnum::VideoLayout layout, unsigned width,
                                             unsigned height) override;
  void pushCapture(std::shared_ptr<CaptureBuffer> buffer) override;
  void doInvalidate() override;

  /// True when this call set the flag (it was not set).
  bool startCapturing();
  /// True when this call cleared the flag (it was set).
  bool stopCapturing();

 private:
  Handle handle();

  std::mutex mutex_;
  Handle sink_;
  bool capturing_ = false;
};

}  // namespace ecc
}  // namespace nuv
