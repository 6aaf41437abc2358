#pragma once
// The external video window. create() makes one, neither initialised nor shown. Init registers
// the window's self-view and received-video sinks with the command sink before it returns.
// Window handles stay opaque to everything outside the window.

#include <memory>
#include <string>

#include "render/IMediaCommandSink.h"
#include "render/IMediaStatusSource.h"

class IVideoAPI {
 public:
  static std::shared_ptr<IVideoAPI> create();

  virtual ~IVideoAPI() {}
  virtual bool Init(const std::shared_ptr<IMediaCommandSink>& commands,
                    const std::shared_ptr<IMediaStatusSource>& status, void* parent) = 0;
  virtual void Term() = 0;
  virtual void SetFullScreen(bool fullScreen) = 0;
  virtual void SetMirrorSelfView(bool mirror) = 0;
  virtual bool IsSelfViewMirrored() = 0;
  virtual void SetAlwaysOnTop(bool onTop) = 0;
  /// A null title is ignored.
  virtual void SetWindowTitle(const char* title) = 0;
  virtual bool IsWindowShowing() = 0;
  /// Shows the window and starts drawing.
  virtual void OnStartVideoReceive() = 0;
  /// Leaves full screen and closes the window.
  virtual void OnStopReceiveVideo() = 0;
  /// Clears both pictures to the background colour.
  virtual void OnConnect() = 0;
  virtual bool IsDirect2dEnabled() = 0;
  virtual void SetVideoBrightness(int brightness) = 0;
  virtual std::string GetBkgColor() = 0;
  virtual bool SetBkgColor(const std::string& colour) = 0;
  virtual bool IsFullScreenAllowed() = 0;
  virtual void SetFullScreenAllowed(bool allowed) = 0;
  virtual void Log(const std::string& text) = 0;
  virtual void DoButtonClickedAsync(int button) = 0;
};
