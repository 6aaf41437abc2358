// The provider session against the simulator: log-in and the open request, protocol version
// choice and reopen, refused log-ins, heartbeats and the silence watchdog, connection
// outcomes and Close.

#include "cti/deskphoneprovider/CDPProvider.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "callcontrol/src/callcontrol/HttpSsoHelper.h"
#include "config/OrvexVersion.h"
#include "cti/protocolelement/Message.h"
#include "cti/protocolelement/PduCatalogue.h"
#include "cti/quozpdu/Heartbeat.h"
#include "cti/quozpdu/ProviderEvents.h"
#include "cti/quozpdu/ProviderRequests.h"
#include "cti/quozpdu/Responses.h"
#include "cti/tests/sim/ProviderTestKit.h"

using namespace ctisim;

namespace {

// Used where just the presence of a helper counts, since it affects which protocol version is
// asked for.
class FakeSso : public nuv::ecc::HttpSsoHelper {
 public:
  nuv::ecc::HttpSsoResponseEnum::HttpSsoResponse doSsoGet(const std::string&, std::string&) override {
    return nuv::ecc::HttpSsoResponseEnum::HttpSsoResponse(0);
  }
};

ProviderOpenRequest openRequestOf(const Received& r) {
  ProviderOpenRequest req;
  Message::decode(&r.bytes, req);
  return req;
}

}  // namespace

// Runs a plain log-in and checks the open request field by field, together with the exact order of
// events. No version is recorded for the server, so the request goes out at 0xA0002.
TEST(CDPProvider, LogsInWithOpenRequestAndRaises1001Then1002) {
  ProviderRig rig;
  ASSERT_TRUE(rig.login());
  auto opens = rig.sim.receivedOf(quoz::PROVIDER_OPEN_REQUEST);
  ASSERT_EQ(opens.size(), 1u);
  ProviderOpenRequest req = openRequestOf(opens[0]);
  EXPECT_EQ(opens[0].version, 0xA0002u);
  EXPECT_EQ(opens[0].sequenceNumber, 1) << "the provider's first request";
  EXPECT_EQ(req.applicationName, "ROZavozuve");
  EXPECT_EQ(req.applicationVersion, "1.0");
  // The name travels as 16-bit units, so the expected value comes from the same conversion the
  // request uses.
  EXPECT_EQ(req.userName, ProviderOpenRequest::userNameUnits("user1"));
  EXPECT_EQ(req.encryptedPassword.size(), 32u) << "IV and one block";
  EXPECT_EQ(req.opaqueInt1, 60);
  EXPECT_EQ(req.opaqueInt2, 10);
  EXPECT_EQ(req.opaqueInt3, 1234);
  EXPECT_EQ(req.opaqueText2, "Kestrava JTAPI");
  EXPECT_EQ(rig.events.codes(), (std::vector<int>{DP_EV_PROVIDER_CONNECTED, DP_EV_PROVIDER_OPENED}));
  EXPECT_EQ(rig.provider->GetState(), CDPProvider::e_psConnected);
}

