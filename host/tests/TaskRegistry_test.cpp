/*
 * Checks the table that maps request names to task factories and authorisation flags. Small
 * registries filled by hand test the registration rules, while TaskRegistrar fills the others with
 * the real names. A lookup has the factory build a new task, and an unknown name yields none.
 */
#include "host/TaskRegistry.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/TaskImpl.h"
#include "host/TaskRegistrar.h"
#include "host/tasks/CCWHoldTask.h"
#include "host/tasks/GetVersionTask.h"

namespace rivez {
namespace {

// TaskA and TaskB differ only in type, so a dynamic cast tells which factory built a task.
struct TaskA : TaskImpl {
  void execute() override {}
};
struct TaskB : TaskImpl {
  void execute() override {}
};

TEST(TaskRegistryTest, FirstRegistrationWins) {
  TaskRegistry registry;
  registry.registerTaskFactory("x", std::make_shared<TaskFactoryImpl<TaskA>>(), false);
  // The second call differs in both factory and flag; neither may replace what the first one set.
  registry.registerTaskFactory("x", std::make_shared<TaskFactoryImpl<TaskB>>(), true);
  EXPECT_TRUE(std::dynamic_pointer_cast<TaskA>(registry.getTaskForName("x")));
  EXPECT_FALSE(registry.taskRequiresAuthorization("x"));
}

TEST(TaskRegistryTest, EmptyNameOrFactoryIsIgnored) {
  TaskRegistry registry;
  registry.registerTaskFactory("", std::make_shared<TaskFactoryImpl<TaskA>>(), false);
  registry.registerTaskFactory("y", nullptr, false);
  EXPECT_EQ(registry.dumpNames(), "");
}

TEST(TaskRegistryTest, LookupsGiveDistinctFreshTasksAndNamesAreExact) {
  auto registry = std::make_shared<TaskRegistry>();
  TaskRegistrar::registerTasks(registry);
  auto a = registry->getTaskForName("hold");
  auto b = registry->getTaskForName("hold");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  // A new task has no context yet; it has to be given one before it runs.
  EXPECT_FALSE(std::static_pointer_cast<TaskImpl>(a)->getTaskContext());
  EXPECT_TRUE(std::dynamic_pointer_cast<CCWHoldTask>(a));
  EXPECT_TRUE(std::dynamic_pointer_cast<GetVersionTask>(registry->getTaskForName("getVersion")));
  // Wrong case, a trailing space or a class name must not match.
  for (const char* unknown : {"Answer", "answer ", "RecvChannelTextTask", ""}) {
    SCOPED_TRACE(unknown);
    EXPECT_FALSE(registry->getTaskForName(unknown));
    // A name the registry does not know counts as needing authorisation, so a mistyped name does
    // not become open to everyone.
    EXPECT_TRUE(registry->taskRequiresAuthorization(unknown));
  }
}

TEST(TaskRegistrarTest, ThirtyEightNamesWithTheirFlags) {
  auto registry = std::make_shared<TaskRegistry>();
  TaskRegistrar::registerTasks(registry);
  // Names come in byte order, so "iDivert" precedes "init", with a space after each one, the last
  // included. A new request name must be inserted at its sorted place and the count below raised.
  const std::string names =
      "answer authenticate connect disableCertVerification enableCertVerification "
      "encryptOrvexPassword endCall getAvailableDevices getCalls getExternalWindowState "
      "getMultimediaDevices getProperty getUserAuthStatus getVersion hideExternalWindow hold "
      "iDivert init joinCalls logout mute originate resume sendDTMF setCaptureDevice "
      "setExternalWindowAlwaysOnTop setExternalWindowShowSelfViewPip setExternalWindowTitle "
      "setPlayoutDevice setProperty setRecordingDevice setVideoDirection "
      "showCallInExternalWindow showPreviewInExternalWindow showUserAuthorization switchMode "
      "transferCall unmute ";
  EXPECT_EQ(registry->dumpNames(), names);
  std::istringstream in(names);
  int count = 0;
  for (std::string name; in >> name; ++count) {
    // These four work without authorisation; the other 34 must require it.
    const bool open = name == "getUserAuthStatus" || name == "getVersion" || name == "init" ||
                      name == "showUserAuthorization";
    EXPECT_EQ(registry->taskRequiresAuthorization(name), !open) << name;
    EXPECT_TRUE(registry->getTaskForName(name)) << name;
  }
  EXPECT_EQ(count, 38);
}

}  // namespace
}  // namespace rivez
