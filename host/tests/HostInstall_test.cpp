// The per-user install: `cmake --install` of this build tree into a temporary home puts the
// program, its pictures and plug-ins below the prefix and the host manifest into each browser's
// folder of that home. Headless Chromium, run as that home's user on that user's profile with
// nothing of the build tree in its environment, starts the installed program by the host's name
// for a test extension the install allowed; the uninstall removes everything the install put
// there.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "host/tests/fakes/ChromiumExtension.h"
#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/TestHttpServer.h"

namespace {

using boost::property_tree::ptree;

const std::string kHostName = SPROCALL_NATIVE_HOST_NAME;
const std::string kOrigin = std::string("chrome-extension://") + rivez::testing::kChromiumExtensionId + "/";
const char* const kBrowsers[] = {"chromium", "google-chrome"};
const char* const kPlugins[] = {"libvekaudio.so", "libveksimulcast.so", "libvekrtp.so", "libvekpacketloss.so",
                                "libvekh264decoder.so"};

// A command of the user whose home is `home`: nothing of the test's GStreamer registry, plug-in
// folder, log or XDG folders in its environment.
std::vector<std::string> asUserOf(const std::string& home, const std::vector<std::string>& argv) {
  std::vector<std::string> command = {peers::findProgram("env")};
  for (const char* name : {"GST_PLUGIN_PATH", "GST_PLUGIN_SYSTEM_PATH", "GST_REGISTRY", "GST_REGISTRY_UPDATE",
                           "GST_REGISTRY_FORK", "SPROCALL_LOG_DIR", "SPROCALL_CONSENT_ANSWER", "XDG_CONFIG_HOME",
                           "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
    command.push_back("-u");
    command.push_back(name);
  }
  command.push_back("HOME=" + home);
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mkdir(home.c_str(), 0700), 0); }

  // Installs this build tree for the home's user into `into` (the home's ~/.local when empty),
  // allowing `origins`, with `env` added to the user's environment; the exit status.
  int install(const std::string& origins, const std::string& into = "", const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = env;
    argv.push_back("SPROCALL_ALLOWED_ORIGINS=" + origins);
    for (const std::string& arg : {std::string(SPROCALL_CMAKE), std::string("--install"),
                                   std::string(SPROCALL_BINARY_DIR), std::string("--prefix"),
                                   into.empty() ? prefix : into})
      argv.push_back(arg);
    std::string out;
    const int status = peers::runTool(asUserOf(home, argv), "", out, &installErrors);
    installErrors = out + installErrors;
    return status;
  }
  int uninstall(const std::string& from = "") {
    std::string out;
    return peers::runTool(asUserOf(home, {SPROCALL_CMAKE, "-DPREFIX=" + (from.empty() ? prefix : from), "-P",
                                          std::string(SPROCALL_SOURCE_DIR) + "/cmake/SprocallUninstall.cmake"}),
                          "", out);
  }
  std::string manifestOf(const std::string& browser) const {
    return home + "/.config/" + browser + "/NativeMessagingHosts/" + kHostName + ".json";
  }
  static bool exists(const std::string& path) {
    struct stat s;
    return lstat(path.c_str(), &s) == 0;
  }
  // The install's messages with CMake's line wrapping undone: every run of white space as one.
  std::string installSaid() const {
    std::string flat;
    for (char c : installErrors)
      if (!std::isspace(static_cast<unsigned char>(c)))
        flat += c;
      else if (!flat.empty() && flat.back() != ' ')
        flat += ' ';
    return flat;
  }
  // The names in a folder, "." and ".." left out.
  static std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
      while (const dirent* entry = readdir(d))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
      closedir(d);
    }
    return names;
  }

  peers::TempDir dir;
  const std::string home = dir.path() + "/home";
  const std::string prefix = home + "/.local";
  const std::string root = prefix + "/lib/sprocall";
  const std::string program = root + "/bin/KestravaSprocall";
  std::string installErrors;
};

