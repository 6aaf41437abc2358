/*
 * Shows the call video in X11 windows drawn with OpenGL: a normal window and a borderless
 * full-screen one, each with its own GLX context and refresh timer. Public calls are passed to the
 * GUI thread, where X11 and GLX work is done; that thread also changes the view pointers, under
 * the window's lock, so other threads can read them. Events and timers lead to PaintView or report
 * the pointer to the stack, while Escape and close requests become actions posted for the stack.
 * The stack is held weakly and may be gone whenever it is needed.
 */
#include "render/VonkRender/src/x11/ChipGL.h"

#include <GL/gl.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <mutex>

#include "render/VideoWindowTexts.h"
#include "render/VonkRender/src/AutoLog.h"
#include "render/VonkRender/src/x11/CloseConfirmDialog.h"
#include "render/VonkRender/src/x11/X11GuiThread.h"

namespace {

std::mutex assetMutex;
std::string& assetFolderOverride() {
  static std::string folder;
  return folder;
}

// Integer division gives 33 ms, a little over 30 paints a second.
constexpr std::chrono::milliseconds kRefreshPeriod(1000 / 30);

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

}  // namespace

std::shared_ptr<IVideoWindow> MakeDesktopVideoWindow() { return CChipGL::Create(); }

// The window must be owned by a shared_ptr, because its callbacks rely on weak_from_this. The
// result is null when there is no GUI thread to run on.
std::shared_ptr<CChipGL> CChipGL::Create() {
  std::shared_ptr<X11GuiThread> gui = X11GuiThread::Instance();
  if (!gui) return nullptr;
  return std::make_shared<CChipGL>(std::move(gui));
}

void CChipGL::SetAssetFolderForTesting(const std::string& folder) {
  std::lock_guard<std::mutex> lock(assetMutex);
  assetFolderOverride() = folder;
}

// Looks in the override folder if one is set, otherwise beside the binary that contains
// MakeDesktopVideoWindow, as dladdr reports it: a library at /opt/app/lib.so gives
// /opt/app/no_video.bmp. An empty result means the folder could not be determined.
std::string CChipGL::getAssetFilename(const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(assetMutex);
    if (!assetFolderOverride().empty()) return assetFolderOverride() + "/" + name;
  }
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&MakeDesktopVideoWindow), &info) == 0 ||
      info.dli_fname == nullptr)
    return "";
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash) + "/" + name;
}

// A picture that cannot be found or decoded stays null and is traced; construction goes on without
// it.
CChipGL::CChipGL(std::shared_ptr<X11GuiThread> gui) : gui_(std::move(gui)) {
  for (auto [name, picture] : {std::pair<const char*, PictureBlock*>{"no_video.bmp", &m_noVideoBitmap},
                               {"no_camera.bmp", &m_noCameraBitmap}}) {
    const std::string path = getAssetFilename(name);
    std::string error;
    *picture = path.empty() ? nullptr : LoadBmpPictureFile(path, &error);
    if (!*picture) VONK_TRACE("CChipGL: no picture from \"%s\": %s", path.c_str(), error.c_str());
  }
}

CChipGL::~CChipGL() {
  // The stack stops the window first; whatever is still open goes on the GUI thread.
  gui_->Run([this] {
    dialog_.reset();
    DestroyView(m_normalView);
    DestroyView(m_fullScreenView);
  });
}

// Both references are weak. The stack owns this window through a shared_ptr, so a strong reference
// back would keep the two alive for good. The lambda captures the parameters by reference, which
// relies on Run finishing before it returns.
void CChipGL::Attach(std::weak_ptr<IVideoAPI> api, std::weak_ptr<CVideoStack> stack) {
  gui_->Run([&] {
    m_videoAPI = std::move(api);
    m_videoStack = std::move(stack);
  });
}

std::shared_ptr<CVideoStack> CChipGL::LockStack() const { return m_videoStack.lock(); }

// Only the GUI thread replaces the views, so code there may read them without the lock; callers on
// other threads need it.
bool CChipGL::IsShowing() {
  CMyLockGuard lock(*this);
  return m_normalView != nullptr || m_fullScreenView != nullptr;
}

