/*
 * Ties together the two frame sinks, the window and the call controls. Sinks write frames into two
 * fixed picture blocks, and GetPaintInfo() chooses for each paint which pictures to show, where
 * they go and which controls are visible. Receive events open and close the window, and button
 * clicks become commands to the command sink. The stack's recursive lock guards the pictures and
 * the rectangles, while the status and command sources are swapped atomically and read without it.
 * Init() needs the stack to be owned by a shared_ptr, and Term() undoes the links it made to the
 * sinks, effects and sources.
 */
#include "render/VonkRender/src/VideoStack.h"

#include <cstring>
#include <mutex>

#include "render/VonkRender/src/AutoLog.h"
#include "render/VonkRender/src/TickClock.h"

std::shared_ptr<IVideoWindow> MakeHeadlessVideoWindow();
std::shared_ptr<IVideoWindow> MakeDesktopVideoWindow();

namespace {

std::mutex makerMutex;
// The static lives inside a function so that it is constructed on first use; callers hold
// makerMutex while they touch it.
std::function<std::shared_ptr<IVideoWindow>()>& windowMaker() {
  static std::function<std::shared_ptr<IVideoWindow>()> maker;
  return maker;
}

std::shared_ptr<IVideoWindow> makeWindow() {
  std::function<std::shared_ptr<IVideoWindow>()> maker;
  {
    std::lock_guard<std::mutex> lock(makerMutex);
    // The maker is copied so that it runs without makerMutex; a maker that calls SetWindowMaker()
    // would otherwise deadlock.
    maker = windowMaker();
  }
  // Falls back in steps: the set maker, else the desktop window, and the headless window if the
  // chosen one gives null. window_ therefore always starts with something to call.
  std::shared_ptr<IVideoWindow> window = maker ? maker() : MakeDesktopVideoWindow();
  return window ? window : MakeHeadlessVideoWindow();
}

tagBITMAPINFOHEADER* makePicture(std::unique_ptr<unsigned char[]>& block) {
  // The trailing parentheses zero the whole block, so header fields not set below are 0 and the
  // picture starts black. The block owns the memory; the returned header only points into it and
  // is valid as long as the block.
  block.reset(new unsigned char[CVideoStack::kPictureBytes]());
  auto* header = reinterpret_cast<tagBITMAPINFOHEADER*>(block.get());
  header->biSize = 40;
  header->biWidth = CVideoStack::kMaxWidth;
  header->biHeight = CVideoStack::kMaxHeight;
  header->biPlanes = 1;
  header->biBitCount = 24;
  header->biSizeImage = CVideoStack::kMaxPixelBytes;
  return header;
}

}  // namespace

CMyLock::CMyLock() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Recursive because Init() and SetVideoBkColor() hold the lock while they call FillBackground(),
  // which takes it again.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&mutex_, &attr);
  pthread_mutexattr_destroy(&attr);
}

CMyLock::~CMyLock() { pthread_mutex_destroy(&mutex_); }
void CMyLock::Lock() { pthread_mutex_lock(&mutex_); }
void CMyLock::Unlock() { pthread_mutex_unlock(&mutex_); }

void CVideoStack::SetWindowMaker(std::function<std::shared_ptr<IVideoWindow>()> maker) {
  std::lock_guard<std::mutex> lock(makerMutex);
  windowMaker() = std::move(maker);
}

CVideoStack::CVideoStack() : CVideoStack(nullptr) {}

CVideoStack::CVideoStack(std::shared_ptr<IVideoWindow> window)
    : window_(window ? std::move(window) : makeWindow()),
      m_pbmiLocal(makePicture(localBlock_)),
      m_pbmiRemote(makePicture(remoteBlock_)) {}

CVideoStack::~CVideoStack() {
  localSink_.Detach();
  remoteSink_.Detach();
}

std::shared_ptr<IMediaStatusSource> CVideoStack::status() const {
  return std::atomic_load(&statusSource_);
}

