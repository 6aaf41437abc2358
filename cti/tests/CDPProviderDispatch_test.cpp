// Request numbering, response matching, routing and the keep-alive registry of the provider.

#include <gtest/gtest.h>

#include "cti/deskphoneprovider/CDPProvider.h"
#include "cti/protocolelement/Message.h"
#include "cti/protocolelement/PduCatalogue.h"
#include "cti/quozpdu/ProviderRequests.h"
#include "cti/quozpdu/Responses.h"
#include "cti/tests/sim/ProviderTestKit.h"

using namespace ctisim;

namespace {

/// A receiver that records what it is handed; it can be deleted through the registry.
class Receiver : public DPEventHandler {
 public:
  // deletions may be null for receivers on the stack; otherwise the counter must outlive the
  // receiver.
  explicit Receiver(std::atomic<int>* deletions = nullptr) : deletions_(deletions) {}
  ~Receiver() override {
    if (deletions_ != nullptr) ++*deletions_;
  }
  // The hook runs with the mutex held, so it must not call received(), which would lock the same
  // mutex again. Nor may the receiver be deleted before this returns.
  void HandleMessage(int pduNum, std::string*) override {
    std::lock_guard<std::mutex> lock(mutex);
    got.push_back(pduNum);
    if (during) during();
  }
  // Returns a copy taken under the lock, because messages are recorded on the provider's thread
  // while the test reads.
  std::vector<int> received() {
    std::lock_guard<std::mutex> lock(mutex);
    return got;
  }
  std::mutex mutex;
  std::vector<int> got;
  // Optional; has to be set before the request is sent, as it is read without further care when
  // the response arrives.
  std::function<void()> during;

 private:
  std::atomic<int>* deletions_;
};

// Gives up after ms and returns false, so a caller's ASSERT fails instead of hanging.
bool waitUntil(const std::function<bool()>& pred, int ms = 5000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A minimal response: the sequence number that selects the pending request, then result 0.
std::string responseTo(int pdu, int seq) {
  return PhoneServerScript::rawMessage(pdu, 0xA0002, {seq, 0});
}

}  // namespace

// Follows the counter through two sessions: open 1, two requests 2 and 3, close 4, second open 5.
// The refused send before the log-in must not use up a number, or the open request would not be 1.
TEST(CDPProviderDispatch, RequestsAreNumberedFromOneAcrossCloseAndOpen) {
  ProviderRig rig;
  ProviderCloseRequest request;
  EXPECT_EQ(rig.provider->SendRequest(request, rig.provider.get()), -1) << "not connected: nothing sent";
  ASSERT_TRUE(rig.login());
  Receiver r;
  rig.provider->AddValidDPEventHandler(&r);
  ProviderGetCapabilitiesRequest a, b;
  EXPECT_EQ(rig.provider->SendRequest(a, &r), 2) << "the open request was 1";
  EXPECT_EQ(rig.provider->SendRequest(b, &r), 3);
  EXPECT_EQ(a.getProtoVersion(), 0xA0002u) << "stamped with the session's version";
  rig.provider->Close();  // sends close request 4
  rig.events.clear();
  ASSERT_TRUE(rig.login());
  EXPECT_EQ(rig.sim.receivedOf(quoz::PROVIDER_OPEN_REQUEST).back().sequenceNumber, 5);
  // The receiver lives on the stack, so it is withdrawn before it goes out of scope; otherwise the
  // registry would keep a dangling pointer.
  rig.provider->RemoveValidDPEventHandler(&r);
}

// The first answer uses up the pending entry. The repeat and the unknown number 999 then find
// none, and each leaves a log line.
TEST(CDPProviderDispatch, ResponseGoesOnceToItsReceiver) {
  SharedLogCapture log(NUVLogLevel_Warning);
  ProviderRig rig;
  ASSERT_TRUE(rig.login());
  Receiver r;
  rig.provider->AddValidDPEventHandler(&r);
  ProviderGetCapabilitiesRequest request;
  int seq = rig.provider->SendRequest(request, &r);
  ASSERT_GT(seq, 0);
  rig.sim.sendRaw(responseTo(quoz::PROVIDER_GET_CAPABILITIES_INFO_RESPONSE, seq));
  rig.sim.sendRaw(responseTo(quoz::PROVIDER_GET_CAPABILITIES_INFO_RESPONSE, seq));  // a second answer
  rig.sim.sendRaw(responseTo(quoz::PROVIDER_GET_CAPABILITIES_INFO_RESPONSE, 999));
  // Two lines mean that all three messages have been handled, so the list checked next can no
  // longer grow.
  ASSERT_TRUE(waitUntil([&] { return log.containing("Response: request not found for sequence number").size() >= 2; }));
  EXPECT_EQ(r.received(), std::vector<int>{quoz::PROVIDER_GET_CAPABILITIES_INFO_RESPONSE});
  rig.provider->RemoveValidDPEventHandler(&r);
}

TEST(CDPProviderDispatch, FailureResponseReachesReceiverAndRaises1007EvenWithoutOne) {
  ProviderRig rig;
  ASSERT_TRUE(rig.login());
  Receiver r;
  rig.provider->AddValidDPEventHandler(&r);
  ProviderGetCapabilitiesRequest request;
  int seq = rig.provider->SendRequest(request, &r);
  FailureResponse failure("no");
  failure.sequenceNumber = seq;
  failure.result = 5;
  rig.sim.send(failure, 0xA0002);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_PROVIDER_OPEN_FAILED));
  // Read without waiting, which counts on the receiver being served before the event is raised.
  EXPECT_EQ(r.received(), std::vector<int>{quoz::FAILURE_RESPONSE});
  // No request has this number, so there is no receiver to serve, yet the event must come a second
  // time.
  failure.sequenceNumber = 4242;
  rig.sim.send(failure, 0xA0002);
  EXPECT_TRUE(rig.events.waitFor(DP_EV_PROVIDER_OPEN_FAILED, 2));
  rig.provider->RemoveValidDPEventHandler(&r);
}

