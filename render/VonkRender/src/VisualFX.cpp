/*
 * Decides whether the toolbar is drawn and how opaque it is, and records the start of rectangle
 * animations. The stack, held from Init to Term, supplies the pointer and view rectangle; a
 * pointer in the bottom strip restarts the hide deadline, and otherwise the time past that
 * deadline sets the opacity.
 */
#include "render/VonkRender/src/VisualFX.h"

#include "render/VonkRender/src/TickClock.h"
#include "render/VonkRender/src/VideoStack.h"
#include "render/VonkRender/src/x11/OverlayLayout.h"

void CRectAnimate::Start(const RECT& a, const RECT& b, uint32_t duration) {
  from = a;
  to = b;
  ms = duration;
  startTick = GetTickCount();
  running = true;
}

void CVisualFX::Init(std::shared_ptr<CVideoStack> stack, std::shared_ptr<IMediaStatusSource> status,
                     std::shared_ptr<IMediaCommandSink> commands) {
  std::atomic_store(&stack_, std::move(stack));
  std::atomic_store(&status_, std::move(status));
  std::atomic_store(&commands_, std::move(commands));
}

void CVisualFX::Term() {
  std::atomic_store(&stack_, std::shared_ptr<CVideoStack>());
  std::atomic_store(&status_, std::shared_ptr<IMediaStatusSource>());
  std::atomic_store(&commands_, std::shared_ptr<IMediaCommandSink>());
}

bool CVisualFX::IsPointInToolbarRange(tagPOINT& point) {
  // The local copy keeps the stack alive for this call even if Term clears the member meanwhile.
  std::shared_ptr<CVideoStack> stack = std::atomic_load(&stack_);
  if (!stack) return false;
  RECT view{};
  stack->Window()->GetViewRect(&view);
  // Without a view there is no toolbar to rest the pointer on.
  if (view.right <= view.left || view.bottom <= view.top) return false;
  // A view 400 high gives a strip starting at y = 340.
  view.top += static_cast<int>(0.85f * (view.bottom - view.top));
  return PtInRect(&view, point);
}

void CVisualFX::ResetToolbarTimer(unsigned int ms) { hideDeadline_ = GetTickCount() + ms; }

bool CVisualFX::ShouldShowToolbar(float& alpha) {
  alpha = 1.0f;
  if (std::shared_ptr<CVideoStack> stack = std::atomic_load(&stack_)) {
    tagPOINT pointer = stack->GetMousePos();
    if (IsPointInToolbarRange(pointer)) {
      // Moving the deadline to now makes the countdown start when the pointer leaves.
      ResetToolbarTimer(0);
      return true;
    }
  }
  const uint32_t now = GetTickCount();
  const uint32_t deadline = hideDeadline_;
  if (now < deadline) return true;
  const uint32_t elapsed = now - deadline;
  if (elapsed >= 2000) return false;
  // At 1500 ms past the deadline, 500 ms remain and alpha is 0.5.
  if (2000 - elapsed < 1000) alpha = (2000 - elapsed) / 1000.0f;
  return true;
}
