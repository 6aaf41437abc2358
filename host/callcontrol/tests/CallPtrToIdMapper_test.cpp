#include "host/callcontrol/CallPtrToIdMapper.h"

#include <gtest/gtest.h>

#include "host/callcontrol/tests/fakes/WrapperFakes.h"

namespace rivez {
namespace {

using wrapperfakes::Call;

TEST(CallPtrToIdMapperTest, IdsFollowFirstSightAndAreNeverReused) {
  CallPtrToIdMapper mapper;
  auto a = std::make_shared<Call>(), b = std::make_shared<Call>(), c = std::make_shared<Call>();
  EXPECT_TRUE(mapper.getCallIds().empty());
  mapper.addCall(a);
  mapper.addCall(b);
  mapper.addCall(c);
  EXPECT_EQ(mapper.getCallIds(), (std::vector<int>{1, 2, 3}));
  mapper.addCall(b);
  EXPECT_EQ(mapper.getCallIds(), (std::vector<int>{1, 2, 3})) << "a known call gets no new id";

  mapper.clear();
  mapper.addCall(a);
  mapper.addCall(c);
  EXPECT_EQ(mapper.getIdByCall(a), 4);
  EXPECT_EQ(mapper.getIdByCall(c), 5);
  EXPECT_EQ(mapper.getIdByCall(b), -1);
  EXPECT_EQ(mapper.getCallById(5), c);
  EXPECT_EQ(mapper.getCallById(2), nullptr);
}

TEST(CallPtrToIdMapperTest, RemovalLeavesTheOthersInIdOrder) {
  CallPtrToIdMapper mapper;
  std::vector<std::shared_ptr<Call>> calls;
  for (int i = 0; i < 5; ++i) {
    calls.push_back(std::make_shared<Call>());
    mapper.addCall(calls.back());
  }
  for (int gone : {0, 2, 3}) mapper.removeCall(calls[gone]);
  EXPECT_EQ(mapper.getCallIds(), (std::vector<int>{2, 5}));
  auto entries = mapper.getCallEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].second, calls[4]);
}

}  // namespace
}  // namespace rivez
