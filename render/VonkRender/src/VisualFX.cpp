#include "render/VonkRender/src/VisualFX.h"

#include "render/VonkRender/src/TickClock.h"

void CRectAnimate::Start(const RECT& a, const RECT& b, uint32_t duration) {
  from = a;
  to = b;
  ms = duration;
  startTick = GetTickCount();
  running = true;
}

void CVisualFX::Init(std::shared_ptr<CVideoStack> stack, std::shared_ptr<IMediaStatusSource> status,
                     std::shared_ptr<IMediaCommandSink> commands) {
  stack_ = std::move(stack);
  status_ = std::move(status);
  commands_ = std::move(commands);
}

void CVisualFX::Term() {
  stack_.reset();
  status_.reset();
  commands_.reset();
}

void CVisualFX::ResetToolbarTimer(unsigned int ms) { hideDeadline_ = GetTickCount() + ms; }

bool CVisualFX::ShouldShowToolbar(float& alpha) {
  alpha = 1.0f;
  const uint32_t now = GetTickCount();
  const uint32_t deadline = hideDeadline_;
  if (now < deadline) return true;
  const uint32_t elapsed = now - deadline;
  if (elapsed >= 2000) return false;
  if (2000 - elapsed < 1000) alpha = (2000 - elapsed) / 1000.0f;
  return true;
}
