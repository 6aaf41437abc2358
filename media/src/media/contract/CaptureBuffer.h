#pragma once
// One frame buffer of a presentation capture sink: the application fills getDataSize() bytes
// at getData() in the layout and size it asked for, then pushes it into the sink.

namespace nuv {
namespace ecc {

class CaptureBuffer {
 public:
  virtual ~CaptureBuffer() {}
  /// Null once the buffer has no frame memory.
  virtual void* getData() = 0;
  virtual unsigned getDataSize() = 0;
};

}  // namespace ecc
}  // namespace nuv
