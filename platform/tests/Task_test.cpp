/*
 * Checks that a task's name comes from its run-time type unless the class supplies its own.
 */
#include "platform/base/Task.h"

#include <gtest/gtest.h>

namespace kit_test {

// Not in an unnamed namespace, as the test expects the full qualified name.
class PerformRequestTask : public nuv::Task {
 public:
  void execute() override {}
};

class NamedTask : public nuv::Task {
 public:
  void execute() override {}
  std::string name() const override { return "custom"; }
};

TEST(Task, NameDefaultsToTheDemangledRunTimeTypeName) {
  PerformRequestTask task;
  const nuv::Task& base = task;
  EXPECT_EQ("kit_test::PerformRequestTask", base.name());
}

TEST(Task, NameCanBeOverridden) {
  NamedTask task;
  EXPECT_EQ("custom", static_cast<const nuv::Task&>(task).name());
}

}  // namespace kit_test