std::shared_ptr<IMediaCommandSink> CVideoStack::commands() const {
  return std::atomic_load(&commandSink_);
}

bool CVideoStack::Init(const std::shared_ptr<IMediaStatusSource>& statusSource,
                       const std::shared_ptr<IMediaCommandSink>& commandSink,
                       const std::shared_ptr<IVideoAPI>& videoAPI, void* /*window*/) {
  VONK_TRACE("CVideoStack::Init().");
  CMyLockGuard lock(*this);
  std::atomic_store(&statusSource_, statusSource);
  std::atomic_store(&commandSink_, commandSink);
  // The effects get a strong reference to the stack that contains them, a cycle that lasts until
  // Term(). The sinks and the window get weak ones and do not keep the stack alive.
  visualFX_.Init(shared_from_this(), statusSource, commandSink);
  localSink_.Attach(weak_from_this(), statusSource);
  remoteSink_.Attach(weak_from_this(), statusSource);
  window_->Attach(videoAPI, weak_from_this());
  // The self view counts as stalled from the first paint until a camera frame arrives.
  m_dwLastSuccessfulSelfViewRenderTick = GetTickCount() - kSelfViewStallMs;
  UpdateRenderSinks();
  if (commandSink) {
    // Handed over last, when the sinks are attached and the pictures filled, so the first frame
    // finds everything in place. The pointers refer to members and are valid only while this stack
    // lives.
    commandSink->InitLocalRenderSink(&localSink_);
    commandSink->InitRemoteRenderSink(&remoteSink_);
  }
  return true;
}

void CVideoStack::Term() {
  VONK_TRACE("OnTerm() - exit.\n");
  // Detached first, so new frames are turned away before the sources are cleared. The window is
  // not closed here.
  localSink_.Detach();
  remoteSink_.Detach();
  visualFX_.Term();
  std::atomic_store(&statusSource_, std::shared_ptr<IMediaStatusSource>());
  std::atomic_store(&commandSink_, std::shared_ptr<IMediaCommandSink>());
}

void CVideoStack::FillBackground() {
  CMyLockGuard lock(*this);
  const uint32_t colour = m_crVideoBkColor;
  const unsigned char bytes[3] = {static_cast<unsigned char>(colour & 0xFF),
                                  static_cast<unsigned char>((colour >> 8) & 0xFF),
                                  static_cast<unsigned char>((colour >> 16) & 0xFF)};
  for (tagBITMAPINFOHEADER* picture : {m_pbmiLocal, m_pbmiRemote}) {
    auto* pixels = reinterpret_cast<unsigned char*>(picture + 1);
    // With three equal bytes, as in 0x404040, one memset fills the picture; other colours must be
    // repeated pixel by pixel.
    if (bytes[0] == bytes[1] && bytes[1] == bytes[2]) {
      std::memset(pixels, bytes[0], kMaxPixelBytes);
      continue;
    }
    // Relies on kMaxPixelBytes being a multiple of 3, or the last copy would pass that size.
    for (unsigned i = 0; i < kMaxPixelBytes; i += 3) std::memcpy(pixels + i, bytes, 3);
  }
}

void CVideoStack::UpdateRenderSinks() { FillBackground(); }

void CVideoStack::OnConnect() {
  VONK_TRACE("CVideoStack::OnConnect()");
  localSink_.SetDirty(false);
  remoteSink_.SetDirty(false);
  FillBackground();
}

void CVideoStack::OnStartVideoReceive() {
  VONK_TRACE("CVideoStack::OnStartVideoReceive()");
  window_->WindowStart(m_bAlwaysOnTop);
  m_bToolbarTimerPending = true;
  remoteSink_.SetDirty(false);
  m_dwVideoStartTick = GetTickCount();
  // Zero makes the last remote frame look very old, so once the clock reads more than
  // kRemoteStallMs, GetPaintInfo() shows the no-video picture until a frame comes.
  m_dwLastRemoteFrameTick = 0;
  UpdateRenderSinks();
}