// The rows give the rule: a record of 0xE0000 or above asks for 0xE0000, with or without sso.
// Below that, sso with at least 0xC0000 asks for 0xC0000, so 0xD0001 is lowered to it. The
// remaining rows fall back to 0xA0002.
TEST(CDPProvider, ProtocolVersionIsChosenFromTheRecordedServerVersion) {
  struct Case {
    const char* name;
    unsigned recorded;  // 0: none
    bool sso;
    uint32_t asked;
  };
  const Case cases[] = {
      {"no record", 0, false, 0xA0002},       {"recorded 9.0", 0xE0000, false, 0xE0000},
      {"recorded above 9.0", 0xE0001, true, 0xE0000}, {"sso, recorded 8.5", 0xC0000, true, 0xC0000},
      {"sso, recorded 8.6.2", 0xD0001, true, 0xC0000}, {"no sso, recorded 8.5", 0xC0000, false, 0xA0002},
      {"sso, recorded 8.0", 0xB0000, true, 0xA0002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProviderRig rig;
    // The version is read from the request itself, so the session need not get any further.
    rig.script.scenario().answerOpen = false;
    nuv::ecc::OrvexVersion::clearForTesting();
    // The record is keyed by server address, so it can be made only once the rig exists, and must
    // be there before Open chooses the version.
    if (c.recorded != 0) nuv::ecc::OrvexVersion::addQuozVersion(rig.sim.address(), c.recorded);
    std::shared_ptr<nuv::ecc::HttpSsoHelper> sso;
    if (c.sso) sso = std::make_shared<FakeSso>();
    // Calls the provider directly in order to pass the sso helper, which is null in the rows
    // without one.
    ASSERT_EQ(rig.provider->Open(rig.sim.address(), rig.credentials, sso), 0);
    ASSERT_TRUE(rig.sim.waitForPdu(quoz::PROVIDER_OPEN_REQUEST));
    EXPECT_EQ(rig.sim.receivedOf(quoz::PROVIDER_OPEN_REQUEST)[0].version, c.asked);
  }
  nuv::ecc::OrvexVersion::clearForTesting();
}

// The first session asks at 0xA0002, and the server's answer shows 0xE0000. The provider records
// that version, raises the reopen event and stops listening; the next open then uses the record.
TEST(CDPProvider, NewerServerVersionRaisesReopenAndIgnoresTheRest) {
  nuv::ecc::OrvexVersion::clearForTesting();
  ProviderRig rig;
  rig.script.scenario().serverVersion = 0xE0000;
  ASSERT_EQ(rig.open(), 0);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_PROVIDER_REOPEN));
  // What follows the upgrade notice is dropped unseen, heartbeats too.
  ProviderOpenCompletedEvent done;
  done.serverHeartbeatInterval = 30;
  rig.sim.send(done, 0xE0000);
  Heartbeat beat;
  rig.sim.send(beat, 0x80000);
  // Nothing is expected here, so the wait is kept to 300 ms; an answer would show that the beat
  // had still been handled.
  EXPECT_FALSE(rig.sim.waitForPdu(quoz::HEARTBEAT, 1, 300));
  EXPECT_EQ(rig.events.codes(), (std::vector<int>{DP_EV_PROVIDER_CONNECTED, DP_EV_PROVIDER_REOPEN}));
  unsigned recorded = 0;
  EXPECT_TRUE(nuv::ecc::OrvexVersion::getQuozVersion(rig.sim.address(), recorded));
  EXPECT_EQ(recorded, 0xE0000u);
  // The owner closes and opens again: now at 0xE0000, and devices are asked for.
  rig.provider->Close();
  // The first session's events must not satisfy the waits of the second log-in.
  rig.events.clear();
  ASSERT_TRUE(rig.login());
  auto opens = rig.sim.receivedOf(quoz::PROVIDER_OPEN_REQUEST);
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[1].version, 0xE0000u);
  EXPECT_TRUE(rig.sim.waitForPdu(quoz::PROVIDER_GET_ALL_DEVICES_AND_LINES_REQUEST));
  nuv::ecc::OrvexVersion::clearForTesting();
}

// Maps the server's reason to an event: kInvalidCredentials has its own, and other reasons share
// the general failure.
TEST(CDPProvider, RefusedLoginRaises1008ForInvalidCredentialsElse1007AndNoLaterLoss) {
  struct Case {
    int reason;
    int event;
  };
  for (Case c : {Case{CDPProvider::kInvalidCredentials, DP_EV_PROVIDER_INVALID_CREDENTIALS},
                 Case{static_cast<int>(0x8CCC0061u), DP_EV_PROVIDER_OPEN_FAILED}, Case{1, DP_EV_PROVIDER_OPEN_FAILED}}) {
    SCOPED_TRACE(c.reason);
    // Fresh for each case, so the single log line expected below belongs to this case alone.
    SharedLogCapture log(NUVLogLevel_Warning);
    ProviderRig rig;
    rig.script.scenario().openResult = c.reason;
    rig.script.scenario().openReason = "bad\r\nforged line";
    ASSERT_EQ(rig.open(), 0);
    ASSERT_TRUE(rig.events.waitFor(c.event));
    // The provider stops the connection itself: no 1010 follows.
    ASSERT_TRUE(rig.sim.waitForClientGone());
    // Short and expected to fail: a refused log-in has been reported already, and the stop that
    // follows must not count as a loss as well.
    EXPECT_FALSE(rig.events.waitFor(DP_EV_PROVIDER_CONNECTION_LOST, 1, 200));
    EXPECT_EQ(rig.provider->GetState(), CDPProvider::e_psDisconnected);
    auto lines = log.containing("ProviderOpen failed: reason: 0x");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find('\n'), std::string::npos) << "server text cleaned";
    EXPECT_NE(lines[0].find("bad??forged line"), std::string::npos);
  }
}

