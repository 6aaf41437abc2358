/*
 * Sends getUserAuthStatus requests through TaskDispatch and checks the single reply: a status
 * string that follows the authorise flag, or a syntax error when the request carries content.
 */
#include "host/tasks/GetUserAuthStatusTask.h"

#include <gtest/gtest.h>

#include "host/tests/fakes/TaskDispatch.h"

namespace rivez {
namespace {

using testing::TaskDispatch;

ContentTree serverMessage(const std::string& reply) {
  return testing::treeOf(reply).get_child("kestravaChannelMessage.kestravaSDKServerMessage");
}

TEST(GetUserAuthStatusTaskTest, AnswersThePagesStatusAsABareString) {
  struct Row {
    bool authorise;
    const char* status;
  };
  for (const Row& r : {Row{true, "UserAuthorized"}, Row{false, "MustShowAuth"}}) {
    SCOPED_TRACE(r.status);
    TaskDispatch d;
    d.authorise = r.authorise;
    const auto replies = d.dispatch(TaskDispatch::request("getUserAuthStatus", ""));
    ASSERT_EQ(replies.size(), 1u);
    // Searched in the raw text, since a parsed tree no longer shows whether the value was quoted.
    EXPECT_NE(replies[0].find(std::string("\"content\": \"") + r.status + "\""), std::string::npos)
        << replies[0];
    // The status has to be answered without a call on the wrapper.
    EXPECT_TRUE(d.wrapper.journal().empty());
  }
}

TEST(GetUserAuthStatusTaskTest, AnyContentIsASyntaxError) {
  // An object and a bare string: content counts whether or not it has children.
  for (const char* content : {R"({"a":1})", R"("x")"}) {
    SCOPED_TRACE(content);
    TaskDispatch d;
    // With authorisation refused, the error still has to replace the MustShowAuth status.
    d.authorise = false;
    const auto replies = d.dispatch(TaskDispatch::request("getUserAuthStatus", content));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(serverMessage(replies[0]).get<std::string>("error"), "eSyntaxError");
    EXPECT_TRUE(d.log.has("Syntax error: no input content should be specified"));
  }
}

TEST(GetUserAuthStatusTaskTest, EmptyObjectCountsAsNoContent) {
  TaskDispatch d;
  const auto replies = d.dispatch(TaskDispatch::request("getUserAuthStatus", "{}"));
  EXPECT_EQ(serverMessage(replies.at(0)).get<std::string>("content"), "UserAuthorized");
}

}  // namespace
}  // namespace rivez
