/*
 * Follows events from the call control observers to the texts queued for the pages. EventManager
 * registers its observers with the wrapper; a callback leads to a task that the manager runs, and
 * this puts a SendChannelTextTask for an authorised page into the TaskQueue. EventRig wires these
 * parts together, with configure before registerAll, and the tests fire the observers by hand and
 * drain the queue with sent. When the queue, the client manager or, for call states, the wrapper
 * is missing, the event is dropped and a log line tells why.
 */
#include "host/EventManager.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "callcontrol/tests/fakes/FakeCallSnapshots.h"
#include "host/ClientAuthWhitelist.h"
#include "host/ClientManager.h"
#include "host/TaskQueue.h"
#include "host/callcontrol/ExternalWindowState.h"
#include "host/observers/CCWCallStateObserverImpl.h"
#include "host/observers/MultimediaDevicesObserverImpl.h"
#include "host/tasks/HandleKnownContentEventTask.h"
#include "host/tasks/SendChannelTextTask.h"
#include "host/tests/fakes/FakeCallControlWrapper.h"
#include "host/tests/fakes/RecordingLog.h"
#include "host/tests/fakes/TemporaryPreferences.h"
#include "host/tests/fakes/Trees.h"

namespace rivez {
namespace {

using namespace testing;
using namespace fakes;

struct EventRig {
  // The managers are given plain pointers to log and wrapper. Members are destroyed in reverse
  // order, so these two stand first in order to outlive the members that use them.
  RecordingLog log;
  FakeCallControlWrapper wrapper;
  std::shared_ptr<TaskQueue> done = std::make_shared<TaskQueue>();
  std::shared_ptr<ClientManager> clients = std::make_shared<ClientManager>();
  std::shared_ptr<EventManager> events = std::make_shared<EventManager>();

  explicit EventRig(bool withPage = true) {
    useTemporaryPreferences();
    clients->setLog(&log);
    clients->setTaskDoneSink(done);
    if (withPage) {
      // A listed site makes registration authorise the page at once, without a dialog. The entry
      // can be removed right afterwards because the page's record keeps the status, and so no
      // whitelist entry is left behind.
      ClientAuthWhitelist::whitelistSite(L"events.test", nullptr);
      auto page = std::make_shared<ChannelClient>();
      page->setId("p1");
      page->setHostname("events.test");
      clients->registerChannelClient(page);
      ClientAuthWhitelist::unWhitelistSite(L"events.test", nullptr);
    }
    // The log, wrapper, queue and client manager must be known before registerAll, which hands the
    // observers to this wrapper.
    events->configure(&log, &wrapper, done, clients);
    events->registerAll();
  }
  // Takes the observers out of the wrapper while all members still exist.
  ~EventRig() { events->unregisterAll(); }

