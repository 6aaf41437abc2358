/*
 * Sends showUserAuthorization requests through the dispatcher, with a fake decider in the place of
 * the user, and checks what the page gets back. A page whose case is already decided gets a
 * "userauthorized" event and then the reply. An undecided page gets the reply at once, and the
 * event comes later through the done queue when the dialog is answered. Each case has its own rig,
 * so no decision carries over.
 */
#include "host/tasks/ShowUserAuthorizationTask.h"

#include <gtest/gtest.h>

#include "host/ClientAuthWhitelist.h"
#include "host/tests/fakes/ConsentRig.h"
#include "host/tests/fakes/TaskDispatch.h"

namespace rivez {
namespace {

using testing::TaskDispatch;

// The arguments are pasted in unescaped, so id and type must not need JSON escaping, and content
// must itself be JSON text. Empty content leaves the member out. The message ID is fixed at "9",
// which the reply must name.
std::string requestFrom(const std::string& id, const std::string& type, const std::string& content = "") {
  return R"({"kestravaChannelMessage":{"client":{"id":")" + id + R"(","type":")" + type +
         R"(","url":"https://site-a.test/","hostname":"site-a.test"},"kestravaSDKClientMessage":{"name":"showUserAuthorization","messageId":"9")" +
         (content.empty() ? std::string() : ",\"content\":" + content) + "}}}";
}

ContentTree serverMessage(const std::string& text) {
  return testing::treeOf(text).get_child("kestravaChannelMessage.kestravaSDKServerMessage");
}

// The dispatcher's client manager with the consent rig's dialogs. The consent rig goes first:
// it ends its dialogs and waits for their answers, which still use the dispatcher's log.
struct Rig {
  TaskDispatch d;
  // Must stay declared after the dispatcher: members are destroyed in reverse order, which is what
  // ends the dialogs first.
  testing::ConsentRig consent;
  // Messages that arise after dispatch has returned go to this queue, where a test can pop them.
  Rig() { d.clients->setTaskDoneSink(d.done); }
};

TEST(ShowUserAuthorizationTaskTest, DecidedPageGetsItsAnswerAloneThenTheReply) {
  struct Row {
    const char* type;
    bool listed;
    const char* content;
  };
  // Both pages are listed and differ only in the client type; the type alone turns the second
  // answer into false.
  for (const Row& r : {Row{"Chrome", true, "true"}, Row{"OtherBrowser", true, "false"}}) {
    SCOPED_TRACE(r.type);
    Rig rig;
    rig.d.authorise = r.listed;
    // Another authorised page must not hear of this page's decision.
    rig.d.dispatch(R"({"kestravaChannelMessage":{"client":{"id":"other","type":"Chrome","hostname":"site-a.test"},"kestravaSDKClientMessage":{"name":"init","messageId":"1"}}})");
    const auto replies = rig.d.dispatch(requestFrom("p1", r.type));
    // One event and one reply. Had the other page been told too, there would be three.
    ASSERT_EQ(replies.size(), 2u);
    const ContentTree event = testing::treeOf(replies[0]);
    EXPECT_EQ(event.get<std::string>("kestravaChannelMessage.client.id"), "p1");
    EXPECT_EQ(event.get<std::string>("kestravaChannelMessage.kestravaSDKServerMessage.name"), "userauthorized");
    // Looks at the raw text to see that the value is a bare JSON boolean and not a quoted string.
    EXPECT_NE(replies[0].find(std::string("\"content\": ") + r.content), std::string::npos) << replies[0];
    EXPECT_EQ(serverMessage(replies[1]).get<std::string>("replyToMessageId"), "9");
    EXPECT_EQ(serverMessage(replies[1]).get<std::string>("error", ""), "");
    EXPECT_TRUE(rig.consent.decider->asked().empty());
  }
}

TEST(ShowUserAuthorizationTaskTest, UndecidedPageGetsTheDialogAndLaterTheAnswer) {
  Rig rig;
  rig.d.authorise = false;
  // Keeps the dialog open, so that the second request meets a pending decision.
  rig.consent.decider->hold(true);
  rig.consent.decider->answerWith(ConsentAnswer::Allow);
  auto replies = rig.d.dispatch(requestFrom("p1", "Chrome"));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(serverMessage(replies[0]).get<std::string>("error", ""), "");
  EXPECT_TRUE(rig.d.log.has("Client authorization status = MustShowAuth"));

  // While the dialog is open a second request only gets its reply.
  replies = rig.d.dispatch(requestFrom("p1", "Chrome"));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(rig.d.log.has("Client authorization status = UserAuthPending"));

  // The dialog must have reached the decider before it is released.
  ASSERT_TRUE(rig.consent.decider->waitAsked(1));
  rig.consent.decider->hold(false);
  std::vector<std::string> later;
  // The answer comes from another thread, so this polls, for about 10 seconds at most (5000 rounds
  // of 2 ms), and stops at the first message.
  for (int i = 0; i < 5000 && later.empty(); ++i) {
    std::shared_ptr<ITask> out;
    while (rig.d.done->pop(out))
      later.push_back(std::dynamic_pointer_cast<SendChannelTextTask>(out)->getMessageString());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(later.size(), 1u);
  EXPECT_NE(later[0].find("\"content\": true"), std::string::npos) << later[0];
  // Two requests, but only one dialog.
  EXPECT_EQ(rig.consent.decider->asked().size(), 1u);
}

TEST(ShowUserAuthorizationTaskTest, AnyContentIsASyntaxError) {
  for (const char* content : {R"({"a":1})", R"("x")", "true"}) {
    SCOPED_TRACE(content);
    Rig rig;
    const auto replies = rig.d.dispatch(requestFrom("p1", "Chrome", content));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(serverMessage(replies[0]).get<std::string>("error"), "eSyntaxError");
    EXPECT_TRUE(rig.consent.decider->asked().empty());
  }
}

}  // namespace
}  // namespace rivez
