// The account, connection and external-window requests, through the real dispatcher against a
// fake wrapper: the operation each reaches with which arguments, and what the page gets.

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

ContentTree serverMessage(const std::string& reply) {
  return testing::treeOf(reply).get_child("kestravaChannelMessage.kestravaSDKServerMessage");
}

class AccountTaskTable : public ::testing::TestWithParam<Case> {};

TEST_P(AccountTaskTable, ReachesTheWrapperAndRepliesAsTheTableSays) {
  const Case& c = GetParam();
  TaskDispatch d;
  const auto replies = d.dispatch(TaskDispatch::request(c.name, c.content));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(serverMessage(replies[0]).get<std::string>("error", ""), c.error);
  const auto journal = d.wrapper.journal();
  if (*c.wrapperOp) {
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0], c.wrapperOp);
  } else {
    EXPECT_TRUE(journal.empty()) << journal[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AccountTaskTable,
    ::testing::Values(
        Case{"AuthenticateDefaults", "authenticate", R"({"username":"u1"})", "", "authenticate u1 true"},
        Case{"AuthenticateRecordOnly", "authenticate", R"({"username":"u1","password":"p","usePlorix":"false"})",
             "", "authenticate u1 false"},
        Case{"AuthenticateNoUser", "authenticate", R"({"password":"p"})", "eInvalidArgument", ""},
        Case{"AuthenticateNoContent", "authenticate", "", "eInvalidArgument", ""},
        Case{"ConnectDefaults", "connect", R"({"deviceName":"dev1"})", "", "connect 0 [dev1] [] true"},
        Case{"ConnectDeskPhone", "connect",
             R"({"deviceName":"dev1","lineDN":"100","phoneMode":"DeskPhone","forceRegistration":false})", "",
             "connect 1 [dev1] [100] false"},
        Case{"ConnectModeWrongCase", "connect", R"({"deviceName":"d","phoneMode":"softphone"})",
             "eInvalidArgument", ""},
        Case{"ConnectNoDevice", "connect", R"({"lineDN":"1"})", "eInvalidArgument", ""},
        Case{"SwitchMode", "switchMode", R"({"deviceName":"d","phoneMode":"DeskPhone"})", "",
             "switchMode 1 [d] [] true"},
        Case{"Logout", "logout", "", "", "logout"},
        Case{"LogoutEmptyObject", "logout", "{}", "", "logout"},
        Case{"LogoutWithMember", "logout", R"({"a":1})", "eSyntaxError", ""},
        Case{"DisableCerts", "disableCertVerification", "", "", "disableCertVerification"},
        Case{"EnableCerts", "enableCertVerification", "", "", "enableCertVerification"},
        Case{"EnableCertsWithMember", "enableCertVerification", R"({"x":true})", "eSyntaxError", ""},
        Case{"EncryptString", "encryptOrvexPassword", R"("secret")", "", "encryptOrvexPassword"},
        Case{"EncryptObject", "encryptOrvexPassword", R"({"password":"secret"})", "eInvalidArgument", ""},
        Case{"EncryptNoContent", "encryptOrvexPassword", "", "eInvalidArgument", ""},
        Case{"ShowCall", "showCallInExternalWindow", R"({"callId":4})", "", "showCallInExternalWindow 4"},
        Case{"ShowCallMinusOne", "showCallInExternalWindow", R"({"callId":-1})", "", "showCallInExternalWindow -1"},
        Case{"ShowCallNoId", "showCallInExternalWindow", R"({})", "eInvalidCallId", ""},
        Case{"OnTopBool", "setExternalWindowAlwaysOnTop", R"({"alwaysOnTop":true})", "",
             "setExternalWindowAlwaysOnTop true"},
        Case{"OnTopText", "setExternalWindowAlwaysOnTop", R"({"alwaysOnTop":"false"})", "",
             "setExternalWindowAlwaysOnTop false"},
        Case{"OnTopNumber", "setExternalWindowAlwaysOnTop", R"({"alwaysOnTop":1})", "eInvalidArgument", ""},
        Case{"OnTopNoContent", "setExternalWindowAlwaysOnTop", "", "eInvalidArgument", ""},
        Case{"OnTopEmptyObject", "setExternalWindowAlwaysOnTop", "{}", "eInvalidArgument", ""},
        Case{"Pip", "setExternalWindowShowSelfViewPip", R"({"showSelfViewPip":true})", "",
             "setExternalWindowShowSelfViewPip true"},
        Case{"EmptyTitle", "setExternalWindowTitle", R"({"title":""})", "", "setExternalWindowTitle"},
        Case{"Title", "setExternalWindowTitle", R"({"title":"Room 2"})", "", "setExternalWindowTitle Room 2"},
        Case{"TitleObject", "setExternalWindowTitle", R"({"title":{"a":1}})", "eInvalidArgument", ""},
        Case{"Preview", "showPreviewInExternalWindow", "", "", "showPreviewInExternalWindow"},
        Case{"Hide", "hideExternalWindow", "{}", "", "hideExternalWindow"},
        Case{"HideWithMember", "hideExternalWindow", R"({"now":true})", "eSyntaxError", ""},
        Case{"WindowState", "getExternalWindowState", "", "", "getExternalWindowState"}));

TEST(AccountTasksTest, EncryptRepliesTheEncryptedTextAsTheContent) {
  TaskDispatch d;
  const auto replies = d.dispatch(TaskDispatch::request("encryptOrvexPassword", R"("secret")"));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(serverMessage(replies[0]).get<std::string>("content"), "c2VjcmV0");
  EXPECT_FALSE(d.log.anyContains("secret"));
}

TEST(AccountTasksTest, FailedEncryptionAnswersItsCodeNotAnEmptySuccess) {
  TaskDispatch d;
  d.wrapper.answerWith("encryptOrvexPassword", ApiReturnCodeEnum::eInvalidArgument);
  const auto replies = d.dispatch(TaskDispatch::request("encryptOrvexPassword", R"("")"));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(serverMessage(replies[0]).get<std::string>("error", ""), "eInvalidArgument");
  EXPECT_EQ(serverMessage(replies[0]).count("content"), 0u);
}

TEST(AccountTasksTest, WrapperCodesOfConnectAndAuthenticateReachThePage) {
  for (auto code : {ApiReturnCodeEnum::eLoggedInLock, ApiReturnCodeEnum::eTftpNotConfigured}) {
    TaskDispatch d;
    d.wrapper.answerWith("connect", code);
    const auto replies = d.dispatch(TaskDispatch::request("connect", R"({"deviceName":"d"})"));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(serverMessage(replies[0]).get<std::string>("error"), ApiReturnCodeEnum::toString(code));
  }
  TaskDispatch d;
  d.wrapper.answerWith("authenticate", ApiReturnCodeEnum::ePlorixNotConfigured);
  const auto replies = d.dispatch(TaskDispatch::request("authenticate", R"({"username":"u","password":"pw-77"})"));
  EXPECT_EQ(serverMessage(replies.at(0)).get<std::string>("error"), "ePlorixNotConfigured");
  EXPECT_FALSE(d.log.anyContains("pw-77"));
}

TEST(AccountTasksTest, SwitchModeAnswersSuccessWhateverItStarts) {
  TaskDispatch d;
  d.wrapper.answerWith("switchMode", ApiReturnCodeEnum::eInvalidState);
  const auto replies = d.dispatch(TaskDispatch::request("switchMode", R"({"deviceName":"d"})"));
  EXPECT_EQ(serverMessage(replies.at(0)).get<std::string>("error", ""), "");
}

TEST(AccountTasksTest, TraceLines) {
  struct Row {
    const char* name;
    const char* content;
    const char* line;
  };
  for (const Row& r :
       {Row{"connect", R"({"deviceName":"dev1"})", "CCW connect: mode = [0] deviceName=[dev1 linedn=[ forceRegistration=1"},
        Row{"switchMode", R"({"deviceName":"d","lineDN":"5","phoneMode":"DeskPhone","forceRegistration":false})",
            "CCW switchMode: mode = [1] deviceName=[d linedn=[5 forceRegistration=0"},
        Row{"showCallInExternalWindow", R"({"callId":3})", "CCW ShowCallInExternalWindow: callId=3"},
        Row{"setExternalWindowAlwaysOnTop", R"({"alwaysOnTop":true})", "CCWSetExternalWindowAlwaysOnTopTask: alwaysOnTop=1"},
        Row{"setExternalWindowShowSelfViewPip", R"({"showSelfViewPip":false})",
            "CCWSetExternalWindowShowSelfViewPipTask: showPip=0"},
        Row{"setExternalWindowTitle", R"({"title":"T"})", "CCWSetExternalWindowTitleTask: strTitle=T"},
        Row{"logout", R"({"a":1})", "Syntax error: no input content should be specified"},
        Row{"connect", R"({"deviceName":"d","phoneMode":"Zarvo"})",
            "Invalid argument phoneMode=[Zarvo]: unexpected phone mode"}}) {
    SCOPED_TRACE(r.line);
    TaskDispatch d;
    d.dispatch(TaskDispatch::request(r.name, r.content));
    EXPECT_TRUE(d.log.has(r.line));
  }
}

}  // namespace
}  // namespace rivez
