/*
 * Stands in for an on-screen window by turning operations into lines of text and a little state.
 * Operations that act on the window append to the call list through record(), while the getters
 * answer from fields that the setters filled in. A mutex in each window guards its fields, and a
 * separate file-wide one guards the reference to the window made last. record() takes the window's
 * mutex, which is not recursive, so a method must not hold it when calling record().
 */
#include "render/VonkRender/src/HeadlessVideoWindow.h"

namespace {
std::mutex lastMutex;
// Weak, so this reference does not keep a window alive; lastCreated() returns null once its owners
// let go.
std::weak_ptr<HeadlessVideoWindow> last;
}  // namespace

HeadlessVideoWindow::HeadlessVideoWindow() = default;

std::shared_ptr<HeadlessVideoWindow> HeadlessVideoWindow::lastCreated() {
  std::lock_guard<std::mutex> lock(lastMutex);
  return last.lock();
}

std::vector<std::string> HeadlessVideoWindow::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

void HeadlessVideoWindow::clearCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

void HeadlessVideoWindow::SetFallbackPictures(tagBITMAPINFOHEADER* noVideo,
                                              tagBITMAPINFOHEADER* noCamera) {
  std::lock_guard<std::mutex> lock(mutex_);
  noVideo_ = noVideo;
  noCamera_ = noCamera;
}

void HeadlessVideoWindow::SetPointer(float x, float y) {
  std::lock_guard<std::mutex> lock(mutex_);
  pointerSet_ = true;
  pointerX_ = x;
  pointerY_ = y;
}

std::shared_ptr<CVideoStack> HeadlessVideoWindow::stack() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stack_.lock();
}

void HeadlessVideoWindow::record(std::string call) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(std::move(call));
}

void HeadlessVideoWindow::Attach(std::weak_ptr<IVideoAPI> api, std::weak_ptr<CVideoStack> stack) {
  {
    // The inner scope releases the mutex before record() locks it again; one lock for the whole
    // method would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    api_ = std::move(api);
    stack_ = std::move(stack);
  }
  record("Attach");
}

void HeadlessVideoWindow::WindowStart(bool alwaysOnTop) {
  record(std::string("WindowStart(") + (alwaysOnTop ? "1)" : "0)"));
  std::lock_guard<std::mutex> lock(mutex_);
  showing_ = true;
}

void HeadlessVideoWindow::WindowStop() {
  record("WindowStop");
  std::lock_guard<std::mutex> lock(mutex_);
  showing_ = false;
}

void HeadlessVideoWindow::FullScreenStart() {
  record("FullScreenStart");
  std::lock_guard<std::mutex> lock(mutex_);
  showing_ = true;
}

void HeadlessVideoWindow::FullScreenStop(bool closing) {
  record(std::string("FullScreenStop(") + (closing ? "1)" : "0)"));
  std::lock_guard<std::mutex> lock(mutex_);
  // Also clears the flag when only full screen ends; it is set again by the WindowStart that
  // CVideoStack::SetFullScreen makes next.
  showing_ = false;
}

void HeadlessVideoWindow::SetAlwaysOnTop(bool onTop) {
  record(std::string("SetAlwaysOnTop(") + (onTop ? "1)" : "0)"));
}

void HeadlessVideoWindow::SetTitle(const char* title) {
  // A null title is recorded as "SetTitle()", because appending a null pointer to a string is
  // undefined.
  record(std::string("SetTitle(") + (title ? title : "") + ")");
}

bool HeadlessVideoWindow::IsShowing() {
  std::lock_guard<std::mutex> lock(mutex_);
  return showing_;
}

void HeadlessVideoWindow::NotifyRedraw() { record("NotifyRedraw"); }

bool HeadlessVideoWindow::GetPointerPosition(float& x, float& y) {
  std::lock_guard<std::mutex> lock(mutex_);
  // x and y keep the caller's values when no pointer was set.
  if (!pointerSet_) return false;
  x = pointerX_;
  y = pointerY_;
  return true;
}

tagBITMAPINFOHEADER* HeadlessVideoWindow::GetNoVideoPicture() {
  std::lock_guard<std::mutex> lock(mutex_);
  return noVideo_;
}

tagBITMAPINFOHEADER* HeadlessVideoWindow::GetNoCameraPicture() {
  std::lock_guard<std::mutex> lock(mutex_);
  return noCamera_;
}

std::shared_ptr<IVideoWindow> MakeHeadlessVideoWindow() {
  auto window = std::make_shared<HeadlessVideoWindow>();
  std::lock_guard<std::mutex> lock(lastMutex);
  last = window;
  return window;
}
