/*
 * Checks what the base classes give every message: the numbering of requests and the words that
 * open the fixed part. The layout tests build a message, encode it and read single words back with
 * fixedWord, where word 0 is the first one after the header. One counter numbers the requests of
 * all classes, so tests that expect particular numbers start with Request::InitStatics, and the
 * layout tests assign sequenceNumber themselves where they check it.
 */
#include "cti/quoztypes/MessageBases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

#include "cti/quozpdu/CallRequests.h"
#include "cti/quozpdu/DeviceMessages.h"
#include "cti/quozpdu/OtherCallEvents.h"
#include "cti/quozpdu/ProviderRequests.h"
#include "cti/tests/QuozTestSupport.h"

using ctitest::fixedWord;

namespace {

TEST(MessageBases, RequestsAreNumberedFromOneAfterInitStatics) {
  Request::InitStatics();
  ProviderCloseRequest first;
  CallHoldRequest second(LineHandle(1, 2), CallHandle(3, 4));
  EXPECT_EQ(1, first.sequenceNumber);
  EXPECT_EQ(2, second.sequenceNumber);
  ProtocolElement::InitStatics();  // does nothing
  ProviderCloseRequest third;
  EXPECT_EQ(3, third.sequenceNumber);
}

TEST(MessageBases, RequestNumbersStayUniqueWhenTwoThreadsBuildRequests) {
  Request::InitStatics();
  constexpr int kEach = 20000;
  std::vector<int32_t> a, b;
  a.reserve(kEach);
  b.reserve(kEach);
  std::thread t1([&] {
    for (int i = 0; i < kEach; ++i) a.push_back(ProviderCloseRequest().sequenceNumber);
  });
  std::thread t2([&] {
    for (int i = 0; i < kEach; ++i) b.push_back(CallHoldRequest().sequenceNumber);
  });
  t1.join();
  t2.join();
  std::vector<int32_t> all(a);
  all.insert(all.end(), b.begin(), b.end());
  std::sort(all.begin(), all.end());
  // No equal neighbours after sorting, a first value of 1 and a last of 40000 mean that 40000
  // requests took exactly the numbers 1 to 40000: none was given twice and none skipped.
  EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end()));
  EXPECT_EQ(1, all.front());
  EXPECT_EQ(2 * kEach, all.back());
}

TEST(MessageBases, CallRequestBeginsWithSequenceLineAndCall) {
  CallDisconnectRequest request(LineHandle(1, 7), CallHandle(1, 9));
  request.sequenceNumber = 3;
  const std::string bytes = ctitest::encoded(request);
  // Eight header words and five fixed words make 13 words, or 52 bytes; there is no variable part.
  ASSERT_EQ(52u, bytes.size());
  for (uint32_t w = 0; w < 5; ++w)
    EXPECT_EQ((std::vector<uint32_t>{3, 1, 7, 1, 9}[w]), fixedWord(bytes, w));
}

TEST(MessageBases, LeadingWordsOfEveryBase) {
  DeviceDNDSetRequest deviceRequest(DeviceHandle(4, 5), true);
  deviceRequest.sequenceNumber = 6;
  std::string bytes = ctitest::encoded(deviceRequest);
  EXPECT_EQ(6u, fixedWord(bytes, 0));
  EXPECT_EQ(4u, fixedWord(bytes, 1));
  EXPECT_EQ(5u, fixedWord(bytes, 2));

  DeviceDNDStatusChangedEvent deviceEvent(DeviceHandle(8, 9), false);
  bytes = ctitest::encoded(deviceEvent);
  // Events carry no sequence number, so the handle starts at word 0 instead of word 1.
  EXPECT_EQ(8u, fixedWord(bytes, 0));
  EXPECT_EQ(9u, fixedWord(bytes, 1));

  CallClosedEvent callEvent(LineHandle(1, 2), CallHandle(3, 4), 5);
  bytes = ctitest::encoded(callEvent);
  for (uint32_t w = 0; w < 5; ++w) EXPECT_EQ(w + 1, fixedWord(bytes, w));
}

TEST(MessageBases, HandlesAreTwoWordsInPlaceAndOrderByHighThenId) {
  CallDirectTransferRequest request(LineHandle(), CallHandle(), CallHandle(5, 6));
  const std::string bytes = ctitest::encoded(request);
  // Words 0 to 4 hold the sequence number and the two default handles, which puts the third handle
  // at words 5 and 6.
  EXPECT_EQ(5u, fixedWord(bytes, 5));
  EXPECT_EQ(6u, fixedWord(bytes, 6));
  EXPECT_EQ(2, CQUOZHandle(5, 6).getFixedSize());

  std::map<CQUOZHandle, int> table;
  table[CQUOZHandle(1, 9)] = 1;
  table[CQUOZHandle(1, -3)] = 2;
  table[CQUOZHandle(-1, 100)] = 3;
  std::vector<int> order;
  for (const auto& e : table) order.push_back(e.second);
  // Both parts compare as signed numbers: high -1 comes before high 1, and under high 1 the id -3
  // comes before 9. An unsigned comparison would give 1, 2, 3 instead.
  EXPECT_EQ((std::vector<int>{3, 2, 1}), order);
  EXPECT_TRUE(CQUOZHandle(2, 1) == CQUOZHandle(2, 1));
  EXPECT_TRUE(CQUOZHandle(2, 1) != CQUOZHandle(2, 2));
  EXPECT_EQ(CQUOZHandle(0, 0), CallHandle());
}

TEST(MessageBases, EventConstructorsCopyTheirHandles) {
  CallClosedEvent defaultEvent;
  EXPECT_EQ(LineHandle(), defaultEvent.lineHandle);
  EXPECT_EQ(CallHandle(), defaultEvent.callHandle);

  LineHandle line(1, 2);
  line.protoVersion = 0xE0000;
  RingEvent ring(line, CallHandle(3, 4));
  EXPECT_EQ(LineHandle(1, 2), ring.lineHandle);
  EXPECT_EQ(0xE0000u, ring.lineHandle.protoVersion);  // a copied handle keeps its version
  EXPECT_EQ(CallHandle(3, 4), ring.callHandle);

  Response response(7, 8);
  EXPECT_EQ(7, response.sequenceNumber);
  EXPECT_EQ(8, response.result);
}

}  // namespace
