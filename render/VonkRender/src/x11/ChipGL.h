#pragma once
// The external video window on X11 and GLX: a normal titled window and a borderless full-screen
// window, each an OpenGL view repainted 30 times a second, the close confirmation, the pointer
// tracking that feeds the overlay, the fallback pictures and the hit areas of the overlay.
//
// Threads: every X and GL call runs on the GUI thread (X11GuiThread). Start, stop, full screen,
// title and level may be called from any thread; they run their work there and wait, so the
// window members are set when the call returns. Windows, views, timers and their event
// handlers are created and destroyed only on the GUI thread and are released with their window.
// The painting (ChipPaint.cpp) and the hit areas are GUI-thread only. What presses, keys and the
// close button ask of the stack and its controller runs on the action thread, in order.

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/IVideoAPI.h"
#include "render/VonkRender/src/IVideoWindow.h"
#include "render/VonkRender/src/VideoStack.h"
#include "render/VonkRender/src/VonkRenderTypes.h"
#include "render/VonkRender/src/x11/BmpReader.h"

class X11GuiThread;
class CloseConfirmDialog;

class CChipGL : public CMyLock, public IVideoWindow, public std::enable_shared_from_this<CChipGL> {
 public:
  /// The window of a new video stack, or null when no X display opens.
  static std::shared_ptr<CChipGL> Create();
  /// Where the fallback pictures are read from instead of the executable's folder (tests);
  /// empty restores the default.
  static void SetAssetFolderForTesting(const std::string& folder);
  /// The folder of the executable file holding this code, "/", then `name`; empty when unknown.
  static std::string getAssetFilename(const std::string& name);

  explicit CChipGL(std::shared_ptr<X11GuiThread> gui);
  ~CChipGL() override;

  // IVideoWindow
  void Attach(std::weak_ptr<IVideoAPI> api, std::weak_ptr<CVideoStack> stack) override;
  void WindowStart(bool alwaysOnTop) override;
  void WindowStop() override;
  void FullScreenStart() override;
  void FullScreenStop(bool fromWindowClose) override;
  void SetAlwaysOnTop(bool onTop) override;
  void SetTitle(const char* title) override;
  bool IsShowing() override;
  void NotifyRedraw() override;
  bool GetPointerPosition(float& x, float& y) override;
  tagBITMAPINFOHEADER* GetNoVideoPicture() override { return PictureHeader(m_noVideoBitmap); }
  tagBITMAPINFOHEADER* GetNoCameraPicture() override { return PictureHeader(m_noCameraBitmap); }
  void GetViewRect(RECT* rect) override;

  /// Top-left screen rectangle of the next normal window {x, y, width, height}.
  D2D_RECT_F GetRectForNormalWindow();
  bool IsFullScreen();

  // Painting and hit testing (ChipPaint.cpp), GUI thread only.
  void DoDraw(int w, int h);
  void PaintRect(int w, int h, RECT* rect, tagBITMAPINFOHEADER* picture, bool border, bool mirror);
  void PaintMic(D2D1_ELLIPSE& circle, bool struck);
  void PaintCam(D2D1_ELLIPSE& circle, bool struck);
  void PaintPhone(D2D1_ELLIPSE& circle);
  void PaintDialpad(const chip2d_paint_t& paint, int w, int h, const tagPOINT& pointer);
  /// A press (down) or release at a view point; true when a press landed on an element.
  bool LeftClick(bool down, float x, float y);
  void RightClick() {}

  // For tests.
  struct WindowIds {
    Window normal = 0;
    Window fullScreen = 0;
    Window dialog = 0;
  };
  WindowIds Windows();
  /// Paints the current view now and reads it back with glReadPixels: RGB rows, top row first.
  std::vector<unsigned char> ReadViewPixels(int& width, int& height);
  /// The close confirmation's buttons and message box in dialog coordinates {x, y, w, h}.
  bool ConfirmationLayout(RECT& yes, RECT& no, RECT& message);

 private:
  struct View {
    Window window = 0;
    GLXContext context = nullptr;
    Colormap colormap = 0;
    int width = 0;
    int height = 0;
    int timer = 0;
    bool fullScreen = false;
  };

  void OpenNormalWindow(bool alwaysOnTop);
  void OpenFullScreenWindow();
  bool CreateView(View& view, int x, int y, int width, int height, bool fullScreen);
  void DestroyView(std::unique_ptr<View>& view);
  void OnEvent(View& view, XEvent& event);
  void PaintView(View& view, std::vector<unsigned char>* readBack);
  void TrackMouse(View& view);
  void SetMouseInfoToStack(const View& view, float offsetX, float offsetY, bool inView);
  void WindowShouldClose();
  void OnConfirmation(bool yes);
  void InitRectForNormalWindow();
  void UpdateNormalWindowRect();
  void SetTitleOn(Window window);
  void SetAboveState(Window window, bool above);
  std::shared_ptr<CVideoStack> LockStack() const;
  /// Runs an action on the stack on the action thread (see X11GuiThread), if it still lives.
  void ActOnStack(std::function<void(CVideoStack&)> action);

  std::shared_ptr<X11GuiThread> gui_;
  bool m_normalWindowRectInitialized = false;
  D2D_RECT_F m_normalWindowRect{};  // {x, y, width, height}, top-left origin
  std::weak_ptr<CVideoStack> m_videoStack;
  std::weak_ptr<IVideoAPI> m_videoAPI;
  bool m_fullScreen = false;
  std::unique_ptr<View> m_fullScreenView;
  std::unique_ptr<View> m_normalView;
  std::unique_ptr<CloseConfirmDialog> dialog_;
  D2D1_ELLIPSE m_ellipseButton[6] = {};
  D2D_RECT_F m_dialpadKey[12] = {};
  D2D1_ELLIPSE m_dialpadCloseEllipse{};
  D2D1_ELLIPSE m_muteIndicator[2] = {};
  int m_pressedButton = -1;
  PictureBlock m_noVideoBitmap;
  PictureBlock m_noCameraBitmap;
  std::string m_title = "Kestrava Voxtrel";
  float lastPointerX_ = 0;
  float lastPointerY_ = 0;
  bool pointerKnown_ = false;
};

/// The desktop window for a new video stack, or null (headless) without a display.
std::shared_ptr<IVideoWindow> MakeDesktopVideoWindow();
