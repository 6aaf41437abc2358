// Creation, defaults and teardown of the call-control manager: one manager at a time (also
// while the last one is still being torn down), the default media provider and its controls,
// the version report, destroy() run twice, and the first configuration setters.

#include "callcontrol/src/callcontrol/CallControlManagerImpl.h"

#include <gmock/gmock.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "callcontrol/src/callcontrol/CredentialsHelper.h"
#include "callcontrol/tests/fakes/FakeDefaultMediaProvider.h"
#include "callcontrol/tests/manager/ManagerTestSupport.h"
#include "config/SecureStringReader.h"
#include "media/src/media/contract/VideoControl.h"

namespace {

using namespace managertest;
using fakes::FakeDefaultMediaProvider;
using testing::ElementsAre;
using testing::Return;

// Adds nothing to ManagerTest, so these tests begin with a manager already made. ProviderTest
// drops that manager first, because the media provider is chosen at creation.
class CallControlManagerImplTest : public ManagerTest {};

TEST_F(CallControlManagerImplTest, DefaultsAfterConstruction) {
  EXPECT_EQ(ConnectionStatusEnum::eIdle, manager->getConnectionStatus());
  EXPECT_EQ(CallControlModeEnum::eNoMode, manager->getCallControlMode());
  EXPECT_EQ(AuthenticationStatusEnum::eNotAuthenticated, manager->getAuthenticationStatus());
  EXPECT_EQ(4000, manager->getDefaultTxMaxBandwidthKbps());
  EXPECT_EQ(4000, manager->getDefaultRxMaxBandwidthKbps());
  EXPECT_EQ("", manager->getPreferredDeviceName());
  EXPECT_EQ("", manager->getPreferredLineDN());
  EXPECT_EQ(nullptr, manager->getPreferredRemoteDestination());
  EXPECT_EQ(nullptr, manager->getActiveDevice());
  EXPECT_EQ("", manager->getLastTFTPServerUsed());
  EXPECT_EQ("", manager->getLastPlorixServerUsed());
  EXPECT_EQ("", manager->getLastCTIServerUsed());
  EXPECT_EQ("", manager->getCurrentServer());
  EXPECT_TRUE(manager->getAllPhoneInfos()->empty());
  // No provider could be made (the recording factory had none prepared).
  EXPECT_TRUE(manager->getMediaCodecWhitelist().empty());
  EXPECT_EQ(nullptr, manager->getRinger());
  // The default policy has already reached the HTTP side, without a call to
  // setAuthenticationPolicy().
  EXPECT_EQ(AuthenticationCertificateLevelType::eSignedCert, script->policy());

  // The video preference, every mode's video policy and the Flowgrid flag reach a new service.
  serveSoftphone("QNTDEF");
  ASSERT_EQ(ConnectionFailureCodeEnum::eNoError,
            manager->connect(CallControlModeEnum::eSoftPhone, "QNTDEF", "", false, nullptr));
  EXPECT_THAT(serviceCalls("factory."),
              ElementsAre("factory.createTOVAKService(CC_SDP_DIRECTION_NO_PREFERENCE, usePhoneConfigSetting, 1, , , )"));
  manager->disconnect();
  readyForDeskphone();
  ASSERT_EQ(ConnectionFailureCodeEnum::eNoError,
            manager->connect(CallControlModeEnum::eDeskPhone, "SEPDEF", "", false, nullptr));
  // The log still holds the creation of the softphone service, so the last entry is the one for
  // this connection.
  EXPECT_EQ("factory.createDPService(CC_SDP_DIRECTION_NO_PREFERENCE, usePhoneConfigSetting)",
            serviceCalls("factory.").back());
  const MediaConfiguration& media = factory->dp()->media;
  // The setter's unit is kilobits per second and the service's is bits per second: 4000 times 1000
  // gives 4000000.
  EXPECT_EQ(4000000, media.getDefaultTxMaxBandwidth().value());
  EXPECT_TRUE(media.getDscpEnabled());
}

TEST_F(CallControlManagerImplTest, CreateRefusesASecondManagerWhileOneIsAlive) {
  // A refusal is a null pointer and a log line, not an exception, and the manager that exists goes
  // on working.
  EXPECT_EQ(nullptr, CallControlManager::create(nullptr));
  EXPECT_EQ(1u, log.count("Cannot create() CallControlManager - one already exists!"));

  // The weak pointer shows that the fixture held the last reference. If something else kept the
  // manager alive, the next creation would be refused.
  std::weak_ptr<CallControlManager> first = manager;
  dropManager();
  EXPECT_TRUE(first.expired());
  makeManager();
  EXPECT_TRUE(manager);
}

// Holds a teardown half-way, in the service's stop(), to look at the moment when no reference to
// the manager is left but its destructor has not finished.
TEST_F(CallControlManagerImplTest, CreateStaysRefusedUntilTheLastManagerIsTornDown) {
  serveSoftphone("QNTTEAR");
  std::mutex mutex;
  std::condition_variable changed;
  // Two flags under one mutex: stopping tells the test that teardown has arrived in stop(), and
  // release lets it go on. With flags, a signal sent before the other side waits is not lost.
  bool stopping = false;
  bool release = false;
  // Set before connect(), since the factory runs it on the service it makes for the connection.
  // The hook refers to locals of this test, which holds because the dropping thread is joined
  // before they go.
  factory->prepareTovak = [&](fakes::RecordingTOVAKService& service) {
    service.stopHook = [&] {
      std::unique_lock<std::mutex> lock(mutex);
      stopping = true;
      changed.notify_all();
      changed.wait(lock, [&] { return release; });
    };
  };
  ASSERT_EQ(ConnectionFailureCodeEnum::eNoError,
            manager->connect(CallControlModeEnum::eSoftPhone, "QNTTEAR", "", false, nullptr));
  // The observers are taken off while the test still has a manager to call. After the swap below,
  // the fixture's pointer is empty.
  manager->removeCC_Observer(&observer);
  manager->removeECC_Observer(&observer);
  manager->removeConnectionStatusObserver(&observer);
  manager->removeMedia_Observer(&observer);
  manager->removePhone_Observer(&observer);

  // The last reference goes on another thread, whose teardown stops in the service's stop().
  std::shared_ptr<CallControlManager> last;
  // The swap leaves a single owner, so the reset on the other thread runs the whole teardown
  // there. Run on this thread, it would block in stop() with nobody left to release it.
  last.swap(manager);
  std::thread dropper([&] { last.reset(); });
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return stopping; });
  }
  // The reference count is already zero, so a weak pointer to the old manager would count as
  // expired here. Creation must still be refused, so it has to depend on the teardown being
  // finished and not on that count.
  EXPECT_EQ(nullptr, CallControlManager::create(nullptr));
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Changed under the mutex, so that the waiting hook cannot check the flag and then miss the
    // notification.
    release = true;
  }
  changed.notify_all();
  // After the join the destructor has returned, and from then on a new manager may be made.
  dropper.join();
  makeManager();
  EXPECT_TRUE(manager);
}

