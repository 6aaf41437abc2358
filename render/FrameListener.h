#pragma once
// Told of every frame a render buffer receives, on the thread that delivered the frame, after
// the buffer has released its own lock. frame is valid for the call; copy the pointer to keep it.

#include <memory>

class RenderBuffer;
class ZrlBuffer;

class FrameListener {
 public:
  virtual void onFrameReady(RenderBuffer* buffer, std::shared_ptr<ZrlBuffer>& frame) = 0;

 protected:
  ~FrameListener() = default;
};
