#pragma once
// The external video window until the real one exists: a window with no screen that keeps its
// settings and records every call made on it. IVideoAPI::create makes one of these; tests read
// the last one made through lastCreated().

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "render/IVideoAPI.h"

class HeadlessVideoAPI : public IVideoAPI {
 public:
  /// The window IVideoAPI::create made last, if it still exists.
  static std::shared_ptr<HeadlessVideoAPI> lastCreated();

  /// The calls received, in order ("Init", "OnConnect", "SetAlwaysOnTop(1)", ...).
  std::vector<std::string> calls() const;
  void clearCalls();
  std::shared_ptr<IMediaCommandSink> commands() const { return commands_.lock(); }
  std::shared_ptr<IMediaStatusSource> status() const { return status_.lock(); }

  bool Init(const std::shared_ptr<IMediaCommandSink>& commands,
            const std::shared_ptr<IMediaStatusSource>& status, void* parent) override;
  void Term() override;
  void SetFullScreen(bool fullScreen) override;
  void SetMirrorSelfView(bool mirror) override;
  bool IsSelfViewMirrored() override;
  void SetAlwaysOnTop(bool onTop) override;
  void SetWindowTitle(const char* title) override;
  bool IsWindowShowing() override;
  void OnStartVideoReceive() override;
  void OnStopReceiveVideo() override;
  void OnConnect() override;
  bool IsDirect2dEnabled() override { return false; }
  void SetVideoBrightness(int brightness) override;
  std::string GetBkgColor() override;
  bool SetBkgColor(const std::string& colour) override;
  bool IsFullScreenAllowed() override;
  void SetFullScreenAllowed(bool allowed) override;
  void Log(const std::string& text) override;
  void DoButtonClickedAsync(int button) override;

  /// The window's two sinks, registered with the command sink by Init (they drop frames).
  nuv::ecc::RenderSink* localSink() { return &local_; }
  nuv::ecc::RenderSink* remoteSink() { return &remote_; }

 private:
  class NullSink : public nuv::ecc::RenderSink {
   public:
    void render(std::shared_ptr<nuv::ecc::VideoFormat>, const void*, unsigned) override {}
  };

  void record(const std::string& call);

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::weak_ptr<IMediaCommandSink> commands_;
  std::weak_ptr<IMediaStatusSource> status_;
  bool showing_ = false;
  bool mirrored_ = false;
  bool fullScreenAllowed_ = true;
  std::string title_;
  std::string background_ = "000000";
  NullSink local_;
  NullSink remote_;
};
