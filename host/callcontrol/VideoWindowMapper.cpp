/*
 * Keeps a list of windows for each call and one list of preview windows, and passes every arriving
 * frame to the windows listed for its source. Adding a window also registers the mapper as a
 * listener on the matching render buffer, which is how frames come to onFrameReady. There the
 * factory turns the buffer back into a call id, and that id selects the list. callsMutex_ guards
 * the call lists and previewMutex_ the preview list.
 */
#include "host/callcontrol/VideoWindowMapper.h"

#include <algorithm>
#include <sstream>

#include "platform/logging/NUVLog.h"
#include "render/DrawFrame.h"
#include "render/RenderBuffer.h"
#include "render/RenderBufferFactory.h"

namespace rivez {

namespace {
NUVLoggerHandle log() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("rivez");
  return logger;
}
std::string pointerText(const void* p) {
  std::ostringstream out;
  out << p;
  return out.str();
}
}  // namespace

// The methods with a leading underscore take no lock; the caller must already hold the mutex of
// the list they read.
bool VideoWindowMapper::_hasWindowHandle(int callId, void* window) {
  auto it = callWindows_.find(callId);
  return it != callWindows_.end() &&
         std::find(it->second.begin(), it->second.end(), window) != it->second.end();
}

bool VideoWindowMapper::addWindowHandle(int callId, void* window) {
  Lock lock(&callsMutex_);
  NUV_LOG(log(), NUVLogLevel_Info,
          "CallControlWrapper::VideoWindowMapper::addWindowHandle() window handle=" +
              pointerText(window));
  if (_hasWindowHandle(callId, window)) return false;
  // Passing false lets the factory make a missing buffer, while getCallBuffer passes true to get
  // only an existing one. shared_from_this requires that a shared_ptr already owns the mapper.
  if (RenderBuffer* buffer = RenderBufferFactory::get()->getBufferForCall(callId, false))
    buffer->addFrameListener(shared_from_this());
  callWindows_[callId].push_back(window);
  DrawFrame::setDrawBlank(window, false);
  return true;
}

void VideoWindowMapper::removeWindowHandle(int callId, void* window) {
  Lock lock(&callsMutex_);
  auto it = callWindows_.find(callId);
  if (it == callWindows_.end()) return;
  auto found = std::find(it->second.begin(), it->second.end(), window);
  if (found == it->second.end()) return;
  DrawFrame::setDrawBlank(window, true);
  // The call keeps its map entry even when the list is now empty; its frames then reach no window.
  it->second.erase(found);
}

bool VideoWindowMapper::hasWindowHandle(int callId, void* window) {
  Lock lock(&callsMutex_);
  return _hasWindowHandle(callId, window);
}

void VideoWindowMapper::_removeCallId(int callId) {
  auto it = callWindows_.find(callId);
  if (it == callWindows_.end()) return;
  for (void* window : it->second) DrawFrame::setDrawBlank(window, true);
  callWindows_.erase(it);
}

void VideoWindowMapper::removeCallId(int callId) {
  Lock lock(&callsMutex_);
  _removeCallId(callId);
}

// Each pass erases the first entry, so the loop ends with an empty map. It uses the helper without
// a lock because callsMutex_ is already held here.
void VideoWindowMapper::clearCallIds() {
  Lock lock(&callsMutex_);
  while (!callWindows_.empty()) _removeCallId(callWindows_.begin()->first);
}

std::vector<void*> VideoWindowMapper::getWindowHandles(int callId) {
  Lock lock(&callsMutex_);
  auto it = callWindows_.find(callId);
  return it == callWindows_.end() ? std::vector<void*>() : it->second;
}

std::vector<int> VideoWindowMapper::getCallIds(void* window) {
  Lock lock(&callsMutex_);
  std::vector<int> ids;
  // The map is ordered by call id, which gives the ascending result. A call with an empty list
  // never matches.
  for (const auto& entry : callWindows_)
    if (std::find(entry.second.begin(), entry.second.end(), window) != entry.second.end())
      ids.push_back(entry.first);
  return ids;
}

int VideoWindowMapper::getCallIdForRenderBuffer(RenderBuffer* buffer) {
  Lock lock(&callsMutex_);
  return RenderBufferFactory::get()->getCallIdForBuffer(buffer);
}

// Takes no mapper lock, since it reads neither of the mapper's lists.
RenderBuffer* VideoWindowMapper::getCallBuffer(int callId) {
  return RenderBufferFactory::get()->getBufferForCall(callId, true);
}

RenderBuffer* VideoWindowMapper::getPreviewBuffer() {
  return RenderBufferFactory::get()->getPreviewBuffer();
}

bool VideoWindowMapper::_hasPreviewHandle(void* window) {
  return std::find(previewHandles_.begin(), previewHandles_.end(), window) !=
         previewHandles_.end();
}

bool VideoWindowMapper::addPreviewHandle(void* window) {
  Lock lock(&previewMutex_);
  if (_hasPreviewHandle(window)) return false;
  getPreviewBuffer()->addFrameListener(shared_from_this());
  previewHandles_.push_back(window);
  return true;
}

void VideoWindowMapper::removePreviewHandle(void* window) {
  Lock lock(&previewMutex_);
  // A window that is not listed leaves the list as it was.
  previewHandles_.erase(std::remove(previewHandles_.begin(), previewHandles_.end(), window),
                        previewHandles_.end());
}

bool VideoWindowMapper::hasPreviewHandle(void* window) {
  Lock lock(&previewMutex_);
  return _hasPreviewHandle(window);
}

size_t VideoWindowMapper::countPreviewHandles() {
  Lock lock(&previewMutex_);
  return previewHandles_.size();
}

void VideoWindowMapper::onFrameReady(RenderBuffer* buffer, std::shared_ptr<ZrlBuffer>& frame) {
  // The buffer's call id is asked before a mapper lock is taken: the factory's lock is never
  // taken inside a buffer's delivery while a mapper lock waits on it.
  const int callId = RenderBufferFactory::get()->getCallIdForBuffer(buffer);
  // A buffer with no call id counts as the preview buffer, so its frames go to the preview
  // windows.
  if (callId == -1) {
    Lock lock(&previewMutex_);
    for (void* window : previewHandles_) DrawFrame::drawFrame(window, frame);
    return;
  }
  // The lock is held for the whole loop, so once removeWindowHandle has returned, no further frame
  // of this call is posted to that window.
  Lock lock(&callsMutex_);
  auto it = callWindows_.find(callId);
  if (it == callWindows_.end()) return;
  for (void* window : it->second) DrawFrame::drawFrame(window, frame);
}

}  // namespace rivez