TEST_F(CallControlManagerImplTest, TeardownEndsABlockedStaleRefetchBeforeTheHttpClientGoes) {
  serveSoftphone("QNTSTALE");
  ASSERT_EQ(ConnectionFailureCodeEnum::eNoError,
            manager->connect(CallControlModeEnum::eSoftPhone, "QNTSTALE", "", false, nullptr));
  std::shared_ptr<fakes::RecordingTOVAKService> service = factory->tovak();
  // Starts at -1, so that a stop() which was not reached fails the check just as a wrong count
  // does.
  int helpersAtStop = -1;
  service->stopHook = [&] { helpersAtStop = script->helpersAlive(); };

  // The stack reports the configuration stale; the refetch hangs in the HTTP client.
  script->clear(configUrl("tftp-a", "QNTSTALE"));
  // This reply holds the request open until it is cancelled. Teardown has to wait for the stale
  // thread, so without a cancel it would hang here.
  script->reply(configUrl("tftp-a", "QNTSTALE"), HttpScript::untilCancelled());
  auto stale = std::make_shared<PhoneInfoImpl>();
  stale->setName("QNTSTALE");
  stale->setConfigStatus(PhoneConfigStatusEnum::eStaleConfig);
  service->reportPhone(PhoneEventType::eUpdated, stale);
  // Waits up to 5 s until the download is really under way. Dropping the manager earlier might
  // meet a work item that is still queued, which would not test the blocked case.
  ASSERT_TRUE(script->waitForRequestInProgress(configUrl("tftp-a", "QNTSTALE"), 5000));

  // Dropped without disconnect(): teardown cancels the request, ends the connection and its
  // stale thread, and only then deletes the HTTP client.
  manager->removeCC_Observer(&observer);
  manager->removeECC_Observer(&observer);
  manager->removeConnectionStatusObserver(&observer);
  manager->removeMedia_Observer(&observer);
  manager->removePhone_Observer(&observer);
  manager.reset();
  // One helper still existed when the service was stopped and none exists after teardown, so the
  // HTTP client went after the connection. In the other order, the stale thread could use a client
  // that had been deleted.
  EXPECT_EQ(1, helpersAtStop);
  EXPECT_EQ(0, script->helpersAlive());
  // At least one cancel is required, but the exact number is left open, as teardown may cancel
  // more than once.
  EXPECT_GE(script->cancelCalls(), 1);
}