bool CChipGL::IsFullScreen() {
  CMyLockGuard lock(*this);
  return m_fullScreen;
}

// The rectangle is in the view's own coordinates, so its origin is (0, 0). It is empty when no
// view is open, and also for the moment in FullScreenStop when the view is gone but the flag is
// still set.
void CChipGL::GetViewRect(RECT* rect) {
  CMyLockGuard lock(*this);
  const View* view = m_fullScreen ? m_fullScreenView.get() : m_normalView.get();
  *rect = view ? RECT{0, 0, view->width, view->height} : RECT{0, 0, 0, 0};
}

// Gives the pointer in screen coordinates. Off the GUI thread it makes no X call and returns the
// position last queried there, or false if no query has succeeded yet.
bool CChipGL::GetPointerPosition(float& x, float& y) {
  if (!gui_->IsGuiThread()) {
    CMyLockGuard lock(*this);
    x = lastPointerX_;
    y = lastPointerY_;
    return pointerKnown_;
  }
  Display* display = gui_->display();
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned int mask = 0;
  // XQueryPointer returns False when the pointer is on another X screen; the remembered position
  // is then left as it was.
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX,
                     &winY, &mask))
    return false;
  CMyLockGuard lock(*this);
  lastPointerX_ = x = static_cast<float>(rootX);
  lastPointerY_ = y = static_cast<float>(rootY);
  pointerKnown_ = true;
  return true;
}

// The record is used as x, y, width, height: its right and bottom fields hold a size, not an edge.
// A 1920 x 1080 screen gives {640, 0, 640, 360}.
void CChipGL::InitRectForNormalWindow() {
  Display* display = gui_->display();
  const Screen* screen = DefaultScreenOfDisplay(display);
  const float W = static_cast<float>(WidthOfScreen(screen));
  const float H = static_cast<float>(HeightOfScreen(screen));
  VONK_TRACE("CChipGL::InitRectForNormalWindow() mainDisplayRect.origin.x: %f, mainDisplayRect.origin.y: %f, mainDisplayRect.size.width: %f, mainDisplayRect.size.height: %f",
             0.0, 0.0, W, H);
  // The first window has always been asked for at (W/3, H) with a bottom-left origin, which
  // puts it above the screen's top; the desktop clamps it to the top edge: (W/3, 0).
  m_normalWindowRect = {W / 3, 0, W / 3, H / 3};
}

D2D_RECT_F CChipGL::GetRectForNormalWindow() {
  // The default is computed once. Later openings reuse the rectangle that UpdateNormalWindowRect
  // saved, so the window returns to where it was last placed.
  if (!m_normalWindowRectInitialized) {
    InitRectForNormalWindow();
    m_normalWindowRectInitialized = true;
  }
  const D2D_RECT_F& r = m_normalWindowRect;
  VONK_TRACE("CChipGL::GetRectForNormalWindow() m_normalWindowRect.origin.x: %f, m_normalWindowRect.origin.y: %f, m_normalWindowRect.size.width: %f, m_normalWindowRect.size.height: %f",
             r.left, r.top, r.right, r.bottom);
  return r;
}

void CChipGL::UpdateNormalWindowRect() {
  if (!m_normalView) return;
  Display* display = gui_->display();
  Window child = 0;
  int x = 0, y = 0;
  // A window manager may reparent the window into a frame, which makes the event's x and y
  // relative to that frame. Translating the window's own (0, 0) to the root gives its true screen
  // position.
  XTranslateCoordinates(display, m_normalView->window, DefaultRootWindow(display), 0, 0, &x, &y,
                        &child);
  m_normalWindowRect = {static_cast<float>(x), static_cast<float>(y),
                        static_cast<float>(m_normalView->width),
                        static_cast<float>(m_normalView->height)};
}

