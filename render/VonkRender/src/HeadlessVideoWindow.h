#pragma once
// A video window with no screen: it keeps its state and records every call made on it, and
// hands out null fallback pictures unless a test gives it some. The stack uses it until the
// desktop window exists; tests read the last one made through lastCreated().

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "render/VonkRender/src/IVideoWindow.h"

class HeadlessVideoWindow : public IVideoWindow {
 public:
  HeadlessVideoWindow();
  /// The headless window made last, if it still exists.
  static std::shared_ptr<HeadlessVideoWindow> lastCreated();

  /// The calls received, in order ("Attach", "WindowStart(1)", "SetTitle(x)", ...).
  std::vector<std::string> calls() const;
  void clearCalls();
  void SetFallbackPictures(tagBITMAPINFOHEADER* noVideo, tagBITMAPINFOHEADER* noCamera);
  /// Where the pointer is; unset: it cannot be read.
  void SetPointer(float x, float y);
  std::shared_ptr<CVideoStack> stack() const;

  void Attach(std::weak_ptr<IVideoAPI> api, std::weak_ptr<CVideoStack> stack) override;
  void WindowStart(bool alwaysOnTop) override;
  void WindowStop() override;
  void FullScreenStart() override;
  void FullScreenStop(bool closing) override;
  void SetAlwaysOnTop(bool onTop) override;
  void SetTitle(const char* title) override;
  bool IsShowing() override;
  void NotifyRedraw() override;
  bool GetPointerPosition(float& x, float& y) override;
  tagBITMAPINFOHEADER* GetNoVideoPicture() override;
  tagBITMAPINFOHEADER* GetNoCameraPicture() override;

 private:
  void record(std::string call);

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::weak_ptr<IVideoAPI> api_;
  std::weak_ptr<CVideoStack> stack_;
  bool showing_ = false;
  bool pointerSet_ = false;
  float pointerX_ = 0;
  float pointerY_ = 0;
  tagBITMAPINFOHEADER* noVideo_ = nullptr;
  tagBITMAPINFOHEADER* noCamera_ = nullptr;
};
