/*
 * Replaces the maker of device watches with one whose watches enter themselves in a shared list
 * while they live. A test's uevent then runs each listed watch's report directly on the calling
 * thread.
 */
#include "plugins/audio/src/tests/fakes/FakeDeviceWatch.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "plugins/audio/src/audio/duplexaudio/duplexaudiodevicewatch.h"

namespace fakewatch {

namespace {

class FakeWatch;

// Held while a report runs, so that a watch is destroyed only between reports, as the real one.
std::mutex g_lock;
std::vector<FakeWatch*> g_alive;
int g_made = 0;

class FakeWatch : public DuplexAudioDeviceWatch {
 public:
  explicit FakeWatch(Report report) : report(std::move(report)) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_alive.push_back(this);
    ++g_made;
  }
  // Waits for a running uevent() to finish, and leaves the list before the report member is
  // destroyed.
  ~FakeWatch() override {
    std::lock_guard<std::mutex> guard(g_lock);
    g_alive.erase(std::remove(g_alive.begin(), g_alive.end(), this), g_alive.end());
  }
  Report report;
};

std::unique_ptr<DuplexAudioDeviceWatch> make(DuplexAudioDeviceWatch::Report report) {
  return std::make_unique<FakeWatch>(std::move(report));
}

}  // namespace

void install() {
  {
    std::lock_guard<std::mutex> guard(g_lock);
    g_made = 0;
  }
  DuplexAudioDeviceWatch::setMaker(make);
}

int uevent(const char* action, const char* name) {
  // Held across the callbacks, so a report must not create or destroy a watch on this thread: both
  // take the same non-recursive lock.
  std::lock_guard<std::mutex> guard(g_lock);
  for (FakeWatch* watch : g_alive) watch->report(action, name);
  return static_cast<int>(g_alive.size());
}

int alive() {
  std::lock_guard<std::mutex> guard(g_lock);
  return static_cast<int>(g_alive.size());
}

int made() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_made;
}

}  // namespace fakewatch