TEST_F(CallControlManagerImplTest, ThreadNamesAreCutForTheSystemAndKeptWholeInTheLog) {
  serveSoftphone("QNTNAME");
  ASSERT_EQ(ConnectionFailureCodeEnum::eNoError,
            manager->connect(CallControlModeEnum::eSoftPhone, "QNTNAME", "", false, nullptr));
  // The system keeps 15 characters of "CallControlManagerImpl::staleConfigThread"; the thread
  // names itself once it runs, which it says in the log.
  for (int i = 0; i < 500 && !log.contains("Started thread: CallControlManagerImpl::staleConfigThread"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop above also ends after 500 rounds of 10 ms, about 5 s, so the line has to be checked
  // again.
  EXPECT_TRUE(log.contains("Started thread: CallControlManagerImpl::staleConfigThread"));
  bool found = false;
  // Linux lists each thread of the process as a directory here, with its name in the file comm.
  // The limit is 16 bytes including the closing zero, which leaves "CallControlMana".
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    // Other threads whose names begin with the same 15 characters would match too. This check
    // therefore shows that names are cut, and the log line above shows which thread was started.
    found = found || name == "CallControlMana";
  }
  EXPECT_TRUE(found);
}

class ProviderTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // One manager may exist at a time, and it takes its provider at creation. The fixture's
    // manager has to go, so that a test can prepare a provider first and then call makeManager().
    dropManager();
  }
};

TEST_F(ProviderTest, GivenProviderIsUsedAndNoControlsAreHandedOut) {
  // Strict, so that a call which is not expected below fails the test. This is what shows that
  // destroy() leaves the host's provider alone.
  testing::StrictMock<fakes::MockMediaProvider> provider;
  testing::NiceMock<fakes::MockTerminations> audio;
  ON_CALL(audio, getCodecList()).WillByDefault(Return(std::vector<MediaCodec::MediaCodecType>{MediaCodec::G729A}));
  EXPECT_CALL(provider, getAudioTermination()).WillOnce(Return(&audio));
  // A provider may have no video termination. The codec list then consists of the audio codecs,
  // here G729A alone.
  EXPECT_CALL(provider, getVideoTermination()).WillOnce(Return(nullptr));
  // The fixture's first manager has logged its own creation, including the line about a provider
  // that could not be made, which would upset the checks below.
  log.clear();
  makeManager(&provider);

  EXPECT_THAT(manager->getMediaCodecWhitelist(), ElementsAre(MediaCodec::G729A));
  // The host already has the controls of a provider it brought itself, so the manager returns null
  // for them although media is available.
  EXPECT_EQ(nullptr, manager->getAudioControl());
  EXPECT_EQ(nullptr, manager->getVideoControl());
  EXPECT_EQ(nullptr, manager->getPresentationControl());
  EXPECT_EQ(nullptr, manager->getRinger());
  EXPECT_TRUE(log.contains("#### Enhanced Call Control Version: "));
  EXPECT_TRUE(log.contains("### TOVAK SVN revision: 3377"));
  EXPECT_TRUE(log.contains("### NUV2G Portability Version: "));
  EXPECT_FALSE(log.contains("### Media Provider Version: "));
  EXPECT_FALSE(log.contains("No MediaProvider available"));
  EXPECT_FALSE(manager->setPcmPlayer(nullptr));
  EXPECT_TRUE(log.contains("Cannot set pcmPlayer - custom media provider is used."));

  // destroy() forgets the provider without calling it (the strict mock would complain).
  EXPECT_TRUE(manager->destroy());
  EXPECT_TRUE(manager->getSupportedMediaCodecs().empty());
  // The provider and the audio mock are locals of this test. The manager must go before them, and
  // its destructor runs destroy() again, which finds the provider forgotten.
  dropManager();
}

