// A real browser starts the built program: headless Chromium loads a test extension whose
// background service worker connects to the native-messaging host, sends init, getVersion,
// showUserAuthorization (the consent setting answers "allow"), then, once consent is given,
// getUserAuthStatus, a name that does not exist, a getVersion whose message id alone is 2 MiB
// (echoed, its reply would pass the browser's 1 MiB limit on what a host sends, and the browser
// would close the port) and one more getVersion on the same port, and posts every message it
// received to this test's loopback HTTP endpoint.
//
// The host manifest in the profile's NativeMessagingHosts folder allows only the test
// extension's origin and names a small script that sets the consent setting and the test's
// folders before it runs the program.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "host/tests/fakes/ChromiumExtension.h"
#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/TestHttpServer.h"

namespace {

using boost::property_tree::ptree;

const std::string kProgram = std::string(SPROCALL_BIN_DIR) + "/KestravaSprocall";
const char kHostName[] = "org.sprocall.browsercheck";
const char* const kExtensionId = rivez::testing::kChromiumExtensionId;

std::string backgroundScript(unsigned short port) {
  return rivez::testing::nativePortScript(port, kHostName) + R"(
// The status is asked only once the consent dialog has answered, on a thread of its own, and the
// request that opened it has its reply: before that the program rightly says it is pending.
let consented = false, shown = false, asked = false;
port.onMessage.addListener((m) => {
  received.push(m);
  const s = (m.kestravaChannelMessage || {}).kestravaSDKServerMessage || {};
  if (s.name === 'userauthorized') consented = true;
  if (s.replyToMessageId === '3') shown = true;
  if (consented && shown && !asked) {
    asked = true;
    send('getUserAuthStatus', '4');
    send('noSuchRequest', '5');
    send('getVersion', '6' + 'x'.repeat(2 * 1024 * 1024));
    send('getVersion', '7');
  }
  if (received.length === 8) report({});
});
port.onDisconnect.addListener(() => report({
  disconnected: chrome.runtime.lastError ? chrome.runtime.lastError.message : 'closed'}));
const client = {id: 'ext-1', type: 'Chrome', url: 'https://example.test/app', hostname: 'example.test'};
function send(name, id) {
  port.postMessage({kestravaChannelMessage: {client, kestravaSDKClientMessage: {name, messageId: id}}});
}
send('init', '1');
send('getVersion', '2');
send('showUserAuthorization', '3');
)";
}

TEST(HostChromiumTest, ExtensionTalksToTheProgramThroughNativeMessaging) {
  const std::string chromium = peers::findProgram("chromium");
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";

  peers::TestHttpServer endpoint;
  endpoint.route("/result", [](const peers::HttpRequest&) { return peers::HttpReply(); });
  ASSERT_TRUE(endpoint.start());

  peers::TempDir dir;
  const std::string profile = dir.path() + "/profile";
  for (const std::string& d : {profile, profile + "/NativeMessagingHosts", dir.path() + "/config"})
    ASSERT_EQ(mkdir(d.c_str(), 0700), 0) << d;
  const std::string ext =
      rivez::testing::writeChromiumExtension(dir, "extension", backgroundScript(endpoint.port()));
  const std::string script = dir.path() + "/host.sh";
  dir.write("host.sh", "#!/bin/sh\n"
                       "SPROCALL_CONSENT_ANSWER=allow XDG_CONFIG_HOME='" + dir.path() + "/config' "
                       "SPROCALL_LOG_DIR='" + dir.path() + "' exec '" + kProgram + "' \"$@\"\n");
  ASSERT_EQ(chmod(script.c_str(), 0700), 0);
  dir.write(std::string("profile/NativeMessagingHosts/") + kHostName + ".json",
            std::string(R"({"name": ")") + kHostName + R"(", "description": "Sprocall test host",
 "path": ")" + script + R"(", "type": "stdio",
 "allowed_origins": ["chrome-extension://)" + kExtensionId + R"(/"]})");

  peers::ChildProcess browser;
  ASSERT_TRUE(browser.start(rivez::testing::headlessChromium(chromium, ext, {"--user-data-dir=" + profile}),
                            dir.path() + "/chromium.log"));
  ASSERT_TRUE(endpoint.waitForRequests(1, 90000)) << "the extension never reported; see the browser's log";
  browser.stop();

  ptree report;
  std::istringstream in(endpoint.requests()[0].body);
  ASSERT_NO_THROW(boost::property_tree::read_json(in, report)) << endpoint.requests()[0].body;
  EXPECT_EQ(report.get("disconnected", ""), "") << endpoint.requests()[0].body;
  std::vector<ptree> messages;
  const ptree none;
  for (const auto& m : report.get_child("received", none))
    messages.push_back(m.second.get_child("kestravaChannelMessage"));
  ASSERT_EQ(messages.size(), 8u) << endpoint.requests()[0].body;
  // The consent event may overtake the reply to the request that opened the dialog.
  if (messages[2].get("kestravaSDKServerMessage.name", "") == "userauthorized") std::swap(messages[2], messages[3]);

  struct Expected {
    const char* replyTo;  // "" for the event
    const char* name;
    const char* error;
    const char* content;  // the content as text, or its path's value
  };
  const Expected expected[] = {
      {"1", "init", "", "MustShowAuth"},
      {"2", "getVersion", "", "3.5.8.4 (184720)"},
      {"3", "showUserAuthorization", "", ""},
      {"", "userauthorized", "", "true"},
      {"4", "getUserAuthStatus", "", "UserAuthorized"},
      {"5", "noSuchRequest", "eSyntaxError", ""},
      // The id is too long to echo: the refusal leaves it out, and the port stays open.
      {"", "getVersion", "eSyntaxError", ""},
      {"7", "getVersion", "", "3.5.8.4 (184720)"},
  };
  for (size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE(i);
    const ptree& m = messages[i];
    EXPECT_EQ(m.get("client.id", ""), "ext-1");
    const ptree& s = m.get_child("kestravaSDKServerMessage");
    EXPECT_EQ(s.get("replyToMessageId", ""), expected[i].replyTo);
    EXPECT_EQ(s.get("name", ""), expected[i].name);
    EXPECT_EQ(s.get("error", ""), expected[i].error);
    const std::string content = i == 0             ? s.get("content.userauthstatus", "")
                                : i == 1 || i == 7 ? s.get("content.ecc", "")
                                                   : s.get("content", "");
    EXPECT_EQ(content, expected[i].content);
  }
}

}  // namespace