// What the extension's service worker does: connect to the host by its name, send init and
// getVersion, and post what came back (or why the port closed) to the test.
std::string backgroundScript(unsigned short port) {
  return rivez::testing::nativePortScript(port, kHostName) + R"(
port.onMessage.addListener((m) => {
  received.push(m);
  if (received.length === 2) report({});
});
port.onDisconnect.addListener(() => report({
  disconnected: chrome.runtime.lastError ? chrome.runtime.lastError.message : 'closed'}));
const client = {id: 'ext-1', type: 'Chrome', url: 'https://example.test/app', hostname: 'example.test'};
for (const [name, id] of [['init', '1'], ['getVersion', '2']])
  port.postMessage({kestravaChannelMessage: {client, kestravaSDKClientMessage: {name, messageId: id}}});
)";
}

TEST_F(InstallTest, ChromiumStartsTheInstalledHostByItsName) {
  const std::string chromium = peers::findProgram("chromium");
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
  ASSERT_EQ(install(kOrigin), 0) << installErrors;

  peers::TestHttpServer endpoint;
  endpoint.route("/result", [](const peers::HttpRequest&) { return peers::HttpReply(); });
  ASSERT_TRUE(endpoint.start());
  const std::string ext =
      rivez::testing::writeChromiumExtension(dir, "extension", backgroundScript(endpoint.port()));
  peers::ChildProcess browser;
  // Headless Chromium would make a profile of its own in a temporary folder: it is given the one
  // a desktop Chromium of that user has, whose NativeMessagingHosts folder the install wrote.
  const std::vector<std::string> profile = {"--user-data-dir=" + home + "/.config/chromium"};
  ASSERT_TRUE(browser.start(asUserOf(home, rivez::testing::headlessChromium(chromium, ext, profile)),
                            dir.path() + "/chromium.log"));
  ASSERT_TRUE(endpoint.waitForRequests(1, 90000)) << "the extension never reported; see the browser's log";
  browser.stop();

  const std::string body = endpoint.requests()[0].body;
  ptree report;
  std::istringstream in(body);
  ASSERT_NO_THROW(boost::property_tree::read_json(in, report)) << body;
  EXPECT_EQ(report.get("disconnected", ""), "") << body;
  std::vector<ptree> replies;
  const ptree none;
  for (const auto& m : report.get_child("received", none))
    replies.push_back(m.second.get_child("kestravaChannelMessage.kestravaSDKServerMessage", none));
  ASSERT_EQ(replies.size(), 2u) << body;
  EXPECT_EQ(replies[0].get("name", ""), "init") << body;
  EXPECT_EQ(replies[1].get("name", ""), "getVersion") << body;
  EXPECT_EQ(replies[1].get("replyToMessageId", ""), "2") << body;
  EXPECT_EQ(replies[1].get("error", ""), "") << body;
  EXPECT_NE(replies[1].get("content.ecc", ""), "") << body;

  // The installed program ran, from the browser, with its own plug-in folder.
  std::ifstream logFile(home + "/.local/state/sprocall/sprocall.log");
  std::stringstream log;
  log << logFile.rdbuf();
  EXPECT_NE(log.str().find("arg0=[" + program + "]"), std::string::npos) << log.str();
  EXPECT_NE(log.str().find("arg1=[" + kOrigin + "]"), std::string::npos) << log.str();
  EXPECT_NE(log.str().find("GST_PLUGIN_PATH=" + root + "/bin/../gst-plugins\n"), std::string::npos) << log.str();
  // Its GStreamer found them there: the user's registry names the installed files.
  std::string registry;
  const std::string cache = home + "/.cache/gstreamer-1.0";
  if (DIR* folder = opendir(cache.c_str())) {
    while (const dirent* entry = readdir(folder)) {
      if (std::string(entry->d_name).rfind("registry.", 0) != 0) continue;
      std::ifstream file(cache + "/" + entry->d_name, std::ios::binary);
      registry.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    closedir(folder);
  }
  ASSERT_FALSE(registry.empty()) << "no GStreamer registry in " << cache;
  for (const char* plugin : kPlugins) {
    SCOPED_TRACE(plugin);
    EXPECT_NE(registry.find(root + "/bin/../gst-plugins/" + plugin), std::string::npos);
  }
}

TEST_F(InstallTest, InstallPutsTheProgramItsFilesAndTheManifestsAndUninstallRemovesThem) {
  const std::string other = "chrome-extension://" + std::string(32, 'a') + "/";
  ASSERT_EQ(install(kOrigin + " " + other), 0) << installErrors;

  for (const char* file : {"KestravaSprocall", "no_video.bmp", "no_camera.bmp", "audio-and-camera-icon.png"})
    EXPECT_TRUE(exists(root + "/bin/" + file)) << file;
  for (const char* plugin : kPlugins) EXPECT_TRUE(exists(root + "/gst-plugins/" + plugin)) << plugin;
  EXPECT_EQ(access(program.c_str(), X_OK), 0);
  for (const char* browser : kBrowsers) {
    SCOPED_TRACE(browser);
    ptree manifest;
    ASSERT_NO_THROW(boost::property_tree::read_json(manifestOf(browser), manifest));
    EXPECT_EQ(manifest.get("name", ""), kHostName);
    EXPECT_EQ(manifest.get("path", ""), program);
    EXPECT_EQ(manifest.get("type", ""), "stdio");
    EXPECT_NE(manifest.get("description", ""), "");
    std::vector<std::string> origins;
    const ptree none;
    for (const auto& o : manifest.get_child("allowed_origins", none)) origins.push_back(o.second.data());
    EXPECT_EQ(origins, (std::vector<std::string>{kOrigin, other}));
  }

  ASSERT_EQ(uninstall(), 0);
  EXPECT_FALSE(exists(root)) << "nothing of the install is left in its folder";
  EXPECT_TRUE(exists(prefix + "/lib")) << "folders the install shares with others stay";
  for (const char* browser : kBrowsers) EXPECT_FALSE(exists(manifestOf(browser))) << browser;
}

TEST_F(InstallTest, UninstallKeepsAManifestThatNamesAnotherInstall) {
  ASSERT_EQ(install(kOrigin), 0) << installErrors;
  const std::string replaced =
      "{\"name\": \"" + kHostName + "\", \"path\": \"/opt/elsewhere/KestravaSprocall\"}";
  dir.write("home/.config/chromium/NativeMessagingHosts/" + kHostName + ".json", replaced);
  ASSERT_EQ(uninstall(), 0);
  EXPECT_TRUE(exists(manifestOf("chromium")));
  EXPECT_FALSE(exists(manifestOf("google-chrome")));
  EXPECT_FALSE(exists(root));
}

// Every origin is checked before anything is copied: a refused install leaves nothing behind,
// neither below the prefix (program, pictures, plug-ins, record) nor in the browsers' folders.
TEST_F(InstallTest, AnOriginThatIsNoExtensionOriginInstallsNothing) {
  const struct {
    const char* why;
    std::string origins;
  } cases[] = {
      {"a web origin", "https://example.test/"},
      {"a short id", "chrome-extension://abcdef/"},
      {"no closing slash", "chrome-extension://" + std::string(32, 'b')},
      {"letters past p", "chrome-extension://" + std::string(32, 'z') + "/"},
      {"text that would end the JSON string", kOrigin + "\",\"chrome-extension://" + std::string(32, 'c') + "/"},
      {"a good origin beside a mistyped one", kOrigin + " chrome-extension://" + std::string(31, 'd') + "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_NE(install(c.origins), 0);
    EXPECT_NE(installSaid().find("Not an extension origin"), std::string::npos) << installErrors;
    EXPECT_NE(installSaid().find("Nothing was installed"), std::string::npos) << installErrors;
    EXPECT_EQ(entriesOf(home), std::vector<std::string>{}) << installErrors;
  }
}

// A path the install cannot carry through is refused before anything is copied: a control
// character would make the manifest invalid JSON (and split the record of installed files), a
// backslash stops CMake's copy half-way (it takes it for a folder separator), a semicolon
// splits CMake's list of installed files so that the uninstall would not find them.
TEST_F(InstallTest, APathWithAControlCharacterBackslashOrSemicolonInstallsNothing) {
  const struct {
    const char* why;
    std::string into;
    std::vector<std::string> env;
    const char* says;
  } cases[] = {
      {"a line feed in the prefix", home + "/pre\nfix", {}, "The install prefix holds a control character"},
      {"a tab in the prefix", home + "/pre\tfix", {}, "The install prefix holds a control character"},
      {"an escape in the prefix", home + "/pre\x1b[31mfix", {}, "The install prefix holds a control character"},
      {"a delete in the prefix", home + "/pre\x7f" "fix", {}, "The install prefix holds a control character"},
      {"a control character in the browsers' configuration folder", "", {"XDG_CONFIG_HOME=" + home + "/con\x01" "fig"},
       "The browsers' configuration folder holds a control character"},
      {"a line feed in DESTDIR", "", {"DESTDIR=" + home + "/stage\n"}, "DESTDIR holds a control character"},
      {"a backslash in the prefix", home + "/back\\slash", {}, "The install prefix holds a backslash"},
      {"a semicolon in the prefix", home + "/semi;colon", {}, "The install prefix holds a semicolon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_NE(install(kOrigin, c.into, c.env), 0);
    EXPECT_NE(installSaid().find(c.says), std::string::npos) << installErrors;
    EXPECT_NE(installSaid().find("Nothing was installed"), std::string::npos) << installErrors;
    EXPECT_EQ(entriesOf(home), std::vector<std::string>{}) << installErrors;
  }
}

// A quote is a legal character of a path: the manifest escapes it, the browser reads the
// program's path back, and the uninstall knows the manifest as its own.
TEST_F(InstallTest, AQuoteInThePrefixIsEscapedInTheManifest) {
  const std::string into = home + "/say \"hi\"";
  ASSERT_EQ(install(kOrigin, into), 0) << installErrors;
  for (const char* browser : kBrowsers) {
    SCOPED_TRACE(browser);
    ptree manifest;
    ASSERT_NO_THROW(boost::property_tree::read_json(manifestOf(browser), manifest));
    EXPECT_EQ(manifest.get("path", ""), into + "/lib/sprocall/bin/KestravaSprocall");
  }
  ASSERT_EQ(uninstall(into), 0);
  EXPECT_FALSE(exists(into + "/lib/sprocall"));
  for (const char* browser : kBrowsers) EXPECT_FALSE(exists(manifestOf(browser))) << browser;
}

// The uninstall removes a browser's manifest folder (and the browser's folder) that the install
// made, once empty again; a folder that was there before, or that holds other files, stays.
TEST_F(InstallTest, UninstallRemovesTheManifestFoldersTheInstallMadeAndNoOther) {
  const std::string config = home + "/.config";
  const std::string chromiumHosts = config + "/chromium/NativeMessagingHosts";
  const struct {
    const char* why;
    std::function<void()> beforeInstall, afterInstall;
    std::vector<std::string> left;  // below ~/.config after the uninstall
    int installs;
  } cases[] = {
      {"both made by the install", [] {}, [] {}, {}, 1},
      {"both made by the first of two installs", [] {}, [] {}, {}, 2},
      {"Chromium's there before", [&] { std::filesystem::create_directories(chromiumHosts); }, [] {},
       {"chromium/NativeMessagingHosts"}, 1},
      {"another host's manifest put into Chrome's after the install", [] {},
       [&] { dir.write("home/.config/google-chrome/NativeMessagingHosts/org.other.host.json", "{}"); },
       {"google-chrome/NativeMessagingHosts/org.other.host.json"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    c.beforeInstall();
    for (int i = 0; i < c.installs; ++i) ASSERT_EQ(install(kOrigin), 0) << installErrors;
    c.afterInstall();
    ASSERT_EQ(uninstall(), 0);
    EXPECT_FALSE(exists(root));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(config)) {
      const std::string below = entry.path().string().substr(config.size() + 1);
      // Only the deepest of each branch: a folder that is named by what it holds goes unsaid.
      if (!entry.is_directory() || std::filesystem::is_empty(entry.path())) left.push_back(below);
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left);
    std::filesystem::remove_all(config);
  }
}

}  // namespace