  // Empties the queue, so each call returns only the texts added since the last one. The result is
  // brought to the form that event() builds: compact JSON with a fixed message id.
  std::vector<std::string> sent() {
    std::vector<std::string> texts;
    std::shared_ptr<ITask> out;
    // The message id is a 36-character value that the tests cannot predict, so it is replaced by
    // ID. An id of another form would stay in the text and make the comparison fail. The cast
    // expects nothing but SendChannelTextTask objects in the queue.
    while (done->pop(out))
      texts.push_back(std::regex_replace(
          compactJson(std::dynamic_pointer_cast<SendChannelTextTask>(out)->getMessageString()),
          std::regex(R"("messageId":"[0-9a-f-]{36}")"), R"("messageId":"ID")"));
    return texts;
  }
};

// content is inserted as raw JSON, so a string has to bring its own quotes: "eReady" with quotes,
// but true without. An empty content leaves the member out, as multimediadevicechange needs.
std::string event(const std::string& name, const std::string& content) {
  return R"({"kestravaChannelMessage":{"client":{"id":"p1"},"kestravaSDKServerMessage":{"messageId":"ID","name":")" + name +
         "\"" + (content.empty() ? "" : ",\"content\":" + content) + "}}}";
}

TEST(EventManagerTest, RegistersEveryObserverWithTheWrapper) {
  EventRig rig;
  EXPECT_NE(rig.wrapper.connectionObserver, nullptr);
  EXPECT_NE(rig.wrapper.callStateObserver, nullptr);
  EXPECT_NE(rig.wrapper.authenticationObserver, nullptr);
  EXPECT_NE(rig.wrapper.deviceObserver, nullptr);
  EXPECT_NE(rig.wrapper.externalWindowObserver, nullptr);
  for (const char* line : {"Registered CCW AuthenticationObserver", "Registered CCW CallStateObserver",
                           "Registered CCW ConnectionObserver", "Registered CCW ExternalWindow observer",
                           "Registered CCW DeviceObserver"})
    EXPECT_TRUE(rig.log.has(line)) << line;
  // The destructor of the rig calls this a second time, so unregisterAll has to bear being
  // repeated.
  rig.events->unregisterAll();
  EXPECT_EQ(rig.wrapper.connectionObserver, nullptr);
  EXPECT_EQ(rig.wrapper.externalWindowObserver, nullptr);
  EXPECT_TRUE(rig.log.has("Unregistered CCW DeviceObserver"));
}

TEST(EventManagerTest, TheTenEventsGolden) {
  EventRig rig;
  auto call = std::make_shared<FakeCallInfo>();
  call->capabilities = {nuv::ecc::CC_CallCapabilityEnum::canEndCall};
  call->callingPartyNumber = "2002";
  ExternalWindowState window;
  window.callId = 4;
  window.showing = true;
  window.title = "Call";

  // fire triggers one event by hand, and expected is the complete text that has to reach the page
  // for it.
  struct Row {
    std::function<void()> fire;
    std::string expected;
  };
  // Only the capability and the calling number are set above. The state Connected, the type
  // Outgoing and the direction SendRecv come from the defaults of FakeCallInfo, so a change to
  // those defaults shows up here.
  const std::string callObject =
      R"({"callId":4,"callEvent":"evStateChanged","lineId":-1,"mediaState":"NotStarted","exists":true,)"
      R"("audioMuted":false,"videoMuted":false,"callState":"Connected","numericState":5,"callType":"Outgoing",)"
      R"("calledPartyDirectoryNumber":"","calledPartyNumber":"","calledPartyName":"","callingPartyDirectoryNumber":"",)"
      R"("callingPartyNumber":"2002","callingPartyName":"","videoDirection":"SendRecv","isConference":false,)"
      R"("maxParticipants":0,"capabilities":{"canEndCall":true},)"
      R"("localParticipant":{"name":"","directoryNumber":"","externalNumber":""},"participants":[]})";
  // There are eleven rows for ten event names, since callcontrolmodechange is tried with and
  // without a device. The last row does not start at an observer but at ClientManager, which
  // shares the same queue. For the video resolution the call id is the last argument but the first
  // member: 640, 480, 3 gives callId 3, height 480, width 640.
  const Row rows[] = {
      {[&] { rig.wrapper.authenticationObserver->onAuthenticationUpdate("eCredentialsRejected"); },
       event("authenticationresult", R"("eCredentialsRejected")")},
      {[&] { rig.wrapper.connectionObserver->onConnectionStatusChange("eReady"); },
       event("connectionstatuschange", R"("eReady")")},
      {[&] { rig.wrapper.connectionObserver->onConnectionFailure("eUnknownFailure"); },
       event("connectionfailure", R"("eUnknownFailure")")},
      {[&] { rig.wrapper.connectionObserver->onAuthenticationStatusChange("eAuthenticated"); },
       event("authenticationstatuschange", R"("eAuthenticated")")},
      {[&] {
         rig.wrapper.connectionObserver->onCallControlModeChange(
             nuv::ecc::CallControlModeEnum::eDeskPhone, "QNTSEP0002", "1001");
       },
       event("callcontrolmodechange", R"({"phoneMode":"DeskPhone","deviceName":"QNTSEP0002","lineDN":"1001"})")},
      {[&] {
         rig.wrapper.connectionObserver->onCallControlModeChange(nuv::ecc::CallControlModeEnum::eNoMode, "", "");
       },
       event("callcontrolmodechange", R"({"phoneMode":"NoMode","deviceName":"","lineDN":""})")},
      {[&] {
         rig.wrapper.callStateObserver->onCallStateChange(nuv::ecc::CC_CallEventEnum::evStateChanged, call, 4);
       },
       event("callstatechange", callObject)},
      {[&] { rig.wrapper.callStateObserver->onCallVideoResolutionChange(640, 480, 3); },
       event("videoresolutionchange", R"({"callId":3,"height":480,"width":640})")},
      {[&] { rig.wrapper.externalWindowObserver->onExternalWindowEvent(&window); },
       event("externalwindowevent",
             R"({"callId":4,"showing":true,"selfViewPip":true,"alwaysOnTop":true,"preview":false,"title":"Call"})")},
      {[&] { rig.wrapper.deviceObserver->onMultimediaDeviceChange(); }, event("multimediadevicechange", "")},
      {[&] { rig.clients->fireAuthorizationEvent("p1", true); }, event("userauthorized", "true")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.expected);
    r.fire();
    // All rows use one rig. Because sent() drains the queue, exactly one text per row also shows
    // that no event is sent twice or left over from the row before.
    const auto texts = rig.sent();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], r.expected);
  }
  EXPECT_EQ(nuv::ecc::CC_CallEventEnum::toString(nuv::ecc::CC_CallEventEnum::evStateChanged), "evStateChanged");
}

