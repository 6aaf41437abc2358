#pragma once
// What the video stack needs of its on-screen window. The window posts its own work to its UI
// thread, so every operation may be called from any thread. The stack drives the desktop window
// (x11/ChipGL) when an X display opens, else a headless one (HeadlessVideoWindow).

#include <memory>

#include "render/VonkRender/src/VonkRenderTypes.h"

class CVideoStack;
class IVideoAPI;

class IVideoWindow {
 public:
  virtual ~IVideoWindow() {}
  /// Weak references back; the window acts on the stack only while it lives.
  virtual void Attach(std::weak_ptr<IVideoAPI> api, std::weak_ptr<CVideoStack> stack) = 0;
  /// Opens (or raises) the normal window.
  virtual void WindowStart(bool alwaysOnTop) = 0;
  virtual void WindowStop() = 0;
  virtual void FullScreenStart() = 0;
  virtual void FullScreenStop(bool closing) = 0;
  virtual void SetAlwaysOnTop(bool onTop) = 0;
  virtual void SetTitle(const char* title) = 0;
  virtual bool IsShowing() = 0;
  virtual void NotifyRedraw() = 0;
  /// Pointer position on the desktop; false when it cannot be read.
  virtual bool GetPointerPosition(float& x, float& y) = 0;
  /// The pictures painted in place of a stalled remote picture or self view (may be null).
  virtual tagBITMAPINFOHEADER* GetNoVideoPicture() = 0;
  virtual tagBITMAPINFOHEADER* GetNoCameraPicture() = 0;
  /// {0, 0, width, height} of the view being shown; all zero without one.
  virtual void GetViewRect(RECT* rect) {
    if (rect != nullptr) *rect = RECT{0, 0, 0, 0};
  }
};
