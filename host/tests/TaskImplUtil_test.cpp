/*
 * Checks the helpers that turn a task's result into a reply or event and queue it as a
 * SendChannelTextTask. The Rig builds a complete context: client "c1", request "init" with id "9",
 * a log and a done queue. A test removes or changes a piece, calls a helper, then drains the queue
 * to inspect the texts. The request's answered flag is checked alongside, because it must follow
 * what was really queued.
 */
#include "host/TaskImplUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/ChannelClient.h"
#include "host/FileWriter.h"
#include "host/SDKClientMessage.h"
#include "host/TaskContext.h"
#include "host/TaskQueue.h"
#include "host/ClientAuthWhitelist.h"
#include "host/ClientManager.h"
#include "host/tasks/SendChannelTextTask.h"
#include "host/tests/fakes/RecordingLog.h"
#include "host/tests/fakes/TemporaryPreferences.h"

namespace rivez {
namespace {

using testing::RecordingLog;

// Empties the queue in pop order, so a second call would find nothing. The send tasks are expected
// to carry no context at this point.
std::vector<std::string> drain(TaskQueue& queue) {
  std::vector<std::string> texts;
  std::shared_ptr<ITask> task;
  while (queue.pop(task)) {
    auto send = std::dynamic_pointer_cast<SendChannelTextTask>(task);
    EXPECT_TRUE(send);
    EXPECT_FALSE(send->getTaskContext());
    texts.push_back(send->getMessageString());
  }
  return texts;
}

struct Rig {
  RecordingLog log;
  std::shared_ptr<TaskQueue> done = std::make_shared<TaskQueue>();
  std::shared_ptr<TaskContext> context = std::make_shared<TaskContext>();
  Rig() {
    context->setLog(&log);
    context->setTaskDoneSink(done);
    // Client and request are locals, so after the constructor the context's own references keep
    // them alive.
    auto client = std::make_shared<ChannelClient>();
    client->setId("c1");
    context->setChannelClient(client);
    auto request = std::make_shared<SDKClientMessage>();
    request->setName("init");
    request->setMessageId("9");
    context->setSDKClientMessage(request);
  }
};

TEST(TaskImplUtilTest, SuccessWithoutContentCarriesAnEmptyContent) {
  Rig rig;
  TaskImplUtil::replySuccess(rig.context);
  auto texts = drain(*rig.done);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("\"replyToMessageId\": \"9\""), std::string::npos);
  // The content key is present even though the caller passed no content.
  EXPECT_NE(texts[0].find("\"content\": \"\""), std::string::npos);
}

TEST(TaskImplUtilTest, MissingPiecesDropTheReplyWithOneLine) {
  enum Piece { kClient, kRequest, kSink };
  struct Case {
    Piece missing;
    bool error;  // replyError, else replySuccess
    // The whole expected log, compared exactly; the first row's trailing space is part of it.
    const char* line;
  } cases[] = {
      {kClient, false, "UNEXPECTED: TaskImplUtil::replySuccess: Unable to send reply: spChannelClient empty. "},
      {kRequest, false, "UNEXPECTED: TaskImplUtil::replySuccess: Unable to send reply: spSDKClientMessage empty."},
      {kSink, false, "UNEXPECTED: TaskImplUtil::replySuccess: Unable to send reply: spTaskDoneSink empty."},
      {kClient, true, "Unable to send error reply: client not parsed from client message"},
      {kRequest, true, "UNEXPECTED: TaskImplUtil::replyError: Unable to send reply: spSDKClientMessage empty."},
      {kSink, true, "UNEXPECTED: TaskImplUtil::replyError: Unable to send reply: spTaskDoneSink empty."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Rig rig;
    // Fetched before the kRequest case clears it from the context, so its answered flag can still
    // be checked below.
    auto request = rig.context->getSDKClientMessage();
    if (c.missing == kClient) rig.context->setChannelClient(nullptr);
    if (c.missing == kRequest) rig.context->setSDKClientMessage(nullptr);
    if (c.missing == kSink) rig.context->setTaskDoneSink(nullptr);
    if (c.error)
      TaskImplUtil::replyError(rig.context, 19);
    else
      TaskImplUtil::replySuccess(rig.context);
    EXPECT_TRUE(drain(*rig.done).empty());
    EXPECT_EQ(rig.log.lines(), std::vector<std::string>{c.line});
    EXPECT_FALSE(request->isAnswered());
  }
  {
    // Without a log the drop has to be silent, and the helper must not use the null pointer.
    Rig rig;
    rig.context->setLog(nullptr);
    rig.context->setTaskDoneSink(nullptr);
    TaskImplUtil::replySuccess(rig.context);
    EXPECT_TRUE(rig.log.lines().empty());
  }
  // With no context there is neither a client to answer nor a log to write to; the calls just have
  // to return.
  TaskImplUtil::replySuccess(nullptr);
  TaskImplUtil::replyError(nullptr, 19);
}

// An error reply counts as an answer as much as a success does. The dropped replies in the test
// above leave the flag unset.
TEST(TaskImplUtilTest, QueuedReplyMarksTheRequestAnswered) {
  for (bool error : {false, true}) {
    Rig rig;
    auto request = rig.context->getSDKClientMessage();
    EXPECT_FALSE(request->isAnswered());
    if (error)
      TaskImplUtil::replyError(rig.context, 19);
    else
      TaskImplUtil::replySuccess(rig.context);
    EXPECT_EQ(drain(*rig.done).size(), 1u);
    EXPECT_TRUE(request->isAnswered());
  }
}

TEST(TaskImplUtilTest, EventGoesToEachAuthorisedClientInOrder) {
  Rig rig;
  testing::useTemporaryPreferences();
  ClientAuthWhitelist::whitelistSite(L"listed.test", nullptr);
  auto clients = std::make_shared<ClientManager>();
  // Registered as c, a, b but expected as a, b, c: events follow the order of the ids, not of
  // registration.
  for (const char* id : {"c", "a", "b"}) {
    auto c = std::make_shared<ChannelClient>();
    c->setId(id);
    c->setHostname("listed.test");
    clients->registerChannelClient(c);
  }
  // The site leaves the list before the event is sent, yet its three clients still receive it, so
  // their authorisation is settled earlier and not looked up at send time. Client d, with no
  // hostname and registered afterwards, gets nothing.
  ClientAuthWhitelist::unWhitelistSite(L"listed.test", nullptr);
  auto denied = std::make_shared<ChannelClient>();
  denied->setId("d");
  clients->registerChannelClient(denied);
  rig.context->setClientManager(clients);
  TaskImplUtil::sendEvent(rig.context, "ev", std::make_shared<ContentTree>("x"));
  auto texts = drain(*rig.done);
  ASSERT_EQ(texts.size(), 3u);
  const char* order[] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(texts[i].find(std::string("\"id\": \"") + order[i] + "\""), std::string::npos);
    EXPECT_NE(texts[i].find("\"name\": \"ev\""), std::string::npos);
    // Having no replyToMessageId is what sets an event apart from a reply.
    EXPECT_EQ(texts[i].find("replyToMessageId"), std::string::npos);
  }
}

// The browser closes the port of a host that sends it more than 1 MiB: a reply too large to
// carry is answered with an error instead, an event too large is dropped, each with its line.
TEST(TaskImplUtilTest, TextsOverTheBrowsersLimitAreNeverQueued) {
  // The content alone is as long as the limit, so the JSON around it takes the whole text over.
  const std::string big(FileWriter::kMaxMessageLength, 'x');
  {
    Rig rig;
    TaskImplUtil::replySuccess(rig.context, std::make_shared<ContentTree>(big));
    auto texts = drain(*rig.done);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\"error\": \"eInvalidState\""), std::string::npos);
    EXPECT_NE(texts[0].find("\"replyToMessageId\": \"9\""), std::string::npos);
    // Only the leading digits of the size are matched, which keeps the test independent of the
    // exact length of the surrounding JSON.
    EXPECT_TRUE(rig.log.anyContains("Message [init] not sent: 1048"));
    EXPECT_TRUE(rig.log.has("Answering with eInvalidState instead"));
    EXPECT_TRUE(rig.context->getSDKClientMessage()->isAnswered());
  }
  {
    // Ids are bounded before a task runs; should one still be too long, nothing is queued.
    Rig rig;
    // The id is echoed in replies, so the substitute error would be too long as well. With nothing
    // queued, the request must stay unanswered.
    rig.context->getSDKClientMessage()->setMessageId(big);
    TaskImplUtil::replySuccess(rig.context);
    EXPECT_TRUE(drain(*rig.done).empty());
    EXPECT_FALSE(rig.context->getSDKClientMessage()->isAnswered());
  }
  {
    Rig rig;
    // This overload takes the client id, sink and log directly instead of a context. An oversized
    // event gets no substitute error, unlike a reply.
    TaskImplUtil::sendEvent("c1", "ev", std::make_shared<ContentTree>(big), rig.done, &rig.log);
    EXPECT_TRUE(drain(*rig.done).empty());
    EXPECT_TRUE(rig.log.anyContains("Message [ev] not sent: "));
  }
  {
    // The largest text that fits still goes.
    Rig rig;
    // Leaves 1000 characters for the JSON around the content, ample for the short name and id used
    // here.
    const std::string fits(FileWriter::kMaxMessageLength - 1000, 'x');
    TaskImplUtil::replySuccess(rig.context, std::make_shared<ContentTree>(fits));
    auto texts = drain(*rig.done);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].find("error"), std::string::npos);
  }
}

TEST(TaskImplUtilTest, EventWithoutAuthorisedClientsSendsNothing) {
  Rig rig;
  rig.context->setClientManager(std::make_shared<ClientManager>());
  TaskImplUtil::sendEvent(rig.context, "ev", nullptr);
  EXPECT_TRUE(drain(*rig.done).empty());
}

}  // namespace
}  // namespace rivez
