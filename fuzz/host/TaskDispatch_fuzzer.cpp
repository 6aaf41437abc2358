// Feeds random content to every request task through the real dispatcher, from an authorised
// page, against a fake wrapper: each request must get exactly one reply, and nothing may crash.
// The first byte picks the request name; the rest is the content, used as JSON when it parses
// and as a JSON string otherwise.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <boost/property_tree/json_parser.hpp>

#include "host/JSONWriter.h"
#include "host/tests/fakes/TaskDispatch.h"

namespace {

const char* const kNames[] = {
    "answer", "authenticate", "connect", "switchMode", "encryptOrvexPassword", "endCall",
    "getAvailableDevices", "getCalls", "getProperty", "getUserAuthStatus", "getVersion", "init",
    "logout", "originate", "setProperty", "showUserAuthorization", "hold", "resume", "mute",
    "unmute", "sendDTMF", "setVideoDirection", "iDivert", "transferCall", "joinCalls",
    "disableCertVerification", "enableCertVerification", "setRecordingDevice", "setPlayoutDevice",
    "setCaptureDevice", "getMultimediaDevices", "showCallInExternalWindow", "hideExternalWindow",
    "showPreviewInExternalWindow", "setExternalWindowAlwaysOnTop",
    "setExternalWindowShowSelfViewPip", "setExternalWindowTitle", "getExternalWindowState"};
constexpr size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);
static_assert(kNameCount == 38, "every request name");

bool isJsonValue(const std::string& text) {
  std::istringstream in("{\"v\":" + text + "}");
  boost::property_tree::ptree tree;
  try {
    boost::property_tree::read_json(in, tree);
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string name = kNames[data[0] % kNameCount];
  std::string content(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!isJsonValue(content)) content = "\"" + rivez::JSONWriter::escape(content) + "\"";

  static rivez::testing::TaskDispatch* dispatch = [] {
    auto* d = new rivez::testing::TaskDispatch;  // kept for the whole run
    d->withLog = false;
    return d;
  }();
  const auto replies = dispatch->dispatch(rivez::testing::TaskDispatch::request(name, content, "7"));
  size_t answers = 0;
  for (const std::string& reply : replies)
    if (reply.find("\"replyToMessageId\": \"7\"") != std::string::npos) ++answers;
  if (answers != 1) std::abort();
  return 0;
}
