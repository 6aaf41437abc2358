/*
 * Checks how a consent question is answered without a window, from the dialog down to the stored
 * choices. The dialog tests post a show to a main loop run by LoopRunner, let a ScriptedDecider
 * choose, and collect the result in an Answer filled on another thread. They mostly differ in when
 * endConfirmLoadDialog comes: before the show, while the question is pending, after the answer, or
 * from inside the callback. The remaining tests cover the decider that reads its answer from
 * settings and the whitelist kept in the preferences.
 */
#include "host/HeadlessConfirmDialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/ClientAuthWhitelist.h"
#include "host/SettingConsentDecider.h"
#include "host/tests/fakes/ConsentRig.h"
#include "platform/prefs/Preferences.h"

namespace rivez {
namespace {

// Holds what the dialog's callback delivered. The test thread reads the fields without the lock,
// which is sound only after wait() has returned true.
struct Answer {
  std::mutex mutex;
  std::condition_variable cv;
  bool arrived = false;
  std::string clientId;
  bool cancelled = false, confirm = false, remember = false;
  std::wstring site;
  std::thread::id thread;

  // The callback captures this, so the Answer has to outlive the call.
  std::shared_ptr<ConfirmDialog::Callback> callback() {
    return std::make_shared<ConfirmDialog::Callback>(
        [this](const std::string& id, bool c, bool u, bool r, const std::wstring& s) {
          std::lock_guard<std::mutex> lock(mutex);
          clientId = id;
          cancelled = c;
          confirm = u;
          remember = r;
          site = s;
          thread = std::this_thread::get_id();
          arrived = true;
          // Notifying under the lock keeps the waiting test from returning and destroying cv while
          // notify_all still runs.
          cv.notify_all();
        });
  }
  bool wait() {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers an answer that came before the wait as well as spurious wakeups; the
    // bound turns a lost answer into a failure instead of a hang.
    return cv.wait_for(lock, std::chrono::seconds(10), [this] { return arrived; });
  }
};

// Runs a main loop on its own thread. Starting is a separate step so that a test can queue work
// before the loop handles it.
struct LoopRunner {
  nuv::MainLoop loop;
  std::thread thread;
  std::thread::id loopId;
  void start() {
    thread = std::thread([this] { loop.run(); });
    loopId = thread.get_id();
  }
  ~LoopRunner() {
    loop.quit();
    // Not joinable when start() was never called or the test has joined the thread itself.
    if (thread.joinable()) thread.join();
  }
};

ConfirmLoadParams params(const std::wstring& site) {
  ConfirmLoadParams p;
  p.clientId = "p1";
  p.site = site;
  return p;
}

TEST(HeadlessConfirmDialogTest, AnswersAsTheButtonTableSays) {
  struct Row {
    ConsentAnswer answer;
    const wchar_t* site;
    bool confirm;
    bool remember;
  };
  const Row rows[] = {
      {ConsentAnswer::Deny, L"a.test", false, false},
      {ConsentAnswer::Allow, L"a.test", true, false},
      {ConsentAnswer::AlwaysAllow, L"a.test", true, true},
      {ConsentAnswer::AlwaysAllow, L"", true, false},  // no third button without a site
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.answer));
    LoopRunner runner;
    runner.start();
    auto decider = std::make_shared<testing::ScriptedDecider>();
    decider->answerWith(r.answer);
    auto dialog = std::make_shared<HeadlessConfirmDialog>(runner.loop, decider);
    Answer answer;
    dialog->showConfirmLoadDialog(params(r.site), answer.callback());
    ASSERT_TRUE(answer.wait());
    EXPECT_EQ(answer.clientId, "p1");
    EXPECT_EQ(answer.site, r.site);
    EXPECT_FALSE(answer.cancelled);
    EXPECT_EQ(answer.confirm, r.confirm);
    EXPECT_EQ(answer.remember, r.remember);
    // The answer must not arrive on the loop's thread, where a slow callback would hold up the
    // loop's other work.
    EXPECT_NE(answer.thread, runner.loopId);
  }
}

TEST(HeadlessConfirmDialogTest, EndedOnScreenAnswersCancelled) {
  LoopRunner runner;
  runner.start();
  auto decider = std::make_shared<testing::ScriptedDecider>();
  decider->answerWith(ConsentAnswer::NoAnswer);
  auto dialog = std::make_shared<HeadlessConfirmDialog>(runner.loop, decider);
  Answer answer;
  dialog->showConfirmLoadDialog(params(L"a.test"), answer.callback());
  // Once the decider has been asked, the show has run. Without this wait the end could overtake
  // it, which is the case of the next test.
  ASSERT_TRUE(decider->waitAsked(1));
  EXPECT_TRUE(dialog->isOnScreen());
  dialog->endConfirmLoadDialog();
  ASSERT_TRUE(answer.wait());
  EXPECT_TRUE(answer.cancelled);
  EXPECT_FALSE(answer.confirm);
  EXPECT_FALSE(answer.remember);
  EXPECT_FALSE(dialog->isOnScreen());
}