TEST_F(ProviderTest, MissingDefaultProviderLeavesTheManagerWithoutMedia) {
  log.clear();
  // Nothing was prepared for the default factory, so it returns no provider. The manager is made
  // all the same, and its media calls answer with empty, null, false or 0.
  makeManager();
  EXPECT_TRUE(log.contains(
      "DefaultMediaProvider::create() failed to create a MediaProvider. No MediaProvider available.",
      NUVLogLevel_Error));
  EXPECT_FALSE(log.contains("### Media Provider Version: "));
  EXPECT_TRUE(manager->getMediaCodecWhitelist().empty());
  EXPECT_EQ(nullptr, manager->getAudioControl());
  EXPECT_FALSE(manager->setDefaultVolume(3));
  EXPECT_EQ(0, manager->getDefaultVolume());
}

TEST_F(ProviderTest, DefaultProviderControlsAreWrappedAndDisarmedByDestroy) {
  auto provider = std::make_shared<FakeDefaultMediaProvider>();
  ON_CALL(*provider->videoControl, getCaptureDevice()).WillByDefault(Return("Camera 1"));
  ON_CALL(provider->audio, setDefaultVolume(7)).WillByDefault(Return(true));
  ON_CALL(provider->audio, getDefaultVolume()).WillByDefault(Return(7));
  FakeDefaultMediaProvider* raw = provider.get();
  // Has to come before makeManager(), as the manager asks for its default provider while it is
  // being made. Both the test and the manager then share ownership of it.
  FakeDefaultMediaProvider::prepareNext(provider);
  log.clear();
  makeManager();

  EXPECT_TRUE(log.contains("### Media Provider Version: fake media engine 7"));
  EXPECT_THAT(manager->getMediaCodecWhitelist(), ElementsAre(MediaCodec::G711, MediaCodec::G722, MediaCodec::H264));
  // The audio control is handed out as the provider's own object, whereas the video control below
  // is a different object that passes calls on. That difference decides how each one is disarmed
  // when the provider goes.
  EXPECT_EQ(provider->audioControl, manager->getAudioControl());
  std::shared_ptr<VideoControl> video = manager->getVideoControl();
  ASSERT_TRUE(video);
  EXPECT_NE(std::shared_ptr<VideoControl>(provider->videoControl), video);
  EXPECT_EQ("Camera 1", video->getCaptureDevice());
  EXPECT_TRUE(manager->getRinger());
  EXPECT_TRUE(manager->getPresentationControl());
  EXPECT_TRUE(manager->setDefaultVolume(7));
  EXPECT_EQ(7, manager->getDefaultVolume());
  EXPECT_TRUE(manager->setPcmPlayer(nullptr));

  // The audio control outlives the provider (destroy() frees the provider, and raw with it).
  std::shared_ptr<fakes::RecordingAudioControlWrap> recorder = raw->audioControl;
  // Gives up the test's share, so that destroy() releases the last one. Otherwise the provider
  // would live on and the count of living providers could not reach zero.
  provider.reset();
  EXPECT_TRUE(manager->destroy());
  EXPECT_EQ(1, recorder->destroyCalls);
  // The host's copy of the video control no longer reaches the provider, which is gone.
  EXPECT_EQ(0, FakeDefaultMediaProvider::alive());
  // The wrapper is still a valid object for the host, but it has nothing to pass the call to. It
  // answers with an empty name and a log line instead of reaching into freed memory.
  EXPECT_EQ("", video->getCaptureDevice());
  EXPECT_TRUE(log.contains("Attempt to getCaptureDevice for expired video control"));
  EXPECT_FALSE(manager->setPcmPlayer(nullptr));
  // The second run (the destructor's) disarms again and finds the provider released.
  std::shared_ptr<AudioControl> audioControl = manager->getAudioControl();
  dropManager();
  // One call from the explicit destroy() and one from the destructor, so a control must accept
  // being destroyed twice. The pointer was fetched before the manager went and keeps the control
  // alive for this check.
  EXPECT_EQ(2, static_cast<fakes::RecordingAudioControlWrap*>(audioControl.get())->destroyCalls);
}