void CVideoStack::OnStopReceiveVideo() {
  VONK_TRACE("CVideoStack::OnStopReceiveVideo()");
  // Leaving full screen reopens the normal window, so WindowStop() has to come after it. The next
  // call then starts in normal view.
  SetFullScreen(false);
  window_->WindowStop();
  m_bToolbarTimerPending = false;
}

void CVideoStack::OnAudioOnly() {
  // Arms the flag first, since OnRemoteFrameRcv() does nothing without it; together they restart
  // the toolbar timer at once.
  m_bToolbarTimerPending = true;
  OnRemoteFrameRcv();
}

void CVideoStack::OnRemoteFrameRcv() {
  // Remote frames and GetPaintInfo() can both get here; the exchange lets just one of them start
  // the timer per arming.
  if (m_bToolbarTimerPending.exchange(false)) visualFX_.ResetToolbarTimer(1500);
}

void CVideoStack::SetFullScreen(bool on) {
  // A request for the mode already in force does nothing, so the window is not stopped or started
  // twice.
  if (on && !m_bFullScreen) {
    window_->WindowStop();
    m_bFullScreen = true;
    window_->FullScreenStart();
  } else if (!on && m_bFullScreen) {
    window_->FullScreenStop(false);
    m_bFullScreen = false;
    window_->WindowStart(m_bAlwaysOnTop);
  }
}

void CVideoStack::SetAlwaysOnTop(bool onTop) {
  // Remembered as well as passed on, because each later WindowStart() is given this value.
  m_bAlwaysOnTop = onTop;
  window_->SetAlwaysOnTop(onTop);
}

bool CVideoStack::IsWindowShowing() { return window_->IsShowing(); }

void CVideoStack::SetWindowTitle(const char* title) {
  if (title == nullptr) return;
  VONK_TRACE("CVideoStack::SetWindowTitle() setting title to %s", title);
  window_->SetTitle(title);
}

void CVideoStack::SetVideoBkColor(int red, int green, int blue) {
  CMyLockGuard lock(*this);
  // Each component keeps only its low 8 bits, with red lowest: 255, 128, 16 becomes 0x001080FF,
  // and 256 would become 0.
  m_crVideoBkColor = static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8 |
                     static_cast<uint32_t>(blue & 0xFF) << 16;
  FillBackground();
}

int CVideoStack::SetVideoBrightness(int value) {
  CMyRenderSink::MakeGammaMap();
  m_nBrightness = value;
  return value;
}

bool CVideoStack::SetFullScreenAllowed(bool allowed) {
  m_bFullScreenAllowed = allowed;
  return allowed;
}

void CVideoStack::Disconnect() {
  if (auto sink = commands()) sink->Disconnect();
}

void CVideoStack::DoButtonClicked(W2D_TOOLBAR_BUTTONS button) {
  VONK_TRACE("Button %d clicked.\n", static_cast<int>(button));
  // The order must match the button values from W2D_BTN_DIAL_1 to W2D_BTN_DIAL_POUND, since the
  // offset is the index: offset 9 sends "*" and offset 10 sends "0".
  static const char* const kDigits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
  std::shared_ptr<IMediaCommandSink> sink = commands();
  std::shared_ptr<IMediaStatusSource> source = status();
  switch (button) {
    case W2D_BTN_MIC:
      // A toggle needs the present state from the status source as well as a sink for the command;
      // the unmute buttons below need only the sink.
      if (sink && source) sink->MuteAudio(!source->IsAudioMuted());
      break;
    case W2D_BTN_CAMERA:
      if (sink && source) sink->MuteVideo(!source->IsVideoMuted());
      break;
    case W2D_BTN_DIALPAD:
      visualFX_.SetDialpadShown(!visualFX_.IsDialpadShown());
      break;
    case W2D_BTN_FULLSCREEN:
      SetFullScreen(!IsFullScreen());
      break;
    case W2D_BTN_PHONE:
      if (sink) sink->Disconnect();
      break;
    case W2D_BTN_DIALPAD_CLOSE:
      visualFX_.SetDialpadShown(false);
      break;
    case W2D_BTN_UNMUTE_AUDIO:
      if (sink) sink->MuteAudio(false);
      break;
    case W2D_BTN_UNMUTE_VIDEO:
      if (sink) sink->MuteVideo(false);
      break;
    default:
      if (button >= W2D_BTN_DIAL_1 && button <= W2D_BTN_DIAL_POUND) {
        // Digits are sent only while the dialpad is shown, so a click handled after it closed
        // sends nothing.
        if (sink && visualFX_.IsDialpadShown()) sink->SendDTMFDigit(kDigits[button - W2D_BTN_DIAL_1]);
      }
      // W2D_BTN_SPARE and values above the table only log.
      break;
  }
}