TEST(HeadlessConfirmDialogTest, EndedBeforeShownIsNeverShown) {
  LoopRunner runner;
  auto decider = std::make_shared<testing::ScriptedDecider>();
  // Allow is scripted so that a dialog shown by mistake would give confirm instead of cancelled.
  decider->answerWith(ConsentAnswer::Allow);
  auto dialog = std::make_shared<HeadlessConfirmDialog>(runner.loop, decider);
  Answer answer;
  // The loop is not running yet, so the show stays queued and the end below surely comes first.
  dialog->showConfirmLoadDialog(params(L"a.test"), answer.callback());
  dialog->endConfirmLoadDialog();
  dialog.reset();  // the posted show keeps it alive
  runner.start();
  ASSERT_TRUE(answer.wait());
  EXPECT_TRUE(answer.cancelled);
  EXPECT_FALSE(answer.confirm);
  EXPECT_TRUE(decider->asked().empty());
}

TEST(HeadlessConfirmDialogTest, EndAfterTheAnswerChangesNothing) {
  LoopRunner runner;
  runner.start();
  auto decider = std::make_shared<testing::ScriptedDecider>();
  decider->answerWith(ConsentAnswer::Allow);
  auto dialog = std::make_shared<HeadlessConfirmDialog>(runner.loop, decider);
  Answer answer;
  dialog->showConfirmLoadDialog(params(L"a.test"), answer.callback());
  ASSERT_TRUE(answer.wait());
  dialog->endConfirmLoadDialog();
  // A second callback would have overwritten these fields with a cancelled answer.
  EXPECT_FALSE(answer.cancelled);
  EXPECT_TRUE(answer.confirm);
}

TEST(HeadlessConfirmDialogTest, EndReturnsOnlyOnceTheCancelledAnswerIsDelivered) {
  LoopRunner runner;
  runner.start();
  auto decider = std::make_shared<testing::ScriptedDecider>();
  decider->answerWith(ConsentAnswer::NoAnswer);  // pending until ended
  auto dialog = std::make_shared<HeadlessConfirmDialog>(runner.loop, decider);
  std::mutex mutex;
  std::condition_variable cv;
  bool started = false, released = false;
  // Atomic because the test reads it without taking the mutex.
  std::atomic<bool> finished{false};
  auto callback = std::make_shared<ConfirmDialog::Callback>(
      [&](const std::string&, bool, bool, bool, const std::wstring&) {
        std::unique_lock<std::mutex> lock(mutex);
        started = true;
        cv.notify_all();
        // Waiting gives up the mutex, so the releaser can take it and set released.
        cv.wait(lock, [&] { return released; });
        finished = true;
      });
  dialog->showConfirmLoadDialog(params(L"a.test"), callback);
  ASSERT_TRUE(decider->waitAsked(1));
  // Has to run before the end call: that call blocks this thread until the callback returns, and
  // the callback returns only once released.
  std::thread releaser([&] {
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return started; });
    released = true;
    cv.notify_all();
  });
  dialog->endConfirmLoadDialog();
  // Read at once, with no wait of its own, so an end that returned early would be caught here.
  EXPECT_TRUE(finished);
  releaser.join();
}

TEST(HeadlessConfirmDialogTest, CallbackMayEndAndDropItsOwnDialog) {
  LoopRunner runner;
  runner.start();
  auto decider = std::make_shared<testing::ScriptedDecider>();
  decider->answerWith(ConsentAnswer::Allow);
  std::shared_ptr<HeadlessConfirmDialog> dialog =
      std::make_shared<HeadlessConfirmDialog>(runner.loop, decider);
  // Observes the dialog's lifetime without prolonging it.
  std::weak_ptr<HeadlessConfirmDialog> watch = dialog;
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  auto callback = std::make_shared<ConfirmDialog::Callback>(
      [&](const std::string&, bool, bool, bool, const std::wstring&) {
        // Declared outside the locked block so that the dialog is ended and destroyed with the
        // mutex free.
        std::shared_ptr<HeadlessConfirmDialog> own;
        {
          std::lock_guard<std::mutex> lock(mutex);
          own.swap(dialog);
        }
        own->endConfirmLoadDialog();  // on its own answer thread: nothing to wait for
        own.reset();                  // the last reference goes here
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        cv.notify_all();
      });
  {
    // The callback empties the dialog variable under this mutex; holding it here keeps the pointer
    // in place until the show call made through it has returned.
    std::lock_guard<std::mutex> lock(mutex);
    dialog->showConfirmLoadDialog(params(L"a.test"), callback);
  }
  std::unique_lock<std::mutex> lock(mutex);
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; }));
  lock.unlock();
  runner.loop.quit();
  runner.thread.join();  // the posted show has let go of it too
  EXPECT_TRUE(watch.expired());
}

