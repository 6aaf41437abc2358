/*
 * Checks how a participant hides its name and number, how it takes its uid, and that it can be
 * read while another thread updates it. Uids come from one static counter shared by the whole test
 * process, so the tests compare them with the counter or with each other and never with fixed
 * values.
 */
#include "cti/deskphoneprovider/CDPParticipant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(CDPParticipant, PrivateNameAndNumber) {
  CDPParticipant shown("Alex Example", "1001", true, true);
  EXPECT_EQ("Alex Example", shown.GetName());
  EXPECT_EQ("1001", shown.GetNumber());
  CDPParticipant hidden("Alex Example", "1001", false, false);
  EXPECT_EQ("Private", hidden.GetName());
  EXPECT_EQ("", hidden.GetNumber());
}

TEST(CDPParticipant, UpdateReplacesNameAndFlagsButNotNumberOrUid) {
  CDPParticipant p("Old", "1002", true, true);
  const int uid = p.GetUID();
  p.Update("New", false, true);
  EXPECT_EQ("Private", p.GetName());
  // Hiding does not erase: the number stays stored, and only the flag decides whether it is shown.
  EXPECT_EQ("1002", p.GetNumber());
  p.Update("New", true, false);
  EXPECT_EQ("New", p.GetName());
  EXPECT_EQ("", p.GetNumber());
  EXPECT_EQ(uid, p.GetUID());
}

TEST(CDPParticipant, UidsFollowEachOtherFromOne) {
  const int next = CDPParticipant::m_nNextUid.load();
  EXPECT_GE(next, 1);
  CDPParticipant a("a", "1", true, true), b("b", "2", true, true);
  EXPECT_EQ(next, a.GetUID());
  EXPECT_EQ(next + 1, b.GetUID());
  std::unique_ptr<IDPParticipant> asInterface =
      std::make_unique<CDPParticipant>("c", "3", true, true);
  EXPECT_EQ(next + 2, asInterface->GetUID());
}

TEST(CDPParticipant, UidsStayUniqueWhenTwoThreadsCreateParticipants) {
  constexpr int kEach = 5000;
  std::vector<int> first, second;
  auto make = [](std::vector<int>& uids) {
    for (int i = 0; i < kEach; ++i) uids.push_back(CDPParticipant("n", "1", true, true).GetUID());
  };
  std::thread t1(make, std::ref(first)), t2(make, std::ref(second));
  t1.join();
  t2.join();
  std::vector<int> all(first);
  all.insert(all.end(), second.begin(), second.end());
  std::sort(all.begin(), all.end());
  // Sorting brings equal uids next to each other, so one duplicate among the 10000 would be found
  // here.
  EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end()));
  EXPECT_EQ(static_cast<size_t>(2 * kEach), all.size());
}

TEST(CDPParticipant, ReadersAndTheUpdatingCallMayRunAtOnce) {
  CDPParticipant p("a", "1", true, true);
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) p.Update(i % 2 ? "odd" : "even", i % 3 != 0, true);
  });
  for (int i = 0; i < 2000; ++i) {
    const std::string name = p.GetName();
    // Four names are possible: i = 1 shows "odd", while i = 3 is divisible by three and shows
    // "Private".
    EXPECT_TRUE(name == "a" || name == "odd" || name == "even" || name == "Private");
  }
  writer.join();
}

}  // namespace
