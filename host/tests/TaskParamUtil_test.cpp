/*
 * Checks the helpers that take one named argument out of a ContentTree, convert it and report an
 * API return code. Tests preset the output variable before the call, so that its value afterwards
 * shows whether the helper wrote to it. The integer tests also check that the key is gone after
 * the call, whether or not the conversion worked. The log pointer may be null, and several tests
 * pass it so.
 */
#include "host/TaskParamUtil.h"

#include <gtest/gtest.h>

#include "host/tests/fakes/RecordingLog.h"
#include "host/tests/fakes/Trees.h"

namespace rivez {
namespace {

using testing::RecordingLog;
using testing::treeOf;
using Api = ApiReturnCodeEnum;

TEST(TaskParamUtilTest, CallIdAcceptsNumberOrTextAndRemovesTheKey) {
  // A JSON number and its quoted form must give the same result, and the neighbouring key x must
  // stay in the tree.
  for (const char* json : {R"({"callId":12,"x":1})", R"({"callId":"12","x":1})"}) {
    SCOPED_TRACE(json);
    ContentTree content = treeOf(json);
    int callId = 0;
    EXPECT_EQ(TaskParamUtil::removeCallId("callId", content, true, callId, nullptr), Api::eNoError);
    EXPECT_EQ(callId, 12);
    EXPECT_EQ(content.count("callId"), 0u);
    EXPECT_EQ(content.count("x"), 1u);
  }
}

// The same inputs go through removeInt and removeCallId, which are expected to log the same lines
// and differ only in the error code. For a missing required key that is eInvalidArgument from one
// and eInvalidCallId from the other.
TEST(TaskParamUtilTest, IntegerArgumentFailuresTable) {
  struct Case {
    const char* json;
    bool required;
    int intCode;
    int callIdCode;
    std::vector<std::string> lines;
  } cases[] = {
      {R"({})", true, Api::eInvalidArgument, Api::eInvalidCallId,
       {"Required argument [callId] not found"}},
      {R"({})", false, Api::eNoError, Api::eNoError, {}},
      {R"({"callId":"12a"})", false, Api::eInvalidArgument, Api::eInvalidCallId,
       {"Invalid argument callId=[12a]: numeric conversion"}},
      {R"({"callId":{"a":1}})", false, Api::eInvalidArgument, Api::eInvalidCallId,
       {"Invalid argument: Expecting string, found object.", "Invalid argument [callId]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    for (bool asCallId : {false, true}) {
      RecordingLog log;
      // Rebuilt for both helpers, because the first call removes the key.
      ContentTree content = treeOf(c.json);
      // No row yields a value, so 77 must survive in every one, including the successful row.
      int out = 77;
      const int code = asCallId
                           ? TaskParamUtil::removeCallId("callId", content, c.required, out, &log)
                           : TaskParamUtil::removeInt("callId", content, c.required, out, &log);
      EXPECT_EQ(code, asCallId ? c.callIdCode : c.intCode);
      EXPECT_EQ(out, 77);
      EXPECT_EQ(log.lines(), c.lines);
      EXPECT_EQ(content.count("callId"), 0u) << "the key is gone even when it failed";
    }
  }
}

TEST(TaskParamUtilTest, BoolAcceptsOnlyExactWords) {
  struct Case {
    const char* json;
    int code;
    // The output expected after the call. It is preset to true, so the failing rows expect true,
    // and the "false" row is the one that shows a value being written.
    bool value;
  } cases[] = {{R"({"b":true})", Api::eNoError, true},
               {R"({"b":"false"})", Api::eNoError, false},
               {R"({"b":"True"})", Api::eInvalidArgument, true},
               {R"({"b":1})", Api::eInvalidArgument, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    RecordingLog log;
    ContentTree content = treeOf(c.json);
    bool out = true;
    EXPECT_EQ(TaskParamUtil::removeBool("b", content, true, out, &log), c.code);
    EXPECT_EQ(out, c.value);
    if (c.code != Api::eNoError) {
      EXPECT_TRUE(log.anyContains(": boolean conversion"));
    }
  }
}

// The words are matched with their exact case: "SendRecv" is accepted and "sendrecv" is not. A
// rejected word leaves the output at its preset and is quoted in the log.
TEST(TaskParamUtilTest, ClientWordsForDirectionAndMode) {
  struct DirCase {
    const char* text;
    bool ok;
    cc_sdp_direction_t value;
  } dirs[] = {{"Inactive", true, CC_SDP_DIRECTION_INACTIVE},
              {"SendOnly", true, CC_SDP_DIRECTION_SENDONLY},
              {"RecvOnly", true, CC_SDP_DIRECTION_RECVONLY},
              {"SendRecv", true, CC_SDP_DIRECTION_SENDRECV},
              {"sendrecv", false, CC_SDP_DIRECTION_NO_PREFERENCE},
              {"", false, CC_SDP_DIRECTION_NO_PREFERENCE}};
  for (const DirCase& c : dirs) {
    SCOPED_TRACE(c.text);
    RecordingLog log;
    ContentTree content;
    content.put("videoDirection", c.text);
    cc_sdp_direction_t out = CC_SDP_DIRECTION_NO_PREFERENCE;
    EXPECT_EQ(TaskParamUtil::removeSdpDirection("videoDirection", content, true, out, &log),
              c.ok ? Api::eNoError : Api::eInvalidArgument);
    EXPECT_EQ(out, c.value);
    if (!c.ok) {
      EXPECT_TRUE(log.has(std::string("Invalid argument videoDirection=[") + c.text +
                          "]: unexpected video direction"));
    }
  }
  using Mode = nuv::ecc::CallControlModeEnum;
  struct ModeCase {
    const char* text;
    bool ok;
    Mode::CallControlMode value;
  } modes[] = {{"SoftPhone", true, Mode::eSoftPhone},
               {"DeskPhone", true, Mode::eDeskPhone},
               {"NoMode", false, Mode::eNoMode},
               {"deskphone", false, Mode::eNoMode}};
  for (const ModeCase& c : modes) {
    SCOPED_TRACE(c.text);
    RecordingLog log;
    ContentTree content;
    content.put("mode", c.text);
    Mode::CallControlMode out = Mode::eNoMode;
    EXPECT_EQ(TaskParamUtil::removeCallControlMode("mode", content, true, out, &log),
              c.ok ? Api::eNoError : Api::eInvalidArgument);
    EXPECT_EQ(out, c.value);
    if (!c.ok) {
      EXPECT_TRUE(log.anyContains("]: unexpected phone mode"));
    }
  }
}

TEST(TaskParamUtilTest, AbsentOptionalWindowHandleIsNull) {
  ContentTree content;
  // Starts as a non-null address, so the null below proves that an absent optional handle is
  // overwritten, whereas the string and integer helpers keep the previous value.
  void* handle = &content;
  EXPECT_EQ(TaskParamUtil::removeWindowhandle("windowhandle", content, false, handle, nullptr),
            Api::eNoError);
  EXPECT_EQ(handle, nullptr);
  content.put("windowhandle", "4096");
  EXPECT_EQ(TaskParamUtil::removeWindowhandle("windowhandle", content, true, handle, nullptr),
            Api::eNoError);
  // The decimal text "4096" becomes the pointer value itself, 0x1000; it is compared as a number
  // and not dereferenced.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(handle), 4096u);
}

// A caller can therefore load a default into the output before asking for an optional string.
TEST(TaskParamUtilTest, OptionalStringKeepsPreviousValue) {
  ContentTree content;
  std::string out = "before";
  EXPECT_EQ(TaskParamUtil::removeString("s", content, false, out, nullptr), Api::eNoError);
  EXPECT_EQ(out, "before");
}

}  // namespace
}  // namespace rivez
