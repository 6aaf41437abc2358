#pragma once
// What the external video window asks its controller while drawing. Called on any thread.

#include <string>

class IMediaStatusSource {
 public:
  virtual ~IMediaStatusSource() {}
  virtual bool IsAudioMuted() = 0;
  virtual bool IsVideoMuted() = 0;
  virtual bool IsCallSelected() = 0;
  virtual bool IsOnHook() = 0;
  virtual bool IsSelfViewPipEnabled() = 0;
  virtual bool IsSelfViewOnTop() = 0;
  virtual bool IsAlwaysOnTop() = 0;
  virtual std::string GetWindowTitle() = 0;
};
