#pragma once
// IVideoAPI over the video stack: a thin forwarding layer. Every operation but Init reaches the
// stack the last Init made; before that they do nothing and answer false, "" or 0.

#include <memory>
#include <string>

#include "render/IVideoAPI.h"
#include "render/VonkRender/src/VideoStack.h"

/// Logs the GStreamer plug-in path the program runs with. The path itself is set once at
/// start-up (SetProgramPluginPath), before any thread exists: it is never built from $HOME and
/// never replaced here.
void Logger_Init();

/// At start-up, before any thread and before gst_init: sets GST_PLUGIN_PATH to folder unless it
/// is already set (tests and `make run` point it at the build tree). Returns the value in force.
std::string SetProgramPluginPath(const std::string& folder);

/// The program's own plug-in folder: "gst-plugins" beside the executable's folder (the build
/// tree's layout); empty when the executable cannot be found.
std::string DefaultProgramPluginFolder();

class CVideoAPI : public IVideoAPI {
 public:
  CVideoAPI() = default;
  ~CVideoAPI() override;

  bool Init(const std::shared_ptr<IMediaCommandSink>& commandSink,
            const std::shared_ptr<IMediaStatusSource>& statusSource, void* window) override;
  void Term() override;
  void SetFullScreen(bool on) override;
  void SetMirrorSelfView(bool mirror) override;
  bool IsSelfViewMirrored() override;
  void SetAlwaysOnTop(bool onTop) override;
  void SetWindowTitle(const char* title) override;
  bool IsWindowShowing() override;
  void OnStartVideoReceive() override;
  void OnStopReceiveVideo() override;
  void OnConnect() override;
  bool IsDirect2dEnabled() override;
  int SetVideoBrightness(int value) override;
  std::string GetBkgColor() override;
  bool SetBkgColor(const char* colour) override;
  bool IsFullScreenAllowed() override;
  bool SetFullScreenAllowed(bool allowed) override;
  void Log(const char* text) override;
  void DoButtonClickedAsync(int button) override;

  /// The stack the last Init made (tests, and the window layer).
  std::shared_ptr<CVideoStack> Stack() const { return std::atomic_load(&stack_); }

 private:
  std::shared_ptr<CVideoStack> stack_;
  std::shared_ptr<IMediaCommandSink> commandSink_;
  std::shared_ptr<IMediaStatusSource> statusSource_;
  std::atomic<bool> initialised_{false};
};
