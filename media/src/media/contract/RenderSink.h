#pragma once
// Where a media provider delivers the decoded frames of one window. render() is called once
// per frame on the provider's render thread; data is valid only during the call.

#include <memory>

#include "media/src/media/contract/VideoFormat.h"

namespace nuv {
namespace ecc {

class RenderSink {
 public:
  virtual ~RenderSink() {}
  virtual void render(std::shared_ptr<VideoFormat> format, const void* data, unsigned length) = 0;
};

}  // namespace ecc
}  // namespace nuv