// Builds the X window, its GLX context, handler and timer, but leaves the window unmapped so that
// the caller can set properties first. On failure it frees what it had made and returns false. The
// callbacks keep the address of view, so the caller must not move the View object afterwards;
// moving the unique_ptr that owns it is fine.
bool CChipGL::CreateView(View& view, int x, int y, int width, int height, bool fullScreen) {
  Display* display = gui_->display();
  const int screen = DefaultScreen(display);
  int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                      GLX_BLUE_SIZE, 8, None};
  XVisualInfo* visual = glXChooseVisual(display, screen, attributes);
  if (visual == nullptr) {
    VONK_TRACE("CChipGL: no double-buffered GLX visual");
    return false;
  }
  const Window root = RootWindow(display, screen);
  // The chosen visual may differ from the root's, and a window needs a colormap made for its own
  // visual.
  view.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  XSetWindowAttributes set{};
  set.colormap = view.colormap;
  set.background_pixel = BlackPixel(display, screen);
  // Must be set explicitly: if the depth differs from the parent's, inheriting the parent's border
  // makes XCreateWindow fail with BadMatch.
  set.border_pixel = 0;
  set.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                   EnterWindowMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask;
  view.window = XCreateWindow(display, root, x, y, static_cast<unsigned>(std::max(1, width)),
                              static_cast<unsigned>(std::max(1, height)), 0, visual->depth,
                              InputOutput, visual->visual,
                              CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &set);
  view.context = glXCreateContext(display, visual, nullptr, True);
  XFree(visual);
  if (view.context == nullptr) {
    VONK_TRACE("CChipGL: cannot create a GLX context");
    XDestroyWindow(display, view.window);
    XFreeColormap(display, view.colormap);
    return false;
  }
  view.width = width;
  view.height = height;
  view.fullScreen = fullScreen;

  XSizeHints hints{};
  hints.flags = USPosition | USSize | PPosition | PSize;
  hints.x = x;
  hints.y = y;
  hints.width = width;
  hints.height = height;
  XSetWMNormalHints(display, view.window, &hints);
  XClassHint classHint{const_cast<char*>("sprocall-video"), const_cast<char*>("Sprocall")};
  XSetClassHint(display, view.window, &classHint);
  // Taking part in this protocol makes the window manager send a ClientMessage when the user
  // closes the window, instead of cutting the connection.
  Atom deleteWindow = atom(display, "WM_DELETE_WINDOW");
  XSetWMProtocols(display, view.window, &deleteWindow, 1);

  // The callbacks keep the window alive while they run: a paint may drop the last reference to
  // the stack, and with it the window, which then goes once the callback has finished.
  View* raw = &view;
  std::weak_ptr<CChipGL> weak = weak_from_this();
  // The handler and timer are registered last, when nothing can fail any more, so no callback is
  // left pointing to a discarded View.
  gui_->SetHandler(view.window, [weak, raw](XEvent& event) {
    if (std::shared_ptr<CChipGL> self = weak.lock()) self->OnEvent(*raw, event);
  });
  raw->timer = gui_->AddTimer(kRefreshPeriod, [weak, raw] {
    if (std::shared_ptr<CChipGL> self = weak.lock()) self->PaintView(*raw, nullptr);
  });
  return true;
}

// Runs on the GUI thread and accepts an empty pointer. The order matters: the view is taken out
// under the lock so other threads see it gone, then its timer and handler are removed, and only
// then are the context and window destroyed.
void CChipGL::DestroyView(std::unique_ptr<View>& view) {
  if (!view) return;
  std::unique_ptr<View> gone;
  {
    CMyLockGuard lock(*this);
    gone.swap(view);
  }
  Display* display = gui_->display();
  gui_->RemoveTimer(gone->timer);
  gui_->RemoveHandler(gone->window);
  if (display == nullptr) return;
  // A context that is still current is not freed by glXDestroyContext until it is released, so it
  // is released first.
  if (glXGetCurrentContext() == gone->context) glXMakeCurrent(display, None, nullptr);
  glXDestroyContext(display, gone->context);
  XDestroyWindow(display, gone->window);
  XFreeColormap(display, gone->colormap);
  XFlush(display);
}

