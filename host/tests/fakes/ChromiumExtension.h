#pragma once
// A test extension for headless Chromium, shared by the tests in which a real browser starts the
// program through native messaging: its manifest carries a fixed public key, so its id is known
// in advance (the first 32 hex digits of the key's SHA-256, written with the letters a-p), and
// its background service worker is the script a test gives.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"

namespace rivez {
namespace testing {

inline const char kChromiumExtensionKey[] =
    "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAqnttelwPWjs55Ouen9Yix4mKmhbaAAD+mjjDaMfdRTMX+Mzm92bKE6JgPy1gPmW97dlI/t9slFCXDve2hSB9tvjM+v4qPTVAYHXcOX3s5WsuA2ln3q7PLu8IxsTzddcW/7dHDJ141l44b23iX5vd+2MS9dQ/Udg5GffYQus8HWIERnGk3CwQHyaEHN5fxGgQX7oWfS9GMzrh0uiedQEL6+GKMCq0fvEFe2XW0tOpr7feboQW/+62xKf/Tjrc/0w111pKty892iLL7D3Hsy0RYUxFHNPxLX+jDT5JgAosmmaka8pJluSHozYfx8gVbuOUVJWq4+FjB5J6SkHT7gI5qwIDAQAB";
inline const char kChromiumExtensionId[] = "lnoghlpkmochcplghllfkcaafebpjogk";

/// Writes the extension, with `script` as its service worker, into the new folder `name` of
/// `dir`; returns the folder's path.
inline std::string writeChromiumExtension(const peers::TempDir& dir, const std::string& name,
                                          const std::string& script) {
  const std::string folder = dir.path() + "/" + name;
  EXPECT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
  dir.write(name + "/manifest.json",
            std::string(R"({"manifest_version": 3, "name": "Sprocall host check", "version": "1.0",
 "key": ")") + kChromiumExtensionKey + R"(",
 "permissions": ["nativeMessaging"], "host_permissions": ["http://127.0.0.1/*"],
 "background": {"service_worker": "background.js"}})");
  dir.write(name + "/background.js", script);
  return folder;
}

/// The start of a service worker that talks to the native host `hostName` as `port` and hands
/// the test what it `received` (and any `extra` fields) by `report(extra)`, a POST to the test's
/// loopback endpoint on `resultPort`.
inline std::string nativePortScript(unsigned short resultPort, const std::string& hostName) {
  return R"(const received = [];
function report(extra) {
  fetch('http://127.0.0.1:)" + std::to_string(resultPort) + R"(/result', {
    method: 'POST', body: JSON.stringify(Object.assign({received}, extra))});
}
const port = chrome.runtime.connectNative(')" + hostName + R"(');
)";
}

/// The command line of a headless Chromium, quiet towards the network, that loads the extension
/// in `extension`; `profileFlags` choose the profile (none: the one below $HOME).
inline std::vector<std::string> headlessChromium(const std::string& chromium, const std::string& extension,
                                                 const std::vector<std::string>& profileFlags = {}) {
  std::vector<std::string> argv = {chromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
                                   "--no-first-run", "--disable-background-networking",
                                   "--disable-component-update", "--disable-sync",
                                   "--disable-features=DisableLoadExtensionCommandLineSwitch"};
  argv.insert(argv.end(), profileFlags.begin(), profileFlags.end());
  argv.push_back("--load-extension=" + extension);
  argv.push_back("about:blank");
  return argv;
}

}  // namespace testing
}  // namespace rivez