void CVideoStack::HandleNoSelfViewRender() {
  const uint32_t last = m_dwLastSuccessfulSelfViewRenderTick;
  // Zero is reserved for "no tick recorded" and leaves the rendering state unchanged.
  if (last == 0) {
    VONK_TRACE("HandleNoSelfViewRender() - m_dwLastSuccessfulSelfViewRenderTick is 0");
    return;
  }
  // Unsigned subtraction stays right across the 32-bit wrap: last 0xFFFFFFF0 and now 0x10 give 32
  // ms.
  const uint32_t age = GetTickCount() - last;
  if (m_bSelfViewRendering) {
    // An age of exactly kSelfViewStallMs already counts as stalled, and only a smaller one counts
    // as rendering again. The state changes, and is logged, only when the threshold is crossed.
    if (age >= kSelfViewStallMs) {
      VONK_TRACE("HandleNoSelfViewRender() - it has been determined that the self view is not rendering");
      m_bSelfViewRendering = false;
    }
  } else if (age < kSelfViewStallMs) {
    VONK_TRACE("In HandleNoSelfViewRender - self view rendering has (re)started");
    m_bSelfViewRendering = true;
  }
}

void CVideoStack::GetPaintInfo(chip2d_paint_t& paint, int height, int width) {
  std::shared_ptr<IMediaStatusSource> source = status();
  bool callSelected = false, pip = false, selfViewOnTop = false, audioMuted = false,
       videoMuted = false;
  tagBITMAPINFOHEADER* remote = m_pbmiRemote;
  // The window may answer null for either fallback picture, so whoever paints must accept a null
  // picture.
  tagBITMAPINFOHEADER* self = m_bSelfViewRendering ? m_pbmiLocal : window_->GetNoCameraPicture();
  if (source) {
    if (source->IsCallSelected() && m_bToolbarTimerPending &&
        GetTickCount() - m_dwVideoStartTick > 2000)
      OnRemoteFrameRcv();  // the toolbar timer starts even when no remote picture comes
    pip = source->IsSelfViewPipEnabled();
    // Stalling is judged only while a call is selected, and an age of exactly kRemoteStallMs still
    // shows the remote picture.
    if (source->IsCallSelected() && GetTickCount() - m_dwLastRemoteFrameTick > kRemoteStallMs)
      remote = window_->GetNoVideoPicture();
    selfViewOnTop = source->IsSelfViewOnTop();
    audioMuted = source->IsAudioMuted();
    videoMuted = source->IsVideoMuted();
    callSelected = source->IsCallSelected();
  }

  // Taken only after the status source and window have been asked, so those calls are not made
  // with the pictures locked.
  CMyLockGuard lock(*this);
  // Full screen uses black around the pictures, whatever colour was set.
  paint.crBackground = m_bFullScreen ? 0 : static_cast<uint32_t>(m_crVideoBkColor);
  paint.bSelfViewOnTop = selfViewOnTop;
  paint.bFullScreenAllowed = m_bFullScreenAllowed;
  paint.pbmiSelfView = self;
  paint.bSelfViewPip = pip;
  paint.pbmiRemote = remote;
  paint.bCallSelected = callSelected;
  // Closes the dialpad when no call is selected, so it does not reappear by itself with the next
  // one.
  if (!callSelected) visualFX_.SetDialpadShown(false);
  paint.bShowDialpad = visualFX_.IsDialpadShown();
  paint.bShowToolbar = visualFX_.ShouldShowToolbar(paint.fToolbarAlpha);
  paint.bAudioMuted = audioMuted;
  paint.bVideoMuted = videoMuted;
  // baseRender() sets the flag under this same lock, so a frame copied after this point marks its
  // sink dirty again.
  localSink_.SetDirty(false);
  remoteSink_.SetDirty(false);

  const RECT full{0, 0, width, height};
  RECT pipRect = full;
  // The inset takes the bottom right third in each direction: for 1280x720 it starts at 853, 480
  // and measures 427x240.
  pipRect.left = full.left + (full.right - full.left) * 2 / 3;
  pipRect.top = full.top + (full.bottom - full.top) * 2 / 3;
  if (selfViewOnTop) {
    paint.rcRemote = full;
    paint.rcSelfView = pipRect;
  } else {
    paint.rcSelfView = full;
    paint.rcRemote = pipRect;
  }
}