// Writes the UTF-8 title to both the newer _NET_WM_NAME and the older WM_NAME, for window managers
// that read only one of them.
void CChipGL::SetTitleOn(Window window) {
  Display* display = gui_->display();
  const Atom utf8 = atom(display, "UTF8_STRING");
  const auto* bytes = reinterpret_cast<const unsigned char*>(m_title.data());
  const int length = static_cast<int>(m_title.size());
  XChangeProperty(display, window, atom(display, "_NET_WM_NAME"), utf8, 8, PropModeReplace, bytes,
                  length);
  XChangeProperty(display, window, XA_WM_NAME, utf8, 8, PropModeReplace, bytes, length);
}

// Uses one of two routes. A mapped window under a running window manager sends a request to the
// root window; otherwise the property is written directly, and a window manager reads it when the
// window is mapped.
void CChipGL::SetAboveState(Window window, bool above) {
  Display* display = gui_->display();
  const Atom state = atom(display, "_NET_WM_STATE");
  const Atom aboveAtom = atom(display, "_NET_WM_STATE_ABOVE");
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  if (attributes.map_state != IsUnmapped && gui_->WindowManagerRunning()) {
    // A mapped window asks its window manager, which owns the property from then on.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = above ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
    event.xclient.data.l[1] = static_cast<long>(aboveAtom);
    // Marks the request as coming from a normal application.
    event.xclient.data.l[3] = 1;
    // The window manager listens on the root window with these event masks, so the message has to
    // be sent with them to reach it.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return;
  }
  if (above)
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&aboveAtom), 1);
  else
    XDeleteProperty(display, window, state);
}

// Does nothing if the normal window is already open. The title and the above state are set before
// XMapRaised so that the window manager finds them when the window appears. The view is published
// under the lock only when it is complete.
void CChipGL::OpenNormalWindow(bool alwaysOnTop) {
  VONK_TRACE("CChipGL::WindowStart()");
  if (m_normalView) return;
  const D2D_RECT_F r = GetRectForNormalWindow();
  auto view = std::make_unique<View>();
  if (!CreateView(*view, static_cast<int>(r.left), static_cast<int>(r.top),
                  static_cast<int>(r.right), static_cast<int>(r.bottom), false))
    return;
  Display* display = gui_->display();
  SetTitleOn(view->window);
  SetAboveState(view->window, alwaysOnTop);
  XMapRaised(display, view->window);
  TrackMouse(*view);
  VONK_TRACE("CChipGL::WindowStart() dispatch_async m_normalTimer - %d", view->timer);
  VONK_TRACE("CChipGL::WindowStart() m_normalWindow - 0x%lx, m_normalView - %p", view->window,
             static_cast<void*>(view.get()));
  CMyLockGuard lock(*this);
  m_normalView = std::move(view);
}

void CChipGL::WindowStart(bool alwaysOnTop) {
  gui_->Run([this, alwaysOnTop] { OpenNormalWindow(alwaysOnTop); });
}

// Closes the confirmation dialog before the window it belongs to. A full-screen view is not
// touched; FullScreenStop closes that one.
void CChipGL::WindowStop() {
  VONK_TRACE("CChipGL::WindowStop");
  gui_->Run([this] {
    dialog_.reset();
    if (m_normalView)
      VONK_TRACE("CChipGL::WindowStop() dispatch_async closing normalWindow - 0x%lx",
                 m_normalView->window);
    DestroyView(m_normalView);
  });
}

void CChipGL::OpenFullScreenWindow() {
  VONK_TRACE("CChipGL::FullScreenStart()");
  if (m_fullScreen) return;
  Display* display = gui_->display();
  const Screen* screen = DefaultScreenOfDisplay(display);
  auto view = std::make_unique<View>();
  if (!CreateView(*view, 0, 0, WidthOfScreen(screen), HeightOfScreen(screen), true)) return;
  // Borderless, over everything, covering the screen.
  struct {
    // Format 32 property data is passed to Xlib as an array of long, even where long is 64 bits,
    // so the fields are long-sized. Flags of 2 say that the decorations field counts, and its 0
    // asks for no frame.
    unsigned long flags, functions, decorations;
    long inputMode;
    unsigned long status;
  } motif{2, 0, 0, 0, 0};
  XChangeProperty(display, view->window, atom(display, "_MOTIF_WM_HINTS"),
                  atom(display, "_MOTIF_WM_HINTS"), 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&motif), 5);
  // Written before mapping, so the window manager can apply both states as the window first
  // appears.
  const Atom states[] = {atom(display, "_NET_WM_STATE_FULLSCREEN"),
                         atom(display, "_NET_WM_STATE_ABOVE")};
  XChangeProperty(display, view->window, atom(display, "_NET_WM_STATE"), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(states), 2);
  SetTitleOn(view->window);
  XMapRaised(display, view->window);
  VONK_TRACE("CChipGL::FullScreenStart() dispatch_async m_fullScreenTimer - %d", view->timer);
  VONK_TRACE("CChipGL::FullScreenStart() m_fullScreenWindow - 0x%lx", view->window);
  {
    // The view and the flag change under one lock, so GetViewRect on another thread cannot see the
    // flag set before the view is there.
    CMyLockGuard lock(*this);
    m_fullScreenView = std::move(view);
    m_fullScreen = true;
  }
  TrackMouse(*m_fullScreenView);
}