TEST(CDPProvider, AnswersEachServerHeartbeat) {
  ProviderRig rig;
  ASSERT_TRUE(rig.login());
  Heartbeat beat;
  // Sent without waiting in between, so three answers show that beats are answered one by one and
  // not merged.
  for (int i = 0; i < 3; ++i) rig.sim.send(beat, 0x80000);
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::HEARTBEAT, 3));
  for (const Received& r : rig.sim.receivedOf(quoz::HEARTBEAT)) {
    EXPECT_EQ(r.bytes.size(), 32u);
    EXPECT_EQ(r.version, 0x80000u) << "the message's default version";
  }
}

TEST(CDPProvider, SilenceOfTwiceTheServerIntervalIsConnectionLoss) {
  ProviderRig rig;
  // Shrinks the watchdog's second to 100 ms, so the allowance is 2 * 2 * 100 = 400 ms. Set before
  // the log-in, because the watchdog starts once the open completes.
  rig.provider->SetWatchdogMsPerSecond(100);
  rig.script.scenario().serverHeartbeatS = 2;  // 400 ms of silence allowed
  ASSERT_TRUE(rig.login());
  ASSERT_TRUE(rig.events.waitFor(DP_EV_PROVIDER_CONNECTION_LOST));
  EXPECT_EQ(rig.events.count(DP_EV_PROVIDER_CONNECTION_LOST), 1);
  EXPECT_EQ(rig.provider->GetState(), CDPProvider::e_psDisconnected);
  // The server has not hung up, so the provider must end the connection itself.
  EXPECT_TRUE(rig.sim.waitForClientGone());
}

TEST(CDPProvider, HeartbeatsKeepTheSessionAlive) {
  ProviderRig rig;
  // With the interval of 2 below, the allowance is 2 * 2 * 250 = 1000 ms.
  rig.provider->SetWatchdogMsPerSecond(250);
  rig.script.scenario().serverHeartbeatS = 2;
  ASSERT_TRUE(rig.login());
  Heartbeat beat;
  // Every beat re-arms the 1 s watchdog; 25 beats 100 ms apart span well over it. The gap is a
  // tenth of the watchdog, so a loaded machine cannot stretch it past the limit.
  for (int i = 0; i < 25; ++i) {
    rig.sim.send(beat, 0x80000);
    ASSERT_TRUE(rig.sim.waitForPdu(quoz::HEARTBEAT, static_cast<size_t>(i + 1))) << "beat " << i << " answered";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(rig.events.count(DP_EV_PROVIDER_CONNECTION_LOST), 0);
}

// Leaves the scale at its default, so an interval of 1 allows two real seconds of silence; the 10
// s limit leaves room for a slow machine.
TEST(CDPProvider, WatchdogInRealTimeWithOneSecondInterval) {
  ProviderRig rig;
  rig.script.scenario().serverHeartbeatS = 1;
  ASSERT_TRUE(rig.login());
  EXPECT_TRUE(rig.events.waitFor(DP_EV_PROVIDER_CONNECTION_LOST, 1, 10000));
}

// The server's interval arrives with the open-completed event. Until then a beat is answered but
// starts no watchdog, since there is no interval to compute it from.
TEST(CDPProvider, NoWatchdogBeforeTheOpenCompletes) {
  SharedLogCapture log(NUVLogLevel_Warning);
  ProviderRig rig;
  // Makes a watchdog that started by mistake run out quickly, well within the 200 ms waited below.
  rig.provider->SetWatchdogMsPerSecond(10);
  rig.script.scenario().sendOpenCompleted = false;
  ASSERT_EQ(rig.open(), 0);
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::PROVIDER_OPEN_REQUEST));
  Heartbeat beat;
  rig.sim.send(beat, 0x80000);
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::HEARTBEAT));
  EXPECT_FALSE(rig.events.waitFor(DP_EV_PROVIDER_CONNECTION_LOST, 1, 200));
  EXPECT_FALSE(log.containing("m_heartbeatIntervalS not set, timeout not set.").empty());
}

TEST(CDPProvider, ConnectFailureRaises1009) {
  auto connection = std::make_shared<CtiConnection>();
  CDPProvider provider(connection);
  EventRecorder events;
  provider.AddListener(&events);
  auto credentials = std::make_shared<nuv::ecc::CredentialsHelperImpl>("u", "p");
  // 0 means that the attempt has begun. The failure to connect comes later, as an event.
  ASSERT_EQ(provider.Open("127.199.0.2", credentials, nullptr), 0);
  ASSERT_TRUE(events.waitFor(DP_EV_PROVIDER_CONNECT_FAILED));
  EXPECT_EQ(provider.GetState(), CDPProvider::e_psDisconnected);
  // A failed attempt leaves the provider disconnected, not back at e_psInit, so Close has to come
  // before the next Open.
  EXPECT_EQ(provider.Open("127.199.0.2", credentials, nullptr), -1) << "only from e_psInit";
  provider.Close();
  EXPECT_EQ(provider.GetState(), CDPProvider::e_psInit);
  // events was declared after provider and so is destroyed first; the provider must not be left
  // holding a pointer to it.
  provider.RemoveListener(&events);
}

