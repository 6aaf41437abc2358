#pragma once
// The overlay's timing state: when the toolbar hides, whether the dial pad is open, and the two
// rectangle animations; it holds the stack and its controller interfaces from Init to Term.

#include <atomic>
#include <cstdint>
#include <memory>

#include "render/IMediaCommandSink.h"
#include "render/IMediaStatusSource.h"
#include "render/VonkRender/src/VonkRenderTypes.h"

class CVideoStack;

/// A rectangle moving from one place to another over a time.
struct CRectAnimate {
  bool running = false;
  RECT from{};
  RECT to{};
  uint32_t startTick = 0;
  uint32_t ms = 0;
  void Start(const RECT& a, const RECT& b, uint32_t duration);
  void Stop() { running = false; }
};

class CVisualFX {
 public:
  void Init(std::shared_ptr<CVideoStack> stack, std::shared_ptr<IMediaStatusSource> status,
            std::shared_ptr<IMediaCommandSink> commands);
  /// Drops the references Init gave, which would otherwise keep the stack alive.
  void Term();

  /// The toolbar stays fully up until ms from now, then one second more, then fades out over
  /// one second.
  void ResetToolbarTimer(unsigned int ms);
  /// Whether to draw the toolbar; alpha gets its opacity. The pointer resting in the bottom
  /// 15 % of the view keeps it up.
  bool ShouldShowToolbar(float& alpha);
  bool IsPointInToolbarRange(tagPOINT& point);

  bool IsDialpadShown() const { return dialpadShown_; }
  void SetDialpadShown(bool shown) { dialpadShown_ = shown; }

  CRectAnimate& SmallAnimation() { return small_; }
  CRectAnimate& BigAnimation() { return big_; }

 private:
  std::atomic<uint32_t> hideDeadline_{0};
  CRectAnimate small_;
  CRectAnimate big_;
  std::atomic<bool> dialpadShown_{false};
  std::shared_ptr<CVideoStack> stack_;
  std::shared_ptr<IMediaStatusSource> status_;
  std::shared_ptr<IMediaCommandSink> commands_;
};