TEST(EventManagerTest, ZarvoModeIsNotReported) {
  EventRig rig;
  // The mode is dropped before a text is made and is logged by its number, 2, not by its name.
  rig.wrapper.connectionObserver->onCallControlModeChange(nuv::ecc::CallControlModeEnum::eZarvo, "d", "l");
  EXPECT_TRUE(rig.sent().empty());
  EXPECT_TRUE(rig.log.has("Ignore CallControlMode=2"));
}

TEST(EventManagerTest, NoEventAfterUnregisterAll) {
  EventRig rig;
  // The pointer has to be fetched first, as unregisterAll clears the wrapper's pointers. The
  // observer is called afterwards, so unregistering must not destroy it.
  auto* observer = rig.wrapper.deviceObserver;
  rig.events->unregisterAll();
  // Remembers the number of log lines, so that the check below can prove that the late callback
  // adds exactly one and goes no further.
  const size_t lines = rig.log.lines().size();
  observer->onMultimediaDeviceChange();
  EXPECT_TRUE(rig.sent().empty());
  EXPECT_EQ(rig.log.lines().size(), lines + 1);  // the entry line only
}

TEST(EventManagerTest, ObserverOutlivingTheManagerDropsItsEvents) {
  RecordingLog log;
  auto observer = std::make_shared<MultimediaDevicesObserverImpl>();
  {
    EventRig rig;
    rig.events->addObserver(observer);
    // The observer has been given to the rig's manager, and the rig's log dies with the block.
    // Pointing it to the outer log, which lives longer, is needed for the callback below.
    observer->setLog(&log);
  }
  observer->onMultimediaDeviceChange();
  EXPECT_TRUE(log.has("No task sink. Ignore event."));
}