TEST_F(ProviderTest, EventsQueuedWhileTheProviderIsMadeReachTheWorker) {
  auto provider = std::make_shared<FakeDefaultMediaProvider>();
  std::mutex mutex;
  bool ran = false;
  // The work item holds references to the mutex and flag of the test, so it must have run before
  // the test returns. syncEvent() below sees to that.
  struct Flag : WorkItem {
    Flag(std::mutex& m, bool& r) : mutex(m), ranFlag(r) {}
    void run() override {
      std::lock_guard<std::mutex> lock(mutex);
      ranFlag = true;
    }
    std::mutex& mutex;
    bool& ranFlag;
  };
  // The fake provider queues this item while it is being created, when the manager itself is not
  // yet complete. An event that early must be kept until the worker can take it.
  provider->eventDuringCreate = std::make_shared<Flag>(mutex, ran);
  FakeDefaultMediaProvider::prepareNext(provider);
  makeManager();
  // The sentinel is queued behind the early item, so success means that the flag has been set.
  EXPECT_TRUE(manager->syncEvent());
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_TRUE(ran);
}

// ---- Configuration setters ----

TEST_F(CallControlManagerImplTest, LoggingCategoriesAreKeptAndPassedToTheRunningSoftphone) {
  // An empty list is valid and is logged as a call without arguments.
  EXPECT_TRUE(manager->setTOVAKLoggingCategories({}));
  EXPECT_TRUE(log.contains("setTOVAKLoggingCategories()"));
  EXPECT_TRUE(manager->setTOVAKLoggingCategories({CC_DEBUG_CCAPP, CC_DEBUG_FSM}));
  EXPECT_TRUE(log.contains("setTOVAKLoggingCategories(CC_DEBUG_CCAPP, CC_DEBUG_FSM)"));

  serveSoftphone("QNTLOG");
  ASSERT_EQ(ConnectionFailureCodeEnum::eNoError,
            manager->connect(CallControlModeEnum::eSoftPhone, "QNTLOG", "", false, nullptr));
  // Both categories were set before there was a service. The manager kept them and gave them to
  // the one made by connect().
  EXPECT_EQ(2u, factory->tovak()->categories.size());
  EXPECT_TRUE(manager->setTOVAKLoggingCategories({CC_DEBUG_KPML}));
  // The running service is told at once, and it gets the new list in place of the old one: one
  // category, not three.
  EXPECT_EQ("tovak.setLoggingCategories(1)", serviceLog.entries().back());
}

TEST_F(CallControlManagerImplTest, CredentialsAreMadeOnceThenUpdatedInPlaceClearingTheCache) {
  EXPECT_TRUE(manager->setDeviceConfig("QNTA", softphoneConfig()));
  manager->setAuthenticationCredentials("", "");
  EXPECT_TRUE(log.contains("setAuthenticationCredentials()"));
  // There was no earlier user whose records could be out of date, so the device the host supplied
  // stays.
  EXPECT_EQ(1u, manager->getAllPhoneInfos()->size());  // first use: nothing cleared

  serveDeviceList({{"QNTA", "Alice", kSoftModel}});
  EXPECT_EQ(AuthenticationFailureCodeType::eNoError, manager->authenticate());
  const std::vector<HttpScript::Request> requests = script->requests();
  ASSERT_FALSE(requests.empty());
  // The name alice comes from serveDeviceList(), which sets credentials of its own. The password
  // goes with them and must not appear in the log.
  EXPECT_EQ("alice", requests.back().user);
  EXPECT_FALSE(log.contains("pw-1"));

  // Takes away what the first login caused, so that the loss reported below comes from the change
  // of user alone.
  newEvents();
  manager->setAuthenticationCredentials("bob", "pw-2");
  // Records belong to the user they were found for, so a new name clears them and tells the host
  // about each one lost.
  EXPECT_THAT(newEvents(), ElementsAre("phone eLost QNTA"));
  EXPECT_TRUE(manager->getAllPhoneInfos()->empty());
  EXPECT_EQ(AuthenticationFailureCodeType::eNoError, manager->authenticate());
  EXPECT_EQ("bob", script->requests().back().user);
}