void CChipGL::FullScreenStart() { gui_->Run([this] { OpenFullScreenWindow(); }); }

// Acts only when full screen is on and fromWindowClose is false; otherwise the view and the flag
// stay as they are.
void CChipGL::FullScreenStop(bool fromWindowClose) {
  VONK_TRACE("CChipGL::FullScreenStop()");
  gui_->Run([this, fromWindowClose] {
    if (!m_fullScreen || fromWindowClose) return;
    VONK_TRACE("CChipGL::FullScreenStop() dispatch_async");
    DestroyView(m_fullScreenView);
    CMyLockGuard lock(*this);
    m_fullScreen = false;
  });
}

// A null title becomes an empty one. The text is stored even with no window open, and
// OpenNormalWindow applies it later.
void CChipGL::SetTitle(const char* title) {
  VONK_TRACE("CChipGL::SetTitle()");
  const std::string text = title ? title : "";
  gui_->Run([this, text] {
    m_title = text;
    if (m_normalView) {
      VONK_TRACE("CChipGL::SetTitle() dispatch_async");
      SetTitleOn(m_normalView->window);
    }
  });
}

void CChipGL::SetAlwaysOnTop(bool onTop) {
  VONK_TRACE("CChipGL::SetAlwaysOnTop(%s)", onTop ? "true" : "false");
  gui_->Run([this, onTop] {
    // With no window open the setting is not remembered here; the next WindowStart brings its own
    // value.
    if (!m_normalView) return;
    VONK_TRACE(onTop ? "CChipGL::SetAlwaysOnTop(true) dispatch_async"
                     : "CChipGL::SetAlwaysOnTop(false) dispatch_async");
    SetAboveState(m_normalView->window, onTop);
  });
}

// Posts the paint instead of waiting for it. The view is chosen when the task runs, so a switch to
// or from full screen in between is respected, and the weak reference lets the window die with a
// redraw still queued.
void CChipGL::NotifyRedraw() {
  gui_->Post([weak = weak_from_this()] {
    std::shared_ptr<CChipGL> self = weak.lock();
    if (!self) return;
    View* view = self->m_fullScreen ? self->m_fullScreenView.get() : self->m_normalView.get();
    if (view) self->PaintView(*view, nullptr);
  });
}

void CChipGL::SetMouseInfoToStack(const View& view, float offsetX, float offsetY, bool inView) {
  if (std::shared_ptr<CVideoStack> stack = LockStack())
    stack->SetMouseInfo(view.fullScreen, inView, offsetX, offsetY);
}

// Reports where the pointer is without waiting for an enter or leave event, as when a window opens
// beneath it.
void CChipGL::TrackMouse(View& view) {
  Display* display = gui_->display();
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display, view.window, &root, &child, &rootX, &rootY, &x, &y, &mask)) {
    SetMouseInfoToStack(view, 0, 0, false);
    return;
  }
  const bool inside = x >= 0 && y >= 0 && x < view.width && y < view.height;
  // Screen position minus window position gives the window's origin: a pointer at (700, 50) on the
  // screen and (60, 50) in the window yields (640, 0).
  SetMouseInfoToStack(view, static_cast<float>(rootX - x), static_cast<float>(rootY - y), inside);
}

