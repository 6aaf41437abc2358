#pragma once
// The external video window's state: its two pictures (self view and remote), the background
// colour, the frame ticks that detect a stalled camera or far end, the toolbar and dial-pad
// state, the paint record and the actions of the overlay's controls. The render sinks fill the
// pictures on the media engine's thread under the stack's recursive lock; the painter reads them
// under the same lock. Ticks and flags written outside the lock are atomic.

#include <pthread.h>

#include <atomic>
#include <functional>
#include <memory>

#include "render/IMediaCommandSink.h"
#include "render/IMediaStatusSource.h"
#include "render/IVideoAPI.h"
#include "render/VonkRender/src/IVideoWindow.h"
#include "render/VonkRender/src/MyRenderSink.h"
#include "render/VonkRender/src/VisualFX.h"
#include "render/VonkRender/src/VonkRenderTypes.h"

/// A recursive POSIX mutex as a base class.
class CMyLock {
 public:
  CMyLock();
  virtual ~CMyLock();
  CMyLock(const CMyLock&) = delete;
  CMyLock& operator=(const CMyLock&) = delete;
  void Lock();
  void Unlock();

 private:
  pthread_mutex_t mutex_;
};

class CMyLockGuard {
 public:
  explicit CMyLockGuard(CMyLock& lock) : lock_(lock) { lock_.Lock(); }
  ~CMyLockGuard() { lock_.Unlock(); }
  CMyLockGuard(const CMyLockGuard&) = delete;
  CMyLockGuard& operator=(const CMyLockGuard&) = delete;

 private:
  CMyLock& lock_;
};

class CVideoStack : public CMyLock, public std::enable_shared_from_this<CVideoStack> {
 public:
  static constexpr int kMaxWidth = 1921;
  static constexpr int kMaxHeight = 1081;
  static constexpr unsigned kMaxPixelBytes = 1921u * 1081u * 3u;             // 6,229,803
  static constexpr unsigned kPictureBytes = 40u + kMaxPixelBytes + 1024u;  // 6,230,867
  static constexpr uint32_t kSelfViewStallMs = 2000;
  static constexpr uint32_t kRemoteStallMs = 2500;

  /// Makes the windows new stacks drive; an empty function restores the headless window.
  static void SetWindowMaker(std::function<std::shared_ptr<IVideoWindow>()> maker);

  CVideoStack();
  explicit CVideoStack(std::shared_ptr<IVideoWindow> window);
  ~CVideoStack() override;

  bool Init(const std::shared_ptr<IMediaStatusSource>& statusSource,
            const std::shared_ptr<IMediaCommandSink>& commandSink,
            const std::shared_ptr<IVideoAPI>& videoAPI, void* window);
  /// Drops the references to the controller and the one the visual effects hold back to the
  /// stack, so the stack dies with its last outside owner; the sinks then drop every frame.
  void Term();

  void OnConnect();
  void OnStartVideoReceive();
  void OnStopReceiveVideo();
  void OnAudioOnly();
  void OnRemoteFrameRcv();
  void UpdateRenderSinks();

  void SetFullScreen(bool on);
  bool IsFullScreen() const { return m_bFullScreen; }
  void SetAlwaysOnTop(bool onTop);
  bool IsWindowShowing();
  void SetWindowTitle(const char* title);
  void SetVideoBkColor(int red, int green, int blue);
  uint32_t GetVideoBkColor() const { return m_crVideoBkColor; }
  int SetVideoBrightness(int value);
  int GetVideoBrightness() const { return m_nBrightness; }
  void SetMirrorSelfView(bool mirror) { m_bMirrorSelfView = mirror; }
  bool IsSelfViewMirrored() const { return m_bMirrorSelfView; }
  bool SetFullScreenAllowed(bool allowed);
  bool IsFullScreenAllowed() const { return m_bFullScreenAllowed; }
  bool IsDirect2dEnabled() const { return false; }
  void Disconnect();
  void DoButtonClicked(W2D_TOOLBAR_BUTTONS button);
  /// Fills the paint record for a drawing area of width x height.
  void GetPaintInfo(chip2d_paint_t& paint, int height, int width);
  /// The self-view stall detector; the painter runs it before every GetPaintInfo.
  void HandleNoSelfViewRender();
  tagPOINT GetMousePos();
  /// Pointer state the window's views report.
  void SetMouseInfo(bool fullScreenView, bool inView, float offsetX, float offsetY);
  void SetSmallRect(int x, int y, int cx, int cy, int ms);
  void SetBigRect(int x, int y, int cx, int cy, int ms);
  RECT GetSmallRect() const { return m_rcSmall; }
  RECT GetBigRect() const { return m_rcBig; }
  void NotifyBmpChanged();
  void Log(const char* text);