tagPOINT CVideoStack::GetMousePos() {
  float x = 0, y = 0;
  // {0, 0} is also the answer for an unreadable pointer or one outside the view, so callers cannot
  // tell these from the top left corner.
  if (!window_->GetPointerPosition(x, y)) return {0, 0};
  if (!m_bFullScreen && m_bMouseInNormalView)
    return {static_cast<int32_t>(x - m_normalOffsetX), static_cast<int32_t>(y - m_normalOffsetY)};
  if (m_bFullScreen && m_bMouseInFullScreenView)
    return {static_cast<int32_t>(x - m_fullScreenOffsetX),
            static_cast<int32_t>(y - m_fullScreenOffsetY)};
  return {0, 0};
}

void CVideoStack::SetMouseInfo(bool fullScreenView, bool inView, float offsetX, float offsetY) {
  // Each view keeps its own offset and flag, and GetMousePos() uses the pair of the current mode:
  // a pointer at 500 with an offset of 120 gives 380.
  if (fullScreenView) {
    m_fullScreenOffsetX = offsetX;
    m_fullScreenOffsetY = offsetY;
    m_bMouseInFullScreenView = inView;
  } else {
    m_normalOffsetX = offsetX;
    m_normalOffsetY = offsetY;
    m_bMouseInNormalView = inView;
  }
}

void CVideoStack::SetRect(bool small, int x, int y, int cx, int cy, int ms) {
  VONK_TRACE("CVideoStack::SetRect(%s, %d, %d, %d, %d, %d ms).\n", small ? "small" : "big", x, y,
             cx, cy, ms);
  // Turns a position and size into edges: x 10, y 20, cx 300, cy 200 becomes {10, 20, 310, 220}.
  const RECT next{x, y, x + cx, y + cy};
  CMyLockGuard lock(*this);
  RECT& stored = small ? m_rcSmall : m_rcBig;
  CRectAnimate& animation = small ? visualFX_.SmallAnimation() : visualFX_.BigAnimation();
  // The animation must be given the old rectangle, so it starts before stored is replaced. With ms
  // 0 a running animation is stopped and the new rectangle applies at once.
  if (ms != 0)
    animation.Start(stored, next, static_cast<uint32_t>(ms));
  else
    animation.Stop();
  // Holds the target even while an animation is still under way, so another call then starts from
  // that target and not from the position on screen.
  stored = next;
}

void CVideoStack::SetSmallRect(int x, int y, int cx, int cy, int ms) { SetRect(true, x, y, cx, cy, ms); }
void CVideoStack::SetBigRect(int x, int y, int cx, int cy, int ms) { SetRect(false, x, y, cx, cy, ms); }

void CVideoStack::NotifyBmpChanged() { window_->NotifyRedraw(); }

void CVideoStack::Log(const char* text) { VONK_TRACE("%s", text ? text : ""); }