void CChipGL::OnEvent(View& view, XEvent& event) {
  Display* display = gui_->display();
  switch (event.type) {
    case Expose:
      // Expose events come in runs; count reaches 0 on the last, so one paint serves the whole
      // run.
      if (event.xexpose.count == 0) PaintView(view, nullptr);
      break;
    case ConfigureNotify: {
      {
        // GetViewRect may read the size from another thread.
        CMyLockGuard lock(*this);
        view.width = event.xconfigure.width;
        view.height = event.xconfigure.height;
      }
      if (!view.fullScreen) UpdateNormalWindowRect();
      break;
    }
    case MapNotify:
      TrackMouse(view);
      // The full-screen window takes the keyboard, so Escape reaches it.
      if (view.fullScreen) XSetInputFocus(display, view.window, RevertToParent, CurrentTime);
      break;
    case EnterNotify:
      SetMouseInfoToStack(view, static_cast<float>(event.xcrossing.x_root - event.xcrossing.x),
                          static_cast<float>(event.xcrossing.y_root - event.xcrossing.y), true);
      break;
    case LeaveNotify:
      SetMouseInfoToStack(view, 0, 0, false);
      break;
    case ButtonPress:
      // Only the left button counts, and the view ignores clicks while the confirmation dialog is
      // open.
      if (event.xbutton.button != Button1 || dialog_) break;
      // Refreshes the stack's pointer state before the click is handled, so that both use the
      // current window origin.
      SetMouseInfoToStack(view, static_cast<float>(event.xbutton.x_root - event.xbutton.x),
                          static_cast<float>(event.xbutton.y_root - event.xbutton.y), true);
      LeftClick(true, static_cast<float>(event.xbutton.x), static_cast<float>(event.xbutton.y));
      break;
    case ButtonRelease:
      if (event.xbutton.button != Button1 || dialog_) break;
      LeftClick(false, static_cast<float>(event.xbutton.x), static_cast<float>(event.xbutton.y));
      break;
    case KeyRelease: {
      // Index 0 is the key's unshifted symbol, so modifiers do not change the result.
      const KeySym key = XLookupKeysym(&event.xkey, 0);
      if (!view.fullScreen) break;
      VONK_TRACE("VonkFSWindow keyUp: %lu", static_cast<unsigned long>(key));
      if (key == XK_Escape) {
        ActOnStack([](CVideoStack& stack) { stack.SetFullScreen(false); });
      }
      break;
    }
    case ClientMessage:
      if (static_cast<Atom>(event.xclient.data.l[0]) != atom(display, "WM_DELETE_WINDOW")) break;
      // Closing the full-screen window only leaves full screen; closing the normal one may end the
      // call.
      if (view.fullScreen) {
        ActOnStack([](CVideoStack& stack) { stack.SetFullScreen(false); });
      } else {
        WindowShouldClose();
      }
      break;
    default:
      break;
  }
}

// Handles a close request by the state of the call. With no stack left the view is simply
// destroyed; with no call, or no status source to ask, the controller is told to hide the window;
// during a call the user is asked first, and a repeated request only raises the open dialog.
void CChipGL::WindowShouldClose() {
  VONK_TRACE("VonkWindowDelegate windowShouldClose");
  std::shared_ptr<CVideoStack> stack = LockStack();
  if (!stack) {
    // This frees the View that OnEvent is working on, so nothing after this call may use that
    // reference.
    DestroyView(m_normalView);
    return;
  }
  std::shared_ptr<IMediaStatusSource> status = stack->StatusSource();
  if (!status || status->IsOnHook()) {
    ActOnStack([](CVideoStack& stack) {
      if (std::shared_ptr<IMediaCommandSink> commands = stack.CommandSink()) commands->HideWindow();
    });
    return;
  }
  if (dialog_) {
    dialog_->Raise();
    return;
  }
  const VideoWindowTextProvider provider = GetVideoWindowTextProvider();
  const std::wstring locale = provider.getLocaleCode();
  const VideoWindowTexts texts = provider.getStringsForLocale(locale);
  const bool rightToLeft = provider.isCurrentLocaleRightToLeft();
  // The provider's functions may be installed by the program and can run any code, so the view is
  // checked after them, just before its window is used.
  if (!m_normalView) return;
  dialog_ = std::make_unique<CloseConfirmDialog>(
      *gui_, m_normalView->window, WideToUtf8(texts.promptEndCall), WideToUtf8(texts.yes),
      WideToUtf8(texts.no), rightToLeft,
      [weak = weak_from_this()](bool yes) {
        if (std::shared_ptr<CChipGL> self = weak.lock()) self->OnConfirmation(yes);
      });
}

