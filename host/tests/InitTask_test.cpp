#include "host/tasks/InitTask.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "host/ChannelClient.h"
#include "host/SDKClientMessage.h"
#include "host/TaskContext.h"
#include "host/TaskQueue.h"
#include "host/callcontrol/CallControlWrapper.h"
#include "host/ClientManager.h"
#include "host/tasks/SendChannelTextTask.h"
#include "host/tests/fakes/RecordingLog.h"

namespace rivez {
namespace {

struct Rig {
  testing::RecordingLog log;
  std::shared_ptr<TaskQueue> done = std::make_shared<TaskQueue>();
  std::unique_ptr<ICallControlWrapper> wrapper{CallControlWrapper::create()};
  std::shared_ptr<ClientManager> clients = std::make_shared<ClientManager>();
  std::shared_ptr<TaskContext> context = std::make_shared<TaskContext>();
  std::shared_ptr<ChannelClient> client = std::make_shared<ChannelClient>();
  std::shared_ptr<SDKClientMessage> request = std::make_shared<SDKClientMessage>();

  Rig(const std::string& name) {
    client->setId("c1");
    clients->registerChannelClient(client);
    request->setName(name);
    request->setMessageId("5");
    context->setLog(&log);
    context->setTaskDoneSink(done);
    context->setCallControlWrapper(wrapper.get());
    context->setClientManager(clients);
    context->setChannelClient(client);
    context->setSDKClientMessage(request);
  }
  std::string reply() {
    std::shared_ptr<ITask> task;
    if (!done->pop(task)) return "";
    return std::dynamic_pointer_cast<SendChannelTextTask>(task)->getMessageString();
  }
};

TEST(InitTaskTest, ReplyContentInItsOrderWithBareBooleans) {
  Rig rig("init");
  rig.request->setContent(std::make_shared<ContentTree>("ignored"));
  InitTask task;
  task.setContext(rig.context);
  task.execute();
  const std::string text = rig.reply();
  const std::string expected =
      "            \"content\":\n"
      "            {\n"
      "                \"version\":\n"
      "                {\n"
      "                    \"ecc\": \"3.5.8.4 (184720)\",\n";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
  EXPECT_NE(text.find("\"instanceId\": \"" + std::to_string(getpid()) + "\",\n"
                      "                \"userauthstatus\": \"MustShowAuth\",\n"
                      "                \"capabilities\":\n"
                      "                {\n"
                      "                    \"video\": true,\n"
                      "                    \"multireg\": true,\n"
                      "                    \"delayedUserAuth\": true,\n"
                      "                    \"certValidation\": true,\n"
                      "                    \"videoPluginObject\": false\n"),
            std::string::npos)
      << text;
  EXPECT_TRUE(rig.log.has("InitTask::execute"));
}

TEST(InitTaskTest, WithoutWrapperAnswersSyntaxError) {
  Rig rig("init");
  rig.context->setCallControlWrapper(nullptr);
  InitTask task;
  task.setContext(rig.context);
  task.execute();
  EXPECT_NE(rig.reply().find("\"error\": \"eSyntaxError\""), std::string::npos);
  EXPECT_TRUE(rig.log.has("UNEXPECTED InitTask::execute no pCCW"));
}

}  // namespace
}  // namespace rivez
