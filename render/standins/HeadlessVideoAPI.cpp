/*
 * Implements the video window without a screen: calls are logged as text through record(), and
 * settings are kept in fields that the getters read back. Init() connects the window to the media
 * side by registering its two sinks. One mutex guards the log and the fields, and a second one
 * guards the pointer to the newest window.
 */
#include "render/standins/HeadlessVideoAPI.h"

namespace {
std::mutex lastMutex;
// Weak, so it does not keep the window alive: lastCreated() returns null once the owners have
// released it.
std::weak_ptr<HeadlessVideoAPI> last;
}  // namespace

std::shared_ptr<IVideoAPI> IVideoAPI::create() {
  auto window = std::make_shared<HeadlessVideoAPI>();
  std::lock_guard<std::mutex> lock(lastMutex);
  last = window;
  return window;
}

std::shared_ptr<HeadlessVideoAPI> HeadlessVideoAPI::lastCreated() {
  std::lock_guard<std::mutex> lock(lastMutex);
  return last.lock();
}

std::vector<std::string> HeadlessVideoAPI::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

void HeadlessVideoAPI::clearCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

// Takes mutex_ itself, and std::mutex is not recursive, so a method must call record() before it
// locks; calling it with the lock held would deadlock.
void HeadlessVideoAPI::record(const std::string& call) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(call);
}

bool HeadlessVideoAPI::Init(const std::shared_ptr<IMediaCommandSink>& commands,
                            const std::shared_ptr<IMediaStatusSource>& status, void*) {
  record("Init");
  {
    // The lock ends with this block, so the command sink called below can call back into the
    // window without deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    commands_ = commands;
    status_ = status;
  }
  if (commands) {
    // The command sink receives addresses of members, which are valid only while this window
    // exists.
    commands->InitLocalRenderSink(&local_);
    commands->InitRemoteRenderSink(&remote_);
  }
  return true;
}

// Only logged: the showing flag and the links set by Init() keep their values.
void HeadlessVideoAPI::Term() { record("Term"); }
void HeadlessVideoAPI::SetFullScreen(bool on) { record(std::string("SetFullScreen(") + (on ? "1)" : "0)")); }
void HeadlessVideoAPI::SetMirrorSelfView(bool on) {
  record(std::string("SetMirrorSelfView(") + (on ? "1)" : "0)"));
  std::lock_guard<std::mutex> lock(mutex_);
  mirrored_ = on;
}
bool HeadlessVideoAPI::IsSelfViewMirrored() {
  std::lock_guard<std::mutex> lock(mutex_);
  return mirrored_;
}
void HeadlessVideoAPI::SetAlwaysOnTop(bool on) { record(std::string("SetAlwaysOnTop(") + (on ? "1)" : "0)")); }
void HeadlessVideoAPI::SetWindowTitle(const char* title) {
  // A null title is neither logged nor stored; building a std::string from it would be undefined.
  if (title == nullptr) return;
  record(std::string("SetWindowTitle(") + title + ")");
  std::lock_guard<std::mutex> lock(mutex_);
  title_ = title;
}
bool HeadlessVideoAPI::IsWindowShowing() {
  std::lock_guard<std::mutex> lock(mutex_);
  return showing_;
}
void HeadlessVideoAPI::OnStartVideoReceive() {
  record("OnStartVideoReceive");
  // This is a second, separate lock, so another thread may find the call in calls() while
  // IsWindowShowing() still returns false.
  std::lock_guard<std::mutex> lock(mutex_);
  showing_ = true;
}
void HeadlessVideoAPI::OnStopReceiveVideo() {
  record("OnStopReceiveVideo");
  std::lock_guard<std::mutex> lock(mutex_);
  showing_ = false;
}
void HeadlessVideoAPI::OnConnect() { record("OnConnect"); }
void HeadlessVideoAPI::SetVideoBrightness(int brightness) {
  record("SetVideoBrightness(" + std::to_string(brightness) + ")");
}
std::string HeadlessVideoAPI::GetBkgColor() {
  std::lock_guard<std::mutex> lock(mutex_);
  return background_;
}
// Accepts any text without checking it and always reports success.
bool HeadlessVideoAPI::SetBkgColor(const std::string& colour) {
  record("SetBkgColor(" + colour + ")");
  std::lock_guard<std::mutex> lock(mutex_);
  background_ = colour;
  return true;
}
bool HeadlessVideoAPI::IsFullScreenAllowed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return fullScreenAllowed_;
}
// Not logged, so calls() does not show it.
void HeadlessVideoAPI::SetFullScreenAllowed(bool allowed) {
  std::lock_guard<std::mutex> lock(mutex_);
  fullScreenAllowed_ = allowed;
}
void HeadlessVideoAPI::Log(const std::string& text) { record("Log(" + text + ")"); }
void HeadlessVideoAPI::DoButtonClickedAsync(int button) {
  record("DoButtonClickedAsync(" + std::to_string(button) + ")");
}
