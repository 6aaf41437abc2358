/*
 * Runs work items that bind an object, one of its member functions and up to five arguments, and
 * converts integers to text and back. Each bound call appends a tagged entry to one string, so a
 * single comparison shows which members ran, with what values and in what order.
 */
#include "callcontrol/src/utilities/TWorkItem.h"

#include <gtest/gtest.h>

#include <string>

#include "callcontrol/src/utilities/Convert.h"

namespace {

struct Target {
  std::string calls;
  void none() { calls += "0;"; }
  void one(int a) { calls += "1:" + std::to_string(a) + ";"; }
  void two(int a, std::string b) { calls += "2:" + std::to_string(a) + b + ";"; }
  // The sum stands for all five arguments: 1 + 2 + 3 + 4 + 5 is recorded as "5:15;".
  void five(int a, int b, int c, int d, int e) {
    calls += "5:" + std::to_string(a + b + c + d + e) + ";";
  }
};

TEST(TWorkItemTest, CallsMemberWithStoredArguments) {
  Target t;
  TWorkItem<Target>(&t, &Target::none).run();
  TWorkItem<Target, int>(&t, &Target::one, 7).run();
  TWorkItem<Target, int, std::string>(&t, &Target::two, 3, "x").run();
  TWorkItem<Target, int, int, int, int, int>(&t, &Target::five, 1, 2, 3, 4, 5).run();
  EXPECT_EQ("0;1:7;2:3x;5:15;", t.calls);
}

TEST(TWorkItemTest, NullObjectOrFunctionDoesNothing) {
  Target t;
  TWorkItem<Target>(nullptr, &Target::none).run();
  // The cast gives the null the no-argument member type F0, so only the function is absent here
  // while the object is valid.
  TWorkItem<Target>(&t, static_cast<TWorkItem<Target>::F0>(nullptr)).run();
  EXPECT_EQ("", t.calls);
}

TEST(ConvertTest, NumbersToText) {
  EXPECT_EQ("42", (convert<std::string, int>(42)));
  EXPECT_EQ("-1", (convert<std::string, int>(-1)));
  EXPECT_EQ(17, (convert<int, std::string>("17")));
}

}  // namespace
