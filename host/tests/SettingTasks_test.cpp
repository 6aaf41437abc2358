// Device choice and "setProperty", through the real dispatcher against a fake wrapper.

#include <gtest/gtest.h>

#include "host/tests/fakes/TaskDispatch.h"

namespace rivez {
namespace {

using testing::TaskDispatch;

// One row of the table: the request that goes in, then the error and the wrapper calls, in order,
// that must come out. An empty wrapperOps means that the request must be refused before it reaches
// the wrapper.
struct Case {
  const char* label;
  const char* name;
  const char* content;  // JSON text of "content"; empty for none
  const char* error;    // "" for success
  std::vector<std::string> wrapperOps;
};

// GoogleTest finds this by argument type and then names a failing case by its label instead of
// dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

// Returns a copy of the subtree, because the parsed reply is a temporary that ends with this
// statement.
ContentTree serverMessage(const std::string& reply) {
  return testing::treeOf(reply).get_child("kestravaChannelMessage.kestravaSDKServerMessage");
}

// The fixture holds no state. Each case builds its own dispatcher in the test body, so no journal
// carries over to the next.
class SettingTaskTable : public ::testing::TestWithParam<Case> {};

TEST_P(SettingTaskTable, ReachesTheWrapperAndRepliesAsTheTableSays) {
  const Case& c = GetParam();
  TaskDispatch d;
  const auto replies = d.dispatch(TaskDispatch::request(c.name, c.content));
  // Stops here unless there is exactly one reply, since the next line indexes it.
  ASSERT_EQ(replies.size(), 1u);
  // A successful reply may lack the "error" member; the default "" then matches the empty string
  // in the table.
  EXPECT_EQ(serverMessage(replies[0]).get<std::string>("error", ""), c.error);
  // The whole journal is compared, so an extra call fails the case as surely as a missing one.
  EXPECT_EQ(d.wrapper.journal(), c.wrapperOps);
}

// Device requests answer bad content with eInvalidArgument, setProperty with eSyntaxError. An
// empty object is valid for a device and reaches the wrapper without an ID, but absent content is
// not. MediaPortSplitting takes a boolean or the texts "true" and "false", and goes to a wrapper
// call of its own. Property names are case-sensitive, so "tftpAddressList" is unsupported. A list
// is checked in full before it is stored: in ServerWithPortAndPath the first entry "a" is fine,
// yet the journal stays empty.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingTaskTable,
    ::testing::Values(
        Case{"Recording", "setRecordingDevice", R"({"clientRecordingID":"Mic 1"})", "",
             {"setRecordingDevice Mic 1"}},
        Case{"PlayoutEmptyObject", "setPlayoutDevice", "{}", "", {"setPlayoutDevice"}},
        Case{"Capture", "setCaptureDevice", R"({"clientCaptureID":"Cam 2"})", "", {"setCaptureDevice Cam 2"}},
        Case{"DeviceNoContent", "setCaptureDevice", "", "eInvalidArgument", {}},
        Case{"DeviceExtraMember", "setPlayoutDevice", R"({"clientPlayoutID":"a","x":1})", "eInvalidArgument", {}},
        Case{"DeviceObjectValue", "setRecordingDevice", R"({"clientRecordingID":{"a":1}})", "eInvalidArgument", {}},
        Case{"DeviceTwice", "setRecordingDevice", R"({"clientRecordingID":"a","clientRecordingID":"b"})",
             "eInvalidArgument", {}},
        Case{"TftpList", "setProperty", R"({"TftpAddressList":["10.0.0.1","10.0.0.2"]})", "",
             {"setProperty TftpAddressList 10.0.0.1 10.0.0.2"}},
        Case{"EmptyList", "setProperty", R"({"CtiAddressList":[]})", "", {"setProperty CtiAddressList"}},
        Case{"PortSplittingBool", "setProperty", R"({"MediaPortSplitting":true})", "",
             {"setMoveAudioPortOnVideoCallPolicy true"}},
        Case{"PortSplittingText", "setProperty", R"({"MediaPortSplitting":"false"})", "",
             {"setMoveAudioPortOnVideoCallPolicy false"}},
        Case{"PortSplittingOther", "setProperty", R"({"MediaPortSplitting":"yes"})", "eSyntaxError", {}},
        Case{"NoContent", "setProperty", "", "eSyntaxError", {}},
        Case{"EmptyContent", "setProperty", "{}", "eSyntaxError", {}},
        Case{"Unsupported", "setProperty", R"({"tftpAddressList":["a"]})", "eSyntaxError", {}},
        Case{"TextInsteadOfListIsMalformed", "setProperty", R"({"PlorixAddressList":"a"})", "eSyntaxError", {}},
        // Configuration servers become URL hosts: a port, path or user part is refused.
        Case{"ServerAddressForms", "setProperty",
             R"({"TftpAddressList":["cfg.example.net","192.0.2.1","[fd00::1]"]})", "",
             {"setProperty TftpAddressList cfg.example.net 192.0.2.1 [fd00::1]"}},
        Case{"ServerWithPortAndPath", "setProperty", R"({"TftpAddressList":["a","127.0.0.1:41443/x?"]})",
             "eSyntaxError", {}},
        Case{"ServerWithUser", "setProperty", R"({"PlorixAddressList":["me@cfg.example.net"]})",
             "eSyntaxError", {}},
        Case{"IPv6WithoutBrackets", "setProperty", R"({"TftpAddressList":["fd00::1"]})", "eSyntaxError", {}},
        // A refused request leaves nothing behind, whichever member is at fault.
        Case{"TwoValidMembersApplyNothing", "setProperty",
             R"({"TftpAddressList":["a"],"CtiAddressList":["b"]})", "eSyntaxError", {}},
        Case{"UnsupportedSecondMemberAppliesNothing", "setProperty",
             R"({"TftpAddressList":["a"],"Other":["b"]})", "eSyntaxError", {}}));

// The table checks only the error code; this test pins the logged reason, which quotes the refused
// address, and reads the property back to see that it was not set.
TEST(SettingTasksTest, ServerAddressThatWouldChangeTheUrlIsRefusedWithItsReason) {
  TaskDispatch d;
  d.dispatch(TaskDispatch::request("setProperty", R"({"TftpAddressList":["127.0.0.1:41443/x?"]})"));
  EXPECT_TRUE(d.log.has("Server address [127.0.0.1:41443/x?] refused: a port or other URL part does "
                        "not belong in a server address; a server is a host name, an IPv4 address or "
                        "an IPv6 address in brackets"));
  EXPECT_TRUE(d.wrapper.getProperty("TftpAddressList").empty()) << "nothing stored";
}

TEST(SettingTasksTest, SetPropertyEchoesItsContent) {
  TaskDispatch d;
  const auto replies = d.dispatch(TaskDispatch::request("setProperty", R"({"TftpAddressList":["h1"]})"));
  ASSERT_EQ(replies.size(), 1u);
  const ContentTree content = serverMessage(replies[0]).get_child("content");
  // The elements of a JSON array are the children of its node, so the first child holds the first
  // address.
  EXPECT_EQ(content.get_child("TftpAddressList").begin()->second.data(), "h1");
  EXPECT_EQ(d.wrapper.getProperty("TftpAddressList"), std::vector<std::string>{"h1"});
}

TEST(SettingTasksTest, DeviceRefusalOfTheWrapperReachesThePage) {
  TaskDispatch d;
  // Set before the dispatch, so that the fake refuses the call when the task makes it. The page
  // must get the wrapper's own code, by name, and not a general error.
  d.wrapper.answerWith("setCaptureDevice", ApiReturnCodeEnum::eCapabilityMissing);
  const auto replies = d.dispatch(TaskDispatch::request("setCaptureDevice", R"({"clientCaptureID":"c"})"));
  // There is no size check here: at(0) throws when no reply came, which fails the test as well.
  EXPECT_EQ(serverMessage(replies.at(0)).get<std::string>("error"), "eCapabilityMissing");
  // The device ID is logged even though the wrapper refuses the call.
  EXPECT_TRUE(d.log.has("CCW SetCaptureDevice: clientCaptureID=c"));
}

}  // namespace
}  // namespace rivez
