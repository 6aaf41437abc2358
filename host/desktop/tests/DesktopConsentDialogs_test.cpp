// Which dialog a page gets, and the built program asking on a display: a closed window denies
// the page once, a display that cannot be opened leaves the answer to the consent setting, and
// the program goes on answering.

#include "host/desktop/tests/DesktopTestSupport.h"

#include <optional>

#include "host/HeadlessConfirmDialog.h"
#include "host/desktop/DesktopConsentDialogs.h"
#include "host/desktop/GtkConfirmDialog.h"
#include "host/desktop/GtkDialogThread.h"
#include "host/tests/fakes/HostProcess.h"
#include "host/tests/fakes/TemporaryPreferences.h"

namespace rivez {
namespace {

using namespace desktoptest;
using testing::HostRun;
using testing::HostStage;
using testing::frame;
using testing::request;

// Sets an environment variable (or removes it, for nullopt) for the life of the object.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnvironment() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DesktopConsentDialogsTest, TheSettingOrTheLackOfADisplayMeanTheHeadlessDialog) {
  std::string reason;
  if (!sharedXvfb(&reason)) GTEST_SKIP() << reason;
  testing::useTemporaryPreferences();
  const struct {
    const char* name;
    std::optional<std::string> consent, display, wayland;
    bool desktop;
  } cases[] = {
      {"a display", std::nullopt, sharedXvfb()->display(), std::nullopt, true},
      {"a Wayland display", std::nullopt, std::nullopt, "wayland-0", true},
      {"the consent setting", "allow", sharedXvfb()->display(), std::nullopt, false},
      {"a consent setting that is no answer", "maybe", sharedXvfb()->display(), std::nullopt, false},
      {"no display", std::nullopt, std::nullopt, std::nullopt, false},
      {"empty display names", std::nullopt, "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnvironment consent("SPROCALL_CONSENT_ANSWER", c.consent);
    ScopedEnvironment display("DISPLAY", c.display);
    ScopedEnvironment wayland("WAYLAND_DISPLAY", c.wayland);
    const std::shared_ptr<ConfirmDialog> dialog = createDesktopConfirmDialog();
    EXPECT_EQ(std::dynamic_pointer_cast<GtkConfirmDialog>(dialog) != nullptr, c.desktop);
    EXPECT_EQ(std::dynamic_pointer_cast<HeadlessConfirmDialog>(dialog) != nullptr, !c.desktop);
  }
  // The desktop dialogs started the dialog thread: let it finish starting GTK before the
  // process may end.
  GtkDialogThread::instance()->run([] {});
}

// The program's environment on a display: English texts, quiet GTK.
std::vector<std::string> desktopEnvironment(const std::string& display) {
  return {"DISPLAY=" + display, "LC_ALL=en_US.UTF-8", "NO_AT_BRIDGE=1", "GSETTINGS_BACKEND=memory"};
}

const std::vector<HostStage> kAskThenStatus = {
    {frame(request("showUserAuthorization", "1")), "\"userauthorized\""},
    {frame(request("getUserAuthStatus", "2")), "\"getUserAuthStatus\""},
};

// While the program runs: waits for its dialog on `display` and then does `act` to it.
std::thread actOnTheDialog(const std::string& display, std::function<void(XClient&, Window)> act) {
  return std::thread([display, act] {
    XClient x(display);
    ASSERT_TRUE(x.ok());
    std::vector<Window> found;
    ASSERT_TRUE(waitFor([&] { return !(found = x.viewableWindowsTitled("Kestrava Sprocall")).empty(); }, 20000))
        << "the program's dialog never came up";
    act(x, found[0]);
  });
}

void expectOneDenialAndAnAnswerAfterIt(const HostRun& run) {
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> replies = testing::unframe(run.out);
  size_t events = 0;
  for (const std::string& r : replies) {
    if (r.find("\"userauthorized\"") == std::string::npos) continue;
    ++events;
    EXPECT_NE(r.find("\"content\": false"), std::string::npos) << r;
  }
  EXPECT_EQ(events, 1u) << run.out;
  ASSERT_FALSE(replies.empty());
  EXPECT_NE(replies.back().find("\"UserDenied\""), std::string::npos) << replies.back();
}

TEST(DesktopConsentProgramTest, TheProgramAsksOnTheDisplayAndAClosedWindowDeniesThePageOnce) {
  std::string reason;
  if (!sharedXvfb(&reason)) GTEST_SKIP() << reason;
  const std::string display = sharedXvfb()->display();
  std::thread closer = actOnTheDialog(display, [](XClient& x, Window w) { x.closeAsWindowManager(w); });
  const HostRun run = testing::runHostStages(testing::kProgram, {testing::kExtension}, kAskThenStatus,
                                             desktopEnvironment(display));
  closer.join();
  expectOneDenialAndAnAnswerAfterIt(run);
  EXPECT_NE(run.logText.find("Consent dialogs on display " + display), std::string::npos);
}

TEST(DesktopConsentProgramTest, TheProgramsDialogCarriesTheIconBesideTheProgram) {
  std::string reason;
  if (!sharedXvfb(&reason)) GTEST_SKIP() << reason;
  const std::string display = sharedXvfb()->display();
  std::vector<std::pair<unsigned long, unsigned long>> icons;
  std::thread closer = actOnTheDialog(display, [&icons](XClient& x, Window w) {
    waitFor([&] { return !(icons = x.iconSizes(w)).empty(); }, 5000);
    x.closeAsWindowManager(w);
  });
  const HostRun run = testing::runHostStages(testing::kProgram, {testing::kExtension}, kAskThenStatus,
                                             desktopEnvironment(display));
  closer.join();
  expectOneDenialAndAnAnswerAfterIt(run);
  ASSERT_FALSE(icons.empty()) << "the dialog shows no icon of its own";
  EXPECT_EQ(icons[0], std::make_pair(64ul, 64ul)) << "the program's 64 x 64 icon";
}

TEST(DesktopConsentProgramTest, ADisplayThatCannotBeOpenedLeavesTheAnswerToTheSetting) {
  // A display number no server uses: the dialog thread finds no display and the consent setting
  // (unset: deny) answers.
  const HostRun run = testing::runHostStages(testing::kProgram, {testing::kExtension}, kAskThenStatus,
                                             desktopEnvironment(":65000"));
  expectOneDenialAndAnAnswerAfterIt(run);
  EXPECT_NE(run.logText.find("No display for the consent dialog"), std::string::npos);
}

}  // namespace
}  // namespace rivez
