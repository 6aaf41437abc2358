/*
 * Checks a handler that runs queued tasks on its own thread. Tests push tasks that append to a
 * shared Journal, block on its event until the last one has run, then stop and join the handler
 * before reading the entries. Two tests call processTask directly on the test thread instead, with
 * no start, to see when a task is skipped.
 */
#include "host/TaskHandler.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <vector>

#include "host/TaskQueue.h"
#include "host/TaskRegistry.h"
#include "host/ClientManager.h"
#include "host/TaskImpl.h"
#include "host/tests/fakes/RecordingLog.h"
#include "platform/base/Event.h"

namespace rivez {
namespace {

using testing::RecordingLog;

struct Journal {
  std::mutex mutex;
  std::vector<std::string> entries;
  nuv::Event done{true};
  void add(const std::string& e) {
    std::lock_guard<std::mutex> lock(mutex);
    entries.push_back(e);
  }
};

class NamedTask : public TaskImpl {
 public:
  NamedTask(Journal& journal, std::string name, bool last = false, bool throws = false)
      : journal_(journal), name_(std::move(name)), last_(last), throws_(throws) {}
  void execute() override {
    // The suffix needs both a context and its done sink, so "A+ctx" proves the handler supplied
    // them before calling execute.
    journal_.add(name_ + (getTaskContext() && getTaskContext()->getTaskDoneSink() ? "+ctx" : ""));
    // Set after the entry is added, so the waiting test finds it, and before the throw, which
    // would otherwise leave the test waiting.
    if (last_) journal_.done.set();
    if (throws_) throw std::runtime_error("boom");
  }

 private:
  Journal& journal_;
  std::string name_;
  bool last_;
  bool throws_;
};

struct Rig {
  // Declared first and so destroyed last: the handler is given a raw pointer to it.
  RecordingLog log;
  std::shared_ptr<TaskQueue> requests = std::make_shared<TaskQueue>();
  std::shared_ptr<TaskQueue> done = std::make_shared<TaskQueue>();
  std::shared_ptr<TaskRegistry> registry = std::make_shared<TaskRegistry>();
  std::shared_ptr<ClientManager> clients = std::make_shared<ClientManager>();
  std::shared_ptr<TaskHandler> handler = std::make_shared<TaskHandler>();
  Rig() {
    handler->setLog(&log);
    handler->setTaskSource(requests);
    handler->setTaskDoneSink(done);
    handler->setTaskRegistry(registry);
    handler->setClientManager(clients);
  }
  // After join the thread can no longer append, so the tests read the journal without its mutex.
  void stop() {
    handler->stop();
    handler->join();
  }
};

TEST(TaskQueueTest, PopOnEmptyLeavesThePointer) {
  TaskQueue queue;
  Journal j;
  std::shared_ptr<ITask> task = std::make_shared<NamedTask>(j, "x");
  auto before = task;
  EXPECT_FALSE(queue.pop(task));
  EXPECT_EQ(task, before);
  // A null entry still counts as popped: the return value, not the pointer, tells whether the
  // queue was empty.
  queue.push(nullptr);
  EXPECT_TRUE(queue.pop(task));
  EXPECT_EQ(task, nullptr);
}

TEST(TaskHandlerTest, RunsTasksInOrderEachWithAFreshContext) {
  Rig rig;
  Journal journal;
  rig.handler->start();
  rig.requests->push(std::make_shared<NamedTask>(journal, "A"));
  // The handler must log this entry and go on to B.
  rig.requests->push(nullptr);
  rig.requests->push(std::make_shared<NamedTask>(journal, "B"));
  rig.requests->push(std::make_shared<NamedTask>(journal, "C", true));
  journal.done.wait();
  rig.stop();
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"A+ctx", "B+ctx", "C+ctx"}));
  EXPECT_TRUE(rig.log.has("UNEXPECTED popped empty Task smart pointer."));
  EXPECT_TRUE(rig.log.has("Task handler exiting"));
  EXPECT_TRUE(rig.log.has("TaskHandler wait for thread to exit."));
}

TEST(TaskHandlerTest, ThrowingTaskDoesNotEndTheTaskThread) {
  Rig rig;
  Journal journal;
  rig.handler->start();
  // A journals before it throws, so both entries are expected; B's shows the thread survived.
  rig.requests->push(std::make_shared<NamedTask>(journal, "A", false, true));
  rig.requests->push(std::make_shared<NamedTask>(journal, "B", true));
  journal.done.wait();
  rig.stop();
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"A+ctx", "B+ctx"}));
  EXPECT_TRUE(rig.log.has("UNEXPECTED task threw an exception: boom"));
}

TEST(TaskHandlerTest, MissingCollaboratorSkipsTheTask) {
  Rig rig;
  Journal journal;
  // Dropping the rig's reference is enough for the handler to find no client manager, so the
  // handler must not keep it alive.
  rig.clients.reset();
  rig.handler->processTask(std::make_shared<NamedTask>(journal, "A"));
  EXPECT_TRUE(journal.entries.empty());
  EXPECT_TRUE(rig.log.has("TaskHandler::processTask !spClientManager, skipping task"));
}

TEST(TaskHandlerTest, StopWhileWaitingEndsTheThread) {
  Rig rig;
  rig.handler->start();
  rig.stop();
  EXPECT_TRUE(rig.log.has("Task handler running"));
  EXPECT_TRUE(rig.log.has("Task handler exiting"));
}

TEST(TaskHandlerTest, WithoutLogNothingRuns) {
  auto handler = std::make_shared<TaskHandler>();
  Journal journal;
  handler->processTask(std::make_shared<NamedTask>(journal, "A"));
  EXPECT_TRUE(journal.entries.empty());
}

}  // namespace
}  // namespace rivez