class HostCredentials : public CredentialsHelper {
 public:
  // The length counts the closing zero: "carol" has 5 letters and is passed as 6, and "pw-3" has 4
  // characters and is passed as 5.
  bool copyUsername(SecureStringReader& reader) override { return reader.setNativeValue(copy("carol"), 6); }
  bool copyPassword(SecureStringReader& reader) override { return reader.setNativeValue(copy("pw-3"), 5); }
  bool hasUsername() override { return true; }
  bool getKerberosToken(const std::string&, const std::string&, SecureStringReader&) override { return false; }
  SsoModeEnum::SsoMode getSsoMode() override { return SsoModeEnum::eNotSet; }

 private:
  static char* copy(const char* text) {
    // A new buffer for each call, one byte longer than the text so that strcpy() has room for the
    // closing zero.
    char* buffer = new char[std::strlen(text) + 1];
    std::strcpy(buffer, text);
    return buffer;
  }
};

// Credentials given by pointer are the host's object, which the manager asks but cannot write to.
// The name mallory must therefore not turn up in the login request, which goes out as carol.
TEST_F(CallControlManagerImplTest, CredentialsLentByTheHostAreNotChangedByNameAndPassword) {
  HostCredentials host;
  manager->setAuthenticationCredentials(&host);
  manager->setAuthenticationCredentials("mallory", "pw-9");
  serveDeviceList({{"QNTC", "Carol", kSoftModel}});
  manager->setAuthenticationCredentials(&host);  // serveDeviceList set its own
  EXPECT_EQ(AuthenticationFailureCodeType::eNoError, manager->authenticate());
  EXPECT_EQ("carol", script->requests().back().user);
}

TEST_F(CallControlManagerImplTest, ProtocolsAndPolicyTakeEffectForLaterRequests) {
  manager->setAuthenticationPolicy(AuthenticationCertificateLevelType::eAllCerts);
  // The policy reaches the HTTP side at once, before any further request is made.
  EXPECT_EQ(AuthenticationCertificateLevelType::eAllCerts, script->policy());
  EXPECT_TRUE(log.contains("setAuthenticationPolicy(eAllCerts)"));

  manager->setFileRetrievalProtocol(FileRetrievalProtocolEnum::eTftpOnly);
  EXPECT_TRUE(log.contains("setFileRetrievalProtocol(eTftpOnly)"));
  manager->setTFTPServers("tftp-a");
  // With eTftpOnly the same file is asked for under a tftp address, made of the server, the device
  // name and ".cnf.xml". The HTTP address is not tried, as the zero count below shows.
  script->reply("tftp://tftp-a/QNTP.cnf.xml", HttpScript::ok(softphoneConfig()));
  EXPECT_EQ(DeviceRetrievalFailureCodeType::eNoError, manager->fetchDeviceConfig("QNTP"));
  EXPECT_EQ(0u, script->count(configUrl("tftp-a", "QNTP")));

  manager->setDeviceListRetrievalProtocol(DeviceListRetrievalProtocolEnum::eWexaOnly);
  EXPECT_TRUE(log.contains("setDeviceListRetrievalProtocol(eWexaOnly)"));
  manager->setAuthenticationCredentials("alice", "pw-1");
  manager->setPlorixServers("plx-a");
  // No reply is scripted for this request, so the result is not looked at. What matters is the
  // address that was asked, which follows the new device-list protocol.
  manager->authenticate();
  EXPECT_EQ(wexaUrl("plx-a", "alice"), script->requests().back().url);
}

}  // namespace
