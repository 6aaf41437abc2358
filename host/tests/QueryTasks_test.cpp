// The listing and reading tasks through the real dispatcher: getCalls, getAvailableDevices,
// getMultimediaDevices and getProperty.

#include <gtest/gtest.h>

#include <regex>

#include "callcontrol/tests/fakes/FakeCallSnapshots.h"
#include "host/tests/fakes/TaskDispatch.h"
#include "platform/tests/fakes/FakeDeviceManager.h"

namespace rivez {
namespace {

using testing::TaskDispatch;
using namespace testing;
using namespace fakes;

// The one reply's server message, compact, with the random message id fixed.
std::string answer(TaskDispatch& d, const std::string& name, const std::string& content) {
  const auto replies = d.dispatch(TaskDispatch::request(name, content));
  EXPECT_EQ(replies.size(), 1u);
  if (replies.empty()) return "";
  std::string text = compactJson(replies[0]);
  text = std::regex_replace(text, std::regex(R"("messageId":"[0-9a-f-]{36}",)"), "");
  const std::string head = R"({"kestravaChannelMessage":{"client":{"id":"page-1"},"kestravaSDKServerMessage":)";
  EXPECT_EQ(text.rfind(head, 0), 0u) << text;
  return text.substr(head.size(), text.size() - head.size() - 2);
}

std::string success(const std::string& name, const std::string& content) {
  return R"({"replyToMessageId":"1","name":")" + name + R"(","content":)" + content + "}";
}

class FakeMMDevice : public MMDevice {
 public:
  FakeMMDevice(std::shared_ptr<nuv::qdm::DeviceInfo> record, bool capture, bool recording, bool playout)
      : record_(std::move(record)), capture_(capture), recording_(recording), playout_(playout) {}
  bool isSelectedCaptureDevice() override { return capture_; }
  bool isSelectedRecordingDevice() override { return recording_; }
  bool isSelectedPlayoutDevice() override { return playout_; }
  std::shared_ptr<nuv::qdm::DeviceInfo> getQdmPtr() override { return record_; }