TEST(EventManagerTest, CallStateNeedsTheWrapperButResolutionDoesNot) {
  EventRig rig;
  auto observer = std::make_shared<CCWCallStateObserverImpl>();
  rig.events->addObserver(observer);
  // Removes the wrapper from this observer only; its queue and client manager stay, so the missing
  // wrapper is the only reason for the drop.
  observer->setCCW(nullptr);
  observer->onCallStateChange(nuv::ecc::CC_CallEventEnum::evStateChanged, nullptr, 1);
  EXPECT_TRUE(rig.log.has("No CCW. Ignore event."));
  EXPECT_TRUE(rig.sent().empty());
  // The content of this event is made from the three arguments alone, so it is sent without a
  // wrapper.
  observer->onCallVideoResolutionChange(1, 2, 3);
  EXPECT_EQ(rig.sent().size(), 1u);
}

TEST(EventManagerTest, FaultyTasksAndMissingPagesSendNothing) {
  // Without a page there is nobody to send to, but queue and client manager are in place, so the
  // manager gets as far as running the tasks.
  EventRig rig(false);
  rig.events->push(nullptr);
  EXPECT_TRUE(rig.log.has("EventManager spTask empty, unable to process event"));
  auto unnamed = std::make_shared<HandleKnownContentEventTask>();
  // This task is run, unlike the null one, and stops by itself because it has no event name to
  // send.
  rig.events->push(unnamed);
  EXPECT_TRUE(rig.log.has("UNEXPECTED HandleKnownContentEventTask::execute eventName empty"));
  rig.wrapper.deviceObserver->onMultimediaDeviceChange();  // nobody is authorised
  EXPECT_TRUE(rig.sent().empty());
}

TEST(EventManagerTest, WithoutQueueOrClientsTheEventIsDropped) {
  RecordingLog log;
  auto events = std::make_shared<EventManager>();
  FakeCallControlWrapper wrapper;
  // Both are missing, and the log names the queue, so that is checked first. The second manager
  // gets a queue and thereby reaches the check for the client manager.
  events->configure(&log, &wrapper, nullptr, nullptr);
  auto task = std::make_shared<HandleKnownContentEventTask>();
  task->setEventName("x");
  events->push(task);
  EXPECT_TRUE(log.has("EventManager no TaskDoneSink, unable to process event"));
  auto queue = std::make_shared<TaskQueue>();
  auto other = std::make_shared<EventManager>();
  other->configure(&log, &wrapper, queue, nullptr);
  other->push(task);
  EXPECT_TRUE(log.has("EventManager no ClientManager, unable to process event"));
}

TEST(EventManagerTest, StringValueKeepsMembers) {
  HandleKnownContentEventTask task;
  auto content = std::make_shared<ContentTree>();
  content->put("a", "1");
  task.setContent(content);
  // A tree node can hold a value and children at once. Setting the string must change only the
  // node's own value and keep the member a that was put there before.
  task.setContentStringValue("v");
  EXPECT_EQ(task.getContent()->get_value<std::string>(), "v");
  EXPECT_EQ(task.getContent()->get<std::string>("a"), "1");
}

TEST(EventManagerTest, EventsFromTwoThreadsComeOutWhole) {
  EventRig rig;
  auto fire = [&](const char* status) {
    // Both threads use the same observer, manager and queue, which is the sharing under test.
    for (int i = 0; i < 200; ++i) rig.wrapper.connectionObserver->onConnectionStatusChange(status);
  };
  std::thread a(fire, "eReady");
  std::thread b(fire, "eConnecting");
  a.join();
  b.join();
  // Drained only after both threads have ended; earlier, some of the 400 texts could still be on
  // their way.
  const auto texts = rig.sent();
  ASSERT_EQ(texts.size(), 400u);
  size_t ready = 0;
  for (const auto& t : texts) {
    // Each text is compared as a whole, so parts of two events mixed together would match neither
    // status. The count of 200 for eReady then leaves 200 for eConnecting, so neither thread has
    // lost events that the other made up for.
    const bool isReady = t == event("connectionstatuschange", R"("eReady")");
    EXPECT_TRUE(isReady || t == event("connectionstatuschange", R"("eConnecting")")) << t;
    ready += isReady;
  }
  EXPECT_EQ(ready, 200u);
}

}  // namespace
}  // namespace rivez