TEST(CDPProvider, ServerDropRaises1010Once) {
  ProviderRig rig;
  ASSERT_TRUE(rig.login());
  rig.sim.dropClient();
  ASSERT_TRUE(rig.events.waitFor(DP_EV_PROVIDER_CONNECTION_LOST));
  // Waits for a second event that must not come, so a loss noticed in two places is still reported
  // once.
  EXPECT_FALSE(rig.events.waitFor(DP_EV_PROVIDER_CONNECTION_LOST, 2, 200));
  EXPECT_EQ(rig.provider->GetState(), CDPProvider::e_psDisconnected);
}

TEST(CDPProvider, CloseSendsCloseRequestRaises1004And1005AndReturnsToInit) {
  ProviderRig rig;
  ASSERT_TRUE(rig.login());
  rig.provider->Close();
  EXPECT_TRUE(rig.sim.waitForPdu(quoz::PROVIDER_CLOSE_REQUEST));
  // Read without waiting: both closing events must have been raised by the time Close returns.
  auto codes = rig.events.codes();
  // Guards the size() - 2 below, which would wrap on a shorter list.
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes[codes.size() - 2], DP_EV_PROVIDER_CLOSING);
  EXPECT_EQ(codes.back(), DP_EV_PROVIDER_CLOSED);
  EXPECT_EQ(rig.provider->GetState(), CDPProvider::e_psInit);
  rig.events.clear();
  rig.provider->Close();  // a second Close does nothing
  EXPECT_TRUE(rig.events.codes().empty());
}

// Close may come before, during or after the connecting, so the test checks just what holds in
// each case: the final state and one of each closing event.
TEST(CDPProvider, CloseRightAfterOpenStopsTheConnection) {
  ProviderRig rig;
  rig.script.scenario().answerOpen = false;
  ASSERT_EQ(rig.open(), 0);
  rig.provider->Close();
  EXPECT_EQ(rig.provider->GetState(), CDPProvider::e_psInit);
  EXPECT_EQ(rig.events.count(DP_EV_PROVIDER_CLOSING), 1);
  EXPECT_EQ(rig.events.count(DP_EV_PROVIDER_CLOSED), 1);
}

namespace {

/// A connection that only records whether its last session is up. A stop() from another
/// thread than the test's (a deferred one) waits, up to a bound, for the next start(), as a
/// deferred stop that lost the race for the connection's lock to a new session would.
class LateStopConnection : public ICtiConnection {
 public:
  // Keeps a plain pointer; the test uses it to play the server's side.
  void setListener(ICtiConnectionListener* listener) override { listener_ = listener; }
  bool start(const std::string&) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted so that a waiting stop() can tell a new session from the one it was meant for.
    ++starts_;
    up_ = true;
    changed_.notify_all();
    return true;
  }
  bool stop() override {
    std::unique_lock<std::mutex> lock(mutex_);
    // A stop from the test's own thread skips the wait and takes effect at once.
    if (std::this_thread::get_id() != testThread_) {
      // Counted before the wait, so that waitForDeferredStop returns while this stop is still held
      // back.
      deferredStops_++;
      changed_.notify_all();
      int startsBefore = starts_;
      // Releases the lock while waiting, so start() can get in. The 300 ms bound lets a provider
      // that waits for its deferred stop get on without a new start.
      changed_.wait_for(lock, std::chrono::milliseconds(300), [&] { return starts_ > startsBefore; });
    }
    // Ends whichever session is up at this moment, which is the later one if a start came during
    // the wait.
    up_ = false;
    if (std::this_thread::get_id() != testThread_) deferredStopsDone_++;
    changed_.notify_all();
    return true;
  }
  bool isRunning() override { return up(); }
  bool isStopping() override { return false; }
  bool isConnected() override { return up(); }
  bool send(Message&) override { return true; }

