/*
 * Runs GetVersionTask directly, without a dispatcher, and checks the JSON text it hands to the
 * done queue. Missing or empty content must give the version tree, other content a syntax error. A
 * last test checks the form of the build values that the version reply is compared with.
 */
#include "host/tasks/GetVersionTask.h"

#include <gtest/gtest.h>

#include "host/BuildInfo.h"
#include "host/ChannelClient.h"
#include "host/SDKClientMessage.h"
#include "host/TaskContext.h"
#include "host/TaskQueue.h"
#include "host/callcontrol/CallControlWrapper.h"
#include "host/tasks/SendChannelTextTask.h"
#include "host/tests/fakes/RecordingLog.h"
#include "host/tests/fakes/Trees.h"

namespace rivez {
namespace {

// Sets up what the task reads from its context, runs it on the calling thread and pops the one
// reply it looks at. An empty string means that the task queued nothing.
std::string runWith(ContentTreePtr content, testing::RecordingLog& log) {
  auto done = std::make_shared<TaskQueue>();
  // The context gets only a raw pointer, so this owner has to live until execute() has returned.
  std::unique_ptr<ICallControlWrapper> wrapper{CallControlWrapper::create()};
  auto context = std::make_shared<TaskContext>();
  auto client = std::make_shared<ChannelClient>();
  client->setId("c");
  auto request = std::make_shared<SDKClientMessage>();
  request->setName("getVersion");
  request->setMessageId("1");
  request->setContent(content);
  context->setLog(&log);
  context->setTaskDoneSink(done);
  context->setCallControlWrapper(wrapper.get());
  context->setChannelClient(client);
  context->setSDKClientMessage(request);
  GetVersionTask task;
  task.setContext(context);
  task.execute();
  std::shared_ptr<ITask> out;
  if (!done->pop(out)) return "";
  return std::dynamic_pointer_cast<SendChannelTextTask>(out)->getMessageString();
}

TEST(GetVersionTaskTest, NoOrEmptyContentGivesTheVersions) {
  // A null pointer and a tree without value or children are two forms of "no content"; both must
  // be accepted.
  for (ContentTreePtr content : {ContentTreePtr(), std::make_shared<ContentTree>()}) {
    testing::RecordingLog log;
    const ContentTree reply = testing::treeOf(runWith(content, log));
    const ContentTree& c = reply.get_child("kestravaChannelMessage.kestravaSDKServerMessage.content");
    EXPECT_EQ(c.get<std::string>("ecc"), "3.5.8.4 (184720)");
    // The dot is a path separator in property_tree: this reads the child "plugin" of "version".
    EXPECT_EQ(c.get<std::string>("version.plugin"), BuildInfo::productVersion());
    EXPECT_EQ(c.get<std::string>("version.plugin_revision"), BuildInfo::buildRevision());
    EXPECT_EQ(c.get<std::string>("version.system_release"), BuildInfo::systemRelease());
    // A property tree keeps its children in the order they were read, so this pins "ecc" as the
    // first key of the reply text.
    EXPECT_EQ(c.begin()->first, "ecc");
  }
}

TEST(GetVersionTaskTest, AnyContentIsASyntaxError) {
  for (const char* json : {R"({"a":1})", R"({"v":"x"})"}) {
    testing::RecordingLog log;
    auto content = std::make_shared<ContentTree>(testing::treeOf(json));
    // The row with "v" stands for bare string content: the tree is replaced by one that holds the
    // value "x" and has no children, so a check that only counts children would miss it.
    if (content->count("v")) content = std::make_shared<ContentTree>(content->get<std::string>("v"));
    EXPECT_NE(runWith(content, log).find("\"error\": \"eSyntaxError\""), std::string::npos);
    EXPECT_TRUE(log.has("Syntax error: no input content should be specified"));
  }
}

TEST(BuildInfoTest, VersionIsFourNumbers) {
  int parts = 0;
  for (char ch : BuildInfo::productVersion()) parts += ch == '.';
  EXPECT_EQ(parts, 3);
  EXPECT_FALSE(BuildInfo::buildRevision().empty());
}

}  // namespace
}  // namespace rivez