// A null receiver is accepted when sending and still gets a number. Its failure is then logged
// without an event, unlike a failure with an unknown number, which does raise one.
TEST(CDPProviderDispatch, FailureResponseForNullReceiverRaisesNothing) {
  SharedLogCapture log(NUVLogLevel_Warning);
  ProviderRig rig;
  ASSERT_TRUE(rig.login());
  ProviderGetCapabilitiesRequest request;
  int seq = rig.provider->SendRequest(request, nullptr);
  FailureResponse failure("no");
  failure.sequenceNumber = seq;
  rig.sim.send(failure, 0xA0002);
  ASSERT_TRUE(waitUntil([&] { return !log.containing("pObject is NULL or FALSE!").empty(); }));
  EXPECT_EQ(rig.events.count(DP_EV_PROVIDER_OPEN_FAILED), 0);
}

// Withdrawing a receiver also ends its claim on pending answers: the response is treated like one
// whose number was never asked for.
TEST(CDPProviderDispatch, WithdrawnReceiverGetsNothing) {
  SharedLogCapture log(NUVLogLevel_Warning);
  ProviderRig rig;
  ASSERT_TRUE(rig.login());
  Receiver r;
  rig.provider->AddValidDPEventHandler(&r);
  ProviderGetCapabilitiesRequest request;
  int seq = rig.provider->SendRequest(request, &r);
  rig.provider->RemoveValidDPEventHandler(&r);
  rig.sim.sendRaw(responseTo(quoz::PROVIDER_GET_CAPABILITIES_INFO_RESPONSE, seq));
  ASSERT_TRUE(waitUntil([&] { return !log.containing("Response: request not found for sequence number").empty(); }));
  EXPECT_TRUE(r.received().empty());
}

