#pragma once
// A client manager whose consent dialogs are the real headless dialog on a main loop of the
// test's own, answered by a scripted decider. The decider can hold a dialog on screen until the
// test releases it, so every state of the consent flow can be observed.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/ChannelClient.h"
#include "host/ClientManager.h"
#include "host/ConfirmDialog.h"
#include "host/HeadlessConfirmDialog.h"
#include "host/TaskQueue.h"
#include "host/tasks/SendChannelTextTask.h"
#include "host/tests/fakes/FakeCallControlWrapper.h"
#include "host/tests/fakes/RecordingLog.h"
#include "host/tests/fakes/TemporaryPreferences.h"
#include "platform/mainloop/MainLoop.h"

namespace rivez {
namespace testing {

class ScriptedDecider : public IConsentDecider {
 public:
  ConsentAnswer decide(const ConfirmLoadParams& params) override {
    std::unique_lock<std::mutex> lock(mutex_);
    asked_.push_back(params);
    changed_.notify_all();
    changed_.wait(lock, [this] { return !hold_; });
    return answer_;
  }
  void answerWith(ConsentAnswer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = answer;
  }
  /// While held, a dialog stays on screen inside decide().
  void hold(bool held) {
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = held;
    changed_.notify_all();
  }
  /// Waits until n dialogs have been shown (at most a few seconds).
  bool waitAsked(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return asked_.size() >= n; });
  }
  std::vector<ConfirmLoadParams> asked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  ConsentAnswer answer_ = ConsentAnswer::Deny;
  bool hold_ = false;
  std::vector<ConfirmLoadParams> asked_;
};

struct ConsentRig {
  // Deliberately never freed: the client manager may be kept by other fakes of a test beyond
  // the rig, and still log through it. The logs stay listed to the end of the process, so a leak
  // checker sees them kept, not lost.
  static RecordingLog& keptLog() {
    static auto* const kept = new std::vector<std::unique_ptr<RecordingLog>>();
    kept->push_back(std::make_unique<RecordingLog>());
    return *kept->back();
  }
  RecordingLog& log = keptLog();
  FakeCallControlWrapper wrapper;
  std::shared_ptr<TaskQueue> done = std::make_shared<TaskQueue>();
  std::shared_ptr<ClientManager> clients = std::make_shared<ClientManager>();
  std::shared_ptr<ScriptedDecider> decider = std::make_shared<ScriptedDecider>();
  nuv::MainLoop loop;
  std::thread loopThread;
  std::vector<std::string> events;  // texts taken from the done queue so far
  std::mutex dialogsMutex;
  std::vector<std::shared_ptr<HeadlessConfirmDialog>> dialogs;  // every dialog made

  explicit ConsentRig(bool runLoop = true) {
    useTemporaryPreferences();
    clients->setLog(&log);
    clients->setTaskDoneSink(done);
    clients->setCallControlWrapper(&wrapper);
    ConfirmDialog::setFactory([this] {
      auto dialog = std::make_shared<HeadlessConfirmDialog>(loop, decider);
      std::lock_guard<std::mutex> lock(dialogsMutex);
      dialogs.push_back(dialog);
      return dialog;
    });
    if (runLoop) startLoop();
  }
  ~ConsentRig() {
    decider->hold(false);
    loop.quit();
    if (loopThread.joinable()) loopThread.join();
    ConfirmDialog::setFactory(nullptr);
    // Every answer is delivered before the test ends: a late one must not reach the whitelist
    // (or anything else) during a later test.
    std::vector<std::shared_ptr<HeadlessConfirmDialog>> made;
    {
      std::lock_guard<std::mutex> lock(dialogsMutex);
      made.swap(dialogs);
    }
    for (const auto& dialog : made) dialog->endConfirmLoadDialog();
  }
  void startLoop() {
    loopThread = std::thread([this] { loop.run(); });
  }

  static std::shared_ptr<ChannelClient> client(const std::string& id, const std::string& host,
                                               const std::string& type = "Chrome",
                                               const std::string& url = "") {
    auto c = std::make_shared<ChannelClient>();
    c->setId(id);
    c->setHostname(host);
    c->setType(type);
    c->setUrl(url.empty() && !host.empty() ? "https://" + host + "/" : url);
    return c;
  }

  /// Collects queued texts until pred holds for them (at most a few seconds).
  bool waitEvents(const std::function<bool(const std::vector<std::string>&)>& pred) {
    for (int i = 0; i < 5000; ++i) {
      std::shared_ptr<ITask> out;
      while (done->pop(out))
        events.push_back(std::dynamic_pointer_cast<SendChannelTextTask>(out)->getMessageString());
      if (pred(events)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  bool waitEventCount(size_t n) {
    return waitEvents([n](const std::vector<std::string>& e) { return e.size() >= n; });
  }
  /// Waits until the log has the line.
  bool waitLog(const std::string& line) {
    for (int i = 0; i < 5000 && !log.has(line); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return log.has(line);
  }
  size_t logouts() const {
    size_t n = 0;
    for (const std::string& line : wrapper.journal())
      if (line.rfind("logout", 0) == 0) ++n;
    return n;
  }
};

}  // namespace testing
}  // namespace rivez