TEST(SettingConsentDeciderTest, SettingChoosesTheAnswerAndDeniesOtherwise) {
  testing::useTemporaryPreferences();
  struct Row {
    const char* setting;
    ConsentAnswer answer;
  };
  // Matching is exact: "Allow" with a capital is as unknown as "yes", and both deny, as does a
  // missing setting.
  const Row rows[] = {{"deny", ConsentAnswer::Deny},           {"allow", ConsentAnswer::Allow},
                      {"alwaysAllow", ConsentAnswer::AlwaysAllow}, {"Allow", ConsentAnswer::Deny},
                      {"yes", ConsentAnswer::Deny},            {nullptr, ConsentAnswer::Deny}};
  testing::RecordingLog log;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.setting ? r.setting : "(unset)");
    if (r.setting) {
      ::setenv("SPROCALL_CONSENT_ANSWER", r.setting, 1);
    } else {
      ::unsetenv("SPROCALL_CONSENT_ANSWER");
    }
    EXPECT_EQ(SettingConsentDecider(&log).decide(params(L"a.test")), r.answer);
  }
  EXPECT_TRUE(log.has("Consent answer setting [yes] unknown; answering deny."));
  // The last row left the environment variable unset, so the stored preference now decides.
  ASSERT_TRUE(nuv::Preferences().setString("ConsentAnswer", "allow"));
  EXPECT_EQ(SettingConsentDecider().decide(params(L"a.test")), ConsentAnswer::Allow);
  ::setenv("SPROCALL_CONSENT_ANSWER", "deny", 1);  // the setting wins over the file
  EXPECT_EQ(SettingConsentDecider().decide(params(L"a.test")), ConsentAnswer::Deny);
  ::unsetenv("SPROCALL_CONSENT_ANSWER");
  ASSERT_TRUE(nuv::Preferences().remove("ConsentAnswer"));
}

TEST(ClientAuthWhitelistTest, KeysAndWritesAreExact) {
  testing::useTemporaryPreferences();
  nuv::Preferences prefs;
  EXPECT_EQ(ClientAuthWhitelist::keyFor(L"a.test"), "AlwaysAllow_a.test");
  ASSERT_TRUE(prefs.setBool("AlwaysAllow_", true));
  // The bare prefix is the key an empty site would map to; even with that key set to true, an
  // empty site must not count as whitelisted.
  EXPECT_FALSE(ClientAuthWhitelist::isSiteWhitelisted(L"", nullptr));
  ClientAuthWhitelist::whitelistSite(L"Mixed.Test", nullptr);
  EXPECT_TRUE(ClientAuthWhitelist::isSiteWhitelisted(L"Mixed.Test", nullptr));
  // Keys keep their case, so a site matches only in the spelling it was stored with.
  EXPECT_FALSE(ClientAuthWhitelist::isSiteWhitelisted(L"mixed.test", nullptr));
  // A host name with the file's own separators stays one key.
  ClientAuthWhitelist::whitelistSite(L"evil=true\nAlwaysAllow_other.test", nullptr);
  // Stored as it stands, the name would break at its newline and could leave a separate entry for
  // other.test, a site that was not whitelisted.
  EXPECT_FALSE(ClientAuthWhitelist::isSiteWhitelisted(L"other.test", nullptr));
  EXPECT_TRUE(ClientAuthWhitelist::isSiteWhitelisted(L"evil=true\nAlwaysAllow_other.test", nullptr));
  ClientAuthWhitelist::unWhitelistSite(L"Mixed.Test", nullptr);
  EXPECT_FALSE(ClientAuthWhitelist::isSiteWhitelisted(L"Mixed.Test", nullptr));
  ClientAuthWhitelist::unWhitelistSite(L"evil=true\nAlwaysAllow_other.test", nullptr);
  ASSERT_TRUE(prefs.remove("AlwaysAllow_"));
}

}  // namespace
}  // namespace rivez