  // Used by the render sinks.
  tagBITMAPINFOHEADER* LocalPicture() { return m_pbmiLocal; }
  tagBITMAPINFOHEADER* RemotePicture() { return m_pbmiRemote; }
  void SetLastSelfViewRenderTick(uint32_t tick) { m_dwLastSuccessfulSelfViewRenderTick = tick; }
  void SetLastRemoteFrameTick(uint32_t tick) { m_dwLastRemoteFrameTick = tick; }
  uint32_t GetLastSelfViewRenderTick() const { return m_dwLastSuccessfulSelfViewRenderTick; }
  uint32_t GetLastRemoteFrameTick() const { return m_dwLastRemoteFrameTick; }
  bool IsSelfViewRendering() const { return m_bSelfViewRendering; }
  bool IsToolbarTimerPending() const { return m_bToolbarTimerPending; }
  /// Counts a frame dropped for being larger than a picture; returns the new count.
  unsigned long CountOversizeFrame() { return ++oversizeFrames_ ; }
  unsigned long OversizeFrames() const { return oversizeFrames_; }

  CLocalRenderSink& LocalSink() { return localSink_; }
  CRemoteRenderSink& RemoteSink() { return remoteSink_; }
  CVisualFX& VisualFX() { return visualFX_; }
  const std::shared_ptr<IVideoWindow>& Window() const { return window_; }
  /// The controller's interfaces given to Init (null before Init and after Term).
  std::shared_ptr<IMediaStatusSource> StatusSource() const { return status(); }
  std::shared_ptr<IMediaCommandSink> CommandSink() const { return commands(); }

 private:
  void FillBackground();
  void SetRect(bool small, int x, int y, int cx, int cy, int ms);
  std::shared_ptr<IMediaStatusSource> status() const;
  std::shared_ptr<IMediaCommandSink> commands() const;

  CVisualFX visualFX_;
  std::atomic<bool> m_bFullScreen{false};
  std::atomic<bool> m_bAlwaysOnTop{true};
  std::shared_ptr<IVideoWindow> window_;
  std::atomic<bool> m_bMouseInFullScreenView{false};
  std::atomic<bool> m_bMouseInNormalView{false};
  std::atomic<float> m_fullScreenOffsetX{0}, m_fullScreenOffsetY{0};
  std::atomic<float> m_normalOffsetX{0}, m_normalOffsetY{0};
  RECT m_rcSmall{};
  RECT m_rcBig{};
  std::atomic<bool> m_bMirrorSelfView{false};
  std::atomic<int> m_nBrightness{0};
  std::unique_ptr<unsigned char[]> localBlock_;
  std::unique_ptr<unsigned char[]> remoteBlock_;
  tagBITMAPINFOHEADER* m_pbmiLocal;
  tagBITMAPINFOHEADER* m_pbmiRemote;
  std::atomic<uint32_t> m_dwLastRemoteFrameTick{0};
  std::atomic<uint32_t> m_dwVideoStartTick{0};
  std::atomic<bool> m_bToolbarTimerPending{false};
  std::atomic<uint32_t> m_dwLastSuccessfulSelfViewRenderTick{0};
  std::atomic<bool> m_bSelfViewRendering{true};
  std::atomic<uint32_t> m_crVideoBkColor{0};
  CLocalRenderSink localSink_;
  CRemoteRenderSink remoteSink_;
  std::atomic<bool> m_bFullScreenAllowed{true};
  std::atomic<unsigned long> oversizeFrames_{0};
  std::shared_ptr<IMediaStatusSource> statusSource_;
  std::shared_ptr<IMediaCommandSink> commandSink_;
};