// The provider has to hold a count of its own around the call. Registration gives 1, handling
// makes it 2, the hook drops it to 1, and the return to 0 deletes the receiver. Without that extra
// count the hook would destroy the object inside its own HandleMessage.
TEST(CDPProviderDispatch, ReceiverReleasedDuringItsResponseIsDeletedRightAfter) {
  ProviderRig rig;
  ASSERT_TRUE(rig.login());
  std::atomic<int> deletions{0};
  // Allocated with new because the registry deletes it; the test must not.
  auto* r = new Receiver(&deletions);
  rig.provider->AddValidDPEventHandler(r);
  CDPProvider* provider = rig.provider.get();
  // While handling, the receiver's own count is dropped, as a call released meanwhile.
  r->during = [provider, r] { provider->EventHandlerCancelKeepAlive(r); };
  ProviderGetCapabilitiesRequest request;
  int seq = rig.provider->SendRequest(request, r);
  rig.sim.sendRaw(responseTo(quoz::PROVIDER_GET_CAPABILITIES_INFO_RESPONSE, seq));
  ASSERT_TRUE(waitUntil([&] { return deletions.load() == 1; }));
  // The object is gone by now, so the pointer serves just as a value to look up.
  EXPECT_FALSE(rig.provider->IsValidDPEventHandler(r));
}

TEST(CDPProviderDispatch, KeepAliveRegistryCounts) {
  // Not started: the registry works without a session.
  auto connection = std::make_shared<CtiConnection>();
  CDPProvider provider(connection);
  std::atomic<int> deletions{0};
  auto* r = new Receiver(&deletions);
  // A refused keep-alive must leave no entry behind, as the counts below start from the
  // registration.
  EXPECT_FALSE(provider.EventHandlerKeepAlive(r)) << "unregistered";
  EXPECT_FALSE(provider.EventHandlerKeepAlive(nullptr));
  provider.AddValidDPEventHandler(r);
  provider.AddValidDPEventHandler(r);  // ignored: the count stays 1
  EXPECT_TRUE(provider.EventHandlerKeepAlive(r));   // 2
  provider.EventHandlerCancelKeepAlive(r);          // 1
  EXPECT_EQ(deletions.load(), 0);
  provider.EventHandlerCancelKeepAlive(r);          // 0: deleted
  EXPECT_EQ(deletions.load(), 1);
  EXPECT_FALSE(provider.IsValidDPEventHandler(r));
  EXPECT_FALSE(provider.IsValidDPEventHandler(nullptr));
}

TEST(CDPProviderDispatch, UnroutablePdusAreLoggedAndDropped) {
  SharedLogCapture log(NUVLogLevel_Warning);
  ProviderRig rig;
  ASSERT_TRUE(rig.login());
  rig.sim.sendRaw(PhoneServerScript::rawMessage(297, 0xA0002, {1, 2}));                        // above the table
  rig.sim.sendRaw(PhoneServerScript::rawMessage(quoz::CALL_DIAL_REQUEST, 0xA0002, {1, 2}));    // a request
  rig.sim.sendRaw(PhoneServerScript::rawMessage(quoz::DEVICE_MODE_CHANGED_EVENT, 0xA0002, {9, 9, 1}));
  rig.sim.sendRaw(PhoneServerScript::rawMessage(quoz::LINE_IN_SERVICE_EVENT, 0xA0002, {9, 9}));
  // Each of the four messages leaves its own trace: two unknown types, one device handle and one
  // line handle. Waiting for all of them makes the state check below cover the whole batch.
  ASSERT_TRUE(waitUntil([&] {
    return log.containing("Unknown PDU Type").size() >= 2 && !log.containing("DeviceEvent: device handle not found").empty() &&
           !log.containing("LineEvent: line handle not found").empty();
  }));
  EXPECT_EQ(rig.provider->GetState(), CDPProvider::e_psConnected);
}

// The drop is reported first. The send that follows fails with -1 and must not report the same
// loss again.
TEST(CDPProviderDispatch, FailedSendIsHandledAsConnectionLoss) {
  ProviderRig rig;
  ASSERT_TRUE(rig.login());
  rig.sim.dropClient();
  ASSERT_TRUE(rig.events.waitFor(DP_EV_PROVIDER_CONNECTION_LOST));
  ProviderGetCapabilitiesRequest request;
  EXPECT_EQ(rig.provider->SendRequest(request, rig.provider.get()), -1);
  EXPECT_EQ(rig.events.count(DP_EV_PROVIDER_CONNECTION_LOST), 1) << "already disconnected";
}
