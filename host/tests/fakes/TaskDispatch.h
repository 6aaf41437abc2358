#pragma once
// Runs browser requests through the real dispatcher (RecvChannelTextTask) against a fake
// wrapper, one request at a time, and collects what the page would receive.

#include <memory>
#include <string>
#include <vector>

#include "host/TaskContext.h"
#include "host/TaskQueue.h"
#include "host/TaskRegistrar.h"
#include "host/TaskRegistry.h"
#include "host/ClientAuthWhitelist.h"
#include "host/ClientManager.h"
#include "host/tasks/RecvChannelTextTask.h"
#include "host/tasks/SendChannelTextTask.h"
#include "host/tests/fakes/FakeCallControlWrapper.h"
#include "host/tests/fakes/RecordingLog.h"
#include "host/tests/fakes/TemporaryPreferences.h"
#include "host/tests/fakes/Trees.h"

namespace rivez {
namespace testing {

struct TaskDispatch {
  RecordingLog log;
  FakeCallControlWrapper wrapper;
  std::shared_ptr<TaskQueue> done = std::make_shared<TaskQueue>();
  std::shared_ptr<TaskRegistry> registry = std::make_shared<TaskRegistry>();
  std::shared_ptr<ClientManager> clients = std::make_shared<ClientManager>();
  bool withLog = true;
  bool withWrapper = true;
  /// Whether the page is authorised: its site is whitelisted when it first registers.
  bool authorise = true;

  TaskDispatch() {
    useTemporaryPreferences();
    clients->setLog(&log);
    clients->setTaskDoneSink(done);
    TaskRegistrar::registerTasks(registry);
  }

  /// The request text in browser framing for one authorised page.
  static std::string request(const std::string& name, const std::string& content,
                             const std::string& messageId = "1") {
    return R"({"kestravaChannelMessage":{"client":{"id":"page-1","type":"Chrome","url":"https://site-a.test/","hostname":"site-a.test"},"kestravaSDKClientMessage":{"name":")" +
           name + R"(","messageId":")" + messageId + "\"" +
           (content.empty() ? std::string() : ",\"content\":" + content) + "}}}";
  }

  /// Dispatches one text; the raw texts of the replies.
  std::vector<std::string> dispatch(const std::string& text) {
    if (authorise) {
      ClientAuthWhitelist::whitelistSite(L"site-a.test", nullptr);
    } else {
      ClientAuthWhitelist::unWhitelistSite(L"site-a.test", nullptr);
    }
    auto context = std::make_shared<TaskContext>();
    context->setLog(withLog ? &log : nullptr);
    context->setTaskDoneSink(done);
    context->setTaskRegistry(registry);
    context->setClientManager(clients);
    context->setCallControlWrapper(withWrapper ? &wrapper : nullptr);
    RecvChannelTextTask task;
    task.setMessageString(text);
    task.setContext(context);
    task.execute();
    std::vector<std::string> replies;
    std::shared_ptr<ITask> out;
    while (done->pop(out))
      replies.push_back(std::dynamic_pointer_cast<SendChannelTextTask>(out)->getMessageString());
    return replies;
  }
};

}  // namespace testing
}  // namespace rivez
