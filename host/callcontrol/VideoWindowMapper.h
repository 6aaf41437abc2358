#pragma once
// Which host windows show which call's video and which show the self view. The mapper listens
// to the render buffers (one per call id, one preview buffer) and posts a DrawFrame notification
// per frame and window; windows are told to draw blank when they are taken away. Window handles
// are opaque: only compared and printed. Thread-safe; the two locks are never held together.

#include <map>
#include <memory>
#include <vector>

#include "callcontrol/src/common/thread/Mutex.h"
#include "render/FrameListener.h"

class RenderBuffer;

namespace rivez {

class VideoWindowMapper : public std::enable_shared_from_this<VideoWindowMapper>,
                          public FrameListener {
 public:
  virtual ~VideoWindowMapper() = default;

  /// False when the call already lists the window; otherwise makes the call's buffer, listens
  /// to it, lists the window and tells it to draw.
  bool addWindowHandle(int callId, void* window);
  /// Tells the window to draw blank and takes it from the call.
  void removeWindowHandle(int callId, void* window);
  bool hasWindowHandle(int callId, void* window);
  /// Blanks every window of the call and forgets the call.
  void removeCallId(int callId);
  void clearCallIds();
  std::vector<void*> getWindowHandles(int callId);
  /// Ascending.
  std::vector<int> getCallIds(void* window);
  int getCallIdForRenderBuffer(RenderBuffer* buffer);
  /// The call's existing buffer, null when it has none; never makes one.
  RenderBuffer* getCallBuffer(int callId);
  RenderBuffer* getPreviewBuffer();

  bool addPreviewHandle(void* window);
  void removePreviewHandle(void* window);
  bool hasPreviewHandle(void* window);
  size_t countPreviewHandles();

  void onFrameReady(RenderBuffer* buffer, std::shared_ptr<ZrlBuffer>& frame) override;

 private:
  bool _hasWindowHandle(int callId, void* window);
  bool _hasPreviewHandle(void* window);
  void _removeCallId(int callId);

  std::map<int, std::vector<void*>> callWindows_;
  std::vector<void*> previewHandles_;
  Mutex callsMutex_;
  Mutex previewMutex_;
};

}  // namespace rivez