 private:
  std::shared_ptr<nuv::qdm::DeviceInfo> record_;
  bool capture_, recording_, playout_;
};

TEST(QueryTasksTest, ReplyShapeIsAsExpected) {
  TaskDispatch d;
  const auto replies = d.dispatch(TaskDispatch::request("getCalls", ""));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_NE(compactJson(replies[0]).find(R"("content":{"calls":[]})"), std::string::npos) << replies[0];
}

TEST(QueryTasksTest, GetCallsListsEveryCallInWrapperOrder) {
  TaskDispatch d;
  EXPECT_EQ(answer(d, "getCalls", ""), success("getCalls", R"({"calls":[]})"));
  auto connected = std::make_shared<FakeCallInfo>();
  d.wrapper.calls = {{9, connected}, {2, nullptr}};
  const std::string text = answer(d, "getCalls", R"({"ignored":true})");
  const std::regex shape(
      R"re(.*"calls":\[\{"callId":9,"callEvent":"evOther",.*"exists":true,.*\},\{"callId":2,"callEvent":"evOther",.*"exists":false,.*\}\]\}\}$)re");
  EXPECT_TRUE(std::regex_match(text, shape)) << text;
}

TEST(QueryTasksTest, GetAvailableDevicesListsPhoneObjects) {
  TaskDispatch d;
  EXPECT_EQ(answer(d, "getAvailableDevices", ""), success("getAvailableDevices", R"({"devices":[]})"));
  EXPECT_EQ(answer(d, "getAvailableDevices", "{}"), success("getAvailableDevices", R"({"devices":[]})"));
  auto a = std::make_shared<FakePhoneInfo>();
  a->name = "QNTSEPAAAA";
  a->model = 503;
  auto b = std::make_shared<FakePhoneInfo>();
  b->name = "QNTSEPBBBB";
  b->softPhone = false;
  b->deskPhone = true;
  b->lineDNs = {"1001"};
  b->serviceState = nuv::ecc::ServiceStateType::eOutOfService;
  d.wrapper.phones = {a, b};
  EXPECT_EQ(answer(d, "getAvailableDevices", ""),
            success("getAvailableDevices",
                    R"({"devices":[{"name":"QNTSEPAAAA","description":"","model":"503","modelDescription":"",)"
                    R"("isSoftPhone":true,"isDeskPhone":false,"lineDNs":[],"serviceState":"eInService"},)"
                    R"({"name":"QNTSEPBBBB","description":"","model":"-1","modelDescription":"","isSoftPhone":false,)"
                    R"("isDeskPhone":true,"lineDNs":["1001"],"serviceState":"eOutOfService"}]})"));
  const std::string refused = answer(d, "getAvailableDevices", R"({"x":1})");
  EXPECT_NE(refused.find(R"("error":"eSyntaxError")"), std::string::npos) << refused;
}

TEST(QueryTasksTest, GetMultimediaDevicesListsEveryDevice) {
  TaskDispatch d;
  EXPECT_EQ(answer(d, "getMultimediaDevices", ""), success("getMultimediaDevices", R"({"multimediadevices":[]})"));
  auto camera = std::make_shared<nuv::qdm::FakeDeviceInfo>("Kamera Süd", nuv::qdm::DeviceTypeCapture, true);
  d.wrapper.multimediaDevices = {std::make_shared<FakeMMDevice>(camera, true, false, false)};
  EXPECT_EQ(answer(d, "getMultimediaDevices", R"("ignored")"),
            success("getMultimediaDevices",
                    R"({"multimediadevices":[{"canRecord":false,"canPlayout":false,"canCapture":true,"isDefault":true,)"
                    R"("isSelectedRecordingDevice":false,"isSelectedPlayoutDevice":false,"isSelectedCaptureDevice":true,)"
                    R"("deviceID":"id:Kamera S\u00FCd","deviceName":"Kamera S\u00FCd","vendorID":"0001","productID":"0002",)"
                    R"("hardwareID":"hw:Kamera S\u00FCd","recordingName":"","playoutName":"","captureName":"Kamera S\u00FCd",)"
                    R"("recordingID":"","playoutID":"","captureID":"cap:Kamera S\u00FCd","clientRecordingID":"",)"
                    R"("clientPlayoutID":"","clientCaptureID":"Kamera S\u00FCd"}]})"));
  d.wrapper.answerWith("getMultimediaDevices", ApiReturnCodeEnum::eCapabilityMissing);
  const std::string failed = answer(d, "getMultimediaDevices", "");
  EXPECT_NE(failed.find(R"("error":"eCapabilityMissing")"), std::string::npos) << failed;
  EXPECT_EQ(failed.find("content"), std::string::npos) << failed;
}

TEST(QueryTasksTest, GetPropertyAnswersAsTheTableSays) {
  TaskDispatch d;
  d.wrapper.connectionStatus = "eReady";
  d.wrapper.mode = nuv::ecc::CallControlModeEnum::eNoMode;
  d.wrapper.lastTftp = "tftp.test";
  d.wrapper.lastCti = "cti.test";
  d.wrapper.preferredLine = "1001";
  d.wrapper.preferredDevice = "QNTSEPAAAA";
  auto line = std::make_shared<FakeLineInfo>();
  line->number = "1001";
  d.wrapper.line = line;
  struct Row {
    const char* content;
    std::string expected;  // the content of the reply, or the error name
  };
  const Row rows[] = {
      {R"("connectionStatus")", R"({"connectionStatus":"eReady"})"},
      {R"("mode")", R"({"mode":"NoMode"})"},
      {R"("successfulTftpAddress")", R"({"successfulTftpAddress":"tftp.test"})"},
      {R"("successfulCtiAddress")", R"({"successfulCtiAddress":"cti.test"})"},
      {R"("PreferredLine")", R"({"PreferredLine":"1001"})"},
      {R"("PreferredDevice")", R"({"PreferredDevice":"QNTSEPAAAA"})"},
      {R"("device")", R"({"device":{"exists":false,"inService":false,"name":"","model":-1,"modelDescription":"","lines":{}}})"},
      {R"("line")",
       R"({"line":{"capabilities":"","directoryNumber":"1001","externalNumber":"","name":"","label":"","exists":true,"registered":true}})"},
      {R"("Mode")", "eInvalidArgument"},
      {R"("preferredLine")", "eInvalidArgument"},
      {R"("")", "eInvalidArgument"},
      {R"({"name":"mode"})", "eInvalidArgument"},
      {"", "eInvalidArgument"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.content);
    const std::string text = answer(d, "getProperty", r.content);
    if (r.expected[0] == '{') {
      EXPECT_EQ(text, success("getProperty", r.expected));
    } else {
      EXPECT_NE(text.find(R"("error":")" + r.expected + "\""), std::string::npos) << text;
    }
  }
  EXPECT_TRUE(d.log.has("UNEXPECTED GetPropertyTask::execute unknown property name"));
  EXPECT_TRUE(d.log.has("UNEXPECTED missing content"));
}

TEST(QueryTasksTest, GetPropertyDeviceFindsItsPhoneRecord) {
  TaskDispatch d;
  auto phone = std::make_shared<FakePhoneInfo>();
  phone->name = "QNTSEPAAAA";
  d.wrapper.phones = {phone};
  auto device = std::make_shared<FakeDeviceInfo>();
  device->deviceName = "QNTSEPAAAA";
  d.wrapper.device = device;
  const std::string text = answer(d, "getProperty", R"("device")");
  EXPECT_NE(text.find(R"("device":{"name":"QNTSEPAAAA",)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("inService":1,)"), std::string::npos) << text;
  device->deviceName = "unknown";
  EXPECT_NE(answer(d, "getProperty", R"("device")").find(R"("device":{"exists":false)"), std::string::npos);
}

TEST(QueryTasksTest, WithoutAWrapperEachIsASyntaxError) {
  for (const char* name : {"getCalls", "getAvailableDevices", "getMultimediaDevices", "getProperty"}) {
    SCOPED_TRACE(name);
    TaskDispatch d;
    d.withWrapper = false;
    const std::string text = answer(d, name, std::string(name) == "getProperty" ? R"("mode")" : "");
    EXPECT_NE(text.find(R"("error":"eSyntaxError")"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace rivez
