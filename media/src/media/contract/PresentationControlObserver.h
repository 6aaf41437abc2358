#pragma once
// Told when the engine begins and ends capturing for presentation sharing; the application
// pushes captured frames into the sink in between. Delivered through the call-control event
// queue.

#include <memory>

namespace nuv {
namespace ecc {

class CaptureSink;

class PresentationControlObserver {
 public:
  virtual ~PresentationControlObserver() {}
  virtual void onCaptureBegin(std::shared_ptr<CaptureSink> sink) = 0;
  virtual void onCaptureEnd(std::shared_ptr<CaptureSink> sink) = 0;
};

}  // namespace ecc
}  // namespace nuv
