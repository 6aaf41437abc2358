#include "platform/mainloop/MainLoop.h"

#include <exception>
#include <memory>

#include "platform/base/ScopedLock.h"
#include "platform/logging/NUVLog.h"

namespace nuv {

namespace {

thread_local const MainLoop* tlsRunningLoop = nullptr;

NUVLoggerHandle logger() { return NUVLogger_getLogger("nuv.mainloop"); }

void runGuarded(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    NUV_LOGF(logger(), NUVLogLevel_Error, "posted function threw: %s", e.what());
  } catch (...) {
    NUV_LOG(logger(), NUVLogLevel_Error, "posted function threw a non-standard exception");
  }
}

}  // namespace

MainLoop::MainLoop() = default;

MainLoop::~MainLoop() = default;

MainLoop& MainLoop::instance() {
  // Never destroyed: threads may still post while the process exits.
  static MainLoop* loop = new MainLoop();
  return *loop;
}

void MainLoop::post(std::function<void()> fn) {
  if (!fn) return;
  ScopedLock lock(mutex_);
  queue_.push_back(std::move(fn));
  wake_.signal();
}

void MainLoop::postAfter(long ms, std::function<void()> fn) {
  if (!fn) return;
  if (ms < 0) ms = 0;
  constexpr long kLongestDelayMs = 10L * 365 * 24 * 3600 * 1000;  // keeps the clock from overflowing
  if (ms > kLongestDelayMs) ms = kLongestDelayMs;
  ScopedLock lock(mutex_);
  delayed_.emplace(Clock::now() + std::chrono::milliseconds(ms), std::move(fn));
  wake_.signal();
}

bool MainLoop::postAndWait(std::function<void()> fn) {
  if (!fn) return false;
  if (isLoopThread()) {
    runGuarded(fn);
    return true;
  }
  struct Completion {
    Mutex mutex;
    Condition cond;
    bool done = false;
  };
  auto completion = std::make_shared<Completion>();
  {
    ScopedLock lock(mutex_);
    if (quitRequested_ || ended_) return false;
    queue_.push_back([fn = std::move(fn), completion] {
      runGuarded(fn);
      ScopedLock done(completion->mutex);
      completion->done = true;
      completion->cond.broadcast();
    });
    wake_.signal();
  }
  ScopedLock lock(completion->mutex);
  while (!completion->done) completion->cond.wait(completion->mutex);
  return true;
}

void MainLoop::run() {
  const MainLoop* outer = tlsRunningLoop;
  tlsRunningLoop = this;
  ScopedLock lock(mutex_);
  ended_ = false;
  while (!quitRequested_) {
    std::function<void()> next;
    const Clock::time_point now = Clock::now();
    if (!queue_.empty()) {
      next = std::move(queue_.front());
      queue_.pop_front();
    } else if (!delayed_.empty() && delayed_.begin()->first <= now) {
      next = std::move(delayed_.begin()->second);
      delayed_.erase(delayed_.begin());
    } else if (!delayed_.empty()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                            delayed_.begin()->first - now).count();
      wake_.timedWait(mutex_, static_cast<long>(left));
      continue;
    } else {
      wake_.wait(mutex_);
      continue;
    }
    mutex_.unlock();
    runGuarded(next);
    next = nullptr;  // release captures before re-taking the lock
    mutex_.lock();
  }
  quitRequested_ = false;
  ended_ = true;
  lock.unlock();
  tlsRunningLoop = outer;
}

void MainLoop::quit() {
  ScopedLock lock(mutex_);
  quitRequested_ = true;
  wake_.broadcast();
}

bool MainLoop::isLoopThread() const { return tlsRunningLoop == this; }

size_t MainLoop::pendingCount() {
  ScopedLock lock(mutex_);
  return queue_.size() + delayed_.size();
}

}  // namespace nuv
