// The twelve call-operation requests, through the real dispatcher against a fake wrapper:
// which wrapper operation each request reaches with which arguments, and what the page gets.

#include <gtest/gtest.h>

#include "host/tests/fakes/TaskDispatch.h"

namespace rivez {
namespace {

using testing::TaskDispatch;

struct Case {
  const char* label;
  const char* name;
  const char* content;    // JSON text of "content"; empty for none
  const char* error;      // "" for success
  const char* wrapperOp;  // the one journal line expected; "" when the wrapper is not called
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

std::string errorOf(const std::string& reply) {
  return testing::treeOf(reply).get<std::string>("kestravaChannelMessage.kestravaSDKServerMessage.error", "");
}

class CallTaskTable : public ::testing::TestWithParam<Case> {};

TEST_P(CallTaskTable, ReachesTheWrapperAndRepliesAsTheTableSays) {
  const Case& c = GetParam();
  TaskDispatch d;
  const auto replies = d.dispatch(TaskDispatch::request(c.name, c.content));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(errorOf(replies[0]), c.error);
  const auto journal = d.wrapper.journal();
  if (*c.wrapperOp) {
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0], c.wrapperOp);
  } else {
    EXPECT_TRUE(journal.empty()) << journal[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CallTaskTable,
    ::testing::Values(
        // The common pattern.
        Case{"NoContentIsInvalidArgument", "hold", "", "eInvalidArgument", ""},
        Case{"NumberAndTextIdAreAlike", "hold", R"({"callId":7})", "", "hold 7"},
        Case{"TextId", "hold", R"({"callId":"7"})", "", "hold 7"},
        Case{"NegativeId", "hold", R"({"callId":"-3"})", "", "hold -3"},
        Case{"FractionalId", "hold", R"({"callId":7.5})", "eInvalidCallId", ""},
        Case{"IdWithLetters", "hold", R"({"callId":"7a"})", "eInvalidCallId", ""},
        Case{"BooleanId", "hold", R"({"callId":true})", "eInvalidCallId", ""},
        Case{"IdOutOfRange", "hold", R"({"callId":"2147483648"})", "eInvalidCallId", ""},
        Case{"MissingId", "hold", R"({})", "eInvalidCallId", ""},
        Case{"DuplicateKey", "hold", R"({"callId":1,"callId":1})", "eInvalidArgument", ""},
        Case{"UnknownKey", "hold", R"({"callId":1,"x":1})", "eInvalidArgument", ""},
        Case{"BadIdBeatsUnknownKey", "hold", R"({"callId":"z","x":1})", "eInvalidCallId", ""},
        Case{"KeyInOtherCase", "hold", R"({"callid":1})", "eInvalidCallId", ""},
        // Each request and its wrapper operation.
        Case{"EndCall", "endCall", R"({"callId":4})", "", "endCall 4"},
        Case{"Resume", "resume", R"({"callId":4})", "", "resume 4"},
        Case{"IDivert", "iDivert", R"({"callId":4})", "", "idivert 4"},
        Case{"AnswerDefaults", "answer", R"({"callId":2})", "", "answerCall 2 0 0x0"},
        Case{"AnswerVideoNoWindow", "answer",
             R"({"callId":2,"videoDirection":"SendRecv","windowhandle":"0"})", "", "answerCall 2 3 0x0"},
        Case{"AnswerWithWindow", "answer", R"({"callId":2,"windowhandle":255})", "",
             "answerCall 2 0 0xff"},
        Case{"AnswerBadWindow", "answer", R"({"callId":2,"windowhandle":"-1"})", "eInvalidArgument", ""},
        Case{"MuteDefaultsBothFalse", "mute", R"({"callId":1})", "", "mute 1 false false"},
        Case{"MuteAudioOnly", "mute", R"({"callId":1,"muteAudio":true})", "", "mute 1 true false"},
        Case{"MuteBadFlag", "mute", R"({"callId":1,"muteAudio":"yes"})", "eInvalidArgument", ""},
        Case{"UnmuteVideo", "unmute", R"({"callId":1,"unmuteVideo":"true"})", "", "unmute 1 false true"},
        Case{"UnmuteWrongKey", "unmute", R"({"callId":1,"muteVideo":true})", "eInvalidArgument", ""},
        Case{"OriginateDefaults", "originate", R"({"recipient":"5551"})", "", "originate [5551] 0 0x0"},
        Case{"OriginateEmptyRecipient", "originate", R"({"recipient":""})", "", "originate [] 0 0x0"},
        Case{"OriginateNoRecipient", "originate", R"({"videoDirection":"SendRecv"})", "eInvalidArgument", ""},
        Case{"OriginateVideo", "originate", R"({"recipient":"x","videoDirection":"RecvOnly","windowhandle":16})",
             "", "originate [x] 2 0x10"},
        Case{"DtmfFive", "sendDTMF", R"({"callId":1,"digit":"5"})", "", "senddtmf 1 53"},
        Case{"DtmfPound", "sendDTMF", R"({"callId":1,"digit":"#"})", "", "senddtmf 1 35"},
        Case{"DtmfStar", "sendDTMF", R"({"callId":1,"digit":"*"})", "", "senddtmf 1 42"},
        Case{"DtmfD", "sendDTMF", R"({"callId":1,"digit":"D"})", "", "senddtmf 1 68"},
        Case{"DtmfPlus", "sendDTMF", R"({"callId":1,"digit":"+"})", "", "senddtmf 1 43"},
        Case{"DtmfLowerCase", "sendDTMF", R"({"callId":1,"digit":"a"})", "eInvalidArgument", ""},
        Case{"DtmfEmpty", "sendDTMF", R"({"callId":1,"digit":""})", "eInvalidArgument", ""},
        Case{"DtmfTwoKeys", "sendDTMF", R"({"callId":1,"digit":"55"})", "eInvalidArgument", ""},
        Case{"DtmfSpace", "sendDTMF", R"({"callId":1,"digit":" "})", "eInvalidArgument", ""},
        Case{"DtmfNoDigit", "sendDTMF", R"({"callId":1})", "eInvalidArgument", ""},
        Case{"DtmfNoIdWhateverDigit", "sendDTMF", R"({"digit":"x"})", "eInvalidCallId", ""},
        Case{"VideoDirection", "setVideoDirection", R"({"callId":1,"videoDirection":"SendOnly"})", "",
             "setVideoDirection 1 1"},
        Case{"VideoDirectionDefault", "setVideoDirection", R"({"callId":1})", "", "setVideoDirection 1 0"},
        Case{"VideoDirectionCase", "setVideoDirection", R"({"callId":1,"videoDirection":"sendrecv"})",
             "eInvalidArgument", ""},
        Case{"Transfer", "transferCall", R"({"callId":1,"transferCallId":2})", "", "transferCall 1 2"},
        Case{"TransferNoSecond", "transferCall", R"({"callId":1})", "eInvalidCallId", ""},
        Case{"TransferSecondTwice", "transferCall", R"({"callId":1,"transferCallId":2,"transferCallId":3})",
             "eInvalidArgument", ""},
        Case{"Join", "joinCalls", R"({"callId":3,"joinCallId":1})", "", "joinCalls 3 1"},
        Case{"JoinExtraKey", "joinCalls", R"({"callId":3,"joinCallId":1,"transferCallId":2})",
             "eInvalidArgument", ""}));

TEST(CallTasksTest, OriginateRepliesTheNewIdAsANumber) {
  TaskDispatch d;
  d.wrapper.nextCallId = 12;
  const auto replies = d.dispatch(TaskDispatch::request("originate", R"({"recipient":"5551"})"));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_NE(replies[0].find(R"("callId": 12)"), std::string::npos) << replies[0];
  const ContentTree content =
      testing::treeOf(replies[0]).get_child("kestravaChannelMessage.kestravaSDKServerMessage.content");
  ASSERT_EQ(content.size(), 1u);
  EXPECT_EQ(content.get<int>("callId"), 12);
}

TEST(CallTasksTest, WrapperFailureReachesThePageByName) {
  struct Row {
    const char* name;
    const char* op;
    const char* content;
  };
  for (const Row& r : {Row{"hold", "hold", R"({"callId":9})"},
                       Row{"originate", "originate", R"({"recipient":"1"})"},
                       Row{"setVideoDirection", "setVideoDirection", R"({"callId":9})"}}) {
    SCOPED_TRACE(r.name);
    TaskDispatch d;
    d.wrapper.answerWith(r.op, ApiReturnCodeEnum::eCallOperationFailed);
    const auto replies = d.dispatch(TaskDispatch::request(r.name, r.content));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(errorOf(replies[0]), "eCallOperationFailed");
    EXPECT_EQ(replies[0].find("\"content\""), std::string::npos);
  }
}

TEST(CallTasksTest, OnlyVideoDirectionLogsItsWrapperFailure) {
  TaskDispatch d;
  d.wrapper.answerWith("setVideoDirection", ApiReturnCodeEnum::eInvalidCallId);
  d.dispatch(TaskDispatch::request("setVideoDirection", R"({"callId":9})"));
  EXPECT_TRUE(d.log.has("CCWSetVideoDirectionTask::execute: Failed to set video direction in CCW"));
}

TEST(CallTasksTest, TraceLinesShowTheParsedArguments) {
  struct Row {
    const char* name;
    const char* content;
    const char* line;
  };
  for (const Row& r :
       {Row{"answer", R"({"callId":2,"videoDirection":"SendRecv","windowhandle":"10"})",
            "CCW answer: callId=[2] videoDirection=[SendRecv] windowhandle=[10]"},
        Row{"originate", R"({"recipient":"77"})",
            "CCW originate: recipient=[77] videoDirection=[Inactive] windowhandle=[0]"},
        Row{"endCall", R"({"callId":2})", "CCW endCall: callId=2"},
        Row{"mute", R"({"callId":2,"muteAudio":true})", "CCW mute: callId=2"},
        Row{"sendDTMF", R"({"callId":2,"digit":"9"})", "CCW sendDTMF: callId=2, digit=9"},
        Row{"sendDTMF", R"({"callId":2,"digit":"x"})", "CCW sendDTMF: invalid digit=x"},
        Row{"setVideoDirection", R"({"callId":2,"videoDirection":"SendRecv"})",
            "CCW setVideoDirection: callId=2, direction=3"},
        Row{"transferCall", R"({"callId":2,"transferCallId":5})", "CCW transferCall: callId=2, transferCallId=5"},
        Row{"joinCalls", R"({"callId":2,"joinCallId":5})", "CCW joinCalls: callId=2, joinCallId=5"},
        Row{"hold", R"({"callId":2})", "CCWHoldTask::execute"}}) {
    SCOPED_TRACE(r.line);
    TaskDispatch d;
    d.dispatch(TaskDispatch::request(r.name, r.content));
    EXPECT_TRUE(d.log.has(r.line));
  }
}

TEST(CallTasksTest, WithoutALogTheReplyIsTheSame) {
  TaskDispatch quiet;
  quiet.withLog = false;
  TaskDispatch loud;
  const std::string text = TaskDispatch::request("hold", R"({"callId":"x"})");
  const auto quietReplies = quiet.dispatch(text);
  const auto loudReplies = loud.dispatch(text);
  ASSERT_EQ(quietReplies.size(), 1u);
  ASSERT_EQ(loudReplies.size(), 1u);
  EXPECT_EQ(errorOf(quietReplies[0]), "eInvalidCallId");
  EXPECT_EQ(errorOf(loudReplies[0]), "eInvalidCallId");
  EXPECT_FALSE(quiet.log.has("CCWHoldTask::execute"));
  EXPECT_TRUE(loud.log.has("CCWHoldTask::execute"));
}

}  // namespace
}  // namespace rivez