// Answering no just closes the dialog. Answering yes disconnects the call first and then hides the
// window.
void CChipGL::OnConfirmation(bool yes) {
  dialog_.reset();
  if (!yes) return;
  ActOnStack([](CVideoStack& stack) {
    stack.Disconnect();
    if (std::shared_ptr<IMediaCommandSink> commands = stack.CommandSink()) commands->HideWindow();
  });
}

// The action carries only a weak reference to the stack and locks it when it runs, so an action
// that outlives the stack does nothing.
void CChipGL::ActOnStack(std::function<void(CVideoStack&)> action) {
  gui_->PostAction([stack = m_videoStack, action = std::move(action)] {
    if (std::shared_ptr<CVideoStack> alive = stack.lock()) action(*alive);
  });
}

// Draws one frame and, if readBack is given, also copies it out as RGB rows, top row first. If the
// context cannot be made current it returns early and readBack stays unchanged.
void CChipGL::PaintView(View& view, std::vector<unsigned char>* readBack) {
  Display* display = gui_->display();
  // Each view has its own context, so it has to be made current for every paint.
  if (!glXMakeCurrent(display, view.window, view.context)) return;
  const int w = view.width, h = view.height;
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Puts (0, 0) at the top left with y growing downwards, one unit per pixel, so drawing uses the
  // same coordinates as X11 mouse events.
  glOrtho(0, w, h, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glShadeModel(GL_FLAT);
  // Flipping the y axis reverses the winding of polygons, so culling could drop faces that should
  // be seen.
  glDisable(GL_CULL_FACE);
  DoDraw(w, h);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  if (readBack != nullptr) {
    readBack->assign(static_cast<size_t>(w) * h * 3, 0);
    std::vector<unsigned char> rows(readBack->size());
    // The default alignment of 4 would pad rows: a width of 5 needs 15 bytes but would take 16 and
    // overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The back buffer must be read before the swap, after which its contents are undefined.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL returns the bottom row first; with h = 360, output row 0 is copied from row 359.
    for (int y = 0; y < h; ++y)
      std::copy_n(rows.data() + static_cast<size_t>(h - 1 - y) * w * 3, static_cast<size_t>(w) * 3,
                  readBack->data() + static_cast<size_t>(y) * w * 3);
  }
  glXSwapBuffers(display, view.window);
}

CChipGL::WindowIds CChipGL::Windows() {
  WindowIds ids;
  gui_->Run([&] {
    if (m_normalView) ids.normal = m_normalView->window;
    if (m_fullScreenView) ids.fullScreen = m_fullScreenView->window;
    if (dialog_) ids.dialog = dialog_->window();
  });
  return ids;
}

// Repaints the view in use and returns that frame. With no view the size is 0 x 0 and the result
// empty; if the paint cannot start, the size is set but the pixels are still empty.
std::vector<unsigned char> CChipGL::ReadViewPixels(int& width, int& height) {
  std::vector<unsigned char> pixels;
  width = height = 0;
  gui_->Run([&] {
    View* view = m_fullScreen ? m_fullScreenView.get() : m_normalView.get();
    if (!view) return;
    width = view->width;
    height = view->height;
    PaintView(*view, &pixels);
  });
  return pixels;
}

// Returns false and leaves the three rectangles untouched when no dialog is open.
bool CChipGL::ConfirmationLayout(RECT& yes, RECT& no, RECT& message) {
  bool open = false;
  gui_->Run([&] {
    if (!dialog_) return;
    open = true;
    yes = dialog_->yesButton();
    no = dialog_->noButton();
    message = dialog_->messageBox();
  });
  return open;
}