  ICtiConnectionListener* listener() const { return listener_; }
  // Takes the lock itself, so it must not be called with mutex_ held.
  bool up() {
    std::lock_guard<std::mutex> lock(mutex_);
    return up_;
  }
  bool waitForDeferredStop() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return deferredStops_ > 0; });
  }
  bool waitForDeferredStopsDone() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Also true while both counts are 0, so it tells something only after waitForDeferredStop has
    // succeeded.
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return deferredStopsDone_ == deferredStops_; });
  }

 private:
  // Taken at construction, so the object must be built on the test's thread.
  const std::thread::id testThread_ = std::this_thread::get_id();
  ICtiConnectionListener* listener_ = nullptr;
  // Guards the counters and up_, but not listener_.
  std::mutex mutex_;
  std::condition_variable changed_;
  int starts_ = 0;
  int deferredStops_ = 0;
  int deferredStopsDone_ = 0;
  bool up_ = false;
};

}  // namespace

// The first session is lost, its stop is held back on another thread, and Close and a second Open
// follow. For the connection to end up running, the provider must be done with the old stop before
// it starts again; otherwise the late stop would clear up_ for the new session.
TEST(CDPProvider, AStopDeferredByALostSessionLeavesTheNextSessionUp) {
  auto connection = std::make_shared<LateStopConnection>();
  CDPProvider provider(connection);
  ASSERT_EQ(provider.Open("127.0.0.1", nullptr, nullptr), 0);
  connection->listener()->onDisconnected(false);  // the server ended it: the stop is deferred
  ASSERT_TRUE(connection->waitForDeferredStop());
  provider.Close();
  ASSERT_EQ(provider.Open("127.0.0.1", nullptr, nullptr), 0);
  // Without this wait the check could pass simply because the late stop had not yet run.
  ASSERT_TRUE(connection->waitForDeferredStopsDone());
  EXPECT_TRUE(connection->up()) << "a stop meant for the first session ended a later one";
}

// Events reach listeners between Open and Close. The same call is made on both sides of a session,
// and the recorder must stay empty each time.
TEST(CDPProvider, EventsBeforeOpenAndAfterCloseAreNotDelivered) {
  ProviderRig rig;
  rig.provider->SendEvent(rig.provider.get(), DP_EV_PROVIDER_RD_CHANGED);
  EXPECT_TRUE(rig.events.codes().empty());
  ASSERT_TRUE(rig.login());
  rig.provider->Close();
  // Drops the events of the log-in and the close, so that just the late one could show up.
  rig.events.clear();
  rig.provider->SendEvent(rig.provider.get(), DP_EV_PROVIDER_RD_CHANGED);
  EXPECT_TRUE(rig.events.codes().empty());
}

// A name of 300 units is cut to 128 and a zero is added, 129 in all: index 127 holds the last 'x'
// and index 128 the zero.
TEST(CDPProvider, LongUserNameIsCutAt128UnitsPlusZero) {
  ProviderRig rig;
  rig.credentials->setCredentials(std::string(300, 'x'), "pw");
  ASSERT_TRUE(rig.login());
  ProviderOpenRequest req = openRequestOf(rig.sim.receivedOf(quoz::PROVIDER_OPEN_REQUEST)[0]);
  ASSERT_EQ(req.userName.size(), 129u);
  EXPECT_EQ(req.userName[127], 'x');
  EXPECT_EQ(req.userName[128], 0);
}

// An empty password leaves the field empty, not filled with an IV and an encrypted block.
TEST(CDPProvider, EmptyPasswordGivesEmptyPasswordField) {
  ProviderRig rig;
  rig.credentials->setCredentials("someone", "");
  ASSERT_TRUE(rig.login());
  ProviderOpenRequest req = openRequestOf(rig.sim.receivedOf(quoz::PROVIDER_OPEN_REQUEST)[0]);
  EXPECT_TRUE(req.encryptedPassword.empty());
}

TEST(CDPProvider, NoSecretInAnyTrace) {
  // Debug level, so that the most detailed traces are searched too; created before the rig so that
  // nothing of the session is missed.
  SharedLogCapture log(NUVLogLevel_Debug);
  ProviderRig rig;
  rig.credentials->setCredentials("alice-the-user", "p4ssw0rd-secret");
  ASSERT_TRUE(rig.login());
  rig.provider->Close();
  // Read after Close, so the traces of opening and closing are both covered.
  for (const std::string& line : log.all()) {
    EXPECT_EQ(line.find("alice-the-user"), std::string::npos) << line;
    EXPECT_EQ(line.find("p4ssw0rd-secret"), std::string::npos) << line;
  }
}
